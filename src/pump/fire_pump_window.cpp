/*
 * Shows and edits pumps: a list read from the pump database, five flow and pressure points, the
 * curve fitted through them, and its hand-off to the project. The window is opened either to keep
 * the database or to apply a pump, and OnLoad lays it out by that mode. points_ holds the points
 * in gpm and psi, the boxes show them converted and rounded; SetBoxValue writes both, OnBoxChange
 * carries typing back. Calculate fits the shown values for the equation and the base values for
 * the project. pump_ asks about saving, and must do so before another pump is shown.
 */
#include "pump/fire_pump_window.h"

#include "formhelpers/fieldfilters.h"
#include "formhelpers/formplacement.h"
#include "formhelpers/limit_on_leaving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "project/focusmoves.h"
#include "project/numbers.h"
#include "project/scoped_flag.h"
#include "pump/pump_curve_window.h"
#include "services/color_handler.h"
#include "services/help_anchor.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_module.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quella {

namespace {

constexpr const char* kDatabaseExplanation =
    "You can view, enter, or edit fire pump information here.  Contents of the fire pump database can be viewed "
    "by selecting a pump name from the drop down list at the top of this window.";
constexpr const char* kApplyExplanation =
    "To apply a fire pump, you can either enter a constant pump boost in the Loss text box, or here enter at least "
    "3 data points in any order from a pump curve to determine the coefficients for the curve.";

// Indexed by column: 0 is flow, 1 is pressure. points_ is kept in these units whatever the
// selectors show, so ToBase and FromBase convert against them.
constexpr const char* kBaseUnit[2] = {"gpm", "psi"};
// OnCopy puts this key on its request and ApplyHelpValues compares against it, so an answer to
// another topic is not taken for a pump to copy.
constexpr const char* CopyPumpTopic = "FirePumpCopyPump";
constexpr int FirePumpHelpContext = 217;

// Names are kept as the file keeps them: at most 32 bytes.
std::string CutToRecordName(const std::string& name)
{
    FixedText<32> t(name);
    // Trimmed after the cut as well, because a cut that falls just behind a space would leave the
    // name ending in a blank.
    return TrimRight(t.str());
}

// Shows the hourglass for as long as the object lives, early returns included. The destructor sets
// the default pointer and not the one found before, so when two of these are nested the inner one
// ends the hourglass.
class BusyPointer {
public:
    explicit BusyPointer(forms::Screen& s) : s_(s) { s_.setMousePointer(forms::Pointer::Hourglass); }
    ~BusyPointer() { s_.setMousePointer(forms::Pointer::Default); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    forms::Screen& s_;
};

// The window's outer size, in twips.
constexpr double DesignWidth = 6420, DesignHeight = 5730;
// Around the controls, as on the left of the window.
constexpr double EdgeMargin = 120;

}  // namespace

// The controls are built before the form's handlers are attached, since OnLoad fills boxes, list
// and labels through the pointers BuildControls sets. The links are optional callbacks and
// pointers, which is why they are tested before use.
FirePumpWindow::FirePumpWindow(Context context, Links links)
    : ctx_(std::move(context)), links_(std::move(links)), form_(ctx_.screen, "frmFirePump")
{
    form_.setCaption("Fire Pump Database");
    form_.setBorderStyle(forms::BorderStyle::FixedSingle);
    form_.setKeyPreview(true);
    form_.Move(0, 0, DesignWidth, DesignHeight);
    BuildControls();
    // Made once and kept hidden until OnShowPumpCurve needs it; OnLoad hands it the main window
    // and the colors at each opening.
    plot_ = std::make_unique<PumpCurveWindow>(ctx_.screen, ctx_.dialogs, ctx_.state.DecimalChar);
    // The curve takes nothing from the program but what this window hands it.
    PublishUnsetLinks(plot_->form().widget(), {});

    form_.Load += [this] { OnLoad(); };
    form_.Activate += [this] {
        if (links_.activated) links_.activated(this);
        if (links_.setHelpContext) links_.setHelpContext(FirePumpHelpContext);
    };
    form_.QueryUnload += [this](int& cancel, forms::UnloadMode mode) { OnQueryUnload(cancel, mode); };
    form_.KeyDown += [this](int& k, int s) { OnKeyDown(k, s); };
    form_.KeyPress += [this](int& c) { OnKeyPress(c); };
    form_.KeyUp += [this](int& k, int s) {
        int shift = s;
        if (links_.forwardKeyUp) links_.forwardKeyUp(k, shift);
    };
}

FirePumpWindow::~FirePumpWindow()
{
    // A window destroyed while still open has not been through OnQueryUnload, so it has to take
    // itself off the unit list here, or the list would keep a pointer to a dead window.
    if (pump_.IsOpen() && links_.leaveUnitList) links_.leaveUnitList(this);
    // The curve window and the controls go while form_ still exists, because the controls were
    // created on it.
    plot_.reset();
    controls_.clear();
}

// Creates the controls and wires their events. controls_ owns them; the named members and the
// text1_ and text2_ arrays are plain pointers into it, valid until the destructor clears
// controls_.
void FirePumpWindow::BuildControls()
{
    // A captioned control placed and kept; the window owns it.
    auto place = [this](auto c, const std::string& caption, double l, double t, double w, double h) {
        c->setCaption(caption);
        c->Move(l, t, w, h);
        auto* p = c.get();
        controls_.push_back(std::move(c));
        return p;
    };
    auto label = [&](const char* name, const std::string& caption, double l, double t, double w, double h) {
        return place(std::make_unique<forms::Label>(form_, name), caption, l, t, w, h);
    };
    auto button = [&](const char* name, const std::string& caption, double l, double t, double w, double h) {
        return place(std::make_unique<forms::CommandButton>(form_, name), caption, l, t, w, h);
    };

    lblPumpPrompts_ = label("lblPumpPrompts", "Pump Name:", 480, 300, 1335, 240);
    lblPumpPrompts_->setOpaque(false);
    auto combo = std::make_unique<forms::ComboBox>(form_, "cboPumpDescription", -1, forms::ComboStyle::DropdownList);
    combo->Move(1800, 240, 2532, 315);
    cboPumpDescription_ = combo.get();
    controls_.push_back(std::move(combo));
    cmdUserDefined_ = button("cmdUserDefined", "Manual input", 4560, 280, 1455, 255);
    label1_ = label("Label1", "", 120, 720, 3060, 1215);
    label1_->setWordWrap(true);
    label1_->setFontSize(8);
    label4_ = label("Label4", "Flow", 3480, 600, 735, 195);
    label6_ = label("Label6", "Pressure", 4320, 600, 735, 195);

    auto flow = std::make_unique<Dimso>(form_, "dimsoFlow", ctx_.units);
    flow->setDimsoName("Volumetric_Flow");
    flow->setDimsoUnits("gpm");
    flow->Move(3480, 780, 435, 195);
    dimsoFlow_ = flow.get();
    controls_.push_back(std::move(flow));
    auto pressure = std::make_unique<Dimso>(form_, "dimsoPressure", ctx_.units);
    pressure->setDimsoName("Pressure_Drop");
    pressure->setDimsoUnits("psi");
    pressure->Move(4320, 780, 735, 195);
    dimsoPressure_ = pressure.get();
    controls_.push_back(std::move(pressure));

    // Row i gets control index i, and the names Text1 and Text2 stand for the flow and pressure
    // columns. OnKeyDown and OnUnitsChanged read the name and index back to find the column and
    // row, so renaming a box breaks both. Rows are 480 twips apart: the last one lies at 1080 +
    // 480 * 4 = 3000.
    for (int i = 0; i < 5; ++i) {
        auto a = std::make_unique<forms::TextBox>(form_, "Text1", i);
        a->Move(3360, 1080 + 480 * i, 735, 285);
        text1_[static_cast<std::size_t>(i)] = a.get();
        controls_.push_back(std::move(a));
        auto b = std::make_unique<forms::TextBox>(form_, "Text2", i);
        b->Move(4320, 1080 + 480 * i, 735, 285);
        text2_[static_cast<std::size_t>(i)] = b.get();
        controls_.push_back(std::move(b));
    }
    calculate_ = button("Calculate", "Calc&ulate", 960, 2040, 1815, 375);
    cmdShowPumpCurve_ = button("cmdShowPumpCurve", "&Show Pump Curve", 960, 2520, 1815, 375);
    label2_ = label("Label2", "Pump curve:", 720, 3720, 1575, 255);
    label3_ = label("Label3", "", 2400, 3720, 3015, 955);
    label3_->setWordWrap(true);
    label3_->setFontSize(8);
    cmdAdd_ = button("cmdAdd", "&Add New Pump", 120, 4680, 1692, 372);
    cmdSave_ = button("cmdSave", "Sa&ve", 2040, 4680, 1212, 372);
    cmdCopy_ = button("cmdCopy", "&Copy", 3480, 4680, 1212, 372);
    cmdDel_ = button("cmdDel", "Dele&te", 4980, 4680, 1212, 372);
    okButton_ = button("OKButton", "Cl&ose and use pump curve to determine pump pressure", 120, 5160, 4995, 372);
    cancelButton_ = button("CancelButton", "Cance&l", 5160, 5160, 1152, 372);

    cboPumpDescription_->Click += [this] { OnPumpClick(); };
    cboPumpDescription_->LostFocus += [this] { OnPumpListLeave(); };
    // Return in the list does the same as leaving it.
    cboPumpDescription_->KeyPress += [this](int& c) {
        if (c == forms::Key::Return) OnPumpListLeave();
    };
    cmdAdd_->Click += [this] { OnAdd(); };
    cmdCopy_->Click += [this] { OnCopy(); };
    cmdDel_->Click += [this] { OnDelete(); };
    cmdSave_->Click += [this] { OnSave(); };
    cmdUserDefined_->Click += [this] { OnManualInput(); };
    cancelButton_->Click += [this] { OnCancel(); };
    okButton_->Click += [this] { OnOK(); };
    calculate_->Click += [this] { Calculate(); };
    cmdShowPumpCurve_->Click += [this] { OnShowPumpCurve(); };
    // One set of handlers serves both columns; column and row are captured by value because the
    // loop variables are gone when the events come.
    for (int column = 0; column < 2; ++column) {
        for (int i = 0; i < 5; ++i) {
            forms::TextBox& b = Box(column, i);
            b.Change += [this, column, i] { OnBoxChange(column, i); };
            b.GotFocus += [this, column] { OnBoxGotFocus(column); };
            b.KeyDown += [this, column, i](int& k, int) { OnBoxKeyDown(column, i, k); };
            b.KeyPress += [this, column, i](int& c) { OnBoxKeyPress(column, i, c); };
            b.LostFocus += [this, column, i] { OnBoxLostFocus(column, i); };
            // A paste goes in whole, through the box's own key filter, or not at all.
            b.setPasteHook([this, column, &b](const std::string& text, int selStart, int selLength,
                                              const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
                const FieldAttribute range = DisplayRange(column);
                const std::string& dc = ctx_.state.DecimalChar;
                // A pasted number keeps its value: its decimal mark becomes the regional one.
                std::string regional = pasted;
                // Point and comma are both replaced, so with a comma as the regional mark "12.5"
                // becomes "12,5". A thousands separator turns into a decimal mark as well.
                for (char& ch : regional)
                    if (ch == '.' || ch == ',') ch = dc[0];
                // The pasted characters are run one by one through the numeric filter, against the
                // limits in the unit shown. An empty result means the paste was refused, and
                // returning nullopt then leaves the box as it was.
                const auto r = TypeAllOrNothing({text, selStart, selLength}, regional, [&](int& key, const KeyBox& kb) {
                    FilterNumericKeyPress(key, kb, range, dc);
                });
                if (!r) {
                    formhelpers::HoldPasteRefusal(b, pasted, range.Decimals > 0, dc);
                    return std::nullopt;
                }
                return forms::TextBox::PasteResult{r->text, r->selStart};
            });
        }
        Selector(column).AfterChange += [this, column](const std::string&, bool) { OnUnitsChanged(column); };
    }
}

// Column 0 is flow and column 1 pressure; i must be 0 to 4, as nothing here checks it.
forms::TextBox& FirePumpWindow::Box(int column, int i)
{
    return column == 0 ? *text1_[static_cast<std::size_t>(i)] : *text2_[static_cast<std::size_t>(i)];
}

Dimso& FirePumpWindow::Selector(int column) { return column == 0 ? *dimsoFlow_ : *dimsoPressure_; }

std::filesystem::path FirePumpWindow::DatabaseFile() const { return PumpDatabasePath(ctx_.programFolder); }

// ---------------------------------------------------------------------------
// Opening and closing

void FirePumpWindow::OpenDatabaseMode()
{
    BusyPointer busy(ctx_.screen);
    // The mode is chosen before ShowOpened, because loading the form runs OnLoad and that lays the
    // window out by mode.
    if (!pump_.IsOpen()) {
        pump_.ChooseMode(true);
        ShowOpened();
        return;
    }
    // An open window keeps the mode it was opened in and is merely restored or shown.
    if (form_.windowState() == forms::WindowState::Minimized)
        form_.setWindowState(forms::WindowState::Normal);
    else
        form_.Show();
}

void FirePumpWindow::FrontFirePumpWindow()
{
    if (!pump_.IsOpen()) return;
    form_.Show();
    if (QWidget* w = form_.widget()) {
        w->raise();
        w->activateWindow();
    }
}

void FirePumpWindow::CommitForExit()
{
    // In apply mode the points, list position and latest base coefficients go to the project as
    // they stand, without a new fit and without closing the window. In database mode the project
    // is left alone.
    if (pump_.IsOpen() && !pump_.DatabaseMode()) StoreIntoProject();
}

// If the window is already open, in whichever mode, it is brought to the front and its mode stays.
void FirePumpWindow::OpenForPumpRow()
{
    if (pump_.IsOpen()) {
        FrontFirePumpWindow();
        return;
    }
    pump_.ChooseMode(false);
    ShowOpened();
}

// Shows the form, which loads it, and then places it. The caller must have chosen the mode
// already.
void FirePumpWindow::ShowOpened()
{
    forms::MdiForm* host = links_.mainWindow ? links_.mainWindow() : nullptr;
    if (host)
        form_.ShowAsMdiChild(*host);
    else
        form_.Show();
    // Showing does not guarantee a loaded form; without one there is nothing to size or centre.
    if (!form_.isLoaded()) return;
    PublishUnsetLinks(form_.widget(), links_.Unset());
    // Sized and centred once it sits in the main window's area, wholly inside it.
    formhelpers::SizeMdiChildInside(form_, DesignWidth, DesignHeight);
    // Growing changes the form's size, so it has to come before the centring.
    HoldShownControls();
    formhelpers::CenterFormOverOwner(form_, host, ctx_.screen);
}

void FirePumpWindow::HoldShownControls()
{
    // The design size counts the title bar and the frame: the area inside is
    // made large enough for the controls shown, the lowest row and the
    // rightmost button with the margin the left edge has.
    QWidget* client = form_.widget();
    if (!client) return;
    double right = 0, bottom = 0;
    // With the apply buttons shown, OKButton ends at 5160 + 372 = 5532 twips and CancelButton at
    // 5160 + 1152 = 6312, so the inside must be at least 5652 high and 6432 wide. In database mode
    // both are hidden and skipped, and the lowest button row ends at 4680 + 372 = 5052.
    for (const auto& c : controls_) {
        if (!c->Visible()) continue;
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    const double width = forms::twipsFromPixelsX(client->width());
    const double height = forms::twipsFromPixelsY(client->height());
    // The shortfall of the inside is added to the outer size, as the frame around it stays the
    // same. Clamping at 0 means the form is enlarged here but not shrunk.
    const double growX = std::max(0.0, right + EdgeMargin - width);
    const double growY = std::max(0.0, bottom + EdgeMargin - height);
    if (growX > 0 || growY > 0) form_.Move(form_.Left(), form_.Top(), form_.Width() + growX, form_.Height() + growY);
}

// Returns true when the window is closed already. Otherwise the unload goes through OnQueryUnload,
// where the user can decide to stay, so a caller must look at the result.
bool FirePumpWindow::Close()
{
    if (!form_.isLoaded()) return true;
    return form_.unload(forms::UnloadMode::FormControlMenu);
}

void FirePumpWindow::CloseForExit()
{
    if (!form_.isLoaded()) return;
    // The unload mode tells OnQueryUnload that the whole program is closing; it passes that on to
    // pump_.Close.
    form_.unload(forms::UnloadMode::FormMDIForm);
}

void FirePumpWindow::OnLoad()
{
    BusyPointer busy(ctx_.screen);
    // The old points go before the unit group is set, so a redraw from OnUnitsChanged finds
    // nothing but empty points.
    ClearPoints();
    SetUnitGroup(ctx_.state.UnitSystem);
    forms::MdiForm* host = links_.mainWindow ? links_.mainWindow() : nullptr;
    formhelpers::CenterFormOverOwner(form_, host, ctx_.screen);
    if (links_.colors) links_.colors->SetFormColorsCLASS(form_);
    if (links_.setHelpContext) links_.setHelpContext(FirePumpHelpContext);
    plot_->SetMainWindow(host);
    plot_->SetColors(links_.colors);

    std::vector<PumpRecord> records;
    ReadPumpDatabase(DatabaseFile(), records);
    {
        // Filling the list and selecting in it must not run the body of OnPumpClick, which would
        // ask about saving and load a record in the middle of the opening.
        ScopedFlag ignore(pump_.ignoreListClick);
        cboPumpDescription_->Clear();
        // The list keeps the order of the records. The rest of the code relies on it: list
        // position k is records[k], and its number in the file is k + 1.
        for (const std::string& name : PumpNames(records)) cboPumpDescription_->AddItem(name);
    }
    const int count = cboPumpDescription_->ListCount();
    pump_.changed = false;
    pump_.recordNumber = 0;
    shownIndex_ = -1;
    pump_.curveCalculated = false;

    CalculationRecord& cd = ctx_.project.CalculationData;
    // A slot counts as unused when its flow is exactly 0 and its pressure is 0 or EmptyPumpPoint.
    // A single slot outside this rule makes the project's points win over the database record,
    // even if the list position is valid.
    bool noStoredCurve = true;
    for (int k = 0; k < 5; ++k)
        if (!(cd.PumpFlows[k] == 0 && (cd.PumpPressures[k] == 0 || cd.PumpPressures[k] == EmptyPumpPoint)))
            noStoredCurve = false;

    // A position outside the list counts as none.
    const int index = cd.PumpListIndex;
    bool recordShown = false;
    if (count > 0 && index >= 0 && index < count) {
        {
            ScopedFlag ignore(pump_.ignoreListClick);
            cboPumpDescription_->setListIndex(index);
        }
        // Record numbers start at 1, list positions at 0.
        pump_.recordNumber = index + 1;
        shownIndex_ = index;
        pump_.pumpName = cboPumpDescription_->List(index);
        pumpBuffer_ = records[static_cast<std::size_t>(index)];
        // With a stored curve the list still shows the pump's name, but the boxes take the
        // project's points.
        recordShown = noStoredCurve;
    }

    // A null mask makes SetBoxValue write the value without a fixed number of decimals, so a
    // project's numbers appear as they were entered.
    const char* plain = nullptr;
    if (recordShown) {
        // The project holds no curve: the database pump is shown (the project
        // takes it only when the window closes in apply mode).
        ShowRecordPoints(pumpBuffer_, plain);
    } else if (!noStoredCurve) {
        for (int k = 0; k < 5; ++k) {
            const double f = cd.PumpFlows[k], p = cd.PumpPressures[k];
            // Values below 1e-10 are first taken as blank, then a true 0 is put back if its
            // partner holds a real value. Flow 0 with pressure 120 therefore shows as 0 and 120,
            // while 0 with 0 leaves both boxes empty.
            SetBoxValue(0, k, f == EmptyPumpPoint || std::fabs(f) < 1e-10 ? std::optional<double>{} : f, plain);
            SetBoxValue(1, k, p == EmptyPumpPoint || std::fabs(p) < 1e-10 ? std::optional<double>{} : p, plain);
            // A shut-off point keeps its 0 flow.
            if (f == 0 && p != EmptyPumpPoint && std::fabs(p) >= 1e-10) SetBoxValue(0, k, 0.0, plain);
            if (p == 0 && f != EmptyPumpPoint && std::fabs(f) >= 1e-10) SetBoxValue(1, k, 0.0, plain);
            const double c = cd.PumpCoefficients[k];
            curveCoefficients_[k] = std::fabs(c) < 1e-10 ? 0.0 : c;
        }
        // The project keeps its coefficients for gpm and psi, so until a new fit is made the same
        // set serves as both the shown and the base one.
        baseCoefficients_ = curveCoefficients_;
    }
    // The project stores flags as -1 for true. This is set after the points are shown, so that the
    // stored mark and not the filling of the boxes decides whether a change is pending.
    pump_.changed = cd.PumpDataChanged == -1;

    std::array<double, 5> q{}, p{};
    for (int k = 0; k < 5; ++k) {
        q[k] = ShownValue(0, k);
        p[k] = ShownValue(1, k);
    }
    const int n = CountPumpPoints(q, p);
    if (recordShown) {
        ScopedFlag showing(pump_.showingOnly);
        Calculate();
    } else if (!noStoredCurve) {
        // In unit system 0 the stored coefficients already fit the units shown and are used
        // without a new fit. With fewer than 3 points there is no equation to show.
        if (n < 3 || ctx_.state.UnitSystem == 0) {
            if (n >= 3) {
                label3_->setCaption(PumpEquationText(n, curveCoefficients_, ctx_.state.DecimalChar));
                pump_.curveCalculated = true;
            }
        } else {
            // Shown in SI: the equation is fitted in the units shown. Showing is no edit.
            ScopedFlag showing(pump_.showingOnly);
            Calculate();
        }
    }

    if (pump_.DatabaseMode()) {
        form_.setHeight(5600);
        okButton_->setVisible(false);
        cancelButton_->setVisible(false);
        cmdUserDefined_->setVisible(false);
        label1_->setCaption(kDatabaseExplanation);
        // Remembered so that ChooseLastChosenPump can go back to this entry; OnPumpClick updates
        // it at later choices.
        lastPumpListIndex_ = cboPumpDescription_->ListIndex();
        UpdateRecordButtons();
    } else {
        form_.setHeight(5730);
        okButton_->setVisible(true);
        cancelButton_->setVisible(true);
        cmdUserDefined_->setVisible(true);
        label1_->setCaption(kApplyExplanation);
        // In apply mode these stay off until a pump is picked; OnPumpClick then enables them.
        cmdSave_->setEnabled(false);
        cmdCopy_->setEnabled(false);
        cmdDel_->setEnabled(false);
    }
    // Marked open after the boxes are filled. Until then Calculate and OnUnitsChanged, which ask
    // IsOpen, leave window activation and the status panel alone.
    pump_.Opened();
    // Paired with leaveUnitList, called on a completed close or in the destructor.
    if (links_.joinUnitList) links_.joinUnitList(this);
}

// The decision lies with pump_.Close, which may ask about saving and call back into this window.
// Stay stops the unload; the clean-up below runs for the Closed outcome alone, so a window that
// stays keeps its buffer and its place on the unit list.
void FirePumpWindow::OnQueryUnload(int& cancel, forms::UnloadMode mode)
{
    const auto outcome = pump_.Close(*this, mode == forms::UnloadMode::FormMDIForm);
    if (outcome == PumpQuestions::CloseOutcome::Stay) cancel = 1;
    if (outcome != PumpQuestions::CloseOutcome::Closed) return;
    for (int k = 0; k < 5; ++k) pumpBuffer_.Flow[k] = pumpBuffer_.Pressure[k] = EmptyPumpPoint;
    if (links_.leaveUnitList) links_.leaveUnitList(this);
    if (links_.setPanelText) {
        links_.setPanelText(2, "Range: ");
        links_.setPanelText(3, "Units: ");
    }
}

void FirePumpWindow::ChooseLastChosenPump()
{
    // The list may have become shorter since the position was remembered. A remembered -1 passes
    // the test and clears the selection.
    if (lastPumpListIndex_ < cboPumpDescription_->ListCount()) cboPumpDescription_->setListIndex(lastPumpListIndex_);
}

// ---------------------------------------------------------------------------
// The pump list and the commands

bool FirePumpWindow::AskYes(PumpQuestion question)
{
    // The wording uses pumpName, so the question has to be asked before that name moves on to the
    // next pump.
    const PumpQuestionWords words = WordsOf(question, pump_.pumpName);
    const MessageIcon icon = question == PumpQuestion::SavePump ? MessageIcon::Question : MessageIcon::None;
    return ctx_.dialogs.msgBox(words.text, MsgButtons::YesNo, icon, words.caption) == MsgResult::Yes;
}

void FirePumpWindow::UpdateRecordButtons()
{
    const bool on = cboPumpDescription_->ListCount() > 0;
    cmdSave_->setEnabled(on);
    cmdDel_->setEnabled(on);
    // Copying needs the help service, because the user picks the source pump and the new name
    // there.
    cmdCopy_->setEnabled(on && links_.help != nullptr);
}

void FirePumpWindow::OnPumpClick()
{
    // A choice switches off OnPumpListLeave, which would otherwise ask and reset the name a second
    // time for the same selection. OnSave switches it on again.
    pump_.ignoreListLeave = true;
    pump_.curveCalculated = true;
    // Done before the ignore test, so a selection made by code sets the buttons too.
    const bool selected = cboPumpDescription_->ListIndex() >= 0;
    cmdSave_->setEnabled(selected);
    cmdDel_->setEnabled(selected);
    cmdCopy_->setEnabled(selected && links_.help != nullptr);
    if (pump_.ignoreListClick) return;

    // The list already points at the new pump, while pumpName, points_ and shownIndex_ still
    // describe the old one. A Yes therefore saves under shownIndex_, not under the list's
    // position, and these members may change only after this call.
    pump_.AskSave(*this, false);
    const int index = cboPumpDescription_->ListIndex();
    pump_.pumpName = cboPumpDescription_->Text();
    lastPumpListIndex_ = index;
    shownIndex_ = index;

    std::vector<PumpRecord> records;
    // The file is read again at each choice, so the position is checked against the records it
    // holds now.
    ReadPumpDatabase(DatabaseFile(), records);
    const int n = static_cast<int>(records.size());
    // This is also the path of a pump OnAdd has just listed: with 7 records in the file the new
    // entry has position 7, and the record number becomes 8.
    if (index < 0 || index >= n) {
        // Nothing to show: the boxes keep what they showed.
        pump_.recordNumber = n + 1;
        return;
    }
    BusyPointer busy(ctx_.screen);
    pump_.recordNumber = index + 1;
    pumpBuffer_ = records[static_cast<std::size_t>(index)];
    // The boxes show one decimal while points_ keeps the record's full values. The fit of the
    // shown values that follows thus uses rounded numbers, and the base fit uses the full ones.
    ShowRecordPoints(pumpBuffer_, "##0.0");
    pump_.changed = false;
    {
        // A record with too few points is a normal thing to select, so its fit is made in quiet
        // mode.
        ScopedFlag quiet(pump_.quietCalculation);
        Calculate();
    }
    pump_.curveCalculated = true;
}

void FirePumpWindow::OnPumpListLeave()
{
    // Set by OnPumpClick, so this does its work when no choice from the list has just been
    // handled.
    if (pump_.ignoreListLeave) return;
    pump_.AskSave(*this, true);
    const int index = cboPumpDescription_->ListIndex();
    // No selection is normal after manual input. With pumps in the list the record number then
    // goes back to 0, meaning none.
    if (index < 0) {
        if (cboPumpDescription_->ListCount() > 0) pump_.recordNumber = 0;
        return;
    }
    std::vector<PumpRecord> records;
    ReadPumpDatabase(DatabaseFile(), records);
    if (index >= static_cast<int>(records.size())) {
        pump_.recordNumber = static_cast<int>(records.size()) + 1;
        return;
    }
    pump_.pumpName = TrimRight(records[static_cast<std::size_t>(index)].PumpName.str());
    pump_.changed = false;
}

// Trims and shortens the name in place, so the caller stores exactly what was checked. The cut
// comes before the comparison: two names that differ only after byte 32 would be the same name in
// the file. An empty name is refused silently, a duplicate with a message.
bool FirePumpWindow::AcceptNewName(std::string& name)
{
    name = CutToRecordName(TrimRight(name));
    if (name.empty()) return false;
    for (int j = 0; j < cboPumpDescription_->ListCount(); ++j)
        if (PumpNamesEqual(cboPumpDescription_->List(j), name)) {
            ctx_.dialogs.msgBox("A pump named " + name + " already exists.  Please enter another name.", MsgButtons::OK,
                                MessageIcon::Exclamation);
            return false;
        }
    return true;
}

void FirePumpWindow::OnAdd()
{
    pump_.AskSave(*this, true);
    const InputBoxResult answer = ctx_.dialogs.inputBox("Enter name of the new pump.", "Add Pump", "");
    // Cancel becomes an empty name, which AcceptNewName turns down without a message.
    std::string name = answer.accepted ? answer.text : std::string();
    if (!AcceptNewName(name)) return;
    // Selecting the new entry raises Click, and OnPumpClick asks about pending changes. The user
    // has already answered, so the mark is cleared first.
    pump_.changed = false;
    cboPumpDescription_->AddItem(name);
    const int at = cboPumpDescription_->NewIndex();
    cboPumpDescription_->setListIndex(at);
    pump_.pumpName = name;
    shownIndex_ = at;
    // A fresh record, so nothing of the pump shown before gets into the new one.
    pumpBuffer_ = PumpRecord{};
    pumpBuffer_.PumpName = name;
    pumpBuffer_.HeadUnits = 1;
    ClearPoints();
    UpdateRecordButtons();
    pump_.changed = true;
    // The empty pump is written at once, which keeps list and file the same length. If the write
    // fails, the entry is taken out of the list again.
    if (!SavePump()) DropUnsavedEntry(at);
}

// Undoes an AddItem whose record was not written. Left in place, the entry would break the rule
// that list position k is record k. The selection is cleared as well, and the points stay in the
// boxes.
void FirePumpWindow::DropUnsavedEntry(int at)
{
    // Not in the file: not in the list either.
    ScopedFlag ignore(pump_.ignoreListClick);
    cboPumpDescription_->RemoveItem(at);
    cboPumpDescription_->setListIndex(-1);
    shownIndex_ = -1;
    pump_.pumpName.clear();
    pump_.recordNumber = 0;
    pump_.changed = false;
}

void FirePumpWindow::SetHelp(HelpService* help)
{
    links_.help = help;
    // Copy depends on this service, so an open window brings its buttons up to date at once; a
    // closed one does so when it next loads.
    if (pump_.IsOpen()) UpdateRecordButtons();
}

std::vector<std::string> FirePumpWindow::ListedPumpNames() const
{
    std::vector<std::string> names;
    for (int j = 0; j < cboPumpDescription_->ListCount(); ++j) names.push_back(cboPumpDescription_->List(j));
    return names;
}

void FirePumpWindow::OnCopy()
{
    pump_.AskSave(*this, true);
    // Nothing is copied here. The request names this window as the receiver, and the chosen names
    // come back later through ApplyHelpValues.
    if (!links_.help) return;
    HelpRequest r;
    r.key = CopyPumpTopic;
    r.reply = this;
    r.boxName = "cboPumpDescription";
    AnchorHelpBelow(r, *cboPumpDescription_);
    links_.help->Request(r);
}

void FirePumpWindow::ApplyHelpValues(const HelpRequest& request, const std::string& value, const std::string& second)
{
    // The answer can come after the window was closed, and CopyPump needs the loaded list, so it
    // is dropped in that case.
    if (pump_.IsOpen() && request.key == CopyPumpTopic) CopyPump(value, second);
}

void FirePumpWindow::CopyPump(const std::string& pickedName, const std::string& newName)
{
    pump_.AskSave(*this, true);
    // AcceptNewName changes its argument, so it works on a copy.
    std::string name = newName;
    if (TrimRight(name).empty()) return;
    // The source is found before the new entry is added. If several entries match once blanks are
    // trimmed, the last one is taken.
    int source = -1;
    for (int j = 0; j < cboPumpDescription_->ListCount(); ++j)
        if (Trim(cboPumpDescription_->List(j)) == Trim(pickedName)) source = j;
    if (source < 0) return;
    if (!AcceptNewName(name)) return;
    std::vector<PumpRecord> records;
    ReadPumpDatabase(DatabaseFile(), records);
    if (source >= static_cast<int>(records.size())) return;

    cboPumpDescription_->AddItem(name);
    const int at = cboPumpDescription_->NewIndex();
    {
        // OnPumpClick must not load a record here: the new entry has none yet, and the points come
        // from the source instead.
        ScopedFlag ignore(pump_.ignoreListClick);
        cboPumpDescription_->setListIndex(at);
    }
    pump_.pumpName = name;
    shownIndex_ = at;
    pump_.recordNumber = source + 1;
    // The whole source record is taken over, so fields that have no box, such as HeadUnits, are
    // copied as well. SavePump then puts in the new name and the points.
    pumpBuffer_ = records[static_cast<std::size_t>(source)];
    ShowRecordPoints(pumpBuffer_, nullptr);
    Calculate();
    UpdateRecordButtons();
    pump_.changed = true;
    if (!SavePump()) DropUnsavedEntry(at);
}

void FirePumpWindow::OnDelete()
{
    const int index = cboPumpDescription_->ListIndex();
    if (index < 0) return;
    std::vector<PumpRecord> records;
    ReadPumpDatabase(DatabaseFile(), records);
    if (index >= static_cast<int>(records.size())) return;
    const std::string name = records[static_cast<std::size_t>(index)].PumpName.trimmed();
    if (ctx_.dialogs.msgBox("Do you really want to delete " + name + "?", MsgButtons::YesNo, MessageIcon::Question,
                            "Confirm Pump Deletion") != MsgResult::Yes)
        return;
    BusyPointer busy(ctx_.screen);
    // Record numbers start at 1, hence index + 1. The list entry is removed after the file has
    // accepted the deletion, so a refused write leaves both as they were.
    const FileResult r = DeletePumpRecord(DatabaseFile(), index + 1, links_.writer);
    if (!r) {
        ShowRefusedWrite(r);
        return;
    }
    cboPumpDescription_->RemoveItem(index);
    // The deleted pump is gone: nothing is left to offer for saving.
    pump_.changed = false;
    pump_.pumpName.clear();
    pump_.recordNumber = 0;
    shownIndex_ = -1;
    const int left = cboPumpDescription_->ListCount();
    // The pump that moved into the gap is selected, or the new last one. Of 5 pumps, deleting
    // position 1 selects position 1 again; deleting position 4 selects min(4, 3) = 3.
    const int next = left == 0 ? -1 : std::min(index, left - 1);
    // With an empty list there is nothing to select, so OnPumpClick is called directly to switch
    // off the buttons.
    if (next >= 0)
        cboPumpDescription_->setListIndex(next);
    else
        OnPumpClick();
    OnPumpListLeave();
}

void FirePumpWindow::OnSave()
{
    {
        // Keeps OnPumpListLeave from asking about the same changes while the save is running.
        ScopedFlag noLeave(pump_.ignoreListLeave);
        if (!SavePump()) return;
    }
    // Leaving the list is acted on again from here, after OnPumpClick had switched that off.
    pump_.ignoreListLeave = false;
    {
        ScopedFlag quiet(pump_.quietCalculation);
        // Fitted before the boxes are rewritten, so the equation belongs to the numbers as typed
        // and not to their one-decimal form.
        Calculate();
    }
    // Changes the text alone: points_ is written back with its own values, so no digits are lost.
    ShowModelInBoxes("##0.0");
    pump_.changed = false;
}

// Writes the shown pump to its record and returns whether the file took it. Without a shown list
// entry it returns false with no message; a refused write is reported here, so callers need not do
// so.
bool FirePumpWindow::SavePump()
{
    if (shownIndex_ < 0 || shownIndex_ >= cboPumpDescription_->ListCount()) return false;
    pumpBuffer_.PumpName = pump_.pumpName;
    for (int i = 0; i < 5; ++i) {
        const auto& f = points_[0][static_cast<std::size_t>(i)];
        const auto& p = points_[1][static_cast<std::size_t>(i)];
        // Only a point with both boxes empty is stored as empty. If one is filled, the other
        // counts as 0: a pressure of 120 with no flow is saved as flow 0, pressure 120.
        if (!f && !p) {
            pumpBuffer_.Flow[i] = pumpBuffer_.Pressure[i] = EmptyPumpPoint;
            continue;
        }
        // Through the number's text: at most 15 significant digits are kept.
        pumpBuffer_.Flow[i] = TextToDouble(DoubleToText(f.value_or(0.0)));
        pumpBuffer_.Pressure[i] = TextToDouble(DoubleToText(p.value_or(0.0)));
    }
    // Taken from shownIndex_, because the list may already stand on another pump when a question
    // about saving brings us here.
    const int number = shownIndex_ + 1;
    const FileResult r = SavePumpRecord(DatabaseFile(), number, pumpBuffer_, links_.writer);
    if (!r) {
        ShowRefusedWrite(r);
        return false;
    }
    pump_.recordNumber = number;
    pump_.changed = false;
    return true;
}

void FirePumpWindow::ShowRefusedWrite(const FileResult& r)
{
    // Said as a refused pipe library write is, with the writer's reason (a
    // link refused, a folder that cannot be written), not as a program fault.
    ctx_.dialogs.msgBox("An error occurred while trying to save the pump database.  Pump.dat was not changed." +
                            (r.message.empty() ? std::string() : "\n" + r.message),
                        MsgButtons::OK, MessageIcon::Exclamation, "Save Pump Database Error");
}

void FirePumpWindow::OnManualInput()
{
    // The question comes while the shown pump is still selected, so a Yes saves it.
    pump_.AskSave(*this, true);
    // Clearing the selection raises Click and with it another question about saving; with the mark
    // gone there is nothing more to ask.
    pump_.changed = false;
    if (cboPumpDescription_->ListIndex() >= 0) cboPumpDescription_->setListIndex(-1);
    // Needed because OnPumpClick without a selection leaves the boxes as they are.
    ClearPoints();
}

void FirePumpWindow::OnCancel() { pump_.Cancel(*this); }

// ---------------------------------------------------------------------------
// The curve

void FirePumpWindow::Calculate()
{
    // Makes two fits of the same points. The first uses the values as shown and gives the equation
    // text and the plot; the second uses points_ in gpm and psi and gives the coefficients stored
    // in the project.
    pump_.CalculationStarts();

    std::array<double, 5> q{}, p{}, qb{}, pb{};
    for (int k = 0; k < 5; ++k) {
        q[k] = ShownValue(0, k);
        p[k] = ShownValue(1, k);
        qb[k] = points_[0][static_cast<std::size_t>(k)].value_or(0.0);
        pb[k] = points_[1][static_cast<std::size_t>(k)].value_or(0.0);
    }
    const PumpFit fit = FitPumpCurve(q, p);
    const std::string& dc = ctx_.state.DecimalChar;
    if (fit.outcome != PumpFitOutcome::Fitted) {
        // pump_ decides whether a refusal is told, which lets opening the window or picking a pump
        // pass without a message.
        if (pump_.ShowsFitRefusal(fit.outcome == PumpFitOutcome::Failed))
            ctx_.dialogs.msgBox(fit.Message(), MsgButtons::OK, MessageIcon::None);
        // Old coefficients are dropped, so neither the equation nor the project can keep a curve
        // that no longer matches the points.
        curveCoefficients_ = {};
        baseCoefficients_ = {};
        label3_->setCaption(PumpEquationText(fit.n, curveCoefficients_, dc));
        // A refusal keeps the curve's calculated mark; a failed solve goes on as a fit.
        if (fit.outcome != PumpFitOutcome::Failed) return;
    } else {
        label3_->setCaption(PumpEquationText(fit.n, fit.coefficients, dc));
        curveCoefficients_ = fit.coefficients;
        // The same points in gpm and psi: what the project receives.
        const PumpFit base = FitPumpCurve(qb, pb);
        // The second fit can be refused even though the first succeeded, as its numbers differ;
        // the base coefficients are then zero.
        baseCoefficients_ = base.outcome == PumpFitOutcome::Fitted ? base.coefficients : std::array<double, 5>{};
    }
    if (pump_.IsOpen())
        if (QWidget* w = form_.widget()) w->activateWindow();
    pump_.curveCalculated = true;
}

void FirePumpWindow::OnShowPumpCurve()
{
    // The mark avoids a second fit of unchanged points. The coefficients and the flows passed to
    // the plot are both in the units shown and must stay so together.
    if (!pump_.curveCalculated) Calculate();
    std::array<double, 5> q{};
    for (int k = 0; k < 5; ++k) q[k] = ShownValue(0, k);
    // A curve needs at least 3 points, so an empty third row means there is nothing to draw.
    if (Box(0, 2).Text().empty() && Box(1, 2).Text().empty()) {
        ctx_.dialogs.msgBox(TooFewPumpPointsMessage, MsgButtons::OK, MessageIcon::None);
        return;
    }
    plot_->SetUnitTexts(dimsoFlow_->DimsoUnits(), dimsoPressure_->DimsoUnits());
    // A result of 1 means no curve to show, and the window is unloaded.
    if (plot_->DrawPumpCurve(curveCoefficients_, q) == 1)
        plot_->Unload();
    else
        plot_->ShowWindow();
}

// ---------------------------------------------------------------------------
// The hand-off of the curve to the project

void FirePumpWindow::OnOK()
{
    BusyPointer busy(ctx_.screen);
    // pump_ runs the sequence and uses this window for the steps, so the order is kept in one
    // place.
    pump_.HandOff(*this);
}

bool FirePumpWindow::CurvePointsPresent() const
{
    // Rows 2 to 4 decide, because a curve takes at least 3 points. A row holding 0 and 0 counts as
    // empty here.
    for (int k = 2; k < 5; ++k)
        if (ShownValue(0, k) != 0 || ShownValue(1, k) != 0) return true;
    return false;
}

void FirePumpWindow::DropProjectCurve()
{
    CalculationRecord& cd = ctx_.project.CalculationData;
    // Kept for the comparison below: the project is marked as changed only if a value really
    // differs, so closing an untouched window does not make the results out of date.
    const CalculationRecord before = cd;
    for (int k = 0; k < 5; ++k) {
        cd.PumpFlows[k] = static_cast<float>(EmptyPumpPoint);
        cd.PumpPressures[k] = static_cast<float>(EmptyPumpPoint);
        cd.PumpCoefficients[k] = 0;
    }
    cd.PumpListIndex = static_cast<std::int16_t>(cboPumpDescription_->ListIndex());
    cd.PumpDataChanged = pump_.changed ? -1 : 0;
    if (cd.PumpFlows != before.PumpFlows || cd.PumpPressures != before.PumpPressures ||
        cd.PumpCoefficients != before.PumpCoefficients || cd.PumpListIndex != before.PumpListIndex ||
        cd.PumpDataChanged != before.PumpDataChanged)
        ctx_.state.InputsChanged = -1;
    // Without a curve no pipe row may go on referring to one.
    MarkPumpRows(false);
}

bool FirePumpWindow::HandCurveOver()
{
    // Fitted again in gpm and psi, the units the engine evaluates.
    std::array<double, 5> qb{}, pb{};
    for (int k = 0; k < 5; ++k) {
        qb[k] = points_[0][static_cast<std::size_t>(k)].value_or(0.0);
        pb[k] = points_[1][static_cast<std::size_t>(k)].value_or(0.0);
    }
    const PumpFit fit = FitPumpCurve(qb, pb);
    // On a refusal nothing in the project has been touched yet, so the user can correct the points
    // and try again.
    if (fit.outcome != PumpFitOutcome::Fitted) {
        ctx_.dialogs.msgBox(fit.Message(), MsgButtons::OK, MessageIcon::None);
        return false;
    }
    baseCoefficients_ = fit.coefficients;
    // Coefficients that are all zero describe no curve, and the pump rows are then not marked as
    // using one.
    const bool inUse = std::any_of(fit.coefficients.begin(), fit.coefficients.end(), [](double c) { return c != 0; });
    MarkPumpRows(inUse);
    return true;
}

// Brings the pipe rows in line with the curve. Fire pump rows get PumpCurveMarker as their loss
// while a curve is in use; otherwise a marker found on a device row is replaced by a constant.
// Losses the user entered on other devices do not change.
void FirePumpWindow::MarkPumpRows(bool curveInUse)
{
    bool changed = false;
    auto mark = [&](std::int16_t material, float& loss) {
        if (material == MaterialFirePump && curveInUse) {
            if (loss != PumpCurveMarker) changed = true;
            loss = PumpCurveMarker;
        } else if (loss == PumpCurveMarker && material >= MaterialMeter && material <= MaterialFirePump) {
            // A constant boost of 1.0 psi, whatever unit the loss box shows; a
            // pipe or a blank slot has no loss box and keeps its record.
            loss = 1.0f;
            changed = true;
        }
    };
    // Both row lists hold their own copy of the loss and must agree. Element 0 is left out in
    // each.
    for (std::size_t i = 1; i < ctx_.project.PipeDataRows.size(); ++i)
        mark(ctx_.project.PipeDataRows[i].Material, ctx_.project.PipeDataRows[i].MeterLoss);
    for (std::size_t i = 1; i < ctx_.project.CalcPipeRows.size(); ++i)
        mark(ctx_.project.CalcPipeRows[i].Material, ctx_.project.CalcPipeRows[i].MeterLoss);
    if (changed) ctx_.state.InputsChanged = -1;
    if (links_.pipeRows && links_.pipeRows->IsPipeDataWindowOpen()) links_.pipeRows->RedrawPipeRows();
}

void FirePumpWindow::StoreIntoProject()
{
    CalculationRecord& cd = ctx_.project.CalculationData;
    const CalculationRecord before = cd;
    for (int k = 0; k < 5; ++k) {
        const auto& f = points_[0][static_cast<std::size_t>(k)];
        const auto& p = points_[1][static_cast<std::size_t>(k)];
        // A missing value is stored as EmptyPumpPoint for each box on its own, unlike in SavePump,
        // where the missing half of a point becomes 0. OnLoad turns the marker back into an empty
        // box.
        cd.PumpFlows[k] = static_cast<float>(f ? *f : EmptyPumpPoint);
        cd.PumpPressures[k] = static_cast<float>(p ? *p : EmptyPumpPoint);
        cd.PumpCoefficients[k] = baseCoefficients_[k];
    }
    cd.PumpListIndex = static_cast<std::int16_t>(cboPumpDescription_->ListIndex());
    cd.PumpDataChanged = pump_.changed ? -1 : 0;
    // With manual input no record is selected, so the project keeps its head units.
    if (cd.PumpListIndex >= 0) cd.PumpHeadUnits = pumpBuffer_.HeadUnits;
    if (cd.PumpFlows != before.PumpFlows || cd.PumpPressures != before.PumpPressures ||
        cd.PumpCoefficients != before.PumpCoefficients || cd.PumpListIndex != before.PumpListIndex ||
        cd.PumpDataChanged != before.PumpDataChanged || cd.PumpHeadUnits != before.PumpHeadUnits)
        ctx_.state.InputsChanged = -1;
}

// ---------------------------------------------------------------------------
// Point boxes

double FirePumpWindow::ShownValue(int column, int i) const
{
    const forms::TextBox& b = column == 0 ? *text1_[static_cast<std::size_t>(i)] : *text2_[static_cast<std::size_t>(i)];
    // Reads the text, so the result is in the unit shown and has the rounding of the box. Code
    // that needs the exact value takes it from points_.
    return TextToDouble(b.Text(), ctx_.state.DecimalChar);
}

double FirePumpWindow::ToBase(int column, double shown) const
{
    Dimso& d = column == 0 ? *dimsoFlow_ : *dimsoPressure_;
    return d.ConvertValue(d.DimsoName(), d.DimsoUnits(), kBaseUnit[column], shown);
}

double FirePumpWindow::FromBase(int column, double base) const
{
    Dimso& d = column == 0 ? *dimsoFlow_ : *dimsoPressure_;
    return d.ConvertValue(d.DimsoName(), kBaseUnit[column], d.DimsoUnits(), base);
}

// The one way for code to put a value into a box: stores the exact value in points_ in gpm or psi
// and writes its converted text. nullopt empties both.
void FirePumpWindow::SetBoxValue(int column, int i, std::optional<double> base, const char* mask)
{
    points_[static_cast<std::size_t>(column)][static_cast<std::size_t>(i)] = base;
    std::string text;
    if (base) {
        const double shown = FromBase(column, *base);
        const bool baseUnit = Selector(column).DimsoUnits() == kBaseUnit[column];
        // Without a mask a value in its own unit is written as the plain Single, so 87.5 stays
        // "87.5". In another unit the conversion gives long fractions, so up to three decimals are
        // kept.
        if (mask)
            text = FormatNumber(shown, mask, ctx_.state.DecimalChar);
        else if (baseUnit)
            text = SingleToText(static_cast<float>(shown), ctx_.state.DecimalChar);
        else
            text = FormatNumber(shown, "##0.0##", ctx_.state.DecimalChar);
    }
    // Tells OnBoxChange that this is not typing. Otherwise the rounded text would be read back and
    // replace the exact value in points_.
    ScopedFlag programmatic(ctx_.flags.ProgrammaticChange);
    forms::TextBox& box = Box(column, i);
    box.setText(text);
    // Ties the text to its exact value. 500 gpm in litres per minute shows as "1892.706", which
    // read back would give about 500.00003 gpm; with the pair remembered, undoing an edit restores
    // 500.
    if (base)
        shown_.Remember(box, text, *base);
    else
        shown_.Forget(box);
}

void FirePumpWindow::ShowModelInBoxes(const char* mask)
{
    for (int column = 0; column < 2; ++column)
        for (int i = 0; i < 5; ++i) SetBoxValue(column, i, points_[column][static_cast<std::size_t>(i)], mask);
}

void FirePumpWindow::ShowRecordPoints(const PumpRecord& record, const char* mask)
{
    for (int i = 0; i < 5; ++i) {
        // A point is shown or left blank as a pair, so an empty marker cannot appear in a box as a
        // number.
        if (record.PointIsEmpty(i)) {
            SetBoxValue(0, i, std::nullopt, mask);
            SetBoxValue(1, i, std::nullopt, mask);
        } else {
            SetBoxValue(0, i, record.Flow[i], mask);
            SetBoxValue(1, i, record.Pressure[i], mask);
        }
    }
}

// Empties points, equation and both sets of coefficients together, as a curve without its points
// would be wrong. The list selection and the changed mark are left to the caller.
void FirePumpWindow::ClearPoints()
{
    for (int column = 0; column < 2; ++column)
        for (int i = 0; i < 5; ++i) SetBoxValue(column, i, std::nullopt, nullptr);
    label3_->setCaption("");
    curveCoefficients_ = {};
    baseCoefficients_ = {};
}

void FirePumpWindow::SetUnitGroup(int group)
{
    dimsoFlow_->ConvertGroup(group);
    dimsoPressure_->ConvertGroup(group);
}

void FirePumpWindow::ConvertSelectors(int group)
{
    SetUnitGroup(group);
    // The equation follows the units shown.
    if (!label3_->Caption().empty()) {
        ScopedFlag showing(pump_.showingOnly);
        ScopedFlag quiet(pump_.quietCalculation);
        Calculate();
    }
}

// Redraws one column from points_, so changing back and forth between units does not add up
// rounding errors.
void FirePumpWindow::OnUnitsChanged(int column)
{
    // A unit change is no edit: the values are shown again in the new unit.
    for (int i = 0; i < 5; ++i) SetBoxValue(column, i, points_[column][static_cast<std::size_t>(i)], "##0.0##");
    // If the cursor is in this column, the range and unit in the status panel still belong to the
    // old unit and are written again.
    if (pump_.IsOpen()) {
        forms::Control* active = form_.ActiveControl();
        if (active && active->Name() == (column == 0 ? "Text1" : "Text2")) OnBoxGotFocus(column);
    }
}

// The record's limits in the unit now selected. Worked out at each call, because the unit can
// change between two keystrokes.
FieldAttribute FirePumpWindow::DisplayRange(int column) const
{
    FieldAttribute target;
    ConvertFieldRangeToDisplayUnits(column == 0 ? *dimsoFlow_ : *dimsoPressure_, kBaseUnit[column],
                                    ctx_.fields[NumberField::PumpCurve], target);
    return target;
}

void FirePumpWindow::OnBoxChange(int column, int i)
{
    // Text written by SetBoxValue has its point stored already.
    if (ctx_.flags.ProgrammaticChange == -1) return;
    forms::TextBox& b = Box(column, i);
    const std::string regional = ChangeToRegionalDeciChar(b.Text(), ctx_.state.DecimalChar);
    // Setting the text raises Change again, and the nested call finds the marks already regional.
    // The text is read afresh below for that reason.
    if (regional != b.Text()) b.setText(regional);
    const std::string text = b.Text();
    // The text the box was given (an edit undone) stands for the point as it was, to the bit.
    if (const std::optional<double> held = shown_.Held(b)) {
        points_[static_cast<std::size_t>(column)][static_cast<std::size_t>(i)] = held;
        return;
    }
    // An empty box is kept as no value and not as 0, which lets a shut-off point with flow 0 be
    // told from a blank one.
    points_[static_cast<std::size_t>(column)][static_cast<std::size_t>(i)] =
        text.empty() ? std::optional<double>{} : ToBase(column, TextToDouble(text, ctx_.state.DecimalChar));
    pump_.PointEdited();
}

void FirePumpWindow::OnBoxGotFocus(int column)
{
    if (!links_.setPanelText) return;
    links_.setPanelText(2, "Range: ");
    links_.setPanelText(3, "Units: ");
    links_.setPanelText(2, NumericRangeHint(DisplayRange(column), ctx_.state.DecimalChar));
    links_.setPanelText(3, "Units: " + Selector(column).DimsoUnits());
}

void FirePumpWindow::OnBoxKeyDown(int column, int i, int& keyCode)
{
    const FieldAttribute range = DisplayRange(column);
    if (keyCode != forms::Key::Delete) return;
    forms::TextBox& b = Box(column, i);
    const std::string t = b.Text();
    const int s = b.SelStart(), n = static_cast<int>(t.size());
    // The text as it would be after the deletion. Taking out a decimal mark can multiply the
    // value: "100.5" with the caret behind the 3rd character becomes "1005". The key is dropped if
    // that exceeds the maximum.
    const std::string rest =
        s > 0 && s < n ? t.substr(0, static_cast<std::size_t>(s)) + t.substr(static_cast<std::size_t>(s) + 1) : "";
    if (TextToDouble(rest, ctx_.state.DecimalChar) > range.Max) keyCode = 0;
}

void FirePumpWindow::OnBoxKeyPress(int column, int i, int& charCode)
{
    forms::TextBox& b = Box(column, i);
    const FieldAttribute range = DisplayRange(column);
    if (charCode == forms::Key::Back) {
        const std::string t = b.Text();
        const int s = b.SelStart();
        // The same check as for Delete, with the character before the caret: in "100.5" the caret
        // behind the mark gives "1005".
        const std::string rest =
            s > 0 ? t.substr(0, static_cast<std::size_t>(s - 1)) + t.substr(static_cast<std::size_t>(s)) : "";
        if (TextToDouble(rest, ctx_.state.DecimalChar) > range.Max) {
            charCode = 0;
            return;
        }
    }
    // In another unit than the records', the keys take finer decimals than the box keeps; leaving rounds them.
    FieldAttribute keys = range;
    if (keys.Decimals > 0)
        keys.Decimals = DecimalsTakenByKeys(keys.Decimals, Selector(column).DimsoUnits() != kBaseUnit[column]);
    formhelpers::FilterNumericKeyPress(charCode, b, keys, ctx_.state.DecimalChar);
}

void FirePumpWindow::OnBoxLostFocus(int column, int i)
{
    // pump_ can switch the check off, so that a box left for certain actions does not hold the
    // user back.
    if (!pump_.ChecksBoxOnLeaving()) return;
    const FieldAttribute range = DisplayRange(column);
    forms::TextBox& b = Box(column, i);
    // A box left as it was given holds the record's value: nobody typed a value
    // to set to a limit, though its last decimal may round past one.
    if (shown_.Held(b)) return;
    const std::string& dc = ctx_.state.DecimalChar;
    // The minimum converted from the record's unit as it is, not from the Single
    // the range holds: at -68940.6755 kPa a Single is off by a third of the last decimal.
    const double minimum = FromBase(column, ctx_.fields[NumberField::PumpCurve].Min);
    // A result means the value was outside the limits and carries the limit to show and the
    // message; no result means the value can stay.
    const auto limit = formhelpers::ValueSetToLimit(TextToDouble(b.Text(), dc), minimum, {}, range.Decimals);
    if (!limit) {
        // A value typed finer than the box keeps is rounded to it, never cut.
        const std::string t = Trim(b.Text());
        // In the record's own unit the key filter already holds the decimals to the range, so
        // rounding is needed in other units alone.
        if (Selector(column).DimsoUnits() != kBaseUnit[column] && IsNumeric(t, dc)) {
            const double v = TextToDouble(t, dc);
            const double r = RoundToDecimals(v, range.Decimals);
            // Written without the programmatic flag, so OnBoxChange takes the rounded number into
            // points_ and the box and the stored point agree.
            if (r != v) b.setText(DoubleToText(r, dc));
        }
        return;
    }
    ctx_.dialogs.msgBox(limit->message, MsgButtons::OK, MessageIcon::None);
    // This too goes through OnBoxChange, which stores the limit as the point. The user is then put
    // back into the box with the text selected, ready to type over it.
    b.setText(SingleToText(static_cast<float>(limit->shown), ctx_.state.DecimalChar));
    b.SetFocus();
    b.setSelStart(0);
    b.setSelLength(static_cast<int>(b.Text().size()));
}

// ---------------------------------------------------------------------------
// Keyboard

void FirePumpWindow::OnKeyDown(int& keyCode, int shift)
{
    int s = shift;
    // The main window gets the key first. If it takes it, the key is cleared so that the box does
    // not act on it as well.
    if (links_.forwardKeyDown && links_.forwardKeyDown(keyCode, s)) {
        keyCode = 0;
        return;
    }
    if (!IsFocusMoveKey(keyCode, shift)) return;
    forms::Control* active = form_.ActiveControl();
    if (!active || active->kind() != forms::ControlKind::TextBox) return;
    // Other text boxes on the form, if there were any, would give -1 and keep their normal keys.
    const int column = active->Name() == "Text1" ? 0 : active->Name() == "Text2" ? 1 : -1;
    if (column < 0) return;
    auto* box = static_cast<forms::TextBox*>(active);
    // The caret and selection are passed along because an arrow key may still have to move inside
    // the text; the default case below then leaves the key to the box.
    const FocusControlState state{FocusControlKind::TextBox, box->SelStart(), box->SelLength(),
                                  static_cast<int>(box->Text().size())};
    const int direction = GetFocusMoveDirection(state, keyCode, shift);
    const int r = active->Index();
    forms::TextBox* target = nullptr;
    switch (direction) {
    case FocusDirection::Left:
    // There are two columns, so left and right both lead to the other one in the same row.
    case FocusDirection::Right: target = &Box(1 - column, r); break;
    // Up and down wrap within the column: up from row 0 goes to row 4, and down or Enter from row
    // 4 goes to row 0.
    case FocusDirection::Up: target = &Box(column, r == 0 ? 4 : r - 1); break;
    case FocusDirection::Down:
    case FocusDirection::Enter: target = &Box(column, r == 4 ? 0 : r + 1); break;
    default: return;
    }
    target->SetFocus();
    // The key is used up; passed on, it would also act on the box.
    keyCode = 0;
}

void FirePumpWindow::OnKeyPress(int& charCode)
{
    forms::Control* active = form_.ActiveControl();
    // OnKeyDown handles Enter as a move, and the character that follows must not reach the box.
    if (charCode == forms::Key::Return && active && active->kind() == forms::ControlKind::TextBox) charCode = 0;
}

}  // namespace quella

/*
 * Builds and runs the pipe data form, whose few rows of boxes are a movable view onto the
 * project's long array of pipe records. Opening the form runs OnLoad, which makes the rows and
 * fills the page; FillRow gets its texts from ViewOfPipe, and ApplyRowView puts them into the
 * boxes and keeps a copy in loaded_. The way back is StoreRow, which hands the present texts, that
 * copy and the record to StoreRowView. CurrentRow and CurrentPipeNumber together fix which pipes
 * the page shows, so they have to change in step. Shown units have to be settled before texts are
 * made, and rows stored before the unit system changes.
 */
#include "pipedata/pipedata_window.h"
#include "services/wiring_report.h"

#include "formhelpers/formplacement.h"
#include "formhelpers/viewport_form.h"
#include "pipedata/builder_fields.h"
#include "pipedata/builder_tabs.h"
#include "pipedata/core/network_rules_core.h"
#include "pipedata/core/row_field_table.h"
#include "pipedata/core/row_rules.h"
#include "pipedata/core/row_values.h"
#include "pipedata/cpld_dialog.h"
#include "pipedata/global_edit_tab.h"
#include "pipedata/network_rules.h"
#include "pipedata/row_fields.h"
#include "pipedata/row_units_view.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/button_faces.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "platform/pictures/picture_file.h"
#include "project/dischargewording.h"
#include "project/fittings.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "services/color_handler.h"
#include "services/fire_pump_link.h"
#include "services/unit_switch.h"
#include "settings/ini_file_handler.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_module.h"

#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace quella::pipedata {

namespace {

// Row r stands (r - 1) * 810 twips below row 1, so row 3 has its upper line at 735 + 1620 = 2355
// and its lower line at 1080 + 1620 = 2700.
constexpr double kRowPitch = 810;   // twips from one row to the next
constexpr double kUpperTop = 735;   // the beginning node line of row 1
constexpr double kLowerTop = 1080;  // the end node line of row 1
constexpr double kBoxHeight = 285;

// Where each box stands: left, upper line or lower line, width.
struct BoxPlace {
    RowBox box;
    double left;
    bool lower;
    double width;
    // 0 sets no limit on the box.
    int maxLength;
    // Must point at a string, an empty one for no tip, because BuildRowControls reads its first
    // character without a null test.
    const char* tip;
};
// Each RowBox value needs an entry here. BuildRowControls makes the arrays in boxes_ and pickers_
// from this table, while CreatePipeRows and ApplyRowView go through all values from 0 to
// RowBoxCount - 1 and dereference the array of each.
const BoxPlace kPlaces[] = {
    {RowBox::BNodeNumber, 250, false, 600, 6, "Beginning Pipe Node"},
    {RowBox::ENodeNumber, 250, true, 600, 6, "Ending Pipe Node"},
    {RowBox::PipeMaterial, 1120, false, 570, 0, ""},
    {RowBox::MeterLoss, 1120, true, 570, 0, ""},
    {RowBox::PipeDiameter, 1950, false, 690, 0, ""},
    {RowBox::PipeLength, 1950, true, 690, 0, ""},
    {RowBox::KFactBNode, 2895, false, 620, 0, ""},
    {RowBox::KFactENode, 2895, true, 620, 0, ""},
    {RowBox::BElevation, 3765, false, 600, 0, ""},
    {RowBox::EElevation, 3765, true, 600, 0, ""},
    {RowBox::BPressEstimate, 4620, false, 590, 0, ""},
    {RowBox::EPressEstimate, 4620, true, 590, 0, ""},
    {RowBox::BSprinklerArea, 5460, false, 570, 0, ""},
    {RowBox::ESprinklerArea, 5460, true, 570, 0, ""},
    {RowBox::BSprinklerGroup, 6285, false, 850, 6, ""},
    {RowBox::ESprinklerGroup, 6285, true, 850, 6, ""},
    {RowBox::BNonSprinklerFlow, 7400, false, 570, 0, ""},
    {RowBox::ENonSprinklerFlow, 7400, true, 570, 0, ""},
    {RowBox::StandardFittings, 8220, false, 680, 14, ""},
    {RowBox::NonStandardFitLength, 8220, true, 680, 0, ""},
    {RowBox::EquivLength, 9150, false, 580, 0, ""},
    {RowBox::PipeType, 9150, true, 580, 2, ""},
};

// The column headings: index, caption, left, lower line.
struct Heading {
    // The label's index in lblColHeadings, which does not follow the order on screen.
    // SetDischargeWording finds its captions by control name and index, so a renumbered heading
    // may no longer be the one it looks for.
    int index;
    const char* caption;
    double left;
    bool lower;
};
const Heading kHeadings[] = {
    {1, "Beg", 250, false},     {2, "End", 250, true},        {15, "Mat", 1120, false},     {16, "Loss", 1120, true},
    {17, "Dia", 1950, false},   {18, "Len", 1950, true},      {3, "KFact", 2895, false},    {6, "Sprk", 3765, false},
    {5, "Elev", 3765, true},    {23, "Press", 4620, false},   {24, "Est", 4620, true},      {7, "Sprk", 5460, false},
    {8, "Area", 5460, true},    {9, "Area", 6285, false},     {10, "Grp", 6285, true},      {11, "NSprk", 7400, false},
    {12, "Flow", 7400, true},   {19, "Std Fit", 8220, false}, {20, "NStd Fit", 8220, true}, {21, "Eq Len", 9150, false},
    {22, "P Type", 9150, true}, {14, "Status", 10000, false},
};

// A list to pick from shows its arrow, a help text its question mark.
forms::ButtonFace PickerFace(RowBox box)
{
    return FieldInfo(box).helpWindow == HelpWindowKind::List ? forms::ButtonFace::List : forms::ButtonFace::Help;
}

// Left of the selector above each unit column.
const double kSelectorLeft[UnitColumnCount] = {1950, 1950, 3765, 8220, 5460, 7400, 9150, 2895, 1120, 4620};

// The position is the tab's page number. GlobalEditPage, TreeBuilderPage and GridBuilderPage ask
// for pages 1, 2 and 3, and OnTabClick tests for tab 0 and for tabs from 2 on, so a new order has
// to be carried into those places too.
const char* const kTabCaptions[] = {"Pipe Data", "Global Editor", "Tree Builder", "Grid Builder"};
// Indexed by tab number. OnActivate and OnTabClick clamp the tab to 0 to 3 before reading, so a
// fifth tab would show the help of the fourth until those limits are raised; OnLoad sets 17
// directly.
const int kTabHelp[] = {17, 18, 19, 20};

// The store's messages as message boxes.
struct DialogSink final : MessageSink {
    // Borrowed, not owned. StoreRow and StoreIntoPipe make the sink on the stack for a single
    // StoreRowView call, so it does not outlive the window's context.
    DialogService& d;
    explicit DialogSink(DialogService& dd) : d(dd) {}
    void Show(const UserMessage& m) override { d.msgBox(m); }
};

}  // namespace

std::vector<std::string> PipeDataLinks::UnsetLinks() const
{
    // A pair is true when its link is set: pointers are compared with null, callbacks turned into
    // bool, and the folder must not be empty. The link calls made in this window's code test their
    // link first, so one left unset raises no error there and can be noticed through this list. A
    // new link needs its pair here.
    return UnsetOfEvery<PipeDataLinks>({{host != nullptr, "host"},
                                        {bool(restorePlacement), "restorePlacement"},
                                        {bool(savePlacement), "savePlacement"},
                                        {bool(setPanelText), "setPanelText"},
                                        {bool(popupBand), "popupBand"},
                                        {bool(keyOfferer), "keyOfferer"},
                                        {bool(forwardKeyUp), "forwardKeyUp"},
                                        {bool(writeProjectFile), "writeProjectFile"},
                                        {bool(checkLastDataWindowClosing), "checkLastDataWindowClosing"},
                                        {bool(setHelpContext), "setHelpContext"},
                                        {firePump != nullptr, "firePump"},
                                        {bool(firePumpWindowOpen), "firePumpWindowOpen"},
                                        {bool(focusFirePumpWindow), "focusFirePumpWindow"},
                                        {bool(openFirePumpForRow), "openFirePumpForRow"},
                                        {bool(refreshNodeEditor), "refreshNodeEditor"},
                                        {bool(rebuildEngineTables), "rebuildEngineTables"},
                                        {bool(inflowMarkMoved), "inflowMarkMoved"},
                                        {bool(networkMade), "networkMade"},
                                        {bool(leftForAnotherWindow), "leftForAnotherWindow"},
                                        {bool(joinUnitSwitch), "joinUnitSwitch"},
                                        {bool(activated), "activated"},
                                        {help != nullptr, "help"},
                                        {projectReloaded != nullptr, "projectReloaded"},
                                        {!pictureFolder.empty(), "pictureFolder"},
                                        {bool(openNetworkLayout), "openNetworkLayout"},
                                        {bool(setDisplayNetworkCloser), "setDisplayNetworkCloser"}});
}

// BuildForm has to run before the units view, the row handlers and the builder tabs are made,
// because the boxes and tab pages the window hands out exist only after it. The form must not be
// loaded before the constructor ends: OnLoad uses builders_, which is made last, without a null
// test.
PipeDataWindow::PipeDataWindow(PipeDataContext context) : ctx_(std::move(context))
{
    if (ctx_.units) units_ = PipeRowUnits(ctx_.units->DefaultData());
    // Replaces the three fire pump callbacks that came with the context by ones that go to this
    // link.
    if (ctx_.links.firePump) SetFirePumpLink(ctx_.links.firePump);
    rules_ = std::make_unique<NetworkRules>(*this);
    BuildForm();
    unitsView_ = std::make_unique<RowUnitsView>(*this);
    RowFieldHandlers::Install(*this);
    builders_ = std::make_unique<BuilderTabs>(*this);
}

PipeDataWindow::~PipeDataWindow()
{
    // The builder tabs are gone before the form unloads here, so the unload handlers can meet a
    // null builders_; the tests in OnQueryUnload have to stay. The global edit tab is kept until
    // the form is unloaded.
    parts_.clear();
    builders_.reset();
    cpld_.reset();
    unitsView_.reset();
    if (form_ && form_->isLoaded()) form_->unload();
    globalEdit_.reset();
    // Controls before their containers: the arrays on the frame, then the
    // single controls from the last made to the first.
    for (auto& a : boxes_) a.reset();
    for (auto& a : pickers_) a.reset();
    cmdActive_.reset();
    picBMarkInflow_.reset();
    picEMarkInflow_.reset();
    lblColHeadings_.reset();
    // Was made from references to the form's boxes and scroll bars that owned_ holds, so it goes
    // before them.
    viewPort_.reset();
    while (!owned_.empty()) owned_.pop_back();
}

// OnUnload clears open_ first of all, so Commit, Refill and the others that ask here are turned
// away during closing, whatever the form itself reports by then.
bool PipeDataWindow::IsOpen() const { return open_ && form_ && form_->isLoaded(); }

void PipeDataWindow::Open()
{
    // Read before the form is shown, because showing it loads it. A window that was already loaded
    // is just shown again and keeps its size and place.
    const bool fresh = !form_->isLoaded();
    if (ctx_.links.host)
        form_->ShowAsMdiChild(*ctx_.links.host);
    else
        form_->Show();
    if (!fresh || !form_->isLoaded()) return;
    // Sized again once it sits in the main window's area: a size given before
    // that is lost, and the window came up as a bare title bar.
    form_->Move(form_->Left(), form_->Top(), 12000, 6855);
    // After the default size above, so that a stored placement wins over 12000 by 6855.
    if (ctx_.links.restorePlacement) ctx_.links.restorePlacement(*form_, "EnterEditPipeData", true);
    // Lets the waiting window events run first, so that the view port is set up from the size the
    // form has after them.
    forms::DoEvents();
    viewPort_->SetUpViewPort();
    // Opened with its project at start, before the main window shows.
    formhelpers::PlaceAgainWhenAreaShows(*form_, [this] {
        // The callback can come long after Open has returned, and the window may have been closed
        // in between.
        if (!IsOpen()) return;
        if (ctx_.links.restorePlacement) ctx_.links.restorePlacement(*form_, "EnterEditPipeData", true);
        viewPort_->SetUpViewPort();
    });
}

void PipeDataWindow::Close()
{
    // The unload handlers do the work of closing: OnQueryUnload stores the builder tabs and writes
    // the project, then OnUnload leaves the unit switch. With no loaded form there is nothing to
    // do.
    if (form_ && form_->isLoaded()) form_->unload();
}

// ---------------------------------------------------------------------------
// Building the form

void PipeDataWindow::BuildForm()
{
    form_ = std::make_unique<forms::Form>(ctx_.screen, "frmEEPipeData");
    form_->setCaption("Enter/Edit Pipe Data");
    form_->setKeyPreview(true);
    form_->Move(1065, 825, 12000, 6855);
    if (ctx_.links.keyOfferer) form_->setKeyOfferer(ctx_.links.keyOfferer);

    // Moves a control into owned_ and gives back the plain pointer the members keep. The order of
    // the calls matters: the destructor pops owned_ from the back, so a container has to be made
    // before the controls that stand in it.
    auto own = [this](auto ptr) {
        auto* raw = ptr.get();
        owned_.push_back(std::move(ptr));
        return raw;
    };
    viewPortBox_ = own(std::make_unique<forms::PictureBox>(*form_, "View_Port"));
    viewPortBox_->Move(0, 0, 11280, 6630);
    view_ = own(std::make_unique<forms::PictureBox>(*viewPortBox_, "View"));
    view_->Move(30, 30, 11200, 6540);
    viewHscr_ = own(std::make_unique<forms::ScrollBar>(*form_, "View_Hscr", forms::ScrollBar::Orientation::Horizontal));
    viewVscr_ = own(std::make_unique<forms::ScrollBar>(*form_, "View_Vscr", forms::ScrollBar::Orientation::Vertical));
    viewHscr_->setSmallChange(100);
    viewVscr_->setSmallChange(100);
    viewCorner_ = own(std::make_unique<forms::PictureBox>(*form_, "View_Corner"));
    viewPort_ = std::make_unique<formhelpers::ViewPortForm>(*form_, *viewPortBox_, *view_, *viewHscr_, *viewVscr_,
                                                            *viewCorner_);

    tab_ = own(std::make_unique<forms::TabControl>(*view_, "SSTab1"));
    tab_->Move(0, 0, 11120, 6495);
    for (const char* caption : kTabCaptions) tab_->AddTab(caption);
    famEEPipeGeneral_ = own(std::make_unique<forms::Frame>(tab_->page(0), "famEEPipeGeneral"));
    famEEPipeGeneral_->Move(60, 330 - 330, 10940, 6015);
    famEEPipeGeneral_->setBorder(true);

    BuildRowControls();
    BuildToolbar();
    globalEdit_ = std::make_unique<GlobalEditTab>(*this, ctx_.settings, ctx_.units);

    form_->Load += [this] { OnLoad(); };
    form_->Activate += [this] { OnActivate(); };
    form_->Deactivate += [this] { OnDeactivate(); };
    form_->QueryUnload += [this](int& cancel, forms::UnloadMode mode) { OnQueryUnload(cancel, mode); };
    form_->Unload += [this](int& cancel) { OnUnload(cancel); };
    form_->KeyDown += [this](int& key, int shift) { OnFormKeyDown(key, shift); };
    form_->KeyPress += [this](int& key) { OnFormKeyPress(key); };
    form_->KeyUp += [this](int& key, int shift) {
        int s = shift;
        if (ctx_.links.forwardKeyUp) ctx_.links.forwardKeyUp(key, s);
    };
    tab_->TabClick += [this](int) { OnTabClick(); };
    auto popup = [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.links.popupBand)
            ctx_.links.popupBand("Project");
    };
    tab_->MouseDown += popup;
    famEEPipeGeneral_->MouseDown += popup;
}

// Makes row 1 of each control array, from which CreatePipeRows loads the other rows. The arrays
// are indexed by row number from 1, so the index of a box tells its row; RowBoxOf relies on that.
// The headings, the unit selectors and the scroll bar exist once for the whole page.
void PipeDataWindow::BuildRowControls()
{
    forms::Frame& frame = *famEEPipeGeneral_;
    lblColHeadings_ = std::make_unique<forms::ControlArray<forms::Label>>(frame, "lblColHeadings");
    for (const Heading& h : kHeadings) {
        forms::Label& l = lblColHeadings_->add(h.index);
        l.setCaption(h.caption);
        l.Move(h.left, h.lower ? 505 : 295, 800, 210);
        l.setVisible(true);
    }
    lblDefaultKFactor_ = static_cast<forms::Label*>(
        owned_.emplace_back(std::make_unique<forms::Label>(frame, "lblDefaultKFactor")).get());
    lblDefaultKFactor_->Move(2895, 505, 860, 210);
    lblDefaultKFactor_->setCaption("Dflt=");

    // Without a unit service there are no selectors and their pointers stay null, which
    // ShowColumnUnits tests for.
    if (ctx_.units) {
        for (int i = 0; i < UnitColumnCount; ++i) {
            const auto c = static_cast<UnitColumn>(i);
            auto d = std::make_unique<Dimso>(frame, ColumnInfo(c).selector, *ctx_.units);
            d->setDimsoName(ColumnInfo(c).quantity);
            d->setDimsoUnits(ColumnInfo(c).baseUnit);
            // Above the headings of its column; the length shares the
            // diameter's column and stands to its right.
            const bool second = c == UnitColumn::Length;
            // The length's selector goes one selector width to the right: 1950 + 420 = 2370, just
            // where the 420 wide selector of the diameter ends.
            d->Move(kSelectorLeft[i] + (second ? 420 : 0), 60, 420, 210);
            d->setVisible(true);
            // Taken before the move below, which leaves d empty. owned_ keeps the selector alive,
            // selectors_ only points at it.
            selectors_[i] = d.get();
            owned_.push_back(std::move(d));
        }
    }

    for (const BoxPlace& p : kPlaces) {
        auto& arr = boxes_[Idx(p.box)];
        arr = std::make_unique<forms::ControlArray<forms::TextBox>>(frame, std::string(BoxName(p.box)));
        forms::TextBox& t = arr->add(1);
        t.Move(p.left, p.lower ? kLowerTop : kUpperTop, p.width, kBoxHeight);
        if (p.maxLength) t.setMaxLength(p.maxLength);
        if (*p.tip) t.setToolTipText(p.tip);
        t.setVisible(true);
        auto& pick = pickers_[Idx(p.box)];
        pick = std::make_unique<forms::ControlArray<forms::ImageButton>>(frame, PickerName(p.box));
        forms::ImageButton& b = pick->add(1);
        // The button follows its box with a gap of 10 twips: for the pipe length it starts at 1950
        // + 690 + 10 = 2650 and ends at 2830, short of the next column at 2895. A wider box needs
        // that room checked.
        b.Move(p.left + p.width + 10, p.lower ? kLowerTop : kUpperTop, 180, kBoxHeight);
        b.setCaption("?");
        // A list to pick from shows its arrow, a help text its question mark.
        forms::SetButtonFace(b, PickerFace(p.box));
        // Enabled by the row handlers when the help windows are there.
        b.setEnabled(false);
        b.setVisible(true);
    }
    // Set on row 1 before any other row exists. CreatePipeRows gives a new box its top and nothing
    // else, so the lock and the colour have to come from this one.
    Box(RowBox::EquivLength, 1).setLocked(true);
    Box(RowBox::EquivLength, 1).setBackColor(forms::SysColor::buttonFace());

    cmdActive_ = std::make_unique<forms::ControlArray<forms::CommandButton>>(frame, "cmdActive");
    forms::CommandButton& status = cmdActive_->add(1);
    status.Move(10000, kUpperTop, 630, 630);
    status.setCaption("Active");
    status.setVisible(true);
    picBMarkInflow_ = std::make_unique<forms::ControlArray<forms::PictureBox>>(frame, "picBMarkInflow");
    picEMarkInflow_ = std::make_unique<forms::ControlArray<forms::PictureBox>>(frame, "picEMarkInflow");
    picBMarkInflow_->add(1).Move(40, kUpperTop, 200, kBoxHeight);
    picEMarkInflow_->add(1).Move(40, kLowerTop, 200, kBoxHeight);
    picBMarkInflow_->at(1).setVisible(true);
    picEMarkInflow_->at(1).setVisible(true);
    cmdActiveHelp_ = static_cast<forms::ImageButton*>(
        owned_.emplace_back(std::make_unique<forms::ImageButton>(frame, "cmdActiveHelp")).get());
    cmdActiveHelp_->Move(10000, 505, 630, 210);
    cmdActiveHelp_->setCaption("?");
    forms::SetButtonFace(*cmdActiveHelp_, forms::ButtonFace::Help);
    cmdActiveHelp_->setEnabled(false);

    scrPipe_ = static_cast<forms::ScrollBar*>(
        owned_
            .emplace_back(std::make_unique<forms::ScrollBar>(frame, "scrPipe", forms::ScrollBar::Orientation::Vertical))
            .get());
    // The bar counts pipes, not pages: its value is the number of the pipe to go to, and
    // ScrollBarChanged decides whether that pipe is already on the page.
    scrPipe_->setMin(1);
    scrPipe_->setMax(MaxPipes);
    scrPipe_->setSmallChange(1);
    scrPipe_->Change += [this] { ScrollBarChanged(scrPipe_->Value()); };
    // While the thumb is dragged the caption names the pipe it points at.
    scrPipe_->Scroll += [this] {
        form_->setCaption("Enter/Edit Pipe Data: Pipe " + std::to_string(scrPipe_->Value()) + " of " +
                          std::to_string(MaxPipes));
    };
    // Counts the rows that exist, shown or hidden. CreatePipeRows reads the arrays up to this
    // number, so it must not run ahead of them.
    rowsCreated_ = 1;
}

void PipeDataWindow::BuildToolbar()
{
    struct T {
        const char* name;
        const char* caption;
        const char* tip;
    };
    const T tools[] = {
        {"ToolAddPipe", "Add Pipe", "Add Pipe"},
        {"ToolDeletePipe", "Delete Pipe", "Delete Pipe"},
        {"ToolSortPipe", "Sort Pipe", "Sort Pipe"},
        {"ToolClearPipe", "Clear Pipe", "Clear Pipe"},
        {"ToolMarkInflowNode", "Mark Inflow Node", "Mark Inflow Node"},
        {"ToolUnmarkInflowNode", "Unmark Inflow Node", "Unmark Inflow Node"},
        {"CPLD", "CPLD", "Alternate CPLD"},
    };
    auto& band = toolbar_.addBand("Pipe Data", toolbar::BandType::Toolbar, "Pipe Data");
    // Docked along the window's top edge, above the view port: the rows and
    // tabs scroll beneath it and it stays in reach.
    band.hostIn(form_->clientWidget());
    for (const T& t : tools) {
        // The name is also the word DispatchTool receives on a click, so it can't be changed here
        // alone as the caption and the tip can.
        auto& tool = toolbar_.addTool(t.name, t.caption);
        tool.setToolTipText(t.tip);
        band.addTool(t.name);
    }
    toolbar_.addToolClickListener([this](toolbar::Tool& t) { DispatchTool(t.Name()); });
    QToolBar* bar = band.toolBar();
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->move(0, 0);
    // As wide as the window, as high as its buttons.
    auto fit = [this, bar] {
        // Never narrower than the buttons need, even in a narrower window. The form's Resize runs
        // this again, so the bar has to live as long as the form can be resized.
        bar->resize(std::max(bar->sizeHint().width(), form_->clientWidget()->width()), bar->sizeHint().height());
    };
    fit();
    // The view port has to begin below the bar. It is given twips while the bar measures in
    // pixels, and both use the same size hint, so the bar's height and the space kept free agree.
    viewPort_->setTopInset(static_cast<int>(std::lround(forms::twipsFromPixelsY(bar->sizeHint().height()))));
    form_->Resize += fit;
}

// Brings the page to rowsPerPage_ rows. Each opening calls it, and the setting may have changed
// since the last one, so it loads the rows still lacking and then sets the visibility of all rows
// made so far.
void PipeDataWindow::CreatePipeRows()
{
    // Rows already made stay; a smaller page hides the rest.
    for (int r = 2; r <= rowsPerPage_; ++r) {
        const double dy = (r - 1) * kRowPitch;
        for (int b = 0; b < RowBoxCount; ++b) {
            auto& arr = *boxes_[b];
            if (!arr.exists(r)) {
                forms::TextBox& t = arr.load(r, 1);
                t.setTop(arr.at(1).Top() + dy);
            }
            auto& picks = *pickers_[b];
            if (!picks.exists(r)) {
                forms::ImageButton& pick = picks.load(r, 1);
                pick.setTop(picks.at(1).Top() + dy);
                forms::SetButtonFace(pick, PickerFace(static_cast<RowBox>(b)));
            }
        }
        if (!cmdActive_->exists(r)) cmdActive_->load(r, 1).setTop(kUpperTop + dy);
        if (!picBMarkInflow_->exists(r)) picBMarkInflow_->load(r, 1).setTop(kUpperTop + dy);
        if (!picEMarkInflow_->exists(r)) picEMarkInflow_->load(r, 1).setTop(kLowerTop + dy);
    }
    // Grows but never shrinks. After a page of 8 rows a page of 6 leaves it at 8, and the loop
    // below hides rows 7 and 8; a later page of 8 shows them again without loading anything.
    rowsCreated_ = std::max(rowsCreated_, rowsPerPage_);
    for (int r = 1; r <= rowsCreated_; ++r) {
        const bool shown = r <= rowsPerPage_;
        for (int b = 0; b < RowBoxCount; ++b) {
            boxes_[b]->at(r).setVisible(shown);
            pickers_[b]->at(r).setVisible(shown);
        }
        cmdActive_->at(r).setVisible(shown);
        picBMarkInflow_->at(r).setVisible(shown);
        picEMarkInflow_->at(r).setVisible(shown);
    }
    // The scroll bar beside the rows, the picture as high as the rows need.
    const double lastBottom = kLowerTop + (rowsPerPage_ - 1) * kRowPitch + kBoxHeight;
    scrPipe_->Move(10680, kUpperTop, 255, lastBottom - kUpperTop);
    // The picture keeps at least 6345 twips. With 5 rows lastBottom is 1080 + 3240 + 285 = 4605,
    // and 4605 + 930 stays below that; with 10 rows it is 8655 and the height becomes 9585. The
    // tab and the frame follow, or the lower rows would be cut off.
    const double viewHeight = std::max(6345.0, lastBottom + 330 + 600);
    view_->setHeight(viewHeight);
    tab_->setHeight(viewHeight);
    famEEPipeGeneral_->setHeight(viewHeight - 330 - 100);
    scrPipe_->setVisible(true);
}

forms::Container& PipeDataWindow::GlobalEditPage() { return tab_->page(1); }
forms::Container& PipeDataWindow::TreeBuilderPage() { return tab_->page(2); }
forms::Container& PipeDataWindow::GridBuilderPage() { return tab_->page(3); }

// Tells which box and row a control is. False comes for null, for anything but a text box, for a
// name that is no row box and for a box outside the arrays. On false the two results may have been
// written or not, so callers must not use them; ScrollBarChanged sets its box again.
bool PipeDataWindow::RowBoxOf(const forms::Control* control, RowBox& box, int& row) const
{
    if (!control || control->kind() != forms::ControlKind::TextBox) return false;
    if (!BoxOfName(control->Name(), box)) return false;
    row = boxes_[Idx(box)]->indexOf(control);
    return row >= 1;
}

// ---------------------------------------------------------------------------
// Load, activation, closing

int PipeDataWindow::ReadRowsPerPage() const
{
    const int n = ctx_.settings.MyGetAppProfileInteger("Options", "NumOfPipesToDisplay", DefaultRowsPerPage);
    // The setting may hold any number, while the loops over the page and the row checks take this
    // one as their limit without testing it again.
    return std::clamp(n, MinRowsPerPage, MaxRowsPerPage);
}

// Prepares the window each time the form loads. The order counts: the place on the pipe list is
// reset before it is clamped, the rows are made before they are filled, and the units are set
// before the texts are drawn. LastFocusedControl is set near the end, so that the activation has a
// box to go to.
void PipeDataWindow::OnLoad()
{
    ScopedFlag loading(FormLoading);
    // Put back on the last line. Filling the boxes is no edit, so loading must not leave the
    // project marked as changed, nor take away a mark it already had.
    const std::int16_t inputsChanged = ctx_.state.InputsChanged;
    // Another project was read (New, Open, Close): the window starts on pipe 1.
    if (ctx_.links.projectReloaded && *ctx_.links.projectReloaded) InitializePipeWindowState();
    open_ = true;
    if (ctx_.links.joinUnitSwitch) ctx_.links.joinUnitSwitch(true);
    rowsPerPage_ = ReadRowsPerPage();
    begInflowMarked_.fill(0);
    endInflowMarked_.fill(0);
    if (ctx_.links.restorePlacement) ctx_.links.restorePlacement(*form_, "EnterEditPipeData", true);
    CreatePipeRows();
    if (ctx_.links.setHelpContext) ctx_.links.setHelpContext(17);
    // The inflow node number from the first marked record.
    for (int p = 1; p <= MaxPipes; ++p) {
        const auto& row = ctx_.project.PipeDataRows[p];
        if (row.BegIsInflow == 1 || row.EndIsInflow == 1) {
            const std::string& node = row.BegIsInflow == 1 ? row.BegNode : row.EndNode;
            if (auto n = ToInteger(RoundHalfEven(TextToDouble(node, ctx_.state.DecimalChar))))
                ctx_.project.RealFirstInflowNodeNumber = *n;
            break;
        }
    }
    if (ctx_.links.projectReloaded) *ctx_.links.projectReloaded = false;
    // The window reopens where it was, its page clamped to the rows it now shows.
    CurrentRow = std::clamp(CurrentRow, 1, rowsPerPage_);
    // The row has to be clamped first, since the limits for the pipe depend on it. They keep row 1
    // at pipe 1 or later and the last row at MaxPipes or earlier. Reopened with 5 rows after
    // standing on row 8 at pipe 8, the window takes row 5 and still pipe 8, so the page shows
    // pipes 4 to 8.
    CurrentPipeNumber = std::clamp(CurrentPipeNumber, CurrentRow, MaxPipes - rowsPerPage_ + CurrentRow);
    GetTotalNumOfPipes();
    // Records behind the used ones take the default material, so that a pipe entered there starts
    // with it. PipeCount has to be right by now: with a count too low this would overwrite the
    // material of used records.
    for (int p = ctx_.project.PipeCount + 1; p <= MaxPipes; ++p)
        ctx_.project.PipeDataRows[p].Material = ctx_.project.SystemData.DefaultPipeMaterial;
    // Before RefillPage, because ViewOfPipe makes the texts with the units held in units_.
    ShowColumnUnits();
    RefillPage();
    builders_->Load();
    // Again after CreatePipeRows, which may have changed the height of the picture the port
    // scrolls.
    viewPort_->SetUpViewPort();
    if (ctx_.colors) ctx_.colors->SetFormColorsCLASS(*form_);
    globalEdit_->ShowOpened();
    globalEdit_->ShowUnitSystem(ctx_.state.UnitSystem);
    SetDischargeWording(BlankTrimmed(ctx_.project.SystemData.PrimaryTypeOfDischarge) == "Hose");
    LastFocusedControl = &Box(RowBox::BNodeNumber, CurrentRow);
    UpdateEEPipeDataFormCaption();
    SyncPipeScrollBar();
    ctx_.state.InputsChanged = inputsChanged;
}

void PipeDataWindow::SetDischargeWording(bool hose)
{
    // Every caption of this window that follows the discharge type, wherever
    // the tab that holds it put it.
    for (const DischargeCaption& c : DischargeCaptions()) {
        if (c.window != DischargeWindow::PipeData) continue;
        // Looked for on the form first, then on one tab page after the other until found. A
        // control that is found nowhere, or is neither a label nor a check box, is passed over, as
        // both casts then give null.
        forms::Control* control = form_->findControl(c.control, c.index);
        for (int tab = 0; tab < tab_->Tabs() && !control; ++tab)
            control = tab_->page(tab).findControl(c.control, c.index);
        const char* text = hose ? c.hose : c.sprinkler;
        if (auto* label = dynamic_cast<forms::Label*>(control))
            label->setCaption(text);
        else if (auto* check = dynamic_cast<forms::CheckBox*>(control))
            check->setCaption(text);
    }
    if (builders_) builders_->SetHoseWording(hose);
    // The total label carries its number after the wording.
    RefreshTotalSprinklerArea();
}

void PipeDataWindow::RefreshTotalSprinklerArea()
{
    if (globalEdit_) globalEdit_->RefreshTotalSprinklerArea();
}

void PipeDataWindow::ApplyGlobalEditPick(const std::string& boxName, const std::string& value)
{
    if (globalEdit_) globalEdit_->Pick(boxName, value);
}

void PipeDataWindow::OnActivate()
{
    ScopedFlag activating(Activating);
    GetTotalNumOfPipes();
    // While the fire pump window is open the activation is passed on to it. The early return also
    // leaves out the caption, the activated link and the help context.
    if (ctx_.links.firePumpWindowOpen && ctx_.links.firePumpWindowOpen()) {
        if (ctx_.links.focusFirePumpWindow) ctx_.links.focusFirePumpWindow();
        return;
    }
    // Giving the focus may throw. The tab control takes the focus then, and the rest of the
    // activation still runs.
    try {
        // The first activation goes to the beginning node, later ones to the box last used. After
        // another project was read WindowStarted is already true, but OnLoad has just pointed
        // LastFocusedControl at the beginning node of the current row, so the result is the same.
        // A maximized window gets no focus from here.
        if (!WindowStarted) {
            WindowStarted = true;
            Box(RowBox::BNodeNumber, CurrentRow).SetFocus();
        } else if (LastFocusedControl && LastFocusedControl->Visible() &&
                   form_->windowState() != forms::WindowState::Maximized) {
            LastFocusedControl->SetFocus();
        }
    } catch (...) {
        tab_->SetFocus();
    }
    UpdateEEPipeDataFormCaption();
    if (ctx_.links.activated) ctx_.links.activated();
    if (ctx_.links.setHelpContext) ctx_.links.setHelpContext(kTabHelp[std::clamp(CurrentTab(), 0, 3)]);
}

void PipeDataWindow::OnDeactivate()
{
    const bool pumpOpen = ctx_.links.firePumpWindowOpen && ctx_.links.firePumpWindowOpen();
    // Without the link every deactivation counts as leaving for another window.
    const bool leaving = !ctx_.links.leftForAnotherWindow || ctx_.links.leftForAnotherWindow();
    // Told once for the window the activation went to: taking the focus back from it again
    // would have the two windows pass the activation, and the warning, back and forth for ever.
    const forms::Form* target = ctx_.screen.ActiveForm();
    // With no active form target is null, and the warning is then not held back.
    if (!pumpOpen && leaving && IsOpen() && !(target && target == inflowWarnedFor_)) {
        WarnIfNoInflowNode();
        // WarnIfNoInflowNode leaves InflowCheckState at 1 when it has warned. Just then the target
        // is remembered; when a mark was found it is forgotten, so that a mark removed later
        // brings the warning again.
        inflowWarnedFor_ = InflowCheckState == 1 ? target : nullptr;
    }
    // Brings the window back to the front after a warning. The state is then cleared, so that one
    // warning does this once.
    if (InflowCheckState == 1 && IsOpen()) form_->Show();
    InflowCheckState = 0;
    GetTotalNumOfPipes();
}

// Does not touch the cancel argument, so closing goes on. The builder tabs finish their open field
// and store before the project file is written, or the file would lack their last entries. The
// placement is saved while the form still has it.
void PipeDataWindow::OnQueryUnload(int&, forms::UnloadMode)
{
    GetTotalNumOfPipes();
    if (builders_) builders_->FieldEvents().WindowClosing();
    if (builders_) builders_->Store();
    if (ctx_.links.writeProjectFile) ctx_.links.writeProjectFile();
    if (ctx_.links.savePlacement) ctx_.links.savePlacement(*form_, "EnterEditPipeData");
}

void PipeDataWindow::OnUnload(int&)
{
    open_ = false;
    // OnLoad fills the page from the records anyway. A flag left set would send the first return
    // to the pipe tab back to pipe 1.
    GlobalEditChanged = TreeCreated = GridCreated = false;
    if (ctx_.links.joinUnitSwitch) ctx_.links.joinUnitSwitch(false);
    // Called after open_ is cleared, so that this window no longer counts itself as open when the
    // link looks for remaining data windows.
    if (ctx_.links.checkLastDataWindowClosing) ctx_.links.checkLastDataWindowClosing();
}

// ---------------------------------------------------------------------------
// Rows and records

void PipeDataWindow::ApplyRowView(int row, const RowView& v)
{
    // RowLoading is up while the boxes are written, which tells these changes from typing.
    ScopedFlag guard(RowLoading);
    for (int b = 0; b < RowBoxCount; ++b) boxes_[b]->at(row).setText(v.text[b]);
    forms::CommandButton& status = StatusButton(row);
    status.setCaption(v.status);
    status.setForeColor(v.statusColor);
    Box(RowBox::PipeDiameter, row).setBackColor(v.diameterBackColor);
    Box(RowBox::MeterLoss, row).setEnabled(v.meterLossEnabled);
    for (RowBox b : {RowBox::PipeDiameter, RowBox::PipeLength, RowBox::StandardFittings, RowBox::NonStandardFitLength,
                     RowBox::PipeType})
        Box(b, row).setEnabled(v.pipeBoxesEnabled);
    ShowMark(row, 1, v.begMarked);
    ShowMark(row, 2, v.endMarked);
    // StoreRow later gives this copy to StoreRowView together with the texts then in the boxes. It
    // therefore has to be the very view the boxes were filled from.
    loaded_[row] = v;
}

void PipeDataWindow::ShowMark(int row, int side, bool on)
{
    auto& marks = side == 1 ? begInflowMarked_ : endInflowMarked_;
    forms::PictureBox& pic = side == 1 ? BegMark(row) : EndMark(row);
    // Noted before the early returns below. UnmarkInflowNode goes by this value, so a mark can be
    // removed even where no picture was drawn for it.
    marks[row] = on ? 1 : 0;
    if (!on) {
        pic.clearPicture();
        return;
    }
    // A Global Edit reload keeps the picture the box already shows.
    if (GlobalEditChanged) return;
    // The file is read at the first mark and not again, even when that failed; marks are then kept
    // without a picture.
    if (!markPictureTried_) {
        markPictureTried_ = true;
        const QImage mark =
            ctx_.links.pictureFolder.empty() ? QImage() : ReadPictureFile(ctx_.links.pictureFolder / "MarkInflow.bmp");
        if (!mark.isNull()) markPicture_ = QPixmap::fromImage(mark);
    }
    if (markPicture_) pic.setPicture(*markPicture_);
}

FillResult PipeDataWindow::ViewOfPipe(int pipe) const
{
    // The caller must have checked that pipe is from 1 to MaxPipes. The view is made from the
    // record and the settings, not from the boxes, so it also serves pipes that are not on the
    // page.
    const PipeDataRow& record = ctx_.project.PipeDataRows[pipe];
    FillSettings s{units_};
    s.si = ctx_.state.UnitSystem != 0;
    // RowsPaging is set by ScrollBarChanged for the length of a move.
    s.mode = RowsPaging ? FillMode::Paging : FillMode::Normal;
    s.decimalChar = ctx_.state.DecimalChar;
    s.defaultKFactor = ctx_.project.SystemData.DefaultKFactor;
    s.attributes = &fieldAttributes();
    s.fittingsEquivLength = FittingLength(ctx_.pipeLibrary, MaterialText(record.Material), record.Diameter,
                                          MakeStandardFittingsText(record));
    return FillRowView(record, s, ctx_.project.RealFirstInflowNodeNumber);
}

void PipeDataWindow::FillRow(int row, int pipe)
{
    // A row outside the page is ignored, while a row on the page whose pipe lies outside 1 to
    // MaxPipes is blanked, so that it does not keep showing an earlier pipe.
    if (row < 1 || row > rowsPerPage_) return;
    if (pipe < 1 || pipe > MaxPipes) {
        BlankPipeRow(row);
        return;
    }
    // In US every column shows its base unit after a fill: a unit picked for
    // the page lasts until the page is drawn anew.
    if (ctx_.state.UnitSystem == 0) {
        bool allBase = true;
        for (int i = 0; i < UnitColumnCount; ++i) allBase = allBase && units_.ShowsBase(static_cast<UnitColumn>(i));
        if (!allBase) {
            // The other rows still hold texts in the unit picked before, so they are drawn again
            // at once; this row follows below. The next rows of the same refill find the base
            // units in place and skip the block.
            ShowColumnUnits();
            for (int r = 1; r <= rowsPerPage_; ++r)
                if (r != row && PipeOfRow(r) >= 1 && PipeOfRow(r) <= MaxPipes) {
                    FillResult other = ViewOfPipe(PipeOfRow(r));
                    ApplyRowView(r, other.view);
                }
        }
    }
    // Showing a record writes nothing into it: what the row shows stands for it as it is.
    FillResult r = ViewOfPipe(pipe);
    // 0 leaves the project's inflow number as it is.
    if (r.inflowNodeNumber != 0) ctx_.project.RealFirstInflowNodeNumber = r.inflowNodeNumber;
    // Keeps the record as it stood at this fill beside the texts. RememberShown needs it and does
    // nothing with the record for a row that has none.
    r.view.shownRecord = ctx_.project.PipeDataRows[pipe];
    ApplyRowView(row, r.view);
}

// To be called whenever the program itself changes the text of a box. Without it StoreRow would
// find the box different from loaded_ and could take the program's text for something typed.
void PipeDataWindow::RememberShown(int row, RowBox box, const std::string& text)
{
    loaded_[row][box] = text;
    const int pipe = PipeOfRow(row);
    if (loaded_[row].shownRecord && pipe >= 1 && pipe <= MaxPipes)
        RestoreBoxFields(box, ctx_.project.PipeDataRows[pipe], *loaded_[row].shownRecord);
}

// Brings the six node boxes of one pipe end up to the record after the node's data changed
// elsewhere. Side 1 is the beginning and any other value the end. Boxes that already agree are not
// written, so what the user typed there keeps its form.
void PipeDataWindow::RefreshNodeEnd(int row, int side)
{
    const int pipe = PipeOfRow(row);
    if (row < 1 || row > rowsPerPage_ || pipe < 1 || pipe > MaxPipes) return;
    // This list and the next hold the same six data in the same order, and the loop below counts
    // to six; a new node datum has to go into both and into that count.
    static constexpr RowBox kBeg[] = {RowBox::KFactBNode,      RowBox::BElevation,        RowBox::BSprinklerArea,
                                      RowBox::BSprinklerGroup, RowBox::BNonSprinklerFlow, RowBox::BPressEstimate};
    static constexpr RowBox kEnd[] = {RowBox::KFactENode,      RowBox::EElevation,        RowBox::ESprinklerArea,
                                      RowBox::ESprinklerGroup, RowBox::ENonSprinklerFlow, RowBox::EPressEstimate};
    const std::string& dc = ctx_.state.DecimalChar;
    const FillResult view = ViewOfPipe(pipe);
    ScopedFlag guard(RowLoading);
    const RowBox* ends = side == 1 ? kBeg : kEnd;
    for (int i = 0; i < 6; ++i) {
        const RowBox b = ends[i];
        forms::TextBox& box = Box(b, row);
        const std::string& text = view.view[b];
        const std::string shown = Trim(box.Text());
        if (shown == Trim(text)) continue;
        // 12 stays 12 where the record holds 12.0.
        if (IsNumeric(shown, dc) && IsNumeric(Trim(text), dc) &&
            TextToDouble(shown, dc) == TextToDouble(Trim(text), dc))
            continue;
        box.setText(text);
        RememberShown(row, b, text);
    }
}

void PipeDataWindow::RedrawColumn(UnitColumn c)
{
    ScopedFlag guard(RowLoading);
    for (int r = 1; r <= rowsPerPage_; ++r) {
        const int pipe = PipeOfRow(r);
        if (pipe < 1 || pipe > MaxPipes) continue;
        const FillResult view = ViewOfPipe(pipe);
        for (int b = 0; b < RowBoxCount; ++b) {
            UnitColumn bc;
            // bc has a value only when UnitColumnOfBox returns true, so that test has to stay
            // first. Boxes of other columns are not touched and keep what was typed in them.
            if (!UnitColumnOfBox(static_cast<RowBox>(b), bc) || bc != c) continue;
            boxes_[b]->at(r).setText(view.view.text[b]);
            RememberShown(r, static_cast<RowBox>(b), view.view.text[b]);
        }
    }
}

// Draws the page's numbers again from the records, except the box given, which the user has just
// typed. Boxes that are blank or hold no number stay as they are, so a blank does not turn into 0.
void PipeDataWindow::RedrawNumbersExcept(int row, RowBox box)
{
    ScopedFlag guard(RowLoading);
    for (int r = 1; r <= rowsPerPage_; ++r) {
        const int pipe = PipeOfRow(r);
        if (pipe < 1 || pipe > MaxPipes) continue;
        const PipeDataRow& record = ctx_.project.PipeDataRows[pipe];
        for (int b = 0; b < RowBoxCount; ++b) {
            const auto rb = static_cast<RowBox>(b);
            UnitColumn c;
            if ((r == row && rb == box) || !UnitColumnOfBox(rb, c)) continue;
            forms::TextBox& t = boxes_[b]->at(r);
            if (Trim(t.Text()).empty()) continue;
            const auto value = RecordValueOfBox(record, rb, ctx_.state.DecimalChar);
            if (!value || !IsNumeric(Trim(t.Text()), ctx_.state.DecimalChar)) continue;
            // The record holds the base unit, so the value is converted before it is written. The
            // pattern gives at least one decimal and at most three: 100 becomes 100.0 and 3.14159
            // becomes 3.142.
            const std::string text = FormatNumber(units_.FromBase(c, *value), "##0.0##", ctx_.state.DecimalChar);
            t.setText(text);
            RememberShown(r, rb, text);
        }
    }
}

// Puts a computed text into a box. It is remembered as shown, so that the next store of the row
// does not see it as an entry by the user.
void PipeDataWindow::ShowResultInRow(int row, RowBox box, const std::string& text)
{
    if (row < 1 || row > rowsPerPage_) return;
    ScopedFlag guard(RowLoading);
    Box(box, row).setText(text);
    RememberShown(row, box, text);
}

void PipeDataWindow::ShowDiameterColor(int row, int color)
{
    if (row < 1 || row > rowsPerPage_) return;
    Box(RowBox::PipeDiameter, row).setBackColor(color);
    // ShownRow takes the colour from here and not from the box, so without this line a shift of
    // the rows would carry the old colour along.
    loaded_[row].diameterBackColor = color;
}

// Reads the texts and the status from the controls and takes the rest, such as colours, marks and
// enabled states, from loaded_. The two shift methods therefore ask the loss box itself whether it
// is enabled.
RowView PipeDataWindow::ShownRow(int row) const
{
    RowView v = loaded_[row];
    for (int b = 0; b < RowBoxCount; ++b) v.text[b] = boxes_[b]->at(row).Text();
    v.status = cmdActive_->at(row).Caption();
    return v;
}

void PipeDataWindow::StoreRow(int row, RowColumn column, StoreOptions options)
{
    // Stores can be asked for by events that come while the window is closing or for a row that is
    // no longer on the page; they are dropped here.
    if (!IsOpen() || CurrentPipeNumber < 1 || row < 1 || row > rowsPerPage_) return;
    // Rows shown from before a generation or a global edit are older than the
    // records: storing one would bring back what the records no longer hold.
    if (RowsOlderThanRecords()) return;
    // While a pipe is being added the record is the one at CurrentPipeNumber, whatever row was
    // passed.
    const int pipe = AddingPipe ? CurrentPipeNumber : PipeOfRow(row);
    if (pipe < 1 || pipe > MaxPipes) return;
    PipeDataRow& record = ctx_.project.PipeDataRows[pipe];
    // The inflow number follows the current row's marked node box.
    const PipeDataRow& current = ctx_.project.PipeDataRows[CurrentPipeNumber];
    for (int side = 1; side <= 2; ++side) {
        const bool marked = side == 1 ? current.BegIsInflow == 1 : current.EndIsInflow == 1;
        const std::string t = Trim(Box(side == 1 ? RowBox::BNodeNumber : RowBox::ENodeNumber, CurrentRow).Text());
        if (marked && !t.empty() && IsNumeric(t, ctx_.state.DecimalChar))
            if (auto n = ToInteger(RoundHalfEven(TextToDouble(t, ctx_.state.DecimalChar))))
                ctx_.project.RealFirstInflowNodeNumber = *n;
    }
    StoreSettings s = StoreSettingsNow();
    s.fittingsTextInvalid = options.fittingsTextInvalid;
    // True only when the picked diameter belongs to this row. DiameterPickRow is cleared a few
    // lines below, so a pick counts for one store and not for later typing.
    s.diameterFromHelp = DiameterPickRow == row;
    s.diameterTyped = options.diameterTyped;
    s.fittingsEquivLength = rules_->FittingLength(row);
    DiameterPickRow = 0;
    HelpCallerRow = HelpCallerPipe = 0;
    RowView shown = ShownRow(row);
    DialogSink sink(ctx_.dialogs);
    // Gets the texts now in the boxes beside those last shown. Record and state go in to be
    // changed, and messages come out through the sink. What the boxes must show differently
    // afterwards comes back in the result.
    StoreResult result = StoreRowView(shown, loaded_[row], column, s, record, ctx_.state, sink);
    if (result.emptyLoss) {
        Box(RowBox::MeterLoss, row).setText("");
    }
    if (result.rewriteFittings) {
        ScopedFlag guard(RowLoading);
        Box(RowBox::StandardFittings, row).setText(result.fittingsText);
        RememberShown(row, RowBox::StandardFittings, result.fittingsText);
    }
    if (result.curveWritten) MarkCurveInCalcPipes(record);
    // A length typed in SI: the page's other numbers are drawn again from the
    // records, so none shows a value its record does not hold.
    if (column == RowColumn::PipeLength && s.si) RedrawNumbersExcept(row, RowBox::PipeLength);
}

// Holds what is the same for any store. StoreRow and StoreIntoPipe add the length of the fittings
// and where the diameter came from before they use it.
StoreSettings PipeDataWindow::StoreSettingsNow() const
{
    StoreSettings s{units_};
    s.si = ctx_.state.UnitSystem != 0;
    s.decimalChar = ctx_.state.DecimalChar;
    s.defaultKFactor = ctx_.project.SystemData.DefaultKFactor;
    return s;
}

// Stores one value by pipe number, so the pipe need not be on the page. Two views of the same
// record are compared, alike but for the one box, and so the other boxes can't be taken for
// entries.
void PipeDataWindow::StoreIntoPipe(int pipe, RowBox box, const std::string& text, bool diameterFromHelp)
{
    if (pipe < 1 || pipe > MaxPipes) return;
    PipeDataRow& record = ctx_.project.PipeDataRows[pipe];
    // The store reads the pipe as a row would show it, with the one box changed.
    const FillResult loaded = ViewOfPipe(pipe);
    RowView shown = loaded.view;
    shown[box] = text;
    StoreSettings s = StoreSettingsNow();
    s.diameterFromHelp = diameterFromHelp;
    s.fittingsEquivLength = FittingLength(ctx_.pipeLibrary, MaterialText(record.Material), record.Diameter,
                                          MakeStandardFittingsText(record));
    DialogSink sink(ctx_.dialogs);
    const StoreResult result = StoreRowView(shown, loaded.view, ColumnOf(box), s, record, ctx_.state, sink);
    if (result.curveWritten) MarkCurveInCalcPipes(record);
    // Made again after the store, because the equivalent length depends on the material, diameter
    // and fittings just written.
    const FillResult stored = ViewOfPipe(pipe);
    if (stored.pipeRow) record.TotalEquivLength = stored.totalEquivLength;
    ctx_.state.InputsChanged = -1;
    if (!IsNodeDataBox(box)) return;
    // A node datum goes to every end of its node; the shown rows of the node follow.
    const int side = NodeSideOfBox(box) == 2 ? 2 : 1;
    // Set to 0 before the data is shared, so that the other ends of the node receive the corrected
    // flow and not the old one.
    if (LineFlowMustBeZero(record, side, s.defaultKFactor, s.decimalChar))
        (side == 1 ? record.BegNonSprinklerFlow : record.EndNonSprinklerFlow) = 0;
    rules_->ShareNodeData(record, side, 2);
    RefreshNodeEditor(false);
    RefreshTotalSprinklerArea();
}

// Entries match when both node texts agree in the same order, so a pipe from 1 to 2 does not match
// one from 2 to 1. Each match is marked, not just the first. The entries start at 1 and end at the
// first with both nodes blank.
void PipeDataWindow::MarkCurveInCalcPipes(const PipeDataRow& pipe)
{
    auto& calc = ctx_.project.CalcPipes;
    const std::string beg = Trim(pipe.BegNode), end = Trim(pipe.EndNode);
    for (std::size_t i = 1; i < calc.size() && static_cast<int>(i) <= MaxPipes; ++i) {
        const std::string b = calc[i].BegNode.trimmed(), e = calc[i].EndNode.trimmed();
        if (Trim(b).empty() && Trim(e).empty()) break;
        if (Trim(b) == beg && Trim(e) == end) calc[i].DeviceLoss = PumpCurveMarker;
    }
}

void PipeDataWindow::RefillPage()
{
    for (int r = 1; r <= rowsPerPage_; ++r) FillRow(r, PipeOfRow(r));
}

// Fills the rows with consecutive pipes: from 11 on a page of 5 rows, 11 to 15. CurrentRow and
// CurrentPipeNumber are not changed, so the caller has to set them to fit, or later stores would
// go by the old page.
void PipeDataWindow::FillPageFrom(int firstPipe)
{
    for (int r = 1; r <= rowsPerPage_; ++r) FillRow(r, firstPipe + r - 1);
}

// The row gets a view without a kept record, so RememberShown leaves the project's records alone
// for it.
void PipeDataWindow::BlankPipeRow(int row)
{
    ScopedFlag guard(RowLoading);
    RowView v;
    v.status = "Inact";
    v.statusColor = ColorRed;
    ApplyRowView(row, v);
}

// ---------------------------------------------------------------------------
// Counts, caption, scroll bar

int PipeDataWindow::GetTotalNumOfPipes()
{
    // The namespace is needed: without it the name would mean this method. The result is kept
    // because the captions show it.
    PipesDefinedCount = quella::GetTotalNumOfPipes(ctx_.project);
    return PipesDefinedCount;
}

void PipeDataWindow::UpdateEEPipeDataFormCaption()
{
    GetTotalNumOfPipes();
    form_->setCaption("Enter/Edit Pipe Data: Pipe " + std::to_string(CurrentPipeNumber) + " of " +
                      std::to_string(MaxPipes) + "   " + std::to_string(PipesDefinedCount) + " Pipes Defined");
    const double k = units_.FromBase(UnitColumn::KFactor, ctx_.project.SystemData.DefaultKFactor);
    // Above 10 one decimal, read back as a number: 80.63 shows 80.6 and 80.04 shows 80.
    const double shownK = k > 10 ? TextToDouble(FormatNumber(k, "##0.0", "."), ".") : k;
    // The default is a Single: its own digits, not those of its widening.
    lblDefaultKFactor_->setCaption("Dflt=" + SingleToText(static_cast<float>(shownK), ctx_.state.DecimalChar));
    // Besides the caption, the inflow number is taken again from the first marked record, and here
    // it also goes into the calculation data. A node number of 0 is not passed on to the latter.
    for (int p = 1; p <= MaxPipes; ++p) {
        const auto& row = ctx_.project.PipeDataRows[p];
        if (row.BegIsInflow == 1 || row.EndIsInflow == 1) {
            const std::string& node = row.BegIsInflow == 1 ? row.BegNode : row.EndNode;
            if (auto n = ToInteger(RoundHalfEven(TextToDouble(node, ctx_.state.DecimalChar)))) {
                ctx_.project.RealFirstInflowNodeNumber = *n;
                if (*n != 0) ctx_.project.CalculationData.InflowNodes[0] = *n;
            }
            break;
        }
    }
}

void PipeDataWindow::SyncPipeScrollBar()
{
    // Setting the value raises the bar's Change event. The guard makes ScrollBarChanged return at
    // once, so the page and the focus do not move a second time.
    scrollGuard_ = true;
    scrPipe_->setValue(CurrentPipeNumber);
    scrollGuard_ = false;
}

void PipeDataWindow::ScrollBarChanged(int value)
{
    if (scrollGuard_) return;
    ScopedFlag paging(RowsPaging);
    // The row on which the wanted pipe stands on the present page. With pipe 12 on row 3, pipe 14
    // stands on row 14 + 3 - 12 = 5. On a page of 5 rows just the focus moves, while pipe 15 would
    // need row 6 and so a new page.
    const int row = value + CurrentRow - CurrentPipeNumber;
    if (row >= 1 && row <= rowsPerPage_) {
        RowBox box = RowBox::BNodeNumber;
        int oldRow = 0;
        if (!RowBoxOf(LastFocusedControl, box, oldRow)) box = RowBox::BNodeNumber;
        // Pipe and row move by the same amount, so the page stays as it is. Both are set before
        // the focus moves, so that whatever answers the focus finds the new row already current.
        CurrentPipeNumber += row - CurrentRow;
        CurrentRow = row;
        forms::TextBox& target = Box(box, row);
        if (target.Enabled() && target.Visible()) target.SetFocus();
        LastFocusedControl = &target;
        CurrentNodeSide = NodeSideOfBox(box) == 2 ? 2 : 1;
    } else {
        // The wanted pipe becomes row 1 unless the page would run past the last record. With 5
        // rows a jump to MaxPipes fills from MaxPipes - 4 and makes row 5 the current one.
        int first = value;
        if (value + rowsPerPage_ - 1 > MaxPipes) first = MaxPipes - rowsPerPage_ + 1;
        FillPageFrom(first);
        CurrentRow = value - first + 1;
        CurrentPipeNumber = value;
        CurrentNodeSide = 1;
        forms::TextBox& target = Box(RowBox::BNodeNumber, CurrentRow);
        target.SetFocus();
        LastFocusedControl = &target;
    }
    UpdateEEPipeDataFormCaption();
}

void PipeDataWindow::ShiftRowContentsUp()
{
    ScopedFlag suspended(RowEventsSuspended);
    // From the top down, so that each row is read before it is overwritten. The last row keeps its
    // contents, which the caller has to replace. Only the display moves, not the records.
    for (int r = 1; r < rowsPerPage_; ++r) {
        RowView v = ShownRow(r + 1);
        v.meterLossEnabled = Box(RowBox::MeterLoss, r + 1).Enabled();
        // ApplyRowView makes the present texts the loaded ones. The old copy is therefore put back
        // afterwards, or an edit not yet stored would look like the record's own value and be lost
        // at the next store.
        RowView loaded = loaded_[r + 1];
        ApplyRowView(r, v);
        loaded_[r] = loaded;
    }
}

void PipeDataWindow::ShiftRowContentsDown()
{
    ScopedFlag suspended(RowEventsSuspended);
    // From the bottom up, for the same reason that the shift up runs from the top: downwards, row
    // 1 would be copied into all the others. Row 1 keeps its contents for the caller to replace.
    for (int r = rowsPerPage_; r >= 2; --r) {
        RowView v = ShownRow(r - 1);
        v.meterLossEnabled = Box(RowBox::MeterLoss, r - 1).Enabled();
        RowView loaded = loaded_[r - 1];
        ApplyRowView(r, v);
        loaded_[r] = loaded;
    }
}

void PipeDataWindow::FocusPipe(int pipe)
{
    if (!IsOpen() || pipe < 1 || pipe > MaxPipes) return;
    // Called directly, so the move also happens when the bar already stands at this pipe; the bar
    // is then brought into line without a second move.
    ScrollBarChanged(pipe);
    SyncPipeScrollBar();
}

// Lets the pipe follow the row: from row 3 to row 5 pipe 12 becomes 14. KeepCurrentPipe suppresses
// this for one call and is then cleared; GainFocusFromHelp sets it because it moves the pipe
// itself.
void PipeDataWindow::MoveCurrentPipeByRows(int newRow, int oldRow)
{
    if (!KeepCurrentPipe) CurrentPipeNumber += newRow - oldRow;
    KeepCurrentPipe = false;
}

void PipeDataWindow::MoveFocusToAdjacentRow(forms::Control& control, const std::string& direction)
{
    RowBox box;
    int row = 0;
    if (!RowBoxOf(&control, box, row)) return;
    std::string d = Trim(direction);
    // The cast to unsigned char is needed, as toupper is not defined for negative values and char
    // may be signed.
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int target = 0;
    if (d == "UP")
        target = CurrentRow - 1;
    else if (d == "DOWN")
        target = CurrentRow + 1;
    else
        return;
    // At the edge of the page nothing happens; the page does not scroll from here. CurrentRow is
    // not changed either, only the focus moves.
    if (target < 1 || target > rowsPerPage_) return;
    Box(box, target).SetFocus();
}

int PipeDataWindow::GetNodeSideOfControl(const forms::Control& control) const
{
    RowBox box;
    if (!BoxOfName(control.Name(), box)) return 0;
    return NodeSideOfBox(box);
}

// Puts the window back to pipe 1 for a newly read project. The records are not touched. OnLoad
// calls it before it clamps the place and counts the pipes, so the zeros set here are not what the
// user sees.
void PipeDataWindow::InitializePipeWindowState()
{
    CurrentRow = 1;
    CurrentPipeNumber = 1;
    SyncPipeScrollBar();
    WindowStarted = true;
    InflowCheckState = 0;
    PipesDefinedCount = 0;
    ctx_.project.PipeCount = 0;
    GlobalEditChanged = TreeCreated = GridCreated = false;
    // The calculation tables' counts stay: they belong to the results read
    // with the project.
}

bool PipeDataWindow::IsCPLDOrPump(const std::string& materialText) { return IsDeviceMaterial(materialText); }

// ---------------------------------------------------------------------------
// The inflow node

void PipeDataWindow::WarnIfNoInflowNode()
{
    // One mark at either end of any record is enough. The outcome is left in InflowCheckState,
    // where OnDeactivate reads it.
    for (int p = 1; p <= MaxPipes; ++p) {
        const auto& row = ctx_.project.PipeDataRows[p];
        if (row.BegIsInflow == 1 || row.EndIsInflow == 1) {
            InflowCheckState = 0;
            return;
        }
    }
    ctx_.dialogs.msgBox("No Inflow Node Has Been Specified.", MsgButtons::OK, MessageIcon::Information);
    InflowCheckState = 1;
}

// Finds which end of the current row the user means: 1 for the beginning, 2 for the end, 0 for
// neither. An end is meant when its box has the focus, or when its number is the node last left,
// which still tells the end after the focus has gone elsewhere. Blank or non-numeric boxes are
// never meant.
int PipeDataWindow::PickInflowEnd() const
{
    const forms::Control* focused = form_->ActiveControl();
    std::string focusedText;
    if (focused && focused->kind() == forms::ControlKind::TextBox)
        focusedText = static_cast<const forms::TextBox*>(focused)->Text();
    auto picks = [&](RowBox b, int last) {
        const std::string t = Trim(Box(b, CurrentRow).Text());
        if (t.empty() || !IsNumeric(t, ctx_.state.DecimalChar)) return false;
        const double v = TextToDouble(t, ctx_.state.DecimalChar);
        return (last != 0 && v == last) ||
               (!focusedText.empty() && Trim(focusedText) == t && focused == &Box(b, CurrentRow));
    };
    // The beginning is asked first and wins when both ends qualify. With nodes 5 and 8 in the row,
    // a last left beginning of 5 gives 1; with that at 0 and a last left end of 8 the answer is 2.
    if (picks(RowBox::BNodeNumber, LastBegNodeLeft)) return 1;
    if (picks(RowBox::ENodeNumber, LastEndNodeLeft)) return 2;
    return 0;
}

void PipeDataWindow::CheckInflowNodeSinglePipe()
{
    InflowCheckState = 0;
    const int end = PickInflowEnd();
    if (end == 0) return;
    const RowBox nodeBox = end == 1 ? RowBox::BNodeNumber : RowBox::ENodeNumber;
    // Every used record counts, behind a blank one too; nodes by the one node identity.
    if (CountActivePipesAtNode(ctx_.project, Box(nodeBox, CurrentRow).Text()) >= 2) {
        ctx_.dialogs.msgBox("Inflow node should only have one pipe section connected to it.", MsgButtons::OK,
                            MessageIcon::Exclamation);
        // The user is taken back to the node box. After that the last left number is cleared, so
        // the end is known by its focus alone, and state 1 makes OnDeactivate bring the window
        // back.
        Box(nodeBox, CurrentRow).SetFocus();
        (end == 1 ? LastBegNodeLeft : LastEndNodeLeft) = 0;
        InflowCheckState = 1;
    }
}

void PipeDataWindow::MarkInflowNode()
{
    const int end = PickInflowEnd();
    // With no end meant the mark stays where it is.
    if (end == 0) return;
    // There is one inflow mark in the project, so all records are cleared first, including those
    // not on the page.
    for (int p = 1; p <= MaxPipes; ++p) {
        ctx_.project.PipeDataRows[p].BegIsInflow = 0;
        ctx_.project.PipeDataRows[p].EndIsInflow = 0;
    }
    for (int r = 1; r <= rowsPerPage_; ++r) {
        ShowMark(r, 1, false);
        ShowMark(r, 2, false);
        // ShowMark changes the picture and the mark arrays but not loaded_. ShownRow takes the
        // marks from loaded_, so an old one left here would come back when rows are shifted.
        loaded_[r].begMarked = loaded_[r].endMarked = false;
    }
    PipeDataRow& pipe = ctx_.project.PipeDataRows[CurrentPipeNumber];
    (end == 1 ? pipe.BegIsInflow : pipe.EndIsInflow) = 1;
    ShowMark(CurrentRow, end, true);
    (end == 1 ? loaded_[CurrentRow].begMarked : loaded_[CurrentRow].endMarked) = true;
    const std::string t = Trim(Box(end == 1 ? RowBox::BNodeNumber : RowBox::ENodeNumber, CurrentRow).Text());
    if (auto n = ToInteger(RoundHalfEven(TextToDouble(t, ctx_.state.DecimalChar)))) {
        ctx_.project.RealFirstInflowNodeNumber = *n;
        ctx_.project.CalculationData.InflowNodes[0] = *n;
    }
}

void PipeDataWindow::UnmarkInflowNode()
{
    const int end = PickInflowEnd();
    if (end == 0) return;
    auto& marks = end == 1 ? begInflowMarked_ : endInflowMarked_;
    // Only a mark that stands on the meant end of the current row is removed; otherwise nothing
    // changes.
    if (marks[CurrentRow] != 1) return;
    ShowMark(CurrentRow, end, false);
    (end == 1 ? loaded_[CurrentRow].begMarked : loaded_[CurrentRow].endMarked) = false;
    PipeDataRow& pipe = ctx_.project.PipeDataRows[CurrentPipeNumber];
    (end == 1 ? pipe.BegIsInflow : pipe.EndIsInflow) = 0;
    bool any = false;
    // Another record may still carry a mark. The inflow numbers go to 0 only when none is left.
    for (int p = 1; p <= MaxPipes && !any; ++p)
        any = ctx_.project.PipeDataRows[p].BegIsInflow == 1 || ctx_.project.PipeDataRows[p].EndIsInflow == 1;
    if (!any) {
        ctx_.project.RealFirstInflowNodeNumber = 0;
        ctx_.project.CalculationData.InflowNodes[0] = 0;
    }
}

// ---------------------------------------------------------------------------
// Help windows, mailbox, tabs

void PipeDataWindow::GainFocusFromHelp()
{
    ScopedFlag returning(HelpReturnInProgress);
    // The focus about to be set would otherwise let MoveCurrentPipeByRows move the pipe, and the
    // step below would move it a second time.
    KeepCurrentPipe = true;
    UpdateEEPipeDataFormCaption();
    try {
        if (HelpCallerControl) HelpCallerControl->SetFocus();
    } catch (...) {}
    // 0 means that no row asked for help. Otherwise the pipe moves with the row: back to row 4
    // from row 2 at pipe 10 gives pipe 12.
    if (HelpCallerRow != 0) {
        CurrentPipeNumber += HelpCallerRow - CurrentRow;
        CurrentRow = HelpCallerRow;
        UpdateEEPipeDataFormCaption();
    }
    HelpCallerRow = HelpCallerPipe = 0;
    // A material P picked in the help window leads straight on to the fire pump. MaterialFromHelp
    // is cleared afterwards in any case, so a later return from another help window does not open
    // it again.
    if (MaterialFromHelp && HelpCallerControl && HelpCallerControl->kind() == forms::ControlKind::TextBox &&
        static_cast<forms::TextBox*>(HelpCallerControl)->Text() == "P")
        OpenFirePumpForRow();
    MaterialFromHelp = false;
}

void PipeDataWindow::OpenFirePumpForRow()
{
    if (ctx_.links.openFirePumpForRow) ctx_.links.openFirePumpForRow();
}

// Acts on a command word sent by other parts of the program. An empty word is ignored, and an
// unknown one is remembered but does nothing. The words that need the form's contents are dropped
// while the window is closed, whereas Put writes the project either way.
void PipeDataWindow::SendCommand(const std::string& word)
{
    if (word.empty()) return;
    lastCommand_ = word;
    if (word == "Put") {
        if (ctx_.links.writeProjectFile) ctx_.links.writeProjectFile();
    } else if (word == "ChangeDisplayForms") {
    } else if (word == "UpdateEEPipeDataFromHelpWindow") {
        rules_->ApplyHelpWindowValue();
    } else if (word == "SetFocusAfterHelpWindow") {
        if (LastFocusedControl && LastFocusedControl->Visible() && LastFocusedControl->Enabled())
            LastFocusedControl->SetFocus();
    } else if (word == "UpdatePressure") {
        if (IsOpen()) rules_->ShowCalculatedPressures();
    } else if (word == "UpdateAutoSizedDiameter") {
        if (IsOpen()) rules_->ShowAutoSizedDiameters();
    } else if (word == "UpdateTreeInputData") {
        if (IsOpen()) builders_->Store();
    } else if (word == "UpdateFittingCalculator") {
        // The fitting calculator takes the help value itself.
    } else if (word == "Switch Unit Setting Globally") {
        Refill();
    }
}

int PipeDataWindow::CurrentTab() const { return tab_->Tab(); }

void PipeDataWindow::SwitchTab(int tab) { tab_->setTab(tab); }

void PipeDataWindow::OnTabClick()
{
    GetTotalNumOfPipes();
    const int tab = CurrentTab();
    if (tab == 0) {
        // Read before the flags are cleared below, since the focus at the end depends on it. A new
        // network puts the focus on the first node, a global edit does not.
        const bool created = TreeCreated || GridCreated;
        if (GlobalEditChanged || created) {
            FillPageFrom(1);
            CurrentRow = 1;
            CurrentPipeNumber = 1;
            SyncPipeScrollBar();
            // Cleared after the fill, not before: ShowMark reads GlobalEditChanged during it to
            // keep the pictures already shown.
            GlobalEditChanged = TreeCreated = GridCreated = false;
        }
        UpdateEEPipeDataFormCaption();
        if (created) Box(RowBox::BNodeNumber, 1).SetFocus();
    } else if (tab >= 2) {
        form_->setCaption("Enter/Edit Pipe Data:    " + std::to_string(PipesDefinedCount) + " Pipes Defined");
    }
    if (ctx_.links.setHelpContext) ctx_.links.setHelpContext(kTabHelp[std::clamp(tab, 0, 3)]);
}

void PipeDataWindow::CommitCurrentRow()
{
    // Stored first, so that the record holds the row's latest entries when its node data goes to
    // the other pipes.
    StoreRow(CurrentRow, RowColumn::WholeRow);
    rules_->ShareNodeDataOfCurrentPipe();
}

void PipeDataWindow::ReloadRows()
{
    // The fill comes before the two numbers and the scroll bar, which then describe the new page.
    FillPageFrom(1);
    CurrentRow = 1;
    CurrentPipeNumber = 1;
    SyncPipeScrollBar();
    UpdateEEPipeDataFormCaption();
}

// The unit switch calls this before it changes the system and Refill afterwards. The row's texts
// are in the old units and have to be read as such; stored after the switch they would be taken
// for values in the new ones.
void PipeDataWindow::Commit()
{
    if (!IsOpen()) return;
    StoreRow(CurrentRow, RowColumn::WholeRow);
    builders_->Store();
}

void PipeDataWindow::Refill()
{
    if (!IsOpen()) return;
    // The column units have to be those of the new system before RefillPage turns the records into
    // texts. The page stays where it is, as neither the current row nor the pipe changes.
    ShowColumnUnits();
    RefillPage();
    builders_->ShowUnitSystem();
    if (globalEdit_) globalEdit_->ShowUnitSystem(ctx_.state.UnitSystem);
    UpdateEEPipeDataFormCaption();
}

void PipeDataWindow::SetFirePumpLink(FirePumpLink* link)
{
    ctx_.links.firePump = link;
    if (!link) return;
    // The callbacks hold the plain pointer, so the link has to live as long as this window can
    // call them.
    ctx_.links.firePumpWindowOpen = [link] { return link->IsFirePumpWindowOpen(); };
    ctx_.links.focusFirePumpWindow = [link] { link->FrontFirePumpWindow(); };
    ctx_.links.openFirePumpForRow = [link] { link->OpenForPumpRow(); };
}

void PipeDataWindow::RedrawPipeRows()
{
    if (!IsOpen()) return;
    // Drawing the records again is no edit, so the mark is put back as it was.
    const std::int16_t changed = ctx_.state.InputsChanged;
    RefillPage();
    ctx_.state.InputsChanged = changed;
}

void PipeDataWindow::ShowColumnUnits()
{
    // Up while the program sets the selectors, so that this can be told from a unit picked by the
    // user.
    ScopedFlag refreshing(SelectorsRefreshing);
    // units_ is settled first, because the selectors below are set from it. Both must agree, or
    // the numbers would stand under the wrong unit.
    units_.ApplyShownUnitRule(ctx_.state.UnitSystem, ctx_.project.PipeRowUnitNames);
    for (int i = 0; i < UnitColumnCount; ++i)
        if (selectors_[i]) selectors_[i]->setDimsoUnits(units_.Shown(static_cast<UnitColumn>(i)));
}

void PipeDataWindow::RefreshNodeEditor(bool refreshing)
{
    if (ctx_.links.refreshNodeEditor) ctx_.links.refreshNodeEditor(refreshing);
}

}  // namespace quella::pipedata

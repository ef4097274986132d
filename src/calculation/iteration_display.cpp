/*
 * Builds and runs the live table of iteration figures with its three editable boxes. Build lays
 * out the controls once; each load resets the flags and the table and fills the boxes with the
 * values in force. During a run, Command copies the solver's figures into the table and then
 * yields, so that typed edits can reach OnBoxChange, which writes them to the solver state. Two
 * members tell typing from the program's own writes: refreshing_, raised around those writes, and
 * keyTyped_, set by a key or a paste.
 */
#include "calculation/iteration_display.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

#include "calculation/core/option_fields.h"
#include "formhelpers/fieldfilters.h"
#include "formhelpers/viewport_form.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "project/focusmoves.h"
#include "project/numbers.h"

namespace quella {

namespace {

// The position of a name here is its column index in both table_.cells and cells_, so reordering
// the names puts them on other columns' figures.
constexpr const char* kColumns[] = {"lblIterations", "lblAvgImb", "lblMaxImb", "lblAllowImb", "lblDampFactor"};

}  // namespace

// Marks a stretch in which the program itself writes to a box. It counts instead of setting a
// flag, so an inner guard that ends does not lift an outer one, and the destructor lowers the
// count on every way out.
struct IterationDisplayWindow::Refreshing {
    explicit Refreshing(IterationDisplayWindow& w) : w_(w) { ++w_.refreshing_; }
    ~Refreshing() { --w_.refreshing_; }
    IterationDisplayWindow& w_;
};

// The form and its controls are made once here. Closing only unloads the form, so the control
// pointers set in Build stay good for reopening, and OnLoad has to reset whatever must not carry
// over.
IterationDisplayWindow::IterationDisplayWindow(IterationDisplayContext context) : ctx_(std::move(context))
{
    form_ = std::make_unique<forms::Form>(ctx_.screen, "frmDisplaying");
    Build();
}

IterationDisplayWindow::~IterationDisplayWindow()
{
    // The view port was built from the form and several controls, and the controls sit on the
    // form, so they are released in that order, users first.
    viewPort_.reset();
    controls_.Clear();
    form_.reset();
}

void IterationDisplayWindow::Build()
{
    forms::Form& f = *form_;
    f.setCaption("Displaying");
    f.setKeyPreview(true);
    f.setClientSize(5700, 4635);
    auto& port = Add<forms::PictureBox>(f, "View_Port");
    port.setBorderStyle(0);
    port.Move(0, 0, 5700, 4635);
    view_ = &Add<forms::PictureBox>(port, "View");
    view_->setBorderStyle(0);
    view_->Move(0, 0, 5700, 4635);
    auto& hBar = Add<forms::ScrollBar>(f, "View_Hscr", forms::ScrollBar::Orientation::Horizontal);
    auto& vBar = Add<forms::ScrollBar>(f, "View_Vscr", forms::ScrollBar::Orientation::Vertical);
    auto& corner = Add<forms::PictureBox>(f, "View_Corner");
    corner.setBorderStyle(0);
    viewPort_ = std::make_unique<formhelpers::ViewPortForm>(f, port, *view_, hBar, vBar, corner);

    auto label = [&](const char* name, const std::string& caption, double l, double t, double w, double h,
                     bool bold) -> forms::Label& {
        auto& x = Add<forms::Label>(*view_, name);
        x.setCaption(caption);
        x.Move(l, t, w, h);
        if (bold) x.setFontBold(true);
        return x;
    };
    title_ = &label("lblTitle", "", 180, 120, 5300, 420, true);
    title_->setWordWrap(true);
    label("Label1", "Using Node ", 180, 600, 1200, 240, true);
    subTitle_ = &label("lblSubTitle", "", 1400, 600, 615, 240, true);
    label("Label2", "as HMD", 2040, 600, 900, 240, true);
    auto box = [&](const char* name, double top) -> forms::TextBox& {
        auto& b = Add<forms::TextBox>(*view_, name);
        b.Move(3240, top, 600, 285);
        b.setAlignment(forms::Alignment::Right);
        return b;
    };
    initial_ = &box("txtInitDampFact", 470);
    label("Label3", "Init Damp Fact", 3900, 500, 1700, 240, false);
    minimum_ = &box("txtMinDampFactor", 770);
    label("Label4", "Min Damp Fact", 3900, 800, 1700, 240, false);
    limit_ = &box("txtMaxIterations", 1055);
    label("Label5", "Max Iterations", 3900, 1085, 1700, 240, false);
    // Row 0 holds the headings, rows 1 to 11 the figures. Columns step by 1080 but are 1095 wide,
    // and rows step by 240 but are 255 high, so neighbouring borders overlap by 15. The last row
    // starts at 1920 + 240 * 10 = 4320 and ends at 4575, inside the view's 4635; another row would
    // not fit.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r <= 11; ++r) {
            auto& cell = Add<forms::Label>(*view_, kColumns[c], r);
            const double top = r == 0 ? 1425 : 1920 + 240 * (r - 1);
            cell.Move(120 + 1080 * c, top, 1095, r == 0 ? 510 : 255);
            cell.setBorder(true);
            cell.setAlignment(r == 0 ? forms::Alignment::Center : forms::Alignment::Right);
            if (r == 0) cell.setWordWrap(true);
            cell.setCaption(table_.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = &cell;
        }
    auto& mailbox = Add<forms::Label>(f, "lblCommandDispatcher");
    mailbox.setCaption("Command Dispatcher");
    mailbox.setVisible(false);

    HookBox(*initial_, NumberField::DampingFactor);
    HookBox(*minimum_, NumberField::DampingFactor);
    HookBox(*limit_, NumberField::MaximumIterations);

    f.Load += [this] { OnLoad(); };
    f.QueryUnload += [this](int&, forms::UnloadMode) { OnQueryUnload(); };
    f.KeyDown += [this](int& key, int shift) { OnKeyDown(key, shift); };
    // Marks the next box change as typed. OnBoxChange ignores a change without this mark and uses
    // the mark up when it accepts one.
    f.KeyPress += [this](int&) { keyTyped_ = true; };
    f.KeyUp += [this](int& key, int shift) {
        if (ctx_.forwardKeyUp) ctx_.forwardKeyUp(key, shift);
    };
}

void IterationDisplayWindow::HookBox(forms::TextBox& box, NumberField attribute)
{
    box.Change += [this, &box] { OnBoxChange(box); };
    box.GotFocus += [this, &box, attribute] {
        formhelpers::HighlightFocusedField(box, ctx_.fieldColors, ctx_.screen);
        if (ctx_.setStatusPanel) {
            ctx_.setStatusPanel(2, NumericRangeHint(ctx_.fieldAttributes[attribute], ctx_.state.DecimalChar));
            ctx_.setStatusPanel(3, "Units: None");
        }
    };
    // Delete changes the text without producing a character for KeyPress, so it has to set the
    // mark here.
    box.KeyDown += [this](int& key, int) {
        if (key == forms::Key::Delete) keyTyped_ = true;
    };
    box.KeyPress += [this, &box, attribute](int& key) {
        formhelpers::FilterNumericKeyPress(key, box, ctx_.fieldAttributes[attribute], ctx_.state.DecimalChar);
    };
    // A paste goes through the same numeric filter as typing, character by character, and is taken
    // whole or not at all. A refused paste leaves keyTyped_ alone; an accepted one sets it, since
    // no key press announces the change that follows.
    box.setPasteHook([this, &box, attribute](const std::string& text, int start, int length,
                                             const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
        const FieldAttribute& range = ctx_.fieldAttributes[attribute];
        const auto r = TypeAllOrNothing({text, start, length}, pasted, [&](int& key, const KeyBox& kb) {
            FilterNumericKeyPress(key, kb, range, ctx_.state.DecimalChar);
        });
        if (!r) {
            formhelpers::HoldPasteRefusal(box, pasted, range.Decimals > 0, ctx_.state.DecimalChar);
            return std::nullopt;
        }
        keyTyped_ = true;
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
    box.LostFocus += [this, &box] {
        formhelpers::RestoreFieldColors(box, ctx_.fieldColors);
        if (ctx_.setStatusPanel) {
            ctx_.setStatusPanel(2, "Range: ");
            ctx_.setStatusPanel(3, "Units: ");
        }
    };
}

// The form object outlives a close, so being open depends on its loaded state. The null test
// covers calls that arrive while the destructor is releasing the form.
bool IterationDisplayWindow::IsOpen() const { return form_ && form_->isLoaded(); }

void IterationDisplayWindow::Open()
{
    const bool fresh = !IsOpen();
    if (fresh) form_->load();
    form_->ShowAsMdiChild(ctx_.mdiHost);
    // Placement and scroll setup are done only for a window just loaded; calling Open on one
    // already open leaves it where the user put it and merely raises it.
    if (fresh && IsOpen()) {
        form_->setClientSize(view_->Width(), view_->Height() + 30);
        if (ctx_.restorePlacement) ctx_.restorePlacement(*form_, "Displaying", true);
        forms::DoEvents();
        viewPort_->SetUpViewPort();
        // A main window too low for the whole table gets it smaller, with its
        // scroll bar: the bottom row, where the latest iteration stands once the
        // rows move up, is never cut off unseen.
        viewPort_->FitWithinArea(ctx_.mdiHost);
    }
    RaiseOverOthers();
}

// Raising the inner widget of a sub-window would reorder it only among its siblings inside that
// frame, so the frame itself is raised. Raising changes the stacking order and does not activate
// the window.
void IterationDisplayWindow::RaiseOverOthers()
{
    if (!IsOpen()) return;
    QWidget* w = form_->widget();
    if (!w) return;
    // In the main window's area the window is its frame, the sub-window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        frame->raise();
    else
        w->raise();
}

void IterationDisplayWindow::Close()
{
    if (IsOpen()) form_->unload();
}

// The route for the program's own writes to the boxes. Setting the text directly could let
// OnBoxChange take it for typing if a key mark is still pending.
void IterationDisplayWindow::SetBoxText(forms::TextBox& box, const std::string& text)
{
    Refreshing guard(*this);
    box.setText(text);
}

void IterationDisplayWindow::OnLoad()
{
    limitTyped_ = false;
    keyTyped_ = false;
    // The previous run's rows would otherwise reappear, because table_ survives closing the
    // window.
    table_ = calc::LiveTable();
    ShowTable();
    ShowTitle();
    subTitle_->setCaption("");
    // The boxes show the values in force; showing them changes nothing the solver uses.
    SolverState* s = ctx_.solver ? ctx_.solver() : nullptr;
    const std::string& dc = ctx_.state.DecimalChar;
    // A damping value of 0 stands for none set in the solver, and then the project record's factor
    // is shown. Without a solver the limit box shows 10.
    const double initial = s ? s->settings.InitialDamping : 0;
    SetBoxText(*limit_, SingleToText(s ? s->SoftIterationLimit : 10.0f, dc));
    SetBoxText(*initial_, initial != 0 ? DoubleToText(initial, dc)
                                       : DoubleToText(ctx_.project.CalculationData.InitialDampingFactor, dc));
    const double minimum = s ? s->settings.MinimumDamping : 0;
    SetBoxText(*minimum_, minimum != 0 ? DoubleToText(minimum, dc)
                                       : DoubleToText(ctx_.project.CalculationData.MinimumDampingFactor, dc));
    if (ctx_.colors) ctx_.colors->SetFormColorsCLASS(*form_);
}

void IterationDisplayWindow::OnQueryUnload()
{
    limitTyped_ = false;
    if (ctx_.savePlacement) ctx_.savePlacement(*form_, "Displaying");
    // Closing during a run gives the window with the Cancel button the focus.
    if (ctx_.focusProgress) ctx_.focusProgress();
}

// Applies a typed edit at once, on each change of the text and not when the box is left. Values
// are bounded before use: in the damping boxes 150 counts as 100, an initial factor of 0 as 1 and
// a minimum of 0 as 2.
void IterationDisplayWindow::OnBoxChange(forms::TextBox& box)
{
    // The refreshing test returns before keyTyped_ is cleared, so a write by the program between a
    // key press and its change does not use up the user's mark.
    if (refreshing_ != 0 || !keyTyped_) return;
    keyTyped_ = false;
    const std::string& dc = ctx_.state.DecimalChar;
    double v = TextToDouble(box.Text(), dc);
    SolverState* s = ctx_.solver ? ctx_.solver() : nullptr;
    CalculationRecord& cd = ctx_.project.CalculationData;
    auto whole = [](double x) { return ToInteger(RoundHalfEven(x)).value_or(0); };
    // The limit goes only to the solver state, not to the project record. The typed text stays as
    // it is even when the value is bounded, so 0 in the box works as 1.
    if (&box == limit_) {
        // Only a limit the user types counts as typed.
        v = std::clamp(v, 1.0, 1000000.0);
        if (s) s->SoftIterationLimit = static_cast<float>(v);
        limitTyped_ = true;
        return;
    }
    v = std::min(v, 100.0);
    const bool initial = &box == initial_;
    if (!initial && whole(v) <= 0) {
        // No minimum damping of 0: it becomes 2 in the box, the record and the calculation window.
        v = 2;
        // This write raises another change of the same box; the guard in SetBoxText makes that
        // inner call return at once.
        SetBoxText(box, "2");
    }
    v = std::max(v, 1.0);
    // The record holds a whole number, while the calculation window and the solver settings get
    // the value with its decimals. Both record and window are updated even when no solver is
    // running.
    const int f = initial ? calc::field::InitialDampingFactor : calc::field::MinimumDampingFactor;
    (initial ? cd.InitialDampingFactor : cd.MinimumDampingFactor) = whole(v);
    if (ctx_.setCalculationDamping) ctx_.setCalculationDamping(f, v);
    if (!s) return;
    // The stage in progress takes whole divisors of at least 1; the next stage starts from the value.
    if (initial) {
        s->settings.InitialDamping = std::max(1.0, v);
        s->SetLiveDampingDivisor(v);
    } else {
        s->settings.MinimumDamping = v;
        s->SetLiveMinimumDampingDivisor(v);
    }
}

void IterationDisplayWindow::OnKeyDown(int& keyCode, int& shift)
{
    // The forwarded handler has first call on every key. When it takes one, key and shift are
    // zeroed so that nothing further acts on it.
    if (ctx_.forwardKeyDown && ctx_.forwardKeyDown(keyCode, shift)) {
        keyCode = 0;
        shift = 0;
        return;
    }
    // The key is consumed only when a target box is found; otherwise it stays with the box, for
    // instance to move the caret within the text.
    if (!IsFocusMoveKey(keyCode, shift)) return;
    auto* box = dynamic_cast<forms::TextBox*>(form_->ActiveControl());
    if (!box) return;
    const int direction = GetFocusMoveDirection(formhelpers::focusStateOf(box), keyCode, shift);
    const auto target = calc::LiveNavigationTarget(box->Name(), direction);
    if (!target) return;
    forms::TextBox* to = *target == "txtInitDampFact" ? initial_ : *target == "txtMinDampFactor" ? minimum_ : limit_;
    to->SetFocus();
    keyCode = 0;
}

void IterationDisplayWindow::ShowSubTitle(const std::string& text)
{
    if (!IsOpen()) return;
    // Each stage starts here: a display opened before the run shows the network now calculated.
    ShowTitle();
    subTitle_->setCaption(text);
}

// Demand wins when both options report true, and a missing callback counts as false.
void IterationDisplayWindow::ShowTitle()
{
    const bool demand = ctx_.demand && ctx_.demand();
    const bool supply = !demand && ctx_.supply && ctx_.supply();
    title_->setCaption(calc::LiveTitle(demand, supply, ctx_.project.CalcPipeCount, ctx_.project.NodeCount));
}

// Goes through SetBoxText, so a limit set by the program does not turn on limitTyped_.
void IterationDisplayWindow::ShowIterationLimit(float limit)
{
    if (IsOpen()) SetBoxText(*limit_, SingleToText(limit, ctx_.state.DecimalChar));
}

// Called by the solver to show an iteration. A closed window, another word, a missing solver or a
// table that reports nothing applied ends the call without redrawing or yielding.
void IterationDisplayWindow::Command(const std::string& word)
{
    if (!IsOpen() || word != calc::LiveCommandWord) return;
    SolverState* s = ctx_.solver ? ctx_.solver() : nullptr;
    if (!s) return;
    if (!calc::ApplyIteration(table_, s->IterationCount, s->AverageCorrection, s->LargestCorrection,
                              s->settings.ConvergenceTolerance, s->DampingInUse, ctx_.state.DecimalChar))
        return;
    ShowTable();
    // Edits typed into the boxes reach the solver before its next iteration.
    ctx_.main.DoEvents();
}

void IterationDisplayWindow::ShowTable()
{
    for (std::size_t r = 0; r < cells_.size(); ++r)
        for (std::size_t c = 0; c < 5; ++c)
            if (cells_[r][c]) cells_[r][c]->setCaption(table_.cells[r][c]);
}

std::string IterationDisplayWindow::Title() const { return title_->Caption(); }
std::string IterationDisplayWindow::SubTitle() const { return subTitle_->Caption(); }
// Row 0 is the heading row. An index outside the 12 rows or 5 columns throws std::out_of_range.
std::string IterationDisplayWindow::Cell(int row, int column) const
{
    return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column))->Caption();
}

}  // namespace quella

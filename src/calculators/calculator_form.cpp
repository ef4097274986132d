/*
 * Builds calculator windows out of number boxes, text boxes and buttons, and moves values between
 * the unit a box shows and the base unit it computes in. Opening parks the request in pending_;
 * the form's Load event turns it into asking_, lets the derived window write its start values and
 * only then sets open_. After that, edits reach OnInputChanged, while keys, focus changes and help
 * answers pass through the handlers here. Unloading hands the result to the asking field if one
 * was calculated and nothing cancelled it, then forgets the request.
 */
#include "calculators/calculator_form.h"

#include <QWidget>
#include <utility>

#include "calculators/core/calculators.h"
#include "formhelpers/fieldfilters.h"
#include "formhelpers/formplacement.h"
#include "formhelpers/owned_controls.h"
#include "platform/forms/keys.h"
#include "project/focusmoves.h"
#include "project/numbers.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"

namespace quella {

namespace {}  // namespace

CalculatorForm::CalculatorForm(CalculatorsContext& ctx, const char* name, const char* caption, int helpContext,
                               UnitWindowKind kind)
    : ctx_(ctx), form_(ctx.screen, name), helpContext_(helpContext), kind_(kind)
{
    form_.setCaption(caption);
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    // With key preview the form gets a key before the focused box does, so OnKeyDown can swallow
    // it by setting the code to zero.
    form_.setKeyPreview(true);
    form_.Load += [this] { OnLoad(); };
    form_.QueryUnload += [this](int&, forms::UnloadMode mode) {
        // The program ending writes nothing back.
        if (mode == forms::UnloadMode::FormMDIForm || mode == forms::UnloadMode::AppWindows) cancelled_ = true;
        // Runs after the mode test because it reads cancelled_ to decide on the hand-back. The
        // event's first argument is left untouched, so this handler never refuses a close.
        OnQueryUnload();
    };
    form_.KeyDown += [this](int& k, int s) { OnKeyDown(k, s); };
}

CalculatorForm::~CalculatorForm()
{
    // The program ending writes nothing back.
    cancelled_ = true;
    // The derived part is already gone here, so the pure virtual OnHandBack must not be reached;
    // cancelled_, set above, keeps OnQueryUnload from calling it. Placement and the unit list are
    // still dealt with.
    if (form_.isLoaded()) form_.unload(forms::UnloadMode::FormCode);
    // The number boxes hold plain pointers to controls owned by controls_, so they are dropped
    // first.
    numbers_.clear();
    controls_.clear();
}

// ---------------------------------------------------------------------------
// Building

forms::Label& CalculatorForm::AddLabel(const std::string& name, int index, const std::string& caption, double l,
                                       double t, double w, double h, bool bold)
{
    forms::Label& label = formhelpers::AddLabel(controls_, form_, name, index, caption, l, t, w, h);
    if (bold) label.setFontBold(true);
    return label;
}

forms::CommandButton& CalculatorForm::AddButton(const std::string& name, const std::string& caption, double l, double t,
                                                double w, double h)
{
    auto c = std::make_unique<forms::CommandButton>(form_, name);
    c->setCaption(caption);
    c->Move(l, t, w, h);
    // Taken before the move. It stays valid as the list grows, because controls_ holds pointers
    // and the button itself does not move.
    forms::CommandButton& ref = *c;
    controls_.push_back(std::move(c));
    return ref;
}

// Makes one number box with its optional unit selector and help button, and wires their events.
// The name needs a three-character prefix, which is cut off to name the companions: txtFlow gets
// dimsoFlow and cmdFlow. An empty dimsoName gives no selector. The returned reference lasts until
// numbers_ is cleared.
CalculatorForm::NumberBox& CalculatorForm::AddNumber(const std::string& name, const std::string& dimsoName,
                                                     const std::string& startUnit, const std::string& baseUnit,
                                                     const LimitsOf& limits, const std::string& helpKey, bool input,
                                                     double l, double t, double w, double unitLeft, double unitTop)
{
    auto n = std::make_unique<NumberBox>();
    n->name = name;
    n->baseUnit = baseUnit;
    n->limits = limits;
    n->helpKey = helpKey;
    n->input = input;
    n->box = &formhelpers::AddBox(controls_, form_, name, -1, l, t, w, 285);
    if (!input) n->box->setLocked(true);
    if (!dimsoName.empty()) {
        std::string selectorName = "dimso" + name.substr(3);
        auto d = std::make_unique<Dimso>(form_, selectorName, ctx_.units);
        d->setDimsoName(dimsoName);
        d->setDimsoUnits(startUnit);
        d->Move(unitLeft, unitTop, 900, 195);
        n->units = d.get();
        controls_.push_back(std::move(d));
    }
    if (!helpKey.empty()) {
        forms::CommandButton& help = AddButton("cmd" + name.substr(3), "?", l + w + 30, t, 285, 285);
        // Decided once, while the window is built, so the help service has to be in the context
        // before then.
        help.setEnabled(ctx_.help != nullptr);
        help.Click += [this, name, helpKey] { AskForHelp(name, helpKey); };
    }
    // The handlers keep this plain pointer, since n is moved into numbers_ below and would be
    // empty by the time they run.
    NumberBox* p = n.get();
    p->box->KeyPress += [this, p](int& key) { OnNumberKeyPress(*p, key); };
    p->box->GotFocus += [this, p] { ShowHints(*p); };
    p->box->LostFocus += [this, p] { OnNumberLostFocus(*p); };
    p->box->Change += [this, p] {
        // Result boxes are left out so that writing a result does not start another calculation;
        // loading_ does the same for start values.
        if (!loading_ && p->input) OnInputChanged(p);
    };
    if (p->units) {
        // The value stays; only its unit changes (a decimal comma included).
        p->units->BeforeChange += [this, p](const std::string&, bool) {
            const std::string t = p->box->Text();
            // Read converts from the unit the selector still shows, so the base value must be
            // taken before the change. A blank box stores nothing and so stays blank instead of
            // turning into a number.
            p->beforeChange = Trim(t).empty() ? std::nullopt : std::optional<double>(Read(*p));
        };
        p->units->AfterChange += [this, p](const std::string&, bool) {
            if (p->beforeChange) {
                // Now the selector shows the new unit. A box with base unit inch that showed 2
                // kept 2 and is rewritten as 50.8 when millimetres are chosen. Inputs keep up to
                // six decimals, results go through the result mask.
                const double v = p->units->ConvertValue(p->units->DimsoName(), p->baseUnit, p->units->DimsoUnits(),
                                                        *p->beforeChange);
                p->box->setText(p->input ? SingleToText(static_cast<float>(RoundToDecimals(v, 6)), dec())
                                         : FormatNumber(v, ResultMask, dec()));
            }
            // Cleared so that a stale value cannot be written by a later change.
            p->beforeChange.reset();
            if (forms::Control* a = form_.ActiveControl(); a == p->box) ShowHints(*p);
        };
    }
    numbers_.push_back(std::move(n));
    return *p;
}

forms::TextBox& CalculatorForm::AddText(const std::string& name, const std::string& helpKey, double l, double t,
                                        double w)
{
    forms::TextBox& ref = formhelpers::AddBox(controls_, form_, name, -1, l, t, w, 285);
    ref.KeyPress += [this, &ref](int& key) {
        // A paste goes in whole or not at all: what its keys mark waits for it to go in.
        const std::int16_t held = ctx_.state.InputsChanged;
        // An ordinary key drops the mark of a paste that never reached the text.
        if (!ref.Pasting()) pasteMark_ = 0;
        OnTextKeyPress(ref, key);
        if (ref.Pasting() && ctx_.state.InputsChanged != held) {
            // The new mark is parked and the old one put back; the Change handler below applies it
            // once the text has really changed.
            pasteMark_ = ctx_.state.InputsChanged;
            ctx_.state.InputsChanged = held;
        }
    };
    ref.GotFocus += [this, &ref] { ShowTextHints(ref); };
    ref.LostFocus += [this, &ref] {
        if (open_) OnTextLostFocus(ref);
    };
    ref.Change += [this] {
        // Applied before OnInputChanged runs, and emptied in the same step so that one paste marks
        // only once.
        if (pasteMark_) ctx_.state.InputsChanged = std::exchange(pasteMark_, std::int16_t{0});
        if (!loading_) OnInputChanged(nullptr);
    };
    if (!helpKey.empty()) {
        forms::CommandButton& help = AddButton("cmd" + name.substr(3), "?", l + w + 30, t, 285, 285);
        help.setEnabled(ctx_.help != nullptr);
        help.Click += [this, name, helpKey] { AskForHelp(name, helpKey); };
    }
    return ref;
}

void CalculatorForm::AddCloseButtons(double l, double t, double w, double gap)
{
    close_ = &AddButton("btnClose", "Close", l, t, w, 375);
    cancel_ = &AddButton("btnCancel", "Cancel", l + w + gap, t, w, 375);
    close_->setCancel(true);
    // Close, not Cancel, is the form's cancel button, so leaving the window that way still hands
    // the result back.
    form_.setCancelButton(close_);
    close_->Click += [this] { Close(); };
    cancel_->Click += [this] { Cancel(); };
}

forms::Control* CalculatorForm::FindControl(const std::string& name)
{
    for (auto& c : controls_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

forms::TextBox& CalculatorForm::Box(const std::string& name)
{
    // The name must belong to an existing text box: neither a null result nor the control's kind
    // is tested. That is why ApplyHelpValue and HelpClosed look the name up first.
    return *static_cast<forms::TextBox*>(FindControl(name));
}

// Only for number boxes made with a selector; a text box from AddText is not in numbers_.
Dimso& CalculatorForm::Selector(const std::string& boxName) { return *Number(boxName)->units; }

CalculatorForm::NumberBox* CalculatorForm::Number(const std::string& name)
{
    for (auto& n : numbers_)
        if (n->name == name) return n.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Values

double CalculatorForm::Read(const NumberBox& b, const std::string& unit) const
{
    const double shown = TextToDouble(b.box->Text(), dec());
    // Without a selector the number is returned as typed, and the unit asked for has no effect.
    if (!b.units) return shown;
    return b.units->ConvertValue(b.units->DimsoName(), b.units->DimsoUnits(), unit.empty() ? b.baseUnit : unit, shown);
}

void CalculatorForm::ShowResult(NumberBox& b, std::optional<double> value, const std::string& unit)
{
    if (!value) {
        // A blank result box also makes HandBack return without writing.
        b.box->setText("");
        return;
    }
    double v = *value;
    if (b.units)
        v = b.units->ConvertValue(b.units->DimsoName(), unit.empty() ? b.baseUnit : unit, b.units->DimsoUnits(), v);
    b.box->setText(FormatNumber(v, ResultMask, dec()));
}

void CalculatorForm::SetStart(NumberBox& b, double baseValue)
{
    double v = baseValue;
    if (b.units) v = b.units->ConvertValue(b.units->DimsoName(), b.baseUnit, b.units->DimsoUnits(), v);
    // Rounding to six decimals first drops the tail a conversion can leave, so 50.8000001 is
    // written as 50.8.
    b.box->setText(SingleToText(static_cast<float>(RoundToDecimals(v, 6)), dec()));
}

// Matches the codes exactly, apart from blanks around them. "Value" empties the box for typing,
// "Dflt" puts in the project's default K-factor in the selector's unit, and other text is left
// alone with false returned.
bool CalculatorForm::TakeKFactorCode(NumberBox& b)
{
    const std::string t = Trim(b.box->Text());
    if (t == "Value") {
        b.box->setText("");
        return true;
    }
    if (t == "Dflt") {
        float d = static_cast<float>(b.units ? b.units->ConvertFrom("K", ctx_.project.SystemData.DefaultKFactor)
                                             : ctx_.project.SystemData.DefaultKFactor);
        // Above 10 the default is cut to two decimals by way of text: 80.654 becomes 80.65, while
        // 5.612 stays as it is. Both calls use a point, so the regional decimal character cannot
        // disturb the round trip.
        if (d > 10) d = static_cast<float>(TextToDouble(FormatNumber(d, "##0.0#", "."), "."));
        b.box->setText(SingleToText(d, dec()));
        return true;
    }
    return false;
}

void CalculatorForm::Message(const std::string& text, MessageIcon icon, const std::string& title)
{
    ctx_.dialogs.msgBox(text, MsgButtons::OK, icon, title);
}

// ---------------------------------------------------------------------------
// Keys and hints

FieldAttribute CalculatorForm::StoredLimits(const NumberBox& b) const
{
    if (!b.limits) return {};
    return b.limits->field ? ctx_.fields[*b.limits->field] : b.limits->own;
}

// Gives the limits in the unit on show, for the key filter, the hint and the rounding alike: a
// range of 1 to 10 inches reads as 25.4 to 254 in millimetres.
FieldAttribute CalculatorForm::ShownLimits(const NumberBox& b) const
{
    const FieldAttribute stored = StoredLimits(b);
    if (!b.units) return stored;
    FieldAttribute shown;
    ConvertFieldRangeToDisplayUnits(*b.units, b.baseUnit, stored, shown);
    // In another unit the box keeps the decimals that hold the field's own.
    if (ShowsOtherUnit(b)) WidenShownDecimals(*b.units, b.baseUnit, shown);
    return shown;
}

bool CalculatorForm::ShowsOtherUnit(const NumberBox& b) const { return b.units && b.units->DimsoUnits() != b.baseUnit; }

void CalculatorForm::OnNumberLostFocus(NumberBox& b)
{
    // A value typed finer than the box keeps is rounded to it, never cut.
    if (!b.input || !ShowsOtherUnit(b) || !b.limits) return;
    const std::string t = b.box->Text();
    if (Trim(t).empty()) return;
    const double v = TextToDouble(t, dec());
    const double r = RoundToDecimals(v, ShownLimits(b).Decimals);
    // Written only when rounding changes the number, so leaving an untouched box causes no new
    // calculation. With two decimals kept, 12.346 becomes 12.35.
    if (r != v) b.box->setText(DoubleToText(r, dec()));
}

void CalculatorForm::OnNumberKeyPress(NumberBox& b, int& key)
{
    if (!b.input) {
        key = 0;
        return;
    }
    FieldAttribute keys = ShownLimits(b);
    keys.Decimals = DecimalsTakenByKeys(keys.Decimals, ShowsOtherUnit(b));
    formhelpers::FilterNumericKeyPress(key, *b.box, keys, dec());
}

void CalculatorForm::ShowHints(NumberBox& b)
{
    if (!ctx_.setPanelText) return;
    ctx_.setPanelText(2, NumericRangeHint(ShownLimits(b), dec()));
    ctx_.setPanelText(3, "Units: " + (b.units ? b.units->DimsoUnits() : std::string()));
}

void CalculatorForm::OnKeyDown(int& keyCode, int shift)
{
    // The forwarder takes shift by reference; it gets a copy so that the focus test below still
    // sees the original.
    int s = shift;
    if (ctx_.forwardKeyDown && ctx_.forwardKeyDown(keyCode, s)) {
        keyCode = 0;
        return;
    }
    if (!IsFocusMoveKey(keyCode, shift)) return;
    forms::Control* active = form_.ActiveControl();
    if (!active || active->kind() != forms::ControlKind::TextBox) return;
    auto* box = static_cast<forms::TextBox*>(active);
    // Caret and selection go along with the key, so the direction can depend on where the caret
    // stands in the text.
    const FocusControlState state{FocusControlKind::TextBox, box->SelStart(), box->SelLength(),
                                  static_cast<int>(box->Text().size())};
    const int direction = GetFocusMoveDirection(state, keyCode, shift);
    for (const FocusRow& r : focusTable_) {
        if (active->Name() != r.from) continue;
        const char* to = nullptr;
        switch (direction) {
        case FocusDirection::Left: to = r.left; break;
        case FocusDirection::Right: to = r.right; break;
        case FocusDirection::Up: to = r.up; break;
        case FocusDirection::Down: to = r.down; break;
        case FocusDirection::Enter: to = r.enter; break;
        default: return;
        }
        // A null entry means no move that way, and the key stays with the box. A target named in
        // the table must be a text box, as Box does not check it.
        if (!to) return;
        Box(to).SetFocus();
        keyCode = 0;
        return;
    }
}

// ---------------------------------------------------------------------------
// Help

void CalculatorForm::AskForHelp(const std::string& boxName, const std::string& key)
{
    if (!ctx_.help) return;
    forms::TextBox& box = Box(boxName);
    HelpRequest r;
    r.key = key;
    r.text = box.Text();
    r.reply = this;
    r.boxName = boxName;
    if (forms::Control* m = FindControl("txtMaterial")) r.materialText = static_cast<forms::TextBox*>(m)->Text();
    // The box's place in screen coordinates lets the help window be set beside it; without a
    // widget the request keeps its default anchor.
    if (QWidget* w = box.widget()) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        r.anchorLeft = at.x();
        r.anchorTop = at.y();
        r.anchorWidth = w->width();
        r.anchorHeight = w->height();
    }
    ctx_.help->Request(r);
}

void CalculatorForm::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    // The answer can come after this window has closed, and is then dropped.
    if (!open_ || !FindControl(request.boxName)) return;
    forms::TextBox& box = Box(request.boxName);
    const std::string v = Trim(value);
    // A blank answer leaves the box as it was and only returns the focus.
    if (!v.empty()) box.setText(v);
    box.SetFocus();
}

std::string CalculatorForm::ShownUnit(const HelpRequest& request) const
{
    for (const auto& n : numbers_)
        if (n->name == request.boxName) return n->units ? n->units->DimsoUnits() : std::string();
    return {};
}

void CalculatorForm::HelpClosed(const HelpRequest& request)
{
    if (open_ && FindControl(request.boxName)) Box(request.boxName).SetFocus();
}

// ---------------------------------------------------------------------------
// Opening and closing

void CalculatorForm::Open(const HelpRequest& asking)
{
    if (open_) {
        form_.Show();
        if (QWidget* w = form_.widget()) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    // Must be set before the form is shown, because loading runs OnLoad, which takes the request
    // from here.
    pending_ = asking;
    forms::MdiForm* host = ctx_.mainWindow ? ctx_.mainWindow() : nullptr;
    if (host)
        form_.ShowAsMdiChild(*host);
    else
        form_.Show();
    // OnLoad sets open_, so false here means there is no loaded window to place.
    if (!open_) return;
    // Placed and sized once it sits in the main window's area: the position
    // the settings keep, the designed size, wholly inside the area.
    if (ctx_.restorePlacement) ctx_.restorePlacement(form_, CalculatorPlacementSection, true);
    formhelpers::SizeMdiChildInside(form_, designWidth_, designHeight_);
}

void CalculatorForm::OnLoad()
{
    loading_ = true;
    // The same object is opened again and again; a cancelled_ left from the last close would block
    // this hand-back.
    calculated_ = false;
    cancelled_ = false;
    asking_ = pending_;
    pending_ = HelpRequest{};
    if (ctx_.setHelpContext) ctx_.setHelpContext(helpContext_);
    // The selectors get their units before OnLoaded, because SetStart converts into the unit they
    // show.
    for (auto& n : numbers_)
        if (n->units) n->units->SetGroup(ctx_.state.UnitSystem);
    OnLoaded();
    if (ctx_.paintColors) ctx_.paintColors(form_);
    open_ = true;
    loading_ = false;
    if (ctx_.joinUnitList) ctx_.joinUnitList(this);
}

void CalculatorForm::ConvertSelectors(int group)
{
    for (auto& n : numbers_)
        if (n->units) n->units->ConvertGroup(group);
    // The results again from the inputs, now all in the new units.
    OnInputChanged(nullptr);
}

void CalculatorForm::Close()
{
    if (form_.isLoaded()) form_.unload(forms::UnloadMode::FormCode);
}

void CalculatorForm::Cancel()
{
    // Set before Close, since the unload runs OnQueryUnload, which reads it.
    cancelled_ = true;
    calculated_ = false;
    Close();
}

void CalculatorForm::OnQueryUnload()
{
    if (!open_) return;
    // A window opened from a tool has no asking field and hands nothing back. This comes before
    // asking_ is cleared below, because HandBack needs it.
    if (!cancelled_ && calculated_ && HasAsking()) OnHandBack();
    if (ctx_.savePlacement) ctx_.savePlacement(form_, CalculatorPlacementSection);
    // The hints of its boxes go with it; the window in front shows its own.
    if (ctx_.setPanelText) {
        ctx_.setPanelText(2, "Range: ");
        ctx_.setPanelText(3, "Units: ");
    }
    open_ = false;
    asking_ = HelpRequest{};
    if (ctx_.leaveUnitList) ctx_.leaveUnitList(this);
}

void CalculatorForm::HandBack(NumberBox& result, double maximumBase, const std::string& targetUnit)
{
    if (Trim(result.box->Text()).empty()) return;
    // What is handed back is the value as shown.
    const double base = Read(result);
    // The first source that names a unit wins: the caller's, then targetUnitOf, then the asking
    // box's selector, and last the unit system on show.
    std::string unit = targetUnit;
    if (unit.empty() && targetUnitOf) unit = targetUnitOf(asking_);
    // The asking box's own unit, asked only of a window still there.
    if (unit.empty() && asking_.reply && (!ctx_.askingWindowOpen || ctx_.askingWindowOpen(asking_)))
        unit = asking_.reply->ShownUnit(asking_);
    if (unit.empty() && result.units) unit = result.units->GetGroupDisplayText(ctx_.state.UnitSystem);
    const double inTarget = result.units && !unit.empty()
                                ? result.units->ConvertValue(result.units->DimsoName(), result.baseUnit, unit, base)
                                : base;
    // The base value goes along with the converted one because maximumBase is given in the base
    // unit.
    const WriteBackText text = MakeWriteBackText(base, inTarget, maximumBase, dec());
    if (text.tooLarge) {
        Message(TooLargeForFieldText, MessageIcon::Exclamation);
        // Nothing is written, but the window still closes, as this runs during its unload.
        return;
    }
    // reply is a plain pointer, so it is used only after the asking window is reported open.
    if (ctx_.askingWindowOpen && !ctx_.askingWindowOpen(asking_)) return;
    asking_.reply->ApplyHelpValue(asking_, text.text);
}

}  // namespace quella

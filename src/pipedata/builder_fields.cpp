/*
 * Handles the user's input in the text boxes of the builder's tree and grid tabs. Construction
 * collects the boxes that exist and connects their events to the handlers here. Keys and pastes
 * are judged before they enter the box, while rounding and the minimum wait until the focus leaves
 * it. Limits are worked out again at each event from the field's base attribute and its unit
 * selector, so they follow a change of unit without being stored. Range and unit hints go to the
 * window's panels, and refusals may raise a message.
 */
#include "pipedata/builder_fields.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "formhelpers/fieldfilters.h"
#include "pipedata/builder_tabs.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "project/textcodec.h"
#include "services/color_handler.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {

namespace {

constexpr int KeyDelete = 46;
// These have to match the numbering of the window's CurrentTab(), which the focus checks below
// compare them with.
constexpr int TreeTabIndex = 2;
constexpr int GridTabIndex = 3;

int TabIndexOf(BuilderTab tab) { return tab == BuilderTab::Tree ? TreeTabIndex : GridTabIndex; }

// The length is counted in characters by Utf8Length, since a byte count would be too large for
// text with multi-byte characters.
void SelectAll(forms::TextBox& box)
{
    box.setSelStart(0);
    box.setSelLength(static_cast<int>(Utf8Length(box.Text())));
}

bool HasChangeHandling(BuilderFieldKind kind)
{
    return kind == BuilderFieldKind::Number || kind == BuilderFieldKind::KFactor || kind == BuilderFieldKind::Count;
}

}  // namespace

BuilderFieldEvents::BuilderFieldEvents(BuilderTabs& tabs, PipeDataWindow& window) : tabs_(tabs), window_(window)
{
    attributes_ = window.fieldAttributes();
    // A table that was never filled holds only zeros; the defaults serve then.
    if (attributes_[NumberField::Elevation].Max == 0) InitFieldAttributes(attributes_);
    // Fields whose box the tabs don't have are skipped. The address of the table entry is kept, so
    // the table must outlive this object.
    for (BuilderTab tab : {BuilderTab::Tree, BuilderTab::Grid})
        for (const BuilderFieldInfo& info : BuilderFields(tab))
            if (forms::TextBox* box = tabs.FindBox(std::string(info.box.name), info.box.index))
                boxes_.push_back(Box{box, &info, tab});
    // The handlers capture the addresses of elements of boxes_, so connecting waits until the list
    // is complete. Adding, removing or reordering elements afterwards could leave those handlers
    // pointing at the wrong place.
    for (Box& b : boxes_) Connect(b);
}

void BuilderFieldEvents::Connect(Box& b)
{
    Box* p = &b;
    b.box->GotFocus += [this, p] { OnGotFocus(*p); };
    b.box->LostFocus += [this, p] { OnLostFocus(*p); };
    b.box->KeyDown += [this, p](int& key, int) { OnKeyDown(*p, key); };
    b.box->KeyPress += [this, p](int& key) { OnKeyPress(*p, key); };
    if (HasChangeHandling(b.info->kind)) b.box->Change += [this, p] { OnChange(*p); };
    b.box->setPasteHook([this, p](const std::string& text, int start, int length,
                                  const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
        const auto out = TryBuilderPaste(p->info->kind, KeyBox{text, start, length}, pasted, Typed(*p), Dec());
        if (!out) {
            if (p->info->kind != BuilderFieldKind::AreaGroup)
                formhelpers::HoldPasteRefusal(*p->box, pasted, Typed(*p).Decimals > 0, Dec());
            return std::nullopt;
        }
        return forms::TextBox::PasteResult{out->text, out->selStart};
    });
}

const std::string& BuilderFieldEvents::Dec() const { return window_.state().DecimalChar; }

// The range in the unit the box shows, for the hints and the minimum. A field based on feet with a
// maximum of 100 would give about 30.48 while its selector is on metres. Decimals stay those of
// the base attribute; a field without a base unit or selector keeps its base range.
FieldAttribute BuilderFieldEvents::Shown(const Box& b) const
{
    FieldAttribute a = BuilderBaseAttribute(*b.info, attributes_);
    if (b.info->baseUnit.empty()) return a;
    if (const Dimso* d = tabs_.SelectorOf(*b.box)) {
        const std::string base(b.info->baseUnit);
        a.Max = static_cast<float>(d->ConvertFrom(base, a.Max));
        a.Min = static_cast<float>(d->ConvertFrom(base, a.Min));
    }
    return a;
}

FieldAttribute BuilderFieldEvents::Kept(const Box& b) const
{
    FieldAttribute a = Shown(b);
    // A coarser unit keeps the decimals it needs to hold the field's own.
    if (const Dimso* d = b.info->baseUnit.empty() ? nullptr : tabs_.SelectorOf(*b.box))
        WidenShownDecimals(*d, std::string(b.info->baseUnit), a);
    return a;
}

bool BuilderFieldEvents::ShowsOtherUnit(const Box& b) const
{
    const Dimso* d = b.info->baseUnit.empty() ? nullptr : tabs_.SelectorOf(*b.box);
    return d && d->DimsoUnits() != b.info->baseUnit;
}

// The loosest of the three limit sets, used for keys and pastes. In another unit it may take more
// decimals than Kept() holds, and leaving the box rounds the surplus away.
FieldAttribute BuilderFieldEvents::Typed(const Box& b) const
{
    FieldAttribute a = Kept(b);
    a.Decimals = DecimalsTakenByKeys(a.Decimals, ShowsOtherUnit(b));
    return a;
}

std::string BuilderFieldEvents::UnitShown(const Box& b) const
{
    const Dimso* d = tabs_.SelectorOf(*b.box);
    return d ? d->DimsoUnits() : std::string(b.info->baseUnit);
}

void BuilderFieldEvents::SetPanel(int panel, const std::string& text) const
{
    if (window_.links().setPanelText) window_.links().setPanelText(panel, text);
}

void BuilderFieldEvents::ClearHints() const
{
    SetPanel(2, BuilderRangePrefix);
    SetPanel(3, BuilderUnitsPrefix);
}

void BuilderFieldEvents::ShowHints(const Box& b) const
{
    ClearHints();
    const BuilderHints h = BuilderFieldHints(b.info->kind, !b.info->baseUnit.empty(), Shown(b), UnitShown(b), Dec());
    SetPanel(2, h.range);
    SetPanel(3, h.units);
}

void BuilderFieldEvents::OnGotFocus(Box& b)
{
    // The focus colours, as in every data window; the text stays selected.
    if (const FieldColors* colors = window_.colors() ? window_.colors()->fieldColors() : nullptr)
        formhelpers::HighlightFocusedField(*b.box, *colors, window_.screen());
    SelectAll(*b.box);
    ShowHints(b);
}

// The hint panels belong to the focused box, so a unit change on any other box leaves them alone.
void BuilderFieldEvents::UnitChanged(const forms::TextBox& box)
{
    if (window_.FormLoading || !box.hasFocus()) return;
    if (const Box* b = BoxOf(&box)) ShowHints(*b);
}

// Rounding comes before the minimum test, so the test sees the value the box will keep. With two
// decimals kept, 1.239 becomes 1.24; a text whose rounded value is equal is not rewritten.
void BuilderFieldEvents::OnLostFocus(Box& b)
{
    if (const FieldColors* colors = window_.colors() ? window_.colors()->fieldColors() : nullptr)
        formhelpers::RestoreFieldColors(*b.box, *colors);
    // A value typed finer than the box keeps is rounded to it, never cut.
    if (ShowsOtherUnit(b) && !tabs_.ReadsAsShown(*b.box) && IsNumeric(Trim(b.box->Text()), Dec())) {
        const double v = TextToDouble(Trim(b.box->Text()), Dec());
        const double r = RoundToDecimals(v, Kept(b).Decimals);
        if (r != v) b.box->setText(DoubleToText(r, Dec()));
    }
    if (b.info->minimumOnLeaving && RaiseToMinimum(b)) {
        // Back into the box only when the focus went to another box of the tab;
        // a button's click, a tab change or the close goes on with the raised value.
        const Box* next = BoxOf(forms::controlOf(QApplication::focusWidget()));
        // Decided now, because the focus may have moved again by the time the timer fires.
        const bool toBox = next && next->tab == b.tab && next->box != b.box && b.box->widget()->isVisible() &&
                           window_.CurrentTab() == TabIndexOf(b.tab);
        forms::TextBox* box = b.box;
        // A zero timer lets the focus change finish before the message opens. Giving the box's
        // widget as context makes Qt drop the call if the widget is destroyed first.
        QTimer::singleShot(0, box->widget(), [this, box, toBox] { TellTooLow(box, toBox); });
        // The focus is coming back to this box, so its hints stay.
        if (toBox) return;
    }
    ClearHints();
}

// Returns true only when the text was replaced, which is the callers' cue to tell the user.
bool BuilderFieldEvents::RaiseToMinimum(Box& b)
{
    const std::optional<std::string> text = BuilderMinimumText(b.box->Text(), Shown(b), Dec());
    if (!text) return false;
    b.box->setText(*text);
    return true;
}

// Tries again every 20 ms while a mouse button is held, then shows the message. Visibility is
// checked once more afterwards, since the box may have been hidden since the focus left it.
void BuilderFieldEvents::TellTooLow(forms::TextBox* box, bool focusBack)
{
    // A mouse button still down belongs to a click that must reach its button first.
    if (QApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(20, box->widget(), [this, box, focusBack] { TellTooLow(box, focusBack); });
        return;
    }
    window_.dialogs().msgBox(BuilderValueTooLowMessage, MsgButtons::OK);
    if (!focusBack || !box->widget()->isVisible()) return;
    box->SetFocus();
    SelectAll(*box);
}

// Covers the box that still has the focus at closing. The message is shown directly here, not
// through a timer, so it appears before this call returns.
void BuilderFieldEvents::WindowClosing()
{
    Box* b = BoxOf(window_.form().ActiveControl());
    if (!b || !b->info->minimumOnLeaving) return;
    if (RaiseToMinimum(*b)) window_.dialogs().msgBox(BuilderValueTooLowMessage, MsgButtons::OK);
}

// Delete is checked here because it arrives as a key code, not as a typed character. Setting the
// key to 0 swallows it.
void BuilderFieldEvents::OnKeyDown(Box& b, int& key)
{
    if (key != KeyDelete || !b.info->deleteChecked) return;
    const forms::TextBox& box = *b.box;
    if (!BuilderDeleteAllowed(KeyBox{box.Text(), box.SelStart(), box.SelLength()}, Shown(b), Dec())) key = 0;
}

void BuilderFieldEvents::OnKeyPress(Box& b, int& key)
{
    // Copy, cut and paste keep their own way (a paste is tried as one entry).
    if (key == 0 || key == 3 || key == 22 || key == 24) return;
    forms::TextBox& box = *b.box;
    const BuilderKeyOutcome out =
        FilterBuilderKey(b.info->kind, KeyBox{box.Text(), box.SelStart(), box.SelLength()}, key, Typed(b), Dec());
    switch (out.verdict) {
    case BuilderKeyOutcome::Verdict::Refused:
        if (b.info->kind != BuilderFieldKind::AreaGroup)
            formhelpers::TellOtherSeparatorRefused(box, key, 0, Typed(b).Decimals > 0, Dec());
        key = 0;
        return;
    case BuilderKeyOutcome::Verdict::Told:
        key = 0;
        window_.dialogs().msgBox(out.text, MsgButtons::OK);
        return;
    // The filter may hand back another key than the one typed, so its key is passed on.
    case BuilderKeyOutcome::Verdict::Key: key = out.key; return;
    case BuilderKeyOutcome::Verdict::NewText:
        // The word goes in as the user's edit, so Undo takes it back.
        key = 0;
        box.typeText(out.text, static_cast<int>(Utf8Length(out.text)));
        return;
    }
}

// Text set by the program is left alone. The text is written back only if the separator conversion
// altered it, so a Change raised by that write finds nothing more to convert and ends there.
void BuilderFieldEvents::OnChange(Box& b)
{
    if (window_.unitFlags().ProgrammaticChange) return;
    const std::string text = b.box->Text();
    const std::string regional = ChangeToRegionalDeciChar(text, Dec());
    if (regional != text) b.box->setText(regional);
}

// Gives null for no control and for controls outside the list, and callers use that to tell the
// builder's boxes from everything else.
BuilderFieldEvents::Box* BuilderFieldEvents::BoxOf(const forms::Control* c)
{
    if (!c) return nullptr;
    for (Box& b : boxes_)
        if (b.box == c) return &b;
    return nullptr;
}

// Returns true only if the focus was handed to another box. A control outside the list, a tab that
// isn't current, or a target that is missing or the same box gives false and moves nothing.
bool BuilderFieldEvents::MoveFocus(const forms::Control& from, int direction)
{
    Box* b = BoxOf(&from);
    if (!b || window_.CurrentTab() != TabIndexOf(b->tab)) return false;
    const std::optional<BuilderBoxId> target = BuilderFocusTarget(b->tab, b->info->box, direction);
    if (!target || *target == b->info->box) return false;
    forms::TextBox* next = tabs_.FindBox(std::string(target->name), target->index);
    if (!next) return false;
    next->SetFocus();
    return true;
}

}  // namespace quella::pipedata

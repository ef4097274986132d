/*
 * Connects the plain-value key filters, hint texts and focus rules of the project to the form
 * controls. Key handlers take a snapshot of a box's text and selection, let the rule of the same
 * name in the outer namespace decide, and then report a refused decimal separator. A key set to 0
 * means the key was refused or used up. The remaining helpers write status bar hints, colour, lock
 * and select fields, fill combo lists and move the focus between controls.
 */
#include "formhelpers/fieldfilters.h"

#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "project/numbers.h"

namespace quella::formhelpers {

using namespace quella::forms;

KeyBox keyBoxOf(const TextBox& box) { return KeyBox{box.Text(), box.SelStart(), box.SelLength()}; }

KeyBox keyBoxOf(const ComboBox& box, const SelectionOverride& o)
{
    // With an active override the saved selection stands in for the box's current one; the text
    // still comes from the box.
    if (o.active) return KeyBox{box.Text(), o.savedSelStart, o.savedSelLength};
    return KeyBox{box.Text(), box.SelStart(), box.SelLength()};
}

void FilterTextKeyPress(int& key, const TextBox& box, const TextFieldAttribute& a)
{
    quella::FilterTextKeyPress(key, keyBoxOf(box), a);
}

void TellOtherSeparatorRefused(const Control& box, int typed, int key, bool takesDecimals, const std::string& dec)
{
    // A key that is still nonzero was accepted by the filter, so there is nothing to tell. The
    // filter must therefore run before this call.
    if (key != 0) return;
    Form* f = box.form();
    const std::optional<std::string> words = SeparatorRefusedWords(typed, dec, takesDecimals);
    if (!f || !words) return;
    // A paste goes in whole or not at all: its words wait until it is refused whole.
    if (const auto* t = dynamic_cast<const TextBox*>(&box); t && t->Pasting())
        f->screen().holdPasteRefusal(*words);
    else
        f->screen().tellKeyRefused(*words, box.widget());
}

// For callers without a control. It has no key to check, so call it only for a character that was
// already refused.
void TellOtherSeparatorRefused(Screen& screen, int typed, bool takesDecimals, const std::string& dec)
{
    if (const auto words = SeparatorRefusedWords(typed, dec, takesDecimals)) screen.tellKeyRefused(*words);
}

void HoldPasteRefusal(const Control& box, const std::string& pasted, bool takesDecimals, const std::string& dec)
{
    Form* f = box.form();
    if (!f) return;
    for (const char c : pasted) {
        // The first character that yields words decides the message. The cast keeps bytes above
        // 127 from turning negative where char is signed.
        if (const auto words = SeparatorRefusedWords(static_cast<unsigned char>(c), dec, takesDecimals)) {
            f->screen().holdPasteRefusal(*words);
            return;
        }
    }
}

TypedCharacterTold WholeNumberTyping(Screen& screen, const std::string& dec)
{
    // Both screen and dec are captured by reference, so they must outlive the returned callback; a
    // temporary string passed as dec would dangle.
    return [&screen, &dec](char32_t typed, bool refused) {
        if (refused) TellOtherSeparatorRefused(screen, static_cast<int>(typed), false, dec);
    };
}

void FilterNumericKeyPress(int& key, const TextBox& box, const FieldAttribute& a, const std::string& dec)
{
    // The filter overwrites key with 0 on refusal, so the typed character is kept for the message.
    const int typed = key;
    quella::FilterNumericKeyPress(key, keyBoxOf(box), a, dec);
    TellOtherSeparatorRefused(box, typed, key, a.Decimals > 0, dec);
}

void FilterNumericKeyPress(int& key, const ComboBox& box, const FieldAttribute& a, const std::string& dec,
                           const SelectionOverride& o)
{
    const int typed = key;
    quella::FilterNumericKeyPress(key, keyBoxOf(box, o), a, dec);
    TellOtherSeparatorRefused(box, typed, key, a.Decimals > 0, dec);
}

void FilterPipeMaterialKeyPress(int& key, const TextBox& box, const FieldAttributes& table, std::int16_t& inputsChanged,
                                const std::string& dec)
{
    const int typed = key;
    quella::FilterPipeMaterialKeyPress(key, keyBoxOf(box), table, inputsChanged, dec);
    // Passes false for takesDecimals, so the message is worded for a field without decimals
    // whatever the table says.
    TellOtherSeparatorRefused(box, typed, key, false, dec);
}

// Panel 2 holds the range or text length hint and panel 3 the units. Clearing goes through the
// same functions with an empty text, which leaves the bare label standing.
void ShowRangeHint(StatusBar& bar, const std::string& text) { bar.setPanelText(2, "Range: " + text); }

void ShowUnitsHint(StatusBar& bar, const std::string& text) { bar.setPanelText(3, "Units: " + text); }

const char* UnitsWordText(UnitsWord word)
{
    switch (word) {
    case UnitsWord::Inch: return "Inch";
    case UnitsWord::Feet: return "Feet";
    case UnitsWord::SquareFeet: return "Feet\u00B2";
    case UnitsWord::None: return "None";
    case UnitsWord::Text: return "Text";
    case UnitsWord::DollarsPerHour: return "$/hr";
    case UnitsWord::Hours: return "Hours";
    case UnitsWord::Dollars: return "Dollars";
    }
    // Reached only for a value outside the cases above; the hint then shows its label alone.
    return "";
}

void ShowUnitsHint(StatusBar& bar, UnitsWord word) { ShowUnitsHint(bar, std::string(UnitsWordText(word))); }
void ClearRangeHint(StatusBar& bar) { ShowRangeHint(bar, {}); }
// The string is spelled out because a bare {} would select the UnitsWord overload and show the
// word whose value is 0.
void ClearUnitsHint(StatusBar& bar) { ShowUnitsHint(bar, std::string()); }

void ClearRangeAndUnitsHints(StatusBar& bar)
{
    ClearRangeHint(bar);
    ClearUnitsHint(bar);
}

// Shares panel 2 with the numeric range, so each hint replaces the other. The text is shown as
// built, without the "Range: " label added here.
void ShowTextLengthHint(StatusBar& bar, const TextFieldAttribute& a) { bar.setPanelText(2, TextLengthHint(a)); }

void ShowNumericRangeHint(StatusBar& bar, const FieldAttribute& a, const std::string& dec)
{
    bar.setPanelText(2, NumericRangeHint(a, dec));
}

void HighlightFocusedField(Control& c, const FieldColors& colors, const Screen& screen)
{
    // Does nothing unless the control still has the focus, so a late call cannot colour a field
    // already left.
    if (screen.ActiveControl() != &c) return;
    c.setBackColor(colors.FieldFocusBackColor);
    c.setForeColor(colors.FieldFocusForeColor);
    if (auto* t = dynamic_cast<TextBox*>(&c)) {
        t->setSelStart(0);
        // The length is counted in QString's UTF-16 units, not in UTF-8 bytes: "Feet²" is 6 bytes
        // but 5 units.
        t->setSelLength(static_cast<int>(QString::fromStdString(t->Text()).size()));
    } else if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
        cb->setSelStart(0);
        cb->setSelLength(static_cast<int>(QString::fromStdString(cb->Text()).size()));
    }
}

void RestoreFieldColors(Control& c, const FieldColors& colors)
{
    c.setBackColor(colors.FieldNormalBackColor);
    c.setForeColor(colors.FieldNormalForeColor);
}

bool IsComboDroppedDown(const ComboBox& c) { return c.DroppedDown(); }

// Returns the index of the matching entry, or -1 when there is none and add is false. A match is
// only reported, not selected; a newly added entry is trimmed and becomes the selection.
int FindOrAddComboItem(ComboBox& c, const std::string& text, bool add)
{
    std::vector<std::string> items;
    for (int i = 0; i < c.ListCount(); ++i) items.push_back(c.List(i));
    if (auto found = FindComboItemIndex(items, text)) return *found;
    if (!add) return -1;
    c.AddItem(Trim(text));
    c.setListIndex(c.NewIndex());
    return c.ListIndex();
}

void SetControlLocked(bool lock, Control& c, bool changeEnabled, bool changeColor)
{
    auto* t = dynamic_cast<TextBox*>(&c);
    auto* cb = dynamic_cast<ComboBox*>(&c);
    // Controls other than text and combo boxes are left untouched, colours included.
    if (!t && !cb) return;
    if (t) t->setLocked(lock);
    if (cb) cb->setLocked(lock);
    c.setBackColor(lock ? SysColor::buttonFace() : SysColor::window());
    if (changeEnabled) c.setEnabled(!lock);
    if (changeColor) c.setForeColor(lock ? SysColor::buttonShadow() : SysColor::windowText());
}

int GetCheckedOptionIndex(const ControlArray<OptionButton>& options)
{
    for (int i : options.indexes())
        if (options[i].Value()) return i;
    // With no option chosen the lowest index is returned, so a caller cannot tell that apart from
    // the first option being chosen.
    return options.LBound();
}

void FormatIntegerTextBox(TextBox& box, const std::string& dec) { box.setText(FormatIntegerText(box.Text(), dec)); }

void SetBusyPointer(Screen& screen) { screen.setMousePointer(Pointer::Hourglass); }
void SetDefaultPointer(Screen& screen) { screen.setMousePointer(Pointer::Default); }

void ControlFocusTarget::takeFocus() { control_.SetFocus(); }

// A null control gives the default state, since dynamic_cast of null is null. Selection and length
// are filled in for text boxes only.
FocusControlState focusStateOf(const Control* c)
{
    FocusControlState s;
    if (auto* t = dynamic_cast<const TextBox*>(c)) {
        s.kind = FocusControlKind::TextBox;
        s.selStart = t->SelStart();
        s.selLength = t->SelLength();
        s.textLength = static_cast<int>(QString::fromStdString(t->Text()).size());
    } else if (dynamic_cast<const ComboBox*>(c)) {
        s.kind = FocusControlKind::ComboBox;
    }
    return s;
}

// Returns true and sets keyCode to 0 only when the focus really moved. In every other case the key
// is left as it came, for the control to handle.
bool HandleFocusMoveKey(Control* active, int& keyCode, int shift, const FocusNeighbours& n, bool leaveKeysToOpenList)
{
    if (!active || !IsFocusMoveKey(keyCode, shift)) return false;
    if (leaveKeysToOpenList) {
        if (auto* cb = dynamic_cast<ComboBox*>(active); cb && cb->DroppedDown()) {
            // These three codes stay with a dropped-down list; other focus keys still move on from
            // it.
            if (keyCode == 38 || keyCode == 40 || keyCode == 13) return false;
        }
    }
    const int direction = GetFocusMoveDirection(focusStateOf(active), keyCode, shift);
    if (!MoveFocusInDirection(direction, n)) return false;
    keyCode = 0;
    return true;
}

}  // namespace quella::formhelpers

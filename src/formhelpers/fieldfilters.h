#pragma once
// The field filters, focus treatment, focus moves and small control helpers as
// the windows call them on their controls. The logic itself lives in
// project/fieldattributes.h and project/focusmoves.h; these hand it the state of
// the box and apply the answer.

#include <cstdint>
#include <string>

#include "platform/forms/control_array.h"
#include "platform/forms/plain_boxes.h"
#include "project/fieldattributes.h"
#include "project/focusmoves.h"

namespace quella::forms {
class Control;
class TextBox;
class ComboBox;
class OptionButton;
class StatusBar;
class Screen;
}  // namespace quella::forms

namespace quella::formhelpers {

// A combo box's selection saved at key-down, used by the numeric filter in
// place of the box's own while set.
struct SelectionOverride {
    bool active = false;
    int savedSelStart = 0;
    int savedSelLength = 0;
};

KeyBox keyBoxOf(const forms::TextBox& box);
KeyBox keyBoxOf(const forms::ComboBox& box, const SelectionOverride& override = {});

void FilterTextKeyPress(int& key, const forms::TextBox& box, const TextFieldAttribute& a);
// A number box that refused the other decimal separator tells it at once: the
// beep and the status bar's words naming the decimal character it takes (or
// that it takes whole numbers, for any separator a box of whole numbers
// refuses). The words stand until the focus leaves the box. Any other key and
// a key taken tell nothing; a character of a paste tells when the paste is
// refused whole.
void TellOtherSeparatorRefused(const forms::Control& box, int typed, int key, bool takesDecimals,
                               const std::string& decimalChar);
// The same for a refused character of a box that is no control of a form.
void TellOtherSeparatorRefused(forms::Screen& screen, int typed, bool takesDecimals, const std::string& decimalChar);
// A paste that a box's paste hook refuses whole, told as its keys would be: a
// separator in it that the box refuses gives the words of the refusal.
void HoldPasteRefusal(const forms::Control& box, const std::string& pasted, bool takesDecimals,
                      const std::string& decimalChar);
// The telling of a plain box of whole numbers (a page, a percent): a separator
// refused with the words. The decimal character is read as each key comes.
forms::TypedCharacterTold WholeNumberTyping(forms::Screen& screen, const std::string& decimalChar);
// The filters of project/fieldattributes.h on the box, the other separator's
// refusal told.
void FilterNumericKeyPress(int& key, const forms::TextBox& box, const FieldAttribute& a,
                           const std::string& decimalChar);
void FilterNumericKeyPress(int& key, const forms::ComboBox& box, const FieldAttribute& a,
                           const std::string& decimalChar, const SelectionOverride& override);
void FilterPipeMaterialKeyPress(int& key, const forms::TextBox& box, const FieldAttributes& table,
                                std::int16_t& inputsChanged, const std::string& decimalChar);

// "Range: " + text into panel 2 of the status bar.
void ShowRangeHint(forms::StatusBar& bar, const std::string& text);
// "Units: " + text into panel 3.
void ShowUnitsHint(forms::StatusBar& bar, const std::string& text);
// The fixed unit words of fields that have no units selector.
enum class UnitsWord { Inch, Feet, SquareFeet, None, Text, DollarsPerHour, Hours, Dollars };
const char* UnitsWordText(UnitsWord word);  // "Inch", "Feet", "Feet²", "None", "Text", "$/hr", "Hours", "Dollars"
void ShowUnitsHint(forms::StatusBar& bar, UnitsWord word);
// The prefixes alone: "Range: " in panel 2, "Units: " in panel 3.
void ClearRangeHint(forms::StatusBar& bar);
void ClearUnitsHint(forms::StatusBar& bar);
void ClearRangeAndUnitsHints(forms::StatusBar& bar);
void ShowTextLengthHint(forms::StatusBar& bar, const TextFieldAttribute& a);
void ShowNumericRangeHint(forms::StatusBar& bar, const FieldAttribute& a, const std::string& decimalChar);

// Focus colours; the highlight acts only on the screen's active control and
// selects its whole text.
void HighlightFocusedField(forms::Control& c, const FieldColors& colors, const forms::Screen& screen);
void RestoreFieldColors(forms::Control& c, const FieldColors& colors);

bool IsComboDroppedDown(const forms::ComboBox& c);
// The index of the first item whose trimmed text equals the trimmed text. When
// none does: with add, the trimmed text is added and selected and its index
// returned; without, -1 (0 stays a real match).
int FindOrAddComboItem(forms::ComboBox& c, const std::string& text, bool add);

// Locks a text box or combo box with the look of a locked box; other controls
// are left alone.
void SetControlLocked(bool lock, forms::Control& c, bool changeEnabled, bool changeColor);
// The index of the first set option button, from the lowest index; the lowest when none is.
int GetCheckedOptionIndex(const forms::ControlArray<forms::OptionButton>& options);
// Rewrites an integer box's text as it reads after the focus leaves it.
void FormatIntegerTextBox(forms::TextBox& box, const std::string& decimalChar);

void SetBusyPointer(forms::Screen& screen);
void SetDefaultPointer(forms::Screen& screen);

// A control as a focus-move target.
class ControlFocusTarget : public FocusTarget {
public:
    explicit ControlFocusTarget(forms::Control& c) : control_(c) {}
    void takeFocus() override;

private:
    forms::Control& control_;
};

FocusControlState focusStateOf(const forms::Control* c);

// The window side of a key-down: when the key moves the focus, moves it through
// the active field's neighbours and sets keyCode to 0. An open combo list keeps
// Up and Down (and Enter) when leaveKeysToOpenList is set. Returns true when the
// focus moved.
bool HandleFocusMoveKey(forms::Control* active, int& keyCode, int shift, const FocusNeighbours& neighbours,
                        bool leaveKeysToOpenList = true);

}  // namespace quella::formhelpers

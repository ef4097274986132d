#pragma once
// EnhancedInput serves one input control of a data window (its owner): arrow
// keys, Return and Ctrl+Up/Down move to neighbouring controls or step a scroll
// bar; typed keys and changed texts are checked against a validator; long
// numbers get a smaller font; two picture buttons beside the owner open help
// forms; in pick-list mode the owner takes only entries of the help form's list.
//
// The class subscribes to nothing: the window forwards the owner's Change,
// KeyPress, KeyDown, GotFocus and LostFocus, and the buttons' mouse events, to
// the operations of the same name (also the Change that the class's own text
// writes cause). No error is trapped except where a comment says so: a missing
// validator or a failing call reaches the caller.

#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/control_array.h"
#include "project/records.h"

namespace quella::forms {
class Control;
class PictureBox;
class ScrollBar;
}  // namespace quella::forms

namespace quella {

class DialogService;
class EnhancedInput;

// A help-button picture with its size in twips.
struct HelpButtonImage {
    QPixmap picture;
    double width = 240;
    double height = 240;
};

// The application object: the hints of the field with the focus and the pictures of the help buttons.
class EnhancedInputApplication {
public:
    virtual ~EnhancedInputApplication() = default;
    // Shows the units and the range hint of the input; nullptr clears them.
    virtual void ShowUnits(EnhancedInput* input) = 0;
    virtual void ShowRange(EnhancedInput* input) = 0;
    virtual const HelpButtonImage& HelpButtonUpImageControl() = 0;
    virtual const HelpButtonImage& HelpButtonDownImageControl() = 0;
    virtual const HelpButtonImage& HelpButtonDisabledImageControl() = 0;
};

// What a field accepts. Read again at every use.
class EnhancedInputValidator {
public:
    virtual ~EnhancedInputValidator() = default;
    virtual bool NumberField() const = 0;
    virtual double MaxNumberValue() const = 0;
    virtual double MinNumberValue() const = 0;
    virtual int NumberOfDecimalPlaces() const = 0;
    // One-character texts; empty: any character.
    virtual std::vector<std::string> AllowableCharacters() const = 0;
    // 0 or less: no limit.
    virtual int MaxTextLength() const = 0;
    virtual bool AllowOnlyComboFormListItems() const = 0;
    // 1 upper case; 3 each word capitalised; anything else as typed.
    virtual int CaseRestriction() const = 0;
    virtual EnhancedInputApplication* OwnerApplication() const = 0;
};

// A validator whose answers are plain fields.
class FieldInputValidator : public EnhancedInputValidator {
public:
    bool numberField = false;
    double maxNumberValue = 0;
    double minNumberValue = 0;
    int numberOfDecimalPlaces = 0;
    std::vector<std::string> allowableCharacters;
    int maxTextLength = 0;
    bool allowOnlyComboFormListItems = false;
    int caseRestriction = 0;
    EnhancedInputApplication* ownerApplication = nullptr;

    bool NumberField() const override { return numberField; }
    double MaxNumberValue() const override { return maxNumberValue; }
    double MinNumberValue() const override { return minNumberValue; }
    int NumberOfDecimalPlaces() const override { return numberOfDecimalPlaces; }
    std::vector<std::string> AllowableCharacters() const override { return allowableCharacters; }
    int MaxTextLength() const override { return maxTextLength; }
    bool AllowOnlyComboFormListItems() const override { return allowOnlyComboFormListItems; }
    int CaseRestriction() const override { return caseRestriction; }
    EnhancedInputApplication* OwnerApplication() const override { return ownerApplication; }
};

// A help form: shown for one input at a time.
class EnhancedInputHelpForm {
public:
    virtual ~EnhancedInputHelpForm() = default;
    virtual bool Visible() const = 0;
    virtual EnhancedInput* OwnerEnhancedInputObject() const = 0;
    virtual void setOwnerEnhancedInputObject(EnhancedInput* input) = 0;
    virtual void Display() = 0;
};

// The list of the pick-list form.
class EnhancedInputPickList {
public:
    virtual ~EnhancedInputPickList() = default;
    virtual int ListCount() const = 0;
    virtual std::string List(int index) const = 0;
    virtual void setCol(int column) = 0;
    virtual std::string ColList(int index) const = 0;
};

// A control array as the neighbour set-up sees it.
struct ControlArrayView {
    int ubound = -1;
    std::function<forms::Control*(int)> element;  // throws for an index the array does not hold
};

template <class T>
ControlArrayView ViewOf(const forms::ControlArray<T>& array)
{
    return {array.UBound(), [&array](int i) -> forms::Control* { return &array.at(i); }};
}

class EnhancedInput {
public:
    enum class ButtonLook { None, Up, Down, Disabled };

    EnhancedInput(const ProgramState& state, DialogService& dialogs) : state_(state), dialogs_(dialogs) {}

    // ---- properties
    forms::Control* OwnerControl() const { return owner_; }
    // Passes the validator's maximum length on to a text box: set the validator first.
    void setOwnerControl(forms::Control* owner);
    EnhancedInputValidator* InputValidator() const { return validator_; }
    void setInputValidator(EnhancedInputValidator* v) { validator_ = v; }
    forms::Control* UpControl() const { return up_; }
    void setUpControl(forms::Control* c) { up_ = c; }
    forms::Control* DownControl() const { return down_; }
    void setDownControl(forms::Control* c) { down_ = c; }
    forms::Control* LeftControl() const { return left_; }
    void setLeftControl(forms::Control* c) { left_ = c; }
    forms::Control* RightControl() const { return right_; }
    void setRightControl(forms::Control* c) { right_ = c; }
    forms::Control* ReturnControl() const { return return_; }
    void setReturnControl(forms::Control* c) { return_ = c; }
    forms::Control* ReturnControlOnMaxIndex() const { return returnOnMax_; }
    void setReturnControlOnMaxIndex(forms::Control* c) { returnOnMax_ = c; }
    bool HorizontalControlArray() const { return horizontal_; }
    void setHorizontalControlArray(bool on) { horizontal_ = on; }
    bool GoToNextIndexDownOnReturn() const { return nextOnReturn_; }
    void setGoToNextIndexDownOnReturn(bool on) { nextOnReturn_ = on; }
    forms::ScrollBar* ScrollControl() const { return scroll_; }
    void setScrollControl(forms::ScrollBar* s) { scroll_ = s; }
    forms::PictureBox* HelpButtonControl() const { return helpButton_; }
    void setHelpButtonControl(forms::PictureBox* b);
    forms::PictureBox* GroupHelpButtonControl() const { return groupButton_; }
    void setGroupHelpButtonControl(forms::PictureBox* b);
    void setHelpButtonDisabled(bool on);
    EnhancedInputHelpForm* ComboHelpForm() const { return helpForm_; }
    void setComboHelpForm(EnhancedInputHelpForm* f) { helpForm_ = f; }
    EnhancedInputHelpForm* GroupComboHelpForm() const { return groupForm_; }
    void setGroupComboHelpForm(EnhancedInputHelpForm* f) { groupForm_ = f; }
    EnhancedInputPickList* ComboFormListBox() const { return list_; }
    // Locks the owner when the validator wants pick-list entries only.
    void setComboFormListBox(EnhancedInputPickList* list);
    std::int16_t HelpTextIDNumber() const { return helpTextId_; }
    void setHelpTextIDNumber(std::int16_t id) { helpTextId_ = id; }
    bool HelpFormUsesASpecialFillUpList() const { return specialFillUp_; }
    void setHelpFormUsesASpecialFillUpList(bool on) { specialFillUp_ = on; }

    // ---- operations
    // A text box, or a combo box with an editable text.
    bool IsATextThing() const;
    void AdjustDirectionPropertiesForControlArray(const ControlArrayView& ownerArray,
                                                  const ControlArrayView* returnArray = nullptr);
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void Change();
    void GotFocus();
    void LostFocus();
    void AdjustFontForBigNumbers();

    void HelpButtonClick();
    void GroupHelpButtonClick();
    void HelpButtonMouseDown();
    void GroupHelpButtonMouseDown();
    void HelpButtonMouseMove(int button, double x, double y);
    void GroupHelpButtonMouseMove(int button, double x, double y);
    void HelpButtonMouseUp();
    void GroupHelpButtonMouseUp();

    // The picture each button shows now.
    ButtonLook HelpButtonLook() const { return helpLook_; }
    ButtonLook GroupHelpButtonLook() const { return groupLook_; }
    bool HelpButtonPressed() const { return helpPressed_; }
    bool GroupHelpButtonPressed() const { return groupPressed_; }

private:
    void PlaceHelpButton(bool main);
    void SetLook(bool main, ButtonLook look);
    void MouseDown(bool main);
    void MouseMove(bool main, int button, double x, double y);
    void MouseUp(bool main);
    void Click(bool main);
    void HandleScrollKeys(int& keyCode, int shift);
    void CheckTextKey(int& keyAscii);
    void CheckNumberKey(int& keyAscii);
    int ProperCaseKey(int keyAscii) const;
    void SelectListItemByFirstLetter(int keyAscii);
    void ShowFieldHints();
    void ClearFieldHints();
    EnhancedInputValidator& Validator() const;
    EnhancedInputApplication& Application() const;

    const ProgramState& state_;
    DialogService& dialogs_;
    forms::Control* owner_ = nullptr;
    EnhancedInputValidator* validator_ = nullptr;
    forms::Control* up_ = nullptr;
    forms::Control* down_ = nullptr;
    forms::Control* left_ = nullptr;
    forms::Control* right_ = nullptr;
    forms::Control* return_ = nullptr;
    forms::Control* returnOnMax_ = nullptr;
    bool horizontal_ = false;
    bool nextOnReturn_ = false;
    forms::ScrollBar* scroll_ = nullptr;
    forms::PictureBox* helpButton_ = nullptr;
    forms::PictureBox* groupButton_ = nullptr;
    EnhancedInputHelpForm* helpForm_ = nullptr;
    EnhancedInputHelpForm* groupForm_ = nullptr;
    EnhancedInputPickList* list_ = nullptr;
    std::int16_t helpTextId_ = 0;
    bool specialFillUp_ = false;

    HelpButtonImage upImage_, downImage_, disabledImage_;
    bool shiftKeyHeld_ = false;
    bool helpPressed_ = false;
    bool groupPressed_ = false;
    bool helpWasShowing_ = false;
    bool groupWasShowing_ = false;
    ButtonLook helpLook_ = ButtonLook::None;
    ButtonLook groupLook_ = ButtonLook::None;
};

}  // namespace quella

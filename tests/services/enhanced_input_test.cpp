/*
 * Drives one EnhancedInput through a real text box and checks what it does to keys, text,
 * neighbouring controls and help buttons. The fixture forwards the box's KeyDown, KeyPress and
 * Change events to the input, which judges them by the limits in a shared validator. A handler
 * refuses or uses up a key by setting its code to 0, so many tests simply read the code back. The
 * application, the help form and the pick list are fakes that record calls. Validator and owner
 * control must be set before keys are sent, in that order if a maximum length is to reach the box.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "services/enhanced_input.h"
#include "services/services_support.h"

namespace quella {
namespace {

// Stands in for the application side of the input. The log keeps the order of the unit and range
// calls, and a null argument, logged as "cleared", tells a clear from a show.
class FakeApp : public EnhancedInputApplication {
public:
    std::vector<std::string> log;
    // The pixmaps are empty; what matters is the size of 240. The group button is placed that far
    // left of the box, and a pointer at x = 500 counts as off the button while x = 10 counts as on
    // it.
    HelpButtonImage up{QPixmap(), 240, 240}, down{QPixmap(), 240, 240}, disabled{QPixmap(), 240, 240};
    void ShowUnits(EnhancedInput* i) override { log.push_back(i ? "units" : "units cleared"); }
    void ShowRange(EnhancedInput* i) override { log.push_back(i ? "range" : "range cleared"); }
    const HelpButtonImage& HelpButtonUpImageControl() override { return up; }
    const HelpButtonImage& HelpButtonDownImageControl() override { return down; }
    const HelpButtonImage& HelpButtonDisabledImageControl() override { return disabled; }
};

// A help form that opens no window. Display counts the calls and marks the form visible, but
// nothing here hides it again, so a test that wants it closed must reset visible itself. The owner
// is a plain pointer and is not owned.
class FakeHelpForm : public EnhancedInputHelpForm {
public:
    bool visible = false;
    EnhancedInput* owner = nullptr;
    int displays = 0;
    bool Visible() const override { return visible; }
    EnhancedInput* OwnerEnhancedInputObject() const override { return owner; }
    void setOwnerEnhancedInputObject(EnhancedInput* i) override { owner = i; }
    void Display() override
    {
        ++displays;
        visible = true;
    }
};

// A pick list of one column: setCol is ignored and ColList gives the same text as List. Reading
// goes through at(), so an index outside the list throws and fails the test instead of returning
// rubbish.
class FakeList : public EnhancedInputPickList {
public:
    std::vector<std::string> items;
    int ListCount() const override { return static_cast<int>(items.size()); }
    std::string List(int i) const override { return items.at(i); }
    void setCol(int) override {}
    std::string ColList(int i) const override { return items.at(i); }
};

// The order of the members matters. The form needs the screen, the box needs the form, and input
// comes last, so it is destroyed first, while the box, validator and application it was given
// still exist.
struct InputFixture : testing::QtFirst, ::testing::Test {
    InputFixture()
    {
        testing::qtApp();
        validator.ownerApplication = &app;
        // The help button test reckons with these numbers: the left edge is at 2000 and the right
        // edge at 3000.
        box.Move(2000, 600, 1000, 315);
        // The key codes travel by reference, so a 0 written by the input gets back to the box and
        // stops the character. Focus events are not connected; tests call GotFocus and LostFocus
        // themselves.
        box.KeyDown += [this](int& k, int s) { input.KeyDown(k, s); };
        box.KeyPress += [this](int& k) { input.KeyPress(k); };
        box.Change += [this] { input.Change(); };
    }
    // The validator goes first because setting the owner control is the step that copies the
    // maximum text length to the box. In the other order the box keeps a MaxLength of 0.
    void attach()
    {
        input.setInputValidator(&validator);
        input.setOwnerControl(&box);
    }
    // Types a character with the shift state given, through the box's key path.
    void type(const std::string& chars, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        for (char c : chars) {
            // Qt has one key code for both cases of a letter, so 'a' and 'A' both become Key_A and
            // the case travels in the event's text. Other characters, such as the blank, use their
            // own code, which Qt shares for printable ASCII.
            const int key = (c >= 'a' && c <= 'z')   ? Qt::Key_A + (c - 'a')
                            : (c >= 'A' && c <= 'Z') ? Qt::Key_A + (c - 'A')
                                                     : static_cast<int>(c);
            QKeyEvent e(QEvent::KeyPress, key, mods, QString(QChar(c)));
            box.processKey(e);
        }
    }
    // Sends a key straight to the input, past the box, and returns the code as the input left it:
    // 0 if it was used up, otherwise unchanged. The shift state is a sum of 1 for Shift, 2 for
    // Ctrl and 4 for Alt.
    int key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        int k = code;
        int shift = (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
                    (mods & Qt::AltModifier ? 4 : 0);
        input.KeyDown(k, shift);
        return k;
    }
    ProgramState state;
    ScriptedDialogService dialogs;
    forms::Screen screen;
    forms::Form form{screen, "frmData"};
    forms::TextBox box{form, "txtValue", 0};
    FakeApp app;
    FieldInputValidator validator;
    EnhancedInput input{state, dialogs};
};

TEST_F(InputFixture, NumberKeysFollowRangeDecimalsAndMinusRules)
{
    validator.numberField = true;
    attach();
    // A key is judged by the text it would produce, so caret and selection count. With two
    // decimals, a point typed into "1234" at caret 1 would leave three digits behind it and is
    // refused, while at caret 2 it gives "12.34" and passes. In the same way "1.23" takes a 4 in
    // front but not at its end.
    struct Case {
        double max, min;
        int places;
        std::string text;
        int caret;
        int selLength;
        char key;
        bool accepted;
    } cases[] = {
        {100, 0, 0, "10", 2, 0, '0', true},     {100, 0, 0, "100", 3, 0, '0', false},
        {1000, 0, 2, "1.23", 4, 0, '4', false}, {1000, 0, 2, "1.23", 0, 0, '4', true},
        {1e6, 0, 2, "1234", 1, 0, '.', false},  {1e6, 0, 2, "1234", 2, 0, '.', true},
        {1e6, 0, 2, "1234", 4, 0, '.', true},   {1e6, 0, 2, "1234", 0, 4, '.', true},  // the whole text selected
        {1e6, 0, 0, "12", 2, 0, '.', false},    {1e6, 0, 2, "1.2", 3, 0, '.', false},
        {100, 0, 0, "", 0, 0, '-', false},      {100, -10, 0, "", 0, 0, '-', true},
        {100, -10, 0, "5", 1, 0, '-', false},                                      // only in front
        {100, -10, 0, "-1", 2, 0, '5', false},                                     // -15 below -10
        {100, -10, 0, "-1", 2, 0, '0', true},                                      // -10
        {100, 0, 0, "12", 2, 0, 'a', false},    {100, 0, 0, "12", 2, 0, 8, true},  // Backspace
        {100, 0, 0, "12", 2, 0, 22, false},                                        // Ctrl+V as a key
    };
    for (const auto& c : cases) {
        // The limits are set before the text because setText raises Change, which would otherwise
        // cut the new text by the limits of the previous case.
        validator.maxNumberValue = c.max;
        validator.minNumberValue = c.min;
        validator.numberOfDecimalPlaces = c.places;
        box.setText(c.text);
        box.setSelStart(c.caret);
        box.setSelLength(c.selLength);
        // The cast keeps the code from turning negative where char is signed.
        int k = static_cast<unsigned char>(c.key);
        input.KeyPress(k);
        EXPECT_EQ(k != 0, c.accepted) << c.text << " + " << c.key << " at " << c.caret;
    }
}

TEST_F(InputFixture, ChangeCutsTextBeforeTheFirstOffendingCharacter)
{
    validator.numberField = true;
    attach();
    // Change deals with text that came in whole, such as a paste, and keeps the part before the
    // first character that breaks a rule. "1000" with a maximum of 100 is still in range at "100",
    // so that much stays. The minimum works differently: "-50" is emptied, although "-5" alone
    // would fit above -10.
    struct Case {
        double max, min;
        int places;
        std::string pasted, result;
    } cases[] = {
        {1e6, 0, 2, "12a34", "12"}, {1e6, 0, 2, "a12", ""},
        {1e6, 0, 0, "1.5", "1"},    {1e6, 0, 2, "-5", ""},
        {1e6, -10, 2, "-5", "-5"},  {1e6, -10, 0, "-50", ""} /* the whole text below the minimum */,
        {100, 0, 2, "1000", "100"}, {1e6, 0, 2, "1.2.3", "1.2"},
    };
    for (const auto& c : cases) {
        validator.maxNumberValue = c.max;
        validator.minNumberValue = c.min;
        validator.numberOfDecimalPlaces = c.places;
        box.setText("");
        box.setText(c.pasted);
        EXPECT_EQ(box.Text(), c.result) << c.pasted;
        // After a cut the caret must stand at the end of what is left, for example at 2 for "12",
        // so that typing goes on from there.
        if (c.result != c.pasted) {
            EXPECT_EQ(box.SelStart(), static_cast<int>(c.result.size())) << c.pasted;
        }
    }
}

TEST_F(InputFixture, TextFieldLengthCaseAndAllowedCharacters)
{
    validator.maxTextLength = 3;
    attach();
    EXPECT_EQ(box.MaxLength(), 3);
    // The box is now full at three characters. A further letter is refused, but Backspace (8) must
    // still pass, or a full box could not be corrected. With the whole text selected the letter
    // passes too, since it replaces the three.
    box.setText("abc");
    box.setSelStart(3);
    int k = 'd';
    input.KeyPress(k);
    EXPECT_EQ(k, 0);
    k = 8;
    input.KeyPress(k);
    EXPECT_EQ(k, 8);
    box.setSelStart(0);
    box.setSelLength(3);
    k = 'd';
    input.KeyPress(k);
    EXPECT_EQ(k, 'd');

    // The limit of 3 was also copied to the box when the owner was set, so it has to be lifted in
    // both places before longer text can be typed.
    validator.maxTextLength = 0;
    box.setMaxLength(0);
    box.setText("");
    // With 3, the first letter of a word becomes a capital. A capital typed with Shift inside a
    // word is kept, which is how "ReDraw" comes out with its D.
    validator.caseRestriction = 3;
    type("new york");
    EXPECT_EQ(box.Text(), "New York");
    box.setText("");
    type("R", Qt::ShiftModifier);
    type("e");
    type("D", Qt::ShiftModifier);
    type("raw");
    EXPECT_EQ(box.Text(), "ReDraw");

    box.setText("");
    // With 1, letters become capitals, so a typed y ends up as the allowed "Y", while x is
    // refused. Text set as a whole follows the same list and is cut at the first character not in
    // it: "YNx" leaves "YN".
    validator.caseRestriction = 1;
    validator.allowableCharacters = {"Y", "N"};
    type("y");
    EXPECT_EQ(box.Text(), "Y");
    type("x");
    EXPECT_EQ(box.Text(), "Y");
    box.setText("YNx");
    EXPECT_EQ(box.Text(), "YN");
}

TEST_F(InputFixture, OwnerBeforeValidatorSetsNoMaximumLength)
{
    validator.maxTextLength = 3;
    input.setOwnerControl(&box);
    input.setInputValidator(&validator);
    EXPECT_EQ(box.MaxLength(), 0);
}

TEST_F(InputFixture, ArrowsMoveOnlyFromTheEdgesOfTheText)
{
    attach();
    forms::TextBox right(form, "txtRight"), left(form, "txtLeft");
    input.setRightControl(&right);
    input.setLeftControl(&left);
    box.setText("123");
    box.setSelStart(1);
    EXPECT_EQ(key(39), 39);  // stays in the text
    // At the end of the text the right arrow leaves the box, and the 0 shows that the key was used
    // for the move. With the whole text selected both ends count as edges, so either arrow leaves.
    box.setSelStart(3);
    EXPECT_EQ(key(39), 0);
    input.GotFocus();  // the whole text selected
    EXPECT_EQ(key(39), 0);
    input.GotFocus();
    EXPECT_EQ(key(37), 0);
    box.setSelStart(2);
    EXPECT_EQ(key(37), 37);
    EXPECT_EQ(key(37, Qt::AltModifier), 37);
    EXPECT_EQ(key(39, Qt::ControlModifier), 39);
    EXPECT_EQ(key(40), 40);  // no DownControl
    // Two GotFocus calls give two pairs, units before range. LostFocus clears them, with the range
    // last.
    EXPECT_EQ(app.log, (std::vector<std::string>{"units", "range", "units", "range"}));
    input.LostFocus();
    EXPECT_EQ(app.log.back(), "range cleared");
}

TEST_F(InputFixture, CtrlUpAndDownStepAVisibleScrollBar)
{
    attach();
    forms::ScrollBar bar(form, "scrPipe", forms::ScrollBar::Orientation::Vertical);
    bar.setMin(1);
    bar.setMax(3);
    bar.setValue(2);
    input.setScrollControl(&bar);
    // The form has to be shown, because a scroll bar on a hidden form does not count as visible.
    form.Show();
    EXPECT_EQ(key(40, Qt::ControlModifier), 0);
    // The first step took the bar from 2 to its maximum of 3. This one cannot go further, yet the
    // key is still used up and the value stays at 3.
    EXPECT_EQ(key(40, Qt::ControlModifier), 0);
    EXPECT_EQ(bar.Value(), 3);
    EXPECT_EQ(key(38, Qt::ControlModifier), 0);
    EXPECT_EQ(bar.Value(), 2);
}

TEST_F(InputFixture, NeighboursFromTheControlArray)
{
    forms::ControlArray<forms::TextBox> rows(form, "txtRow");
    forms::ControlArray<forms::TextBox> first(form, "txtFirst");
    for (int i = 0; i < 3; ++i) {
        rows.add(i);
        first.add(i);
    }
    forms::CommandButton done(form, "cmdDone");
    // Builds the input for row i. Its return control starts as the field of its own row; the
    // adjusting call then moves it one row down, or to cmdDone for the highest index. It also
    // finds the rows above and below, leaving null where the array ends.
    auto make = [&](int i) {
        auto ei = std::make_unique<EnhancedInput>(state, dialogs);
        ei->setInputValidator(&validator);
        ei->setOwnerControl(&rows[i]);
        ei->setReturnControl(&first[i]);
        ei->setReturnControlOnMaxIndex(&done);
        ei->setGoToNextIndexDownOnReturn(true);
        const auto view = ViewOf(rows), ret = ViewOf(first);
        ei->AdjustDirectionPropertiesForControlArray(view, &ret);
        return ei;
    };
    auto top = make(0);
    EXPECT_EQ(top->UpControl(), nullptr);
    EXPECT_EQ(top->DownControl(), &rows[1]);
    EXPECT_EQ(top->ReturnControl(), &first[1]);
    auto last = make(2);
    EXPECT_EQ(last->UpControl(), &rows[1]);
    EXPECT_EQ(last->DownControl(), nullptr);
    EXPECT_EQ(last->ReturnControl(), &done);
}

TEST_F(InputFixture, PickListCyclesByFirstLetterAndDeleteResets)
{
    validator.allowOnlyComboFormListItems = true;
    attach();
    FakeHelpForm helpForm;
    FakeList list;
    list.items = {"Apple", "Avocado", "Banana"};
    input.setComboHelpForm(&helpForm);
    input.setComboFormListBox(&list);
    EXPECT_TRUE(box.Locked());
    // The box is locked, so letters pick items instead of being typed. From "Apple" an a goes on
    // to "Avocado", and the next one wraps round to "Apple". A letter that starts no item changes
    // nothing but leaves the text selected.
    box.setText("Apple");
    type("a");
    EXPECT_EQ(box.Text(), "Avocado");
    type("A");
    EXPECT_EQ(box.Text(), "Apple");
    type("c");
    EXPECT_EQ(box.Text(), "Apple");
    EXPECT_EQ(box.SelLength(), 5);
    type("b");
    EXPECT_EQ(box.Text(), "Banana");
    // Picking by letter has made this input the owner of the help form, though no help button was
    // clicked.
    EXPECT_EQ(helpForm.owner, &input);
    // Delete does not empty a pick-list box; it goes back to the first item and selects it.
    key(46);
    EXPECT_EQ(box.Text(), "Apple");
    EXPECT_EQ(box.SelLength(), 5);
}

TEST_F(InputFixture, HelpButtonsPlacePressAndOpenTheForm)
{
    attach();
    forms::PictureBox help(form, "imgHelp"), group(form, "imgGroup");
    input.setHelpButtonControl(&help);
    input.setGroupHelpButtonControl(&group);
    // One pixel in twips, by which both buttons are shifted left. The help button starts one pixel
    // inside the box's right edge of 3000, and the group button ends one pixel before the left
    // edge of 2000.
    const double px = screen.TwipsPerPixelX();
    EXPECT_DOUBLE_EQ(help.Left(), 2000 + 1000 - px);
    EXPECT_DOUBLE_EQ(group.Left(), 2000 - 240 - px);
    EXPECT_EQ(group.ToolTipText(), "Select From Material Database");

    input.HelpButtonMouseDown();
    EXPECT_EQ(input.HelpButtonLook(), EnhancedInput::ButtonLook::Down);
    // The first argument is the mouse button held down, followed by x and y. Dragging off shows
    // the button as up without ending the press, so coming back shows it down again. Releasing it
    // outside ends the press.
    input.HelpButtonMouseMove(1, 500, 10);  // dragged off
    EXPECT_EQ(input.HelpButtonLook(), EnhancedInput::ButtonLook::Up);
    input.HelpButtonMouseMove(1, 10, 10);  // and back
    EXPECT_EQ(input.HelpButtonLook(), EnhancedInput::ButtonLook::Down);
    input.HelpButtonMouseMove(1, -5, 10);
    input.HelpButtonMouseUp();
    EXPECT_EQ(input.HelpButtonLook(), EnhancedInput::ButtonLook::Up);
    EXPECT_FALSE(input.HelpButtonPressed());

    FakeHelpForm helpForm;
    input.setComboHelpForm(&helpForm);
    input.HelpButtonMouseDown();
    input.HelpButtonMouseUp();
    input.HelpButtonClick();
    EXPECT_EQ(helpForm.displays, 1);
    // A second click while the form is open for this input gives the focus back instead.
    input.HelpButtonMouseDown();
    input.HelpButtonMouseUp();
    input.HelpButtonClick();
    EXPECT_EQ(helpForm.displays, 1);
    // Open for another input: this one takes it over.
    EnhancedInput other(state, dialogs);
    helpForm.owner = &other;
    input.HelpButtonMouseDown();
    input.HelpButtonClick();
    EXPECT_EQ(helpForm.displays, 2);
    EXPECT_EQ(helpForm.owner, &input);

    form.Show();
    // The fake does not close by itself; without this the input would find the form still open for
    // it, as in the second click above.
    helpForm.visible = false;
    EXPECT_EQ(key(40, Qt::AltModifier), 40);  // Alt+Down opens the form, no DownControl needed
    EXPECT_EQ(helpForm.displays, 3);
    // Disabling the button must also shut off Alt+Down, the keyboard's way to the same form, so
    // the count stays at 3.
    input.setHelpButtonDisabled(true);
    EXPECT_EQ(input.HelpButtonLook(), EnhancedInput::ButtonLook::Disabled);
    EXPECT_FALSE(help.Enabled());
    key(40, Qt::AltModifier);
    EXPECT_EQ(helpForm.displays, 3);
}

// The group button presses, follows the pointer and opens its own form as the
// help button does, and leaves the help button and its form alone.
TEST_F(InputFixture, TheGroupButtonPressesAndOpensItsOwnForm)
{
    attach();
    forms::PictureBox help(form, "imgHelp"), group(form, "imgGroup");
    input.setHelpButtonControl(&help);
    input.setGroupHelpButtonControl(&group);
    FakeHelpForm helpForm, groupForm;
    input.setComboHelpForm(&helpForm);
    input.setGroupComboHelpForm(&groupForm);
    // Read after the set-up, so that the comparison at the end shows just what the group button's
    // events did.
    const EnhancedInput::ButtonLook helpLook = input.HelpButtonLook();

    input.GroupHelpButtonMouseDown();
    EXPECT_EQ(input.GroupHelpButtonLook(), EnhancedInput::ButtonLook::Down);
    EXPECT_TRUE(input.GroupHelpButtonPressed());
    input.GroupHelpButtonMouseMove(1, -5, 10);  // dragged off
    EXPECT_EQ(input.GroupHelpButtonLook(), EnhancedInput::ButtonLook::Up);
    input.GroupHelpButtonMouseMove(1, 10, 10);  // and back
    EXPECT_EQ(input.GroupHelpButtonLook(), EnhancedInput::ButtonLook::Down);
    input.GroupHelpButtonMouseUp();
    EXPECT_EQ(input.GroupHelpButtonLook(), EnhancedInput::ButtonLook::Up);
    EXPECT_FALSE(input.GroupHelpButtonPressed());
    input.GroupHelpButtonClick();
    EXPECT_EQ(groupForm.displays, 1);
    EXPECT_EQ(groupForm.owner, &input);

    EXPECT_EQ(helpForm.displays, 0);
    EXPECT_EQ(input.HelpButtonLook(), helpLook);
    EXPECT_FALSE(input.HelpButtonPressed());
}

TEST_F(InputFixture, FontFitForLongNumbers)
{
    attach();
    forms::CommandButton button(form, "cmdX");
    // A command button has no text to fit, so the call must answer with a message instead of
    // changing a font.
    input.setOwnerControl(&button);
    input.AdjustFontForBigNumbers();
    EXPECT_EQ(dialogs.messageTexts(), (std::vector<std::string>{"Wrong kind of control."}));

    input.setOwnerControl(&box);
    // AdjustFontForBigNumbers is not called here: setting the text refits the font through the
    // Change event. Thirty digits do not fit a box 1000 twips wide at 8 points, so the smaller
    // font takes over.
    box.setText("1");
    EXPECT_EQ(box.widget()->font().pointSize(), 8);
    box.setText("123456789012345678901234567890");
    EXPECT_EQ(box.widget()->font().family(), "Small Fonts");
    EXPECT_EQ(box.widget()->font().pointSize(), 7);

    forms::ComboBox list(form, "cboList", -1, forms::ComboStyle::DropdownList);
    list.Move(0, 0, 1000, 315);
    input.setOwnerControl(&list);
    input.AdjustFontForBigNumbers();
    EXPECT_EQ(list.widget()->font().pointSize(), 8);
}

// A missing validator is a programming error and must be reported by an exception, not ignored.
// The input is called directly, so the exception reaches the test without passing through Qt's
// event handling.
TEST_F(InputFixture, KeyDownWithoutValidatorFails)
{
    input.setOwnerControl(&box);
    int k = 40;
    EXPECT_THROW(input.KeyDown(k, 0), std::logic_error);
}

}  // namespace
}  // namespace quella

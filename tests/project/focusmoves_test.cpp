/*
 * Checks how a key press in a form field becomes a move of the focus: first whether the key counts
 * at all, then which direction it gives for the kind of control and caret position, then which
 * neighbour takes the focus. Small fake fields write their names to a shared log, so the order of
 * moves can be compared.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "project/focusmoves.h"

namespace quella {
namespace {

using namespace FocusDirection;
// This Enter is the key code and hides the direction of the same name, which is why the direction
// is written out as FocusDirection::Enter.
constexpr int Enter = 13, LeftKey = 37, UpKey = 38, RightKey = 39, DownKey = 40;

FocusControlState textBox(int selStart, int selLength, int len)
{
    return {FocusControlKind::TextBox, selStart, selLength, len};
}

TEST(FocusMoves, ModifiersMoveNothing)
{
    EXPECT_FALSE(IsFocusMoveKey(DownKey, 1));
    EXPECT_FALSE(IsFocusMoveKey(Enter, 2));
    EXPECT_FALSE(IsFocusMoveKey(LeftKey, 4));
    EXPECT_TRUE(IsFocusMoveKey(Enter, 0));
    EXPECT_FALSE(IsFocusMoveKey(46, 0));
    EXPECT_EQ(GetFocusMoveDirection(textBox(0, 0, 4), DownKey, 1), None);
}

TEST(FocusMoves, DirectionTable)
{
    // In a text box, Right leaves only when the caret or selection ends at the text's end: 0 + 4
    // reaches 4, but 0 + 2 does not.
    struct Case {
        FocusControlState c;
        int key;
        int expected;
    } cases[] = {
        {textBox(2, 0, 4), LeftKey, None},  // "12.5" caret after 12: the caret moves
        {textBox(2, 0, 4), RightKey, None},
        {textBox(0, 0, 4), LeftKey, Left},
        {textBox(4, 0, 4), RightKey, Right},
        {textBox(0, 4, 4), RightKey, Right},  // whole text selected
        {textBox(0, 2, 4), RightKey, None},
        {textBox(2, 0, 4), UpKey, Up},
        {textBox(2, 0, 4), Enter, FocusDirection::Enter},
        {{FocusControlKind::ComboBox}, LeftKey, Left},
        {{FocusControlKind::ComboBox}, RightKey, Right},
        {{FocusControlKind::Other}, LeftKey, Left},  // a check box
        {{FocusControlKind::Other}, RightKey, None},
        {{FocusControlKind::Other}, DownKey, Down},
        {{FocusControlKind::Other}, 65, None},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFocusMoveDirection(c.c, c.key, 0), c.expected) << "key " << c.key;
}

struct Field : FocusTarget {
    Field(std::string n, std::vector<std::string>& log) : name(std::move(n)), log(log) {}
    void takeFocus() override { log.push_back(name); }
    std::string name;
    // Held by reference, so the log must outlive the fields.
    std::vector<std::string>& log;
};

// Each table row lists the neighbours in the order left, right, up, down, Enter.
TEST(FocusMoves, MovesFollowTheNeighbourTable)
{
    std::vector<std::string> log;
    Field a("A", log), b("B", log), c("C", log), d("D", log);
    // A B
    // C D     Enter reads A, B, C, D.
    std::map<Field*, FocusNeighbours> table{
        {&a, {nullptr, &b, nullptr, &c, &b}},
        {&b, {&a, nullptr, nullptr, &d, &c}},
        {&c, {nullptr, &d, &a, nullptr, &d}},
        {&d, {&c, nullptr, &b, nullptr, &a}},
    };
    EXPECT_TRUE(MoveFocusInDirection(Right, table[&a]));
    EXPECT_TRUE(MoveFocusInDirection(Down, table[&b]));
    EXPECT_TRUE(MoveFocusInDirection(FocusDirection::Enter, table[&b]));
    EXPECT_TRUE(MoveFocusInDirection(Up, table[&d]));
    EXPECT_FALSE(MoveFocusInDirection(None, table[&a]));
    // 7 is no direction, so nothing takes the focus and the log below stays at four names.
    EXPECT_FALSE(MoveFocusInDirection(7, table[&a]));
    EXPECT_EQ(log, (std::vector<std::string>{"B", "D", "C", "B"}));
}

TEST(FocusMoves, EnterIsSwallowedInTextAndComboBoxesOnly)
{
    int k = 13;
    SwallowEnterKey(k, FocusControlKind::TextBox);
    EXPECT_EQ(k, 0);
    k = 13;
    SwallowEnterKey(k, FocusControlKind::Other);
    EXPECT_EQ(k, 13);
    k = 'a';
    SwallowEnterKey(k, FocusControlKind::ComboBox);
    EXPECT_EQ(k, 'a');
}

}  // namespace
}  // namespace quella

/*
 * Decides what Enter and the arrow keys do to the focus. A key is first turned into a direction,
 * which depends on the kind of control and its caret, and the direction then picks one of five
 * neighbours. IsFocusMoveKey looks at the key alone, so it can accept an arrow for which
 * GetFocusMoveDirection answers None.
 */
#include "project/focusmoves.h"

namespace quella {

namespace {
constexpr int kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kModifiers = 1 | 2 | 4;
}  // namespace

bool IsFocusMoveKey(int keyCode, int shift)
{
    if (shift & kModifiers) return false;
    return keyCode == kEnter || (keyCode >= kLeft && keyCode <= kDown);
}

int GetFocusMoveDirection(const FocusControlState& c, int keyCode, int shift)
{
    using namespace FocusDirection;
    if (shift & kModifiers) return None;
    switch (keyCode) {
    case kEnter: return Enter;
    case kUp: return Up;
    case kDown: return Down;
    case kLeft:
        if (c.kind != FocusControlKind::TextBox) return Left;
        // The arrow belongs to the caret until it stands at the start of the text.
        return c.selStart == 0 ? Left : None;
    case kRight:
        if (c.kind == FocusControlKind::TextBox) {
            const bool atEnd = c.selStart == c.textLength;
            // With "abc" fully selected selStart is 0, not 3, so the end test alone would miss it.
            // An empty box passes both tests.
            const bool allSelected = c.selStart == 0 && c.selLength == c.textLength;
            return atEnd || allSelected ? Right : None;
        }
        return c.kind == FocusControlKind::ComboBox ? Right : None;
    default: return None;
    }
}

bool MoveFocusInDirection(int direction, const FocusNeighbours& n)
{
    FocusTarget* target = nullptr;
    switch (direction) {
    case FocusDirection::Left: target = n.left; break;
    case FocusDirection::Right: target = n.right; break;
    case FocusDirection::Up: target = n.up; break;
    case FocusDirection::Down: target = n.down; break;
    case FocusDirection::Enter: target = n.enter; break;
    default: return false;
    }
    // A null neighbour still returns true.
    if (target) target->takeFocus();
    return true;
}

void SwallowEnterKey(int& charCode, FocusControlKind activeControl)
{
    if (charCode == kEnter && activeControl != FocusControlKind::Other) charCode = 0;
}

}  // namespace quella

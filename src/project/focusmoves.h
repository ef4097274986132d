#pragma once
// Focus moves on Enter and the arrow keys: whether a key moves the focus, in
// which direction, and the move itself through each field's five neighbours.
// Directions: 1 left, 2 right, 3 up, 4 down, 5 Enter; 0 no move. Key codes are
// virtual key codes (13, 37..40); shift is the bit set 1 Shift, 2 Ctrl, 4 Alt.

namespace quella {

namespace FocusDirection {
constexpr int None = 0;
constexpr int Left = 1;
constexpr int Right = 2;
constexpr int Up = 3;
constexpr int Down = 4;
constexpr int Enter = 5;
}  // namespace FocusDirection

enum class FocusControlKind { TextBox, ComboBox, Other };

// What the direction test needs to know of the active control.
struct FocusControlState {
    FocusControlKind kind = FocusControlKind::Other;
    int selStart = 0;
    int selLength = 0;
    int textLength = 0;
};

// Something that can take the focus (a window's field).
class FocusTarget {
public:
    virtual ~FocusTarget() = default;
    virtual void takeFocus() = 0;
};

struct FocusNeighbours {
    FocusTarget* left = nullptr;
    FocusTarget* right = nullptr;
    FocusTarget* up = nullptr;
    FocusTarget* down = nullptr;
    FocusTarget* enter = nullptr;
};

bool IsFocusMoveKey(int keyCode, int shift);
int GetFocusMoveDirection(const FocusControlState& control, int keyCode, int shift);
// Sets the focus on the neighbour of the direction; false (and no move) for
// another direction. A missing neighbour counts as a move that goes nowhere.
bool MoveFocusInDirection(int direction, const FocusNeighbours& n);
// Enter (13) typed into a text box or combo box is dropped, so the control
// does not act on it as well.
void SwallowEnterKey(int& charCode, FocusControlKind activeControl);

}  // namespace quella

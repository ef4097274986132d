#pragma once
// Enter and the arrow keys on the calculation window: which box a key moves
// the focus to, as a pure function of the tab, the focused box, the options in
// force and the direction (project/focusmoves.h: 1 left, 2 right, 3 up, 4 down,
// 5 Enter).
#include <optional>
#include <string>

namespace quella::calc {

// A box by control name and, for the type-group arrays, index (else -1).
struct BoxRef {
    std::string name;
    int index = -1;
    bool operator==(const BoxRef&) const = default;
};

struct NavigationState {
    int tab = 0;          // 0 "Calculation", 1 "Pipe Sizing/Constraints", 2 "Solution"
    bool demand = false;  // tested before supply
    bool supply = false;
    bool maximum = false;  // tested before average
    bool average = false;
    bool maximumBoxEnabled = false;
};

// The box the focus moves to; nullopt when the key is left alone (no map for the
// box or tab, no condition holds, or direction 0). A target equal to the focused
// box keeps the focus there and swallows the key.
std::optional<BoxRef> NavigationTarget(const NavigationState& state, const BoxRef& focused, int direction);

}  // namespace quella::calc

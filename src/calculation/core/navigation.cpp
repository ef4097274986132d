/*
 * Decides which box takes the focus when an arrow or Enter is pressed in the calculation window.
 * The tab picks one of two maps, the map gives all five targets for the focused box, and the
 * direction then selects one. No value means the map has no move for that box, state or direction,
 * whereas a target equal to the focused box means the focus stays. Nothing is stored between
 * calls, so the caller's state has to be current.
 */
#include "calculation/core/navigation.h"

#include "project/focusmoves.h"

namespace quella::calc {

namespace {

// The five targets of one row of a map.
struct Targets {
    BoxRef left, right, up, down, enter;
};

const BoxRef kComment{"txtCalculationComment"};
const BoxRef kHmd{"txtMinPressureAtHMDNode"};
const BoxRef kDensity{"txtMinimumDesiredDensity"};
const BoxRef kResidual{"txtInflowResidualPressure1"};
const BoxRef kMaximum{"txtMaximumNodePressureImbalance"};
const BoxRef kAverage{"txtAverageNodalPressure"};
const BoxRef kInitial{"txtInitialOscillationDampingFactor"};
const BoxRef kMinimum{"txtMinimumOscillationDampingFactor"};
const BoxRef kVelocity{"txtSizingMaximumAllowableWaterVelocity"};
const BoxRef kFriction{"txtSizingMiximumAllowableFrictionalLoss"};

BoxRef Min(int g) { return {"txtSizingTypeGroupMin", g}; }
BoxRef Max(int g) { return {"txtSizingTypeGroupMax", g}; }

// In demand mode Enter runs comment, HMD pressure, density, imbalance box, initial damping,
// minimum damping and back to the comment; in supply mode the residual pressure box replaces the
// HMD and density pair. Rows whose targets depend on the mode or the imbalance choice give no move
// while that choice is unset.
std::optional<Targets> CalculationTab(const NavigationState& s, const BoxRef& f)
{
    // Demand goes before supply and maximum before average, so at most one of each pair holds
    // below even if the state has both set.
    const bool demand = s.demand, supply = !s.demand && s.supply;
    const bool maximum = s.maximum, average = !s.maximum && s.average;
    const bool mode = demand || supply, criterion = maximum || average;
    if (f == kComment) {
        if (!mode || !criterion) return std::nullopt;
        const BoxRef up = maximum ? kMaximum : kAverage;
        const BoxRef down = demand ? kHmd : kResidual;
        return Targets{f, f, up, down, down};
    }
    if (f == kHmd) return Targets{f, f, kComment, kDensity, kDensity};
    if (f == kDensity) {
        // Here the enabled state of the maximum box decides, not the chosen criterion, so this
        // move works with neither criterion set.
        const BoxRef next = s.maximumBoxEnabled ? kMaximum : kAverage;
        return Targets{f, f, kHmd, next, next};
    }
    if (f == kResidual) {
        const BoxRef next = s.maximumBoxEnabled ? kMaximum : kAverage;
        return Targets{f, f, kComment, next, next};
    }
    if (f == kMaximum || f == kAverage) {
        if (!mode) return std::nullopt;
        const BoxRef side = f == kMaximum ? kInitial : kMinimum;
        return Targets{side, side, demand ? kDensity : kResidual, kComment, kInitial};
    }
    if (f == kInitial) {
        if (!mode || !criterion) return std::nullopt;
        const BoxRef side = maximum ? kMaximum : kAverage;
        return Targets{side, side, demand ? kDensity : kResidual, kMinimum, kMinimum};
    }
    if (f == kMinimum) {
        if (!criterion) return std::nullopt;
        const BoxRef side = maximum ? kMaximum : kAverage;
        return Targets{side, side, kInitial, kComment, kComment};
    }
    return std::nullopt;
}

// Enter visits velocity, friction loss, then the minimum and maximum of group 0, of group 1 and so
// on to group 10, and returns to velocity.
std::optional<Targets> SizingTab(const BoxRef& f)
{
    if (f == kVelocity) return Targets{f, f, Min(10), kFriction, kFriction};
    // Down enters the third column at group 8, while Enter starts the groups at 0.
    if (f == kFriction) return Targets{f, f, kVelocity, Min(8), Min(0)};
    const int g = f.index;
    if (g < 0 || g > 10) return std::nullopt;
    // The columns hold groups 0-3, 4-7 and 8-10; a column's top leads to the
    // friction-loss box, its bottom to the velocity box.
    const bool top = g == 0 || g == 4 || g == 8;
    const bool bottom = g == 3 || g == 7 || g == 10;
    if (f.name == "txtSizingTypeGroupMin") {
        // Left goes to the maximum box one column back on the same row, wrapping from the first
        // column to the third: group 5 leads to 1, and group 1 to 9. Group 3 goes to 7 because the
        // third column has no fourth row.
        BoxRef left = g <= 2 ? Max(g + 8) : g == 3 ? Max(7) : Max(g - 4);
        BoxRef up = top ? kFriction : Min(g - 1);
        BoxRef down = bottom ? kVelocity : Min(g + 1);
        return Targets{left, Max(g), up, down, Max(g)};
    }
    if (f.name == "txtSizingTypeGroupMax") {
        // The mirror of the move above: group 2 leads to 6 and group 9 wraps to 1. Group 7 has no
        // neighbour on its row, so it takes group 10, the last of the third column.
        BoxRef right = g <= 6 ? Min(g + 4) : g == 7 ? Min(10) : Min(g - 8);
        BoxRef up = top ? kFriction : Max(g - 1);
        BoxRef down = bottom ? kVelocity : Max(g + 1);
        BoxRef enter = g == 10 ? kVelocity : Min(g + 1);
        return Targets{Min(g), right, up, down, enter};
    }
    return std::nullopt;
}

}  // namespace

std::optional<BoxRef> NavigationTarget(const NavigationState& state, const BoxRef& focused, int direction)
{
    // A tab other than 0 or 1 leaves this empty and so gives no move.
    std::optional<Targets> t;
    if (state.tab == 0) t = CalculationTab(state, focused);
    if (state.tab == 1) t = SizingTab(focused);
    if (!t) return std::nullopt;
    switch (direction) {
    case FocusDirection::Left: return t->left;
    case FocusDirection::Right: return t->right;
    case FocusDirection::Up: return t->up;
    case FocusDirection::Down: return t->down;
    case FocusDirection::Enter: return t->enter;
    default: return std::nullopt;
    }
}

}  // namespace quella::calc

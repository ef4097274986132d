/*
 * Checks where Enter and the arrow keys lead from each box tried on the calculation and sizing
 * tabs. A test builds a NavigationState, passes it to NavigationTarget with a box and a direction,
 * and compares the box that comes back. An empty result means that there is no move for the key,
 * which is not the same as a box that leads to itself.
 */
#include <gtest/gtest.h>

#include "calculation/core/navigation.h"
#include "project/focusmoves.h"

namespace quella::calc {
namespace {

namespace D = FocusDirection;

BoxRef Min(int g) { return {"txtSizingTypeGroupMin", g}; }
BoxRef Max(int g) { return {"txtSizingTypeGroupMax", g}; }
const BoxRef Velocity{"txtSizingMaximumAllowableWaterVelocity"};
const BoxRef Friction{"txtSizingMiximumAllowableFrictionalLoss"};

// Demand and supply are set as opposites, and so are maximum and average; the maximum box is
// enabled only with its own criterion.
NavigationState Tab(int tab, bool demand = true, bool maximum = true)
{
    NavigationState s;
    s.tab = tab;
    s.demand = demand;
    s.supply = !demand;
    s.maximum = maximum;
    s.average = !maximum;
    s.maximumBoxEnabled = maximum;
    return s;
}

struct Move {
    BoxRef from;
    int direction;
    BoxRef to;
};

TEST(NavigationTest, SizingTabRunsAlongRowsAndColumns)
{
    // The moves fit three columns that begin with groups 0, 4 and 8. Enter goes by group number,
    // Min before Max, so Max(3) leads to Min(4). Left wraps within a row, so Min(0) leads to
    // Max(8). Up from the top of a column reaches Friction, and Down from Max(3) reaches Velocity.
    const Move moves[] = {
        {Max(3), D::Enter, Min(4)},    {Max(10), D::Right, Min(2)}, {Min(0), D::Left, Max(8)},
        {Max(3), D::Up, Max(2)},       {Min(3), D::Up, Min(2)},     {Min(3), D::Left, Max(7)},
        {Max(7), D::Right, Min(10)},   {Min(0), D::Up, Friction},   {Max(3), D::Down, Velocity},
        {Max(10), D::Enter, Velocity}, {Min(5), D::Enter, Max(5)},  {Friction, D::Enter, Min(0)},
        {Friction, D::Down, Min(8)},   {Velocity, D::Up, Min(10)},  {Velocity, D::Left, Velocity},
        {Min(8), D::Up, Friction},     {Max(9), D::Down, Max(10)},
    };
    for (const Move& m : moves) {
        const auto t = NavigationTarget(Tab(1), m.from, m.direction);
        // Must stop the test here, because the next line reads through t.
        ASSERT_TRUE(t) << m.from.name << m.from.index;
        EXPECT_EQ(*t, m.to) << m.from.name << "(" << m.from.index << ") dir " << m.direction;
    }
}

TEST(NavigationTest, CalculationTabFollowsModeAndCriterion)
{
    const BoxRef comment{"txtCalculationComment"}, hmd{"txtMinPressureAtHMDNode"}, density{"txtMinimumDesiredDensity"},
        residual{"txtInflowResidualPressure1"}, maximum{"txtMaximumNodePressureImbalance"},
        average{"txtAverageNodalPressure"}, initial{"txtInitialOscillationDampingFactor"},
        minimum{"txtMinimumOscillationDampingFactor"};
    // Enter walks comment, the mode's boxes, the criterion, the damping factors, back to the comment.
    const BoxRef demandWalk[] = {comment, hmd, density, maximum, initial, minimum, comment};
    // Compares neighbours, so seven entries give six moves; the comment stands at both ends to
    // close the circle.
    for (std::size_t i = 0; i + 1 < std::size(demandWalk); ++i)
        EXPECT_EQ(NavigationTarget(Tab(0), demandWalk[i], D::Enter), demandWalk[i + 1]) << demandWalk[i].name;
    const BoxRef supplyWalk[] = {comment, residual, average, initial, minimum, comment};
    for (std::size_t i = 0; i + 1 < std::size(supplyWalk); ++i)
        EXPECT_EQ(NavigationTarget(Tab(0, false, false), supplyWalk[i], D::Enter), supplyWalk[i + 1])
            << supplyWalk[i].name;
    EXPECT_EQ(NavigationTarget(Tab(0, false, true), residual, D::Down), maximum);
    EXPECT_EQ(NavigationTarget(Tab(0), comment, D::Left), comment);
    EXPECT_EQ(NavigationTarget(Tab(0, true, false), average, D::Right), minimum);
    // Up goes straight to the residual pressure, although Enter passes a criterion box between the
    // two.
    EXPECT_EQ(NavigationTarget(Tab(0, false, true), initial, D::Up), residual);
}

TEST(NavigationTest, KeysAreLeftAloneWithoutAMap)
{
    NavigationState none;  // neither mode nor criterion
    EXPECT_FALSE(NavigationTarget(none, {"txtCalculationComment"}, D::Enter));
    EXPECT_FALSE(NavigationTarget(none, {"txtInitialOscillationDampingFactor"}, D::Enter));
    EXPECT_FALSE(NavigationTarget(Tab(2), {"txtMaximumFlowVelocity"}, D::Enter));
    // Min(3) has moves on this tab; it is the direction that has none.
    EXPECT_FALSE(NavigationTarget(Tab(1), Min(3), D::None));
    EXPECT_FALSE(NavigationTarget(Tab(1), {"chkDoNotIncrSize"}, D::Enter));
}

}  // namespace
}  // namespace quella::calc

/*
 * Checks the live iteration table as it fills, scrolls and starts again, and then the number
 * texts, the title and the key moves between its boxes. The table test feeds iteration numbers to
 * ApplyIteration and compares the first column as one joined string, so a lost, repeated or
 * misplaced row shows at once.
 */
#include <gtest/gtest.h>

#include "calculation/core/live_display.h"
#include "project/focusmoves.h"

namespace quella::calc {
namespace {

// Joins column 0 of rows 1 to 11 and leaves out the headings in row 0. Empty rows keep their
// comma, so an empty table reads as ten commas.
std::string Iterations(const LiveTable& t)
{
    std::string s;
    for (int r = 1; r <= 11; ++r) s += (r > 1 ? "," : "") + t.cells[static_cast<std::size_t>(r)][0];
    return s;
}

TEST(LiveDisplayTest, RowsFillThenScroll)
{
    LiveTable t;
    EXPECT_EQ(t.cells[0][0], "Iteration Number");
    // Iteration 0 is refused and leaves the table as it was.
    EXPECT_FALSE(ApplyIteration(t, 0, 1, 1, 1, 1));
    EXPECT_EQ(Iterations(t), ",,,,,,,,,,");
    for (long n = 1; n <= 12; ++n) ASSERT_TRUE(ApplyIteration(t, n, 0.05, 0.1, 0.005, 3));
    // Twelve iterations went into eleven rows, so number 1 has scrolled out.
    EXPECT_EQ(Iterations(t), "2,3,4,5,6,7,8,9,10,11,12");
    for (long n = 13; n <= 30; ++n) ApplyIteration(t, n, 0, 0, 0.005, 2);
    // The top row is 30 - 11 + 1 = 20.
    EXPECT_EQ(Iterations(t), "20,21,22,23,24,25,26,27,28,29,30");
    EXPECT_EQ(t.cells[11][1], "0.0");
    EXPECT_EQ(t.cells[11][3], "0.005");
    EXPECT_EQ(t.cells[11][4], "2");
    EXPECT_FALSE(ApplyIteration(t, 0, 0, 0, 0, 0));
    EXPECT_EQ(Iterations(t), "20,21,22,23,24,25,26,27,28,29,30");
    // A new stage empties the table.
    ApplyIteration(t, 1, 0.1, 0.1, 0.1, 5);
    EXPECT_EQ(Iterations(t), "1,,,,,,,,,,");
}

TEST(LiveDisplayTest, FormatsAndTitle)
{
    EXPECT_EQ(LiveImbalanceText(0.1), "0.1");
    EXPECT_EQ(LiveImbalanceText(0.05), "0.05");
    EXPECT_EQ(LiveImbalanceText(0), "0.0");
    EXPECT_EQ(LiveImbalanceText(0.0003, ","), "0,0003");
    EXPECT_EQ(LiveAllowableText(0.005), "0.005");
    EXPECT_EQ(LiveTitle(true, false, 3, 4), "Employing Demand Mode With 3 Pipes and 4 Nodes");
    EXPECT_EQ(LiveTitle(false, true, 3, 4), "Employing Supply Mode With 3 Pipes and 4 Nodes");
    EXPECT_EQ(LiveTitle(false, false, 3, 4), "");
    EXPECT_EQ(LiveNavigationTarget("txtMaxIterations", FocusDirection::Enter), "txtInitDampFact");
    EXPECT_EQ(LiveNavigationTarget("txtInitDampFact", FocusDirection::Up), "txtMaxIterations");
    // A known box may name itself as the target; an unknown box gives no target.
    EXPECT_EQ(LiveNavigationTarget("txtMinDampFactor", FocusDirection::Left), "txtMinDampFactor");
    EXPECT_FALSE(LiveNavigationTarget("txtOther", FocusDirection::Enter));
}

}  // namespace
}  // namespace quella::calc

/*
 * Pins down how the pipe count is found: it is the number of the highest row with both nodes
 * filled, returned and also stored in PipeCount.
 */
#include "project/pipetotals.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

TEST(PipeTotalsTest, CountsTheHighestSlotWithBothNodes)
{
    Project project;
    EXPECT_EQ(GetTotalNumOfPipes(project), 0);
    EXPECT_EQ(project.PipeCount, 0);

    project.PipeDataRows[1].BegNode = "10";
    project.PipeDataRows[1].EndNode = "20";
    project.PipeDataRows[2].BegNode = "20";
    project.PipeDataRows[2].EndNode = "30";
    project.PipeDataRows[5].BegNode = "30";
    project.PipeDataRows[5].EndNode = "40";
    project.PipeDataRows[7].BegNode = "50";  // one node only: not counted
    project.PipeDataRows[8].BegNode = "  ";
    project.PipeDataRows[8].EndNode = "60";  // a blank text counts as empty
    // Three rows are full, yet the result is 5: the empty rows 3 and 4 below the highest full one
    // count too.
    EXPECT_EQ(GetTotalNumOfPipes(project), 5);
    EXPECT_EQ(project.PipeCount, 5);

    project.PipeDataRows[MaxPipes].BegNode = "1";
    project.PipeDataRows[MaxPipes].EndNode = "2";
    EXPECT_EQ(GetTotalNumOfPipes(project), MaxPipes);
}

}  // namespace
}  // namespace quella

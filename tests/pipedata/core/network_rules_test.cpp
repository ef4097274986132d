/*
 * Checks the rules that work on the whole table of pipe records: when two node texts mean one
 * node, how node data is given and taken between pipes, which rows show a node, and how pipes are
 * counted, matched and sorted. SetPipe fills single slots and leaves gaps between them, so the
 * scans must pass over blank slots. Slots are numbered from 1, and the functions that return a
 * slot use 0 for none found.
 */
#include <gtest/gtest.h>

#include "pipedata/core/network_fixture.h"
#include "pipedata/core/network_rules_core.h"
#include "pipedata/core/node_sharing.h"
#include "project/nodekey.h"

namespace quella::pipedata {
namespace {

using test::SetPipe;

TEST(NodeKeyTest, WholeNumbersByValueOtherTextsTrimmed)
{
    // Only a text that is a whole number is brought to its value, so "-05" becomes "-5" while
    // "1.0" keeps its form and is a different node from "1".
    const struct {
        const char* text;
        const char* key;
    } cases[] = {{"10", "10"},  {"010", "10"}, {" 10 ", "10"}, {"0", "0"}, {"000", "0"},  {"A1", "A1"},
                 {" A1", "A1"}, {"", ""},      {"   ", ""},    {"-", "-"}, {"-05", "-5"}, {"1.0", "1.0"}};
    for (const auto& c : cases) EXPECT_EQ(NodeKey(c.text), c.key) << "'" << c.text << "'";
    EXPECT_TRUE(SameNode("010", "10"));
    // Two blank texts have equal keys but are not the same node; otherwise all unfinished pipe
    // ends would count as joined.
    EXPECT_FALSE(SameNode("", ""));
    EXPECT_FALSE(SameNode("10", "100"));
}

class SharingTest : public ::testing::Test {
protected:
    Project p;
};

TEST_F(SharingTest, GiveWritesEveryOtherEndOfTheNodeButNotTheGiverNorTheInflowFlags)
{
    SetPipe(p, 1, "10", "20").BegElevation = 12.5f;
    p.PipeDataRows[1].BegKFactor = "5.6";
    SetPipe(p, 2, "20", "010", false);            // inactive, same node by value
    SetPipe(p, 900, "30", "10").EndIsInflow = 1;  // far off any page
    SetPipe(p, 5, "10", "");                      // not a used pipe
    SetPipe(p, 6, "10", "10");                    // both ends: only the beginning takes them
    // The result counts the ends written: the end of pipe 2, the end of pipe 900 and the beginning
    // of pipe 6. Pipe 5 has no end node, so it gets nothing.
    EXPECT_EQ(GiveNodeData(p, 1, 1), 3);
    EXPECT_FLOAT_EQ(p.PipeDataRows[2].EndElevation, 12.5f);
    EXPECT_EQ(p.PipeDataRows[2].EndKFactor.trimmed(), "5.6");
    EXPECT_FLOAT_EQ(p.PipeDataRows[900].EndElevation, 12.5f);
    EXPECT_EQ(p.PipeDataRows[900].EndIsInflow, 1);
    EXPECT_EQ(p.PipeDataRows[900].BegIsInflow, 0);
    EXPECT_FLOAT_EQ(p.PipeDataRows[5].BegElevation, 0);
    EXPECT_FLOAT_EQ(p.PipeDataRows[6].BegElevation, 12.5f);
    EXPECT_FLOAT_EQ(p.PipeDataRows[6].EndElevation, 0);
    EXPECT_FLOAT_EQ(p.PipeDataRows[1].EndElevation, 0);
}

TEST_F(SharingTest, TakeFromTheLowestOnTheBeginningSideAndTheHighestOnTheEndSide)
{
    // The return value is the slot the data came from. For pipe 5's beginning both 3 and 7 carry
    // node 10 and the lower wins; for pipe 6's end the candidates are 3, 5 and 7 and the highest
    // wins.
    SetPipe(p, 3, "10", "11").BegElevation = 3;
    SetPipe(p, 7, "12", "10").EndElevation = 7;
    SetPipe(p, 5, "10", "40");
    EXPECT_EQ(TakeNodeData(p, 5, 1), 3);
    EXPECT_FLOAT_EQ(p.PipeDataRows[5].BegElevation, 3);
    SetPipe(p, 6, "40", "10");
    EXPECT_EQ(TakeNodeData(p, 6, 2), 7);
    EXPECT_FLOAT_EQ(p.PipeDataRows[6].EndElevation, 7);
    // With no other pipe at node 77 the result is 0 and the pipe keeps the elevation it had.
    SetPipe(p, 8, "77", "78").BegElevation = 1;
    EXPECT_EQ(TakeNodeData(p, 8, 1), 0);
    EXPECT_FLOAT_EQ(p.PipeDataRows[8].BegElevation, 1);
}

TEST_F(SharingTest, ShownEndsAreThePageRowsThatCarryTheNode)
{
    SetPipe(p, 8, "10", "20");
    SetPipe(p, 9, "30", "40");
    SetPipe(p, 10, "20", "010");
    SetPipe(p, 11, "10", "10");
    SetPipe(p, 14, "10", "20");  // off the page
    // The page starts at pipe 8 and has 6 rows, so it covers pipes 8 to 13 and pipe 10 is in row
    // 3. The second number of an end is 1 for the beginning and 2 for the end; pipe 11 has the
    // node at both and is listed once, by its beginning.
    const auto ends = ShownEndsOfNode(p, "10", 8, 6);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0], (RowEnd{1, 1}));
    EXPECT_EQ(ends[1], (RowEnd{3, 2}));
    EXPECT_EQ(ends[2], (RowEnd{4, 1}));
    EXPECT_TRUE(ShownEndsOfNode(p, " ", 8, 6).empty());
}

TEST(NodePairTest, AnotherPipeJoiningTheSameNodesInEitherOrder)
{
    Project p;
    SetPipe(p, 1, "10", "20", false);
    SetPipe(p, 3, "10", "");
    // The last argument is the slot left out of the search. Pipe 1 is inactive and still counts as
    // a match.
    EXPECT_EQ(FindPipeWithSamePair(p, "20", "10", 2), 1);
    EXPECT_EQ(FindPipeWithSamePair(p, "010", "20", 2), 1);
    EXPECT_EQ(FindPipeWithSamePair(p, "10", "20", 1), 0);  // its own slot
    // Slot 3 holds exactly this half-filled pair, yet a pair with a blank node matches nothing.
    EXPECT_EQ(FindPipeWithSamePair(p, "10", "", 2), 0);
    EXPECT_EQ(FindPipeWithSamePair(p, "10", "30", 2), 0);
}

TEST(OnePumpTest, ScansEverySlotAndSkipsTheRowsOwnPipe)
{
    Project p;
    SetPipe(p, 1, "1", "2");
    SetPipe(p, 700, "5", "6").Material = MaterialFirePump;  // behind many blank slots
    EXPECT_EQ(FindOtherFirePump(p, 2), 700);
    EXPECT_EQ(FindOtherFirePump(p, 700), 0);
}

TEST(InflowRulesTest, ActivePipesAtANodeCountedOverAllUsedSlots)
{
    Project p;
    SetPipe(p, 1, "10", "20");
    SetPipe(p, 3, "010", "30");  // behind a blank slot
    SetPipe(p, 4, "10", "40", false);
    EXPECT_EQ(CountActivePipesAtNode(p, "10"), 2);
    EXPECT_FALSE(HasInflowMark(p));
    // Slot 999 has no nodes, so the mark is found by the flag alone, whether or not the slot is a
    // used pipe.
    p.PipeDataRows[999].EndIsInflow = 1;
    EXPECT_TRUE(HasInflowMark(p));
}

class SortTest : public ::testing::Test {
protected:
    Project p;
    void SetUp() override { p.SystemData.DefaultPipeMaterial = 4; }
    std::string pair(int slot) { return p.PipeDataRows[slot].BegNode + "-" + p.PipeDataRows[slot].EndNode; }
};

TEST_F(SortTest, BySmallerNodeStableKeepingDirection)
{
    SetPipe(p, 1, "30", "40");
    SetPipe(p, 2, "10", "20");
    SetPipe(p, 3, "20", "30").EndIsInflow = 1;
    SetPipe(p, 5, "10", "30");
    SetPipe(p, 6, "60", "");  // one node: follows the pipes
    SetPipe(p, 8, "20", "10");
    SetPipe(p, 9, "15", "15");  // equal nodes sort by that value
    SetPipe(p, 10, "", "");
    // Six pipes have both nodes. Their smaller nodes are 30, 10, 20, 10, 10 and 15 in slot order,
    // so slots 2, 5 and 8 come first in that order, then 9, 3 and 1. Numbers are compared, not the
    // order of the two ends, which is why "20-10" stays as written.
    EXPECT_EQ(SortPipesByNodeNumbers(p), 6);
    EXPECT_EQ(pair(1), "10-20");
    EXPECT_EQ(pair(2), "10-30");
    EXPECT_EQ(pair(3), "20-10");
    EXPECT_EQ(pair(4), "15-15");
    EXPECT_EQ(pair(5), "20-30");
    EXPECT_EQ(p.PipeDataRows[5].EndIsInflow, 1);
    EXPECT_EQ(pair(6), "30-40");
    EXPECT_EQ(pair(7), "60-");
    // Closing the gaps frees the slots behind the last record, and a freed slot must read like a
    // new one: active, K-factor "0", the default material and no inflow mark.
    EXPECT_EQ(pair(8), "-");
    EXPECT_EQ(p.PipeDataRows[8].BegKFactor.trimmed(), "0");
    EXPECT_EQ(p.PipeDataRows[8].Active, -1);
    EXPECT_EQ(p.PipeDataRows[8].Material, 4);
    EXPECT_EQ(p.PipeDataRows[8].EndIsInflow, 0);
}

TEST_F(SortTest, SortingASortedNetworkChangesNothing)
{
    // The first two pipes tie on node 10, so 10-30 must stay ahead of 10-20; sorting ties by the
    // larger node would fail here.
    SetPipe(p, 1, "10", "30");
    SetPipe(p, 2, "10", "20");
    SetPipe(p, 3, "20", "30");
    SortPipesByNodeNumbers(p);
    const Project once = p;
    SortPipesByNodeNumbers(p);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(pair(i), once.PipeDataRows[i].BegNode + "-" + once.PipeDataRows[i].EndNode);
}

}  // namespace
}  // namespace quella::pipedata

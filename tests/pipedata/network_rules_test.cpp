// The network rules on a real window: the pair test, the sort, the results of
// a calculation in the rows and the node editor's hand-back.
#include <gtest/gtest.h>

#include "pipedata/network_rules.h"
#include "pipedata/window_fixture.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

TEST(NetworkRulesWindow, ADuplicatePairIsToldAndNothingIsCutOrStored)
{
    WindowRun run;
    run.AddPipes(2);  // 10-20, 20-30
    auto& w = run.Open();
    // Pipe 2 becomes 20-10, which is pipe 1 the other way round. The pair test ignores direction,
    // so this counts as a duplicate.
    w.Box(RowBox::BNodeNumber, 2).setText("20");
    w.Box(RowBox::ENodeNumber, 2).setText("10");
    EXPECT_FALSE(w.Rules().ValidateUniqueNodePair(2, w.Box(RowBox::ENodeNumber, 2)));
    ASSERT_EQ(run.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(run.dialogs.messageTexts()[0],
              "Invalid Node. There is a pipe section has the same beginning node and end node number or value. You "
              "need to use another beginning or end node number for this pipe section.");
    // The pipe keeps the pair it had before the edit: 20-30, in the box and the record.
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 2).Text(), "20");
    EXPECT_EQ(w.Box(RowBox::ENodeNumber, 2).Text(), "30");
    EXPECT_EQ(run.project.PipeDataRows[2].EndNode, "30");
    // This is the pair pipe 2 already has in its own record. The test must pass it, so a pipe is
    // not compared with itself.
    w.Box(RowBox::ENodeNumber, 2).setText("30");
    EXPECT_TRUE(w.Rules().ValidateUniqueNodePair(2, w.Box(RowBox::ENodeNumber, 2)));
}

TEST(NetworkRulesWindow, TheSortShowsTheFirstPageAgainWithTheMarkOnItsPipe)
{
    WindowRun run;
    auto set = [&](int slot, const char* b, const char* e) {
        auto& p = run.project.PipeDataRows[slot];
        p.BegNode = b;
        p.EndNode = e;
        p.Material = 1;
        p.Active = -1;
    };
    set(1, "30", "40");
    set(2, "10", "20");
    set(3, "20", "30");
    // The mark is put on 10-20 while it is in slot 2. The sort moves that pipe to slot 1, and the
    // mark has to move with it.
    run.project.PipeDataRows[2].BegIsInflow = 1;
    auto& w = run.Open();
    ASSERT_TRUE(w.Rules().SortAvailable());
    w.Rules().SortPipesByNodeNumbers();
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "10");
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 2).Text(), "20");
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 3).Text(), "30");
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 1);
    EXPECT_EQ(w.CurrentPipeNumber, 1);
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   3 Pipes Defined");
}

TEST(NetworkRulesWindow, CalculatedPressuresAndSizesShowInTheRows)
{
    WindowRun run;
    run.AddPipes(3);  // 10-20, 20-30, 30-40
    // Turning pipe 2 round makes node 20 the end of both pipe 1 and pipe 2, so one pressure must
    // show in two end boxes.
    run.project.PipeDataRows[2].BegNode = "30";
    run.project.PipeDataRows[2].EndNode = "20";  // stored 30-20, shown 30-20
    run.project.RealFirstInflowNodeNumber = 10;
    run.project.NodeCount = 2;
    // The table holds the inflow node under the InflowNodeNumber constant, not under its own
    // number. The real number set above, 10, links it to the rows, so the 60 shows at node 10.
    run.project.NodeTable[1].NodeNumber = InflowNodeNumber;
    run.project.NodeTable[1].Pressure = 60;
    run.project.NodeTable[2].NodeNumber = 20;
    run.project.NodeTable[2].Pressure = 45.678;
    auto& w = run.Open();
    w.SendCommand("UpdatePressure");
    EXPECT_EQ(w.Box(RowBox::BPressEstimate, 1).Text(), "60.0");
    EXPECT_EQ(w.Box(RowBox::EPressEstimate, 1).Text(), "45.68");
    EXPECT_EQ(w.Box(RowBox::EPressEstimate, 2).Text(), "45.68");
    EXPECT_EQ(w.Box(RowBox::EPressEstimate, 3).Text(), "0.0") << "a node the table does not hold keeps its text";

    run.project.PipeDataRows[1].Diameter = 1.25f;
    // A diameter that was not given is a calculated one, and its box turns red when the command
    // shows it. Pipe 2 is left as it was and stays white.
    run.project.PipeDataRows[1].DiameterGiven = 0;
    w.SendCommand("UpdateAutoSizedDiameter");
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).Text(), "1.25");
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).BackColor(), ColorRed);
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, 2).BackColor(), ColorWhite);
}

TEST(NetworkRulesWindow, PressuresGoStraightIntoTheColumnsUnit)
{
    WindowRun run(1);
    run.AddPipes(1);
    run.project.NodeCount = 1;
    run.project.NodeTable[1].NodeNumber = 20;
    run.project.NodeTable[1].Pressure = 45.678;
    auto& w = run.Open();
    // Guards the figure below, which makes sense in kPa alone.
    ASSERT_EQ(w.Units().Shown(UnitColumn::PressEstimate), "kPa");
    w.SendCommand("UpdatePressure");
    // The conversion has to start from the stored value: 45.678 psi is 314.94 kPa. Going through
    // the rounded 45.68 would show 314.95 instead.
    EXPECT_EQ(w.Box(RowBox::EPressEstimate, 1).Text(), "314.94");
}

TEST(NetworkRulesWindow, TheNodeEditorsValuesShowInEveryRowOfTheNode)
{
    WindowRun run;
    run.AddPipes(3);
    auto& w = run.Open();
    // The records change after the window is open, as they would through the node editor. The rows
    // show the new values once the update for node 20 has run, at the end of pipe 1 and the
    // beginning of pipe 2.
    run.project.PipeDataRows[1].EndElevation = 7;
    run.project.PipeDataRows[2].BegElevation = 7;
    w.Rules().UpdateNodeDataFromNodalEditor("20");
    EXPECT_EQ(w.Box(RowBox::EElevation, 1).Text(), "7.0");
    EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), "7.0");
}

}  // namespace
}  // namespace quella::pipedata

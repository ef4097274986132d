// The record stage: orientation by the solved flow, the figures of each record,
// the inflow values and the supply side of a fire pump.
#include "engine/fixture.h"

namespace quella::testing {
namespace {

// Sets solved figures by hand on tables built from a few rows, then checks what the record stage
// makes of them; no solve runs. The tables count from 1, and slot 0 serves the lookups as a
// fallback.
class RecordsTest : public EngineTest {
public:
    RecordsTest() { WriteStandardLibrary(); }

    // Must follow the Row calls, since the tables are built from those rows. A failed ASSERT here
    // leaves only this helper, and the test goes on.
    void Build()
    {
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
        engine.LoadPipeLibraryForCalculation();
        project.CalculationData.UniquePipeSectionCount = project.CalcPipeCount;
    }
    // Matches the ends in stored order, so asking for 20-10 does not find 10-20. A miss records a
    // failure and returns slot 0, which keeps the reference valid.
    CalcPipeRecord& Pipe(const std::string& beg, const std::string& end)
    {
        for (int p = 1; p <= project.CalcPipeCount; ++p) {
            CalcPipeRecord& r = project.CalcPipes[p];
            if (r.BegNode.trimmed() == beg && r.EndNode.trimmed() == end) return r;
        }
        ADD_FAILURE() << "no pipe " << beg << "-" << end;
        return project.CalcPipes[0];
    }
    NodeRecord& NodeAt(int number)
    {
        for (int k = 1; k <= project.NodeCount; ++k)
            if (project.NodeTable[k].NodeNumber == number) return project.NodeTable[k];
        ADD_FAILURE() << "no node " << number;
        return project.NodeTable[0];
    }
};

// The set flows need not balance: node 20 sends 50 both ways with nothing entering. That makes
// 10-20 run against its stored direction while 20-30 runs with it.
TEST_F(RecordsTest, RecordsFollowTheSolvedFlow)
{
    Row(1, "1", "10").BegIsInflow = 1;
    Row(2, "10", "20");
    Row(3, "20", "30").EndKFactor = "5.6";
    Build();
    // The inflow row's node 1 appears in the tables as 10000, so its pressure and pipe are set
    // under that number.
    const int pressures[][2] = {{10, 40}, {20, 45}, {30, 30}, {10000, 50}};
    for (const auto& [n, p] : pressures) NodeAt(n).Pressure = p;
    NodeAt(10).Elevation = 10;
    NodeAt(20).Elevation = 12;
    Pipe("10", "10000").FlowRate = -100;  // out of the inflow
    CalcPipeRecord& reversed = Pipe("10", "20");
    reversed.FlowRate = -50;
    reversed.Velocity = -3.5;
    // 0.433 * (12 - 10) for the stored direction 10 to 20; the record runs from 20 to 10 and must
    // show -0.866.
    reversed.ElevationPressure = 0.866;
    reversed.CValue = 0;  // sized pipes carry no C of their own
    Pipe("20", "30").FlowRate = 50;
    // The fake window is marked open ahead of the call, and the last check looks for the demand
    // figures sent to it.
    fakes.projectData.open = true;

    engine.BuildPipeSectionResults(0);
    const auto& recs = project.PipeResults;
    // Node 20 first (10 has no element leaving it), the inflow node last.
    EXPECT_EQ(recs[1].ResultBegNode, 20);
    EXPECT_EQ(recs[1].ResultEndNode, 10);
    EXPECT_DOUBLE_EQ(recs[1].ResultFlowRate, 50);
    EXPECT_DOUBLE_EQ(recs[1].ResultVelocity, 3.5);
    EXPECT_DOUBLE_EQ(recs[1].ResultBegPressure, 45);
    EXPECT_DOUBLE_EQ(recs[1].ResultElevationPressure, -0.866);
    EXPECT_DOUBLE_EQ(recs[1].ResultCValue, 120);
    EXPECT_EQ(recs[1].ResultKind, 1);
    EXPECT_EQ(recs[2].ResultBegNode, 20);
    EXPECT_EQ(recs[2].ResultEndNode, 30);
    EXPECT_DOUBLE_EQ(recs[2].ResultElevationPressure, 0.0);
    EXPECT_EQ(recs[3].ResultBegNode, 1);  // the inflow's real number
    EXPECT_EQ(recs[3].ResultEndNode, 10);
    // Three pipes fill slots 1 to 3, so the next slot must still be an empty record.
    EXPECT_EQ(recs[4].ResultKind, 0);
    EXPECT_EQ(engine.tables().ResultMaterialTexts[1], "Steel Sch 40");

    // The inflow node's pressure becomes the required residual, and the -100 on its pipe becomes a
    // demand of 100.
    EXPECT_DOUBLE_EQ(project.CalculationData.RequiredResidualPressure, 50);
    EXPECT_DOUBLE_EQ(project.CalculationData.DemandFlow, 100);
    EXPECT_FLOAT_EQ(project.SystemData.CalculatedResidualPressure, 50);
    EXPECT_FLOAT_EQ(project.SystemData.CalculatedFlowRate, 100);
    EXPECT_TRUE(
        fakes.log.Has("projectData.ShowCalculatedDemand " + std::to_string(50.0) + " " + std::to_string(100.0)));
}

// The line is 1-5-pump-6-7-8 with every node set to 100 psi. With a boost of 40, everything ahead
// of the pump must come out at 60 while the delivery side keeps 100.
TEST_F(RecordsTest, TheSupplySideShowsThePressuresAheadOfTheBoost)
{
    Row(1, "1", "5").BegIsInflow = 1;
    PipeDataRow& pump = Row(2, "5", "6", 0.0f, 0.0f);
    pump.Material = MaterialFirePump;
    Row(3, "6", "7");
    Row(4, "7", "8").EndKFactor = "5.6";
    Build();
    for (int k = 1; k <= project.NodeCount; ++k) project.NodeTable[k].Pressure = 100;
    NodeAt(5).NonSprinklerFlow = 0;
    Pipe("5", "10000").FlowRate = -500;
    CalcPipeRecord& p = Pipe("5", "6");
    // Deliberately unlike the 500 in the pipe ahead, so the record shows which of the two flows it
    // took.
    p.FlowRate = 480;
    p.DeviceLoss = 40;
    Pipe("6", "7").FlowRate = 500;
    Pipe("7", "8").FlowRate = 500;
    // The suction path is traced once the flows are set and before the records are built.
    engine.TracePumpSuctionPath();
    int pumpIndex = 0;
    for (int k = 1; k <= project.CalcPipeCount; ++k)
        if (project.CalcPipes[k].Material == MaterialFirePump) pumpIndex = k;
    engine.BuildPipeSectionResults(pumpIndex);

    // Records are told apart by content, not by slot. The two flags prove that the pump and
    // suction branches ran; without them a missing record would go unnoticed.
    bool sawPump = false, sawSuction = false;
    for (int r = 1; r <= project.CalcPipeCount; ++r) {
        const PipeResultRecord& rec = project.PipeResults[r];
        if (rec.ResultKind == 2) {
            sawPump = true;
            EXPECT_DOUBLE_EQ(rec.ResultEndPressure, 100);
            EXPECT_DOUBLE_EQ(rec.ResultBegPressure, 60);
            EXPECT_DOUBLE_EQ(rec.ResultFlowRate, 500);  // from the pipe ahead of it
            EXPECT_DOUBLE_EQ(rec.ResultDeviceLoss, 40);
        } else if (rec.ResultBegNode == 1) {
            sawSuction = true;
            EXPECT_DOUBLE_EQ(rec.ResultBegPressure, 60);
            EXPECT_DOUBLE_EQ(rec.ResultEndPressure, 60);
        } else {
            EXPECT_DOUBLE_EQ(rec.ResultBegPressure, 100);
        }
    }
    EXPECT_TRUE(sawPump);
    EXPECT_TRUE(sawSuction);
    EXPECT_DOUBLE_EQ(engine.tables().PumpBoostUsed, 40);
    // The delivery node comes first in the pair, then the suction node.
    EXPECT_EQ(engine.tables().PumpNodePair[1], 6);
    EXPECT_EQ(engine.tables().PumpNodePair[2], 5);
    EXPECT_DOUBLE_EQ(project.CalculationData.RequiredResidualPressure, 60);
    // The node table (and so the pipe rows and the Solution tab) agrees.
    EXPECT_DOUBLE_EQ(NodeAt(5).Pressure, 60);
    EXPECT_DOUBLE_EQ(NodeAt(10000).Pressure, 60);
    EXPECT_DOUBLE_EQ(NodeAt(6).Pressure, 100);
    // Row 1 begins at node 1, stored as 10000, so it takes the lowered 60; the pump's row must
    // show 60 at its begin node and 100 at its end.
    engine.CopyNodePressuresToPipeRows();
    EXPECT_FLOAT_EQ(project.PipeDataRows[2].BegPressureEstimate, 60);
    EXPECT_FLOAT_EQ(project.PipeDataRows[2].EndPressureEstimate, 100);
    EXPECT_FLOAT_EQ(project.PipeDataRows[1].BegPressureEstimate, 60);
}

}  // namespace
}  // namespace quella::testing

// The fire pump: its suction path, the flow into it and its boost from the curve.
#include "engine/pump.h"
#include "engine/fixture.h"

namespace quella::testing {
namespace {

class PumpTest : public EngineTest {
public:
    PumpTest() { WriteStandardLibrary(); }

    PipeDataRow& Pump(int i, const std::string& beg, const std::string& end, float loss = -4.0f)
    {
        PipeDataRow& r = Row(i, beg, end, 0.0f, 0.0f);
        r.Material = MaterialFirePump;
        r.MeterLoss = loss;
        return r;
    }

    int Record(const std::string& beg, const std::string& end) const
    {
        for (int p = 1; p <= project.CalcPipeCount; ++p) {
            const CalcPipeRecord& r = project.CalcPipes[p];
            if ((r.BegNode.trimmed() == beg && r.EndNode.trimmed() == end) ||
                (r.BegNode.trimmed() == end && r.EndNode.trimmed() == beg))
                return p;
        }
        ADD_FAILURE() << "no record " << beg << "-" << end;
        return 0;
    }

    std::vector<int> Path() const
    {
        std::vector<int> out;
        const auto& list = engine.tables().PumpPathList;
        for (int i = 1; i < int(list.size()) && list[i] != 0; ++i) out.push_back(list[i]);
        return out;
    }

    // Inflow 1 (10000 in the tables) - 5 pipe, 5 - 6 pump, 6 - 7 and 7 - 8 pipes.
    void PumpLine()
    {
        Row(1, "1", "5").BegIsInflow = 1;
        Pump(2, "5", "6");
        Row(3, "6", "7");
        Row(4, "7", "8").EndKFactor = "5.6";
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    }
};

TEST_F(PumpTest, SuctionPathEndsAtThePump)
{
    PumpLine();
    engine.TracePumpSuctionPath();
    EXPECT_EQ(Path(), (std::vector<int>{Record("5", "10000"), Record("5", "6")}));
    EXPECT_EQ(state.CalculationError, 0);
    EXPECT_TRUE(fakes.log.messages.empty());
}

TEST_F(PumpTest, SuctionPathOfAPumpAtTheInflowAndAHydrantBranchAhead)
{
    // The pump at the inflow node: it is the first entry, nothing before it.
    Pump(1, "1", "2").BegIsInflow = 1;
    Row(2, "2", "3");
    Row(3, "3", "4").EndKFactor = "5.6";
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    engine.TracePumpSuctionPath();
    EXPECT_EQ(Path(), (std::vector<int>{Record("2", "10000")}));

    // A branch off the supply side that does not pass the pump is listed too.
    Row(1, "1", "5").BegIsInflow = 1;
    Pump(2, "5", "6");
    Row(3, "6", "7").EndKFactor = "5.6";
    Row(4, "5", "9");
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    engine.TracePumpSuctionPath();
    const std::vector<int> path = Path();
    EXPECT_EQ(path.size(), 3u);
    EXPECT_NE(std::find(path.begin(), path.end(), Record("5", "9")), path.end());
    EXPECT_EQ(std::find(path.begin(), path.end(), Record("6", "7")), path.end());
}

TEST_F(PumpTest, ASprinklerAheadOfThePumpIsRefused)
{
    // Entered from 5 towards the inflow, so the row's begin node carries the K-factor.
    Row(1, "5", "1").EndIsInflow = 1;
    project.PipeDataRows[1].BegKFactor = "5.6";
    Pump(2, "5", "6");
    Row(3, "6", "7").EndKFactor = "5.6";
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    engine.TracePumpSuctionPath();
    EXPECT_EQ(OnlyMessage(),
              "Direct inlet piping upstream of a fire pump is allowed in this version of the program.  However, no "
              "sprinklers are allowed upstream of a fire pump.  Erroneous results will occur if this is attempted.  "
              "Please remove all sprinklers upstream of the fire pump.");
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_TRUE(fakes.log.Has("pipeData.SetFocus"));
}

TEST_F(PumpTest, NoPumpKeepsTheListAndSaysNothing)
{
    PumpLine();
    engine.TracePumpSuctionPath();
    const std::vector<int> before = Path();
    for (int i = 1; i <= 4; ++i) project.PipeDataRows[i] = PipeDataRow{};
    ThreePipeLine();
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    engine.TracePumpSuctionPath();
    EXPECT_EQ(Path(), before);
    EXPECT_TRUE(fakes.log.messages.empty());
}

TEST_F(PumpTest, CurveGivesTheBoostAtTheFlowIntoThePump)
{
    EXPECT_DOUBLE_EQ(PumpCurvePressure({100, -0.01, 0, 0, 0}, 500), 95.0);
    EXPECT_DOUBLE_EQ(PumpCurvePressure({1, 2, 3, 4, 5}, 2), 1 + 4 + 12 + 32 + 80);

    // The flow ahead of the pump, less what leaves at the suction node.
    PumpLine();
    engine.TracePumpSuctionPath();
    project.CalcPipes[Record("5", "10000")].FlowRate = -520;
    for (int k = 1; k <= project.NodeCount; ++k)
        if (project.NodeTable[k].NodeNumber == 5) project.NodeTable[k].NonSprinklerFlow = 20;
    EXPECT_DOUBLE_EQ(engine.PumpInflow(Record("5", "6")).value_or(-1), 500.0);
}

TEST_F(PumpTest, APumpAtTheInflowPassesAllThatLeavesItsDischargeNode)
{
    Pump(1, "1", "2").BegIsInflow = 1;
    Row(2, "2", "3").EndKFactor = "5.6";
    Row(3, "2", "4").EndKFactor = "5.6";
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    engine.TracePumpSuctionPath();
    project.CalcPipes[Record("2", "3")].FlowRate = 300;
    project.CalcPipes[Record("2", "4")].FlowRate = 200;
    const int pump = Record("2", "10000");
    EXPECT_DOUBLE_EQ(engine.PumpInflow(pump).value_or(-1), 500.0);

    // The record stage gives the pump's record and element the same flow, the
    // element's in the water's direction: from the inflow to node 2, against
    // the element's own 2 to 10000.
    project.CalculationData.UniquePipeSectionCount = project.CalcPipeCount;
    project.CalcPipes[pump].FlowRate = -497;  // what a near-open link solves to
    project.CalcPipes[pump].DeviceLoss = 40;
    engine.BuildPipeSectionResults(pump);
    EXPECT_DOUBLE_EQ(project.CalcPipes[pump].FlowRate, -500.0);
    bool found = false;
    for (int r = 1; r <= project.CalcPipeCount; ++r) {
        const PipeResultRecord& rec = project.PipeResults[r];
        if (rec.ResultKind != 2) continue;
        found = true;
        EXPECT_DOUBLE_EQ(rec.ResultFlowRate, 500.0);
        EXPECT_DOUBLE_EQ(rec.ResultBegPressure, rec.ResultEndPressure - 40);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(engine.tables().PumpNodePair[1], 2);
    EXPECT_EQ(engine.tables().PumpNodePair[2], 0);
    EXPECT_DOUBLE_EQ(engine.tables().PumpBoostUsed, 40.0);
}

// The pump step after a solve, on tables with hand-set flows.
class PumpPassTest : public PumpTest {
public:
    void Prepare(float meterLoss)
    {
        Row(1, "1", "5").BegIsInflow = 1;
        Pump(2, "5", "6", meterLoss);
        Row(3, "6", "7");
        Row(4, "7", "8").EndKFactor = "5.6";
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
        engine.LoadPipeLibraryForCalculation();
        SetFlows(500);
        project.CalculationData.PumpCoefficients = {100, -0.01, 0, 0, 0};
    }
    // Every element carries q in the water's direction, from the inflow (the
    // record 5-10000 runs against it) to the head.
    void SetFlows(double q)
    {
        for (int p = 1; p <= project.CalcPipeCount; ++p) project.CalcPipes[p].FlowRate = q;
        project.CalcPipes[Record("5", "10000")].FlowRate = -q;
    }
    double Boost() { return project.CalcPipes[Record("5", "6")].DeviceLoss; }
};

TEST_F(PumpPassTest, DemandModeComputesTheBoostOnceAndBuildsTheRecords)
{
    Prepare(-4.0f);
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::Done);
    EXPECT_DOUBLE_EQ(Boost(), 95.0);
    EXPECT_DOUBLE_EQ(engine.LastPumpInflow(), 500.0);
    EXPECT_TRUE(fakes.log.messages.empty());
    EXPECT_EQ(state.PumpCurveActive, 0);
    EXPECT_EQ(project.CalculationData.UniquePipeSectionCount, project.CalcPipeCount);
    EXPECT_NE(project.PipeResults[1].ResultKind, 0);
}

TEST_F(PumpPassTest, NegativeAndFixedZeroBoosts)
{
    Prepare(-4.0f);
    project.CalculationData.PumpCoefficients = {-3.456, 0, 0, 0, 0};
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::Done);
    EXPECT_EQ(OnlyMessage(),
              "Based on the entered pump curve data and the flow entering the pump, the calculated pump pressure boost "
              "is -3.46 which is negative, so it will be set to zero.");
    EXPECT_DOUBLE_EQ(Boost(), 0.0);

    fakes.log.messages.clear();
    Prepare(0.0f);  // a fixed boost of zero
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::Failed);
    EXPECT_EQ(OnlyMessage(), "The pump boost must be nonzero for calculations to finish.");
    EXPECT_EQ(state.CalculationError, 1);

    // A fixed boost other than zero needs no pass at all.
    fakes.log.messages.clear();
    state.CalculationError = 0;
    Prepare(25.0f);
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::Done);
    EXPECT_DOUBLE_EQ(Boost(), 25.0);
    EXPECT_TRUE(fakes.log.messages.empty());
}

TEST_F(PumpPassTest, SupplyModeAsksForAnotherPassUntilTheInflowSettles)
{
    project.CalculationData.DemandMode = 0;
    project.CalculationData.SupplyMode = -1;
    Prepare(-4.0f);
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::AnotherPass);
    EXPECT_EQ(state.PumpCurveActive, -1);
    EXPECT_DOUBLE_EQ(Boost(), 95.0);

    // Within 0.1 gpm of the last pass: settled, with the boost at that flow.
    SetFlows(500.05);
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::Done);
    EXPECT_DOUBLE_EQ(Boost(), 100 - 0.01 * 500.05);
    EXPECT_DOUBLE_EQ(engine.LastPumpInflow(), 500.0);

    SetFlows(500.2);
    EXPECT_EQ(engine.StoreResultsAndRunPumpPass(), PumpPassOutcome::AnotherPass);
}

}  // namespace
}  // namespace quella::testing

#include <gtest/gtest.h>

#include "calculation/core/options_exchange.h"
#include "engine/tables.h"

namespace quella::calc {
namespace {

class OptionsExchangeTest : public ::testing::Test {
protected:
    void Row(int i, const char* b, const char* e, std::int16_t material = 4, float meterLoss = 0)
    {
        PipeDataRow& r = project.PipeDataRows[i];
        r.BegNode = b;
        r.EndNode = e;
        r.Active = -1;
        r.Material = material;
        r.MeterLoss = meterLoss;
        project.PipeCount = std::max<std::int16_t>(project.PipeCount, static_cast<std::int16_t>(i));
        CopyActivePipeRowsForCalculation(project);
    }
    Project project;
    ProgramState state;
    CommitState commit;
};

TEST_F(OptionsExchangeTest, LoadAndCommitGiveTheRecordBack)
{
    CalculationRecord& cd = project.CalculationData;
    cd.CalculationComment = "  first run  ";
    cd.MinHMDPressure = 7;
    cd.MinDesiredDensity = 0.15f;
    cd.DemandMode = -1;
    cd.UseAverageImbalance = -1;
    cd.AverageNodePressureImbalance = 0.0005;
    cd.MaxNodePressureImbalance = 0.25;  // not the chosen criterion: its box is empty
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
    cd.MaxDiameterForTypeGroup[7] = 4;
    cd.WarnNonAutosizedFrictionLoss = 2;  // shows unchecked
    CalculationOptions o = LoadOptions(project);
    EXPECT_EQ(o.comment, "first run");
    EXPECT_TRUE(o.demand);
    EXPECT_TRUE(o.useAverageImbalance);
    EXPECT_FALSE(o.useMaximumImbalance);
    EXPECT_EQ(o.values[field::MaximumImbalance], 0);
    EXPECT_EQ(o.warnFrictionLoss, 0);
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(cd.CalculationComment.str(), "first run" + std::string(91, ' '));
    EXPECT_EQ(cd.MaxNodePressureImbalance, 0);
    EXPECT_EQ(cd.AverageNodePressureImbalance, 0.0005);
    EXPECT_EQ(cd.UseAverageImbalance, -1);
    EXPECT_EQ(cd.UseMaxImbalance, 0);
    EXPECT_EQ(cd.MaxDiameterForTypeGroup[7], 4);
    EXPECT_EQ(cd.WarnNonAutosizedFrictionLoss, 0);
    EXPECT_EQ(project.SystemData.MinimumDesiredDensity, 0.15f);
    // An empty comment stores 100 blanks; without a criterion the window chooses the maximum.
    cd.UseAverageImbalance = 0;
    o = LoadOptions(project);
    EXPECT_TRUE(o.useMaximumImbalance);
    o.comment.clear();
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(cd.CalculationComment.str(), std::string(100, ' '));
}

TEST_F(OptionsExchangeTest, TheInflowNodeComesFromTheFirstMarkedRow)
{
    Row(1, "", "", 4);
    Row(2, "7", "9");
    Row(3, "3", "4");
    project.PipeDataRows[3].EndIsInflow = 1;
    project.PipeDataRows[3].BegIsInflow = 1;
    Row(4, "5", "6");
    project.PipeDataRows[4].EndIsInflow = 1;
    CopyActivePipeRowsForCalculation(project);
    ASSERT_TRUE(FirstMarkedInflowNode(project));
    EXPECT_EQ(*FirstMarkedInflowNode(project), 3);  // the beginning is tested first
    project.RealFirstInflowNodeNumber = 3;
    CalculationOptions o = LoadOptions(project);
    EXPECT_EQ(o.inflowNode1, 3);
    // Demand keeps the record's first inflow node; Supply takes the label's.
    project.CalculationData.InflowNodes[0] = 42;
    o.demand = true;
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(project.CalculationData.InflowNodes[0], 42);
    o.demand = false;
    o.supply = true;
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(project.CalculationData.InflowNodes[0], 3);
}

// The run adds a fixed pump's boost to the supply in the solve: the record
// keeps the pressures typed, during a run as outside one.
TEST_F(OptionsExchangeTest, AFixedPumpLeavesTheResidualPressuresTypedDuringARun)
{
    Row(1, "1", "2");
    Row(2, "2", "3", MaterialFirePump, 10);
    CalculationOptions o = LoadOptions(project);
    o.supply = true;
    o.values[field::InflowResidualPressure1] = 50;
    CommitContext run;
    run.runInProgress = true;
    CommitOptions(o, project, state, commit, run);
    EXPECT_EQ(project.CalculationData.InflowResidualPressure[0], 50);
    EXPECT_EQ(commit.reportPumpBoost, 10);
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(project.CalculationData.InflowResidualPressure[0], 50);
    EXPECT_EQ(state.PumpCurveActive, 0);

    // On its curve: the solver adds the pressure, the window none.
    project.PipeDataRows[2].MeterLoss = -4.0f;
    CopyActivePipeRowsForCalculation(project);
    CommitOptions(o, project, state, commit, run);
    EXPECT_EQ(state.PumpCurveActive, -1);
    EXPECT_EQ(commit.pumpBoostPressure, 0);
    EXPECT_EQ(project.CalculationData.InflowResidualPressure[0], 50);

    // Without a pump in the fresh rows nothing is added, whatever a last run had.
    state.PumpCurveActive = 0;
    project.PipeDataRows[2].Material = 4;
    CopyActivePipeRowsForCalculation(project);
    commit.pumpBoostPressure = 10;
    CommitOptions(o, project, state, commit, run);
    EXPECT_EQ(commit.pumpBoostPressure, 0);
    EXPECT_EQ(project.CalculationData.InflowResidualPressure[0], 50);
}

TEST_F(OptionsExchangeTest, TheFlowImbalanceCheckIsKeptDuringARun)
{
    CalculationOptions o = LoadOptions(project);
    o.convergeFlowImbalance = 1;
    CommitContext running;
    running.calculationRunning = true;
    CommitOptions(o, project, state, commit, running);
    EXPECT_EQ(project.CalculationData.ConvergeToFlowImbalance, 0);
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(project.CalculationData.ConvergeToFlowImbalance, 1);
    // Results are not the window's to store.
    project.CalculationData.HMDResidualPressure = 7;
    CommitOptions(o, project, state, commit, {});
    EXPECT_EQ(project.CalculationData.HMDResidualPressure, 7);
}

}  // namespace
}  // namespace quella::calc

// The calculation run against recording windows: its order, the write-back of
// a completed run, the two-call protocol of a pump on its curve, and that a
// failed or cancelled run leaves the project as it was.
#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"
#include "project/projectfile.h"
#include "standin_solve.h"

namespace quella::testing {
namespace {

class RunTest : public EngineTest {
public:
    RunTest()
    {
        WriteStandardLibrary();
        engine.SetNetworkSolve(StandInSolve);
        state.InputsChanged = -1;
    }

    void Calculate() { RunCalculateCommand(engine, state, fakes.progress); }

    int Index(const std::string& event) const
    {
        const auto& e = fakes.log.events;
        for (std::size_t i = 0; i < e.size(); ++i)
            if (e[i] == event) return int(i);
        return -1;
    }

    // Pressures, diameters and lengths of the rows, and the first result record.
    std::string Fingerprint() const
    {
        std::string s;
        for (int i = 1; i <= 6; ++i) {
            const PipeDataRow& r = project.PipeDataRows[i];
            s += r.BegNode + "|" + r.EndNode + "|" + std::to_string(r.BegPressureEstimate) + "|" +
                 std::to_string(r.EndPressureEstimate) + "|" + std::to_string(r.Diameter) + "|" +
                 std::to_string(r.TotalEquivLength) + ";";
        }
        s += std::to_string(project.PipeResults[1].ResultBegNode) + "/" +
             std::to_string(project.PipeResults[1].ResultFlowRate) + "/" + std::to_string(project.NodeCount) + "/" +
             std::to_string(project.CalcPipeCount) + "/" + std::to_string(project.CalculationData.DemandFlow);
        return s;
    }
};

TEST_F(RunTest, ACompletedRunWritesBackAndFillsTheSolutionTab)
{
    ThreePipeLine();
    Row(4, "3", "9").Active = 0;  // node 9 is used only by an inactive row
    project.PipeDataRows[4].EndPressureEstimate = 3;
    Calculate();
    ASSERT_EQ(state.CalculationError, 0) << (Texts().empty() ? "" : Texts().front());
    EXPECT_TRUE(fakes.log.Has("pipeData.Command UpdatePressure"));
    EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdateAutoSizedDiameter"));
    EXPECT_FALSE(fakes.log.Has("calculation.ShowInUnitGroup 0"));  // US units: no conversion
    EXPECT_LT(Index("calculation.CommitOptions"), Index("progress.Show"));
    EXPECT_LT(Index("pipeData.Command UpdatePressure"), Index("calculation.SetUpResultsGridHeader"));
    EXPECT_LT(Index("calculation.SetUpResultsGridHeader"), Index("calculation.FillSolutionTab"));
    EXPECT_LT(Index("calculation.FillSolutionTab"), Index("calculation.RefreshResultsGrid"));
    // The sprinkler is the HMD node at the 7 psi minimum.
    EXPECT_NEAR(project.PipeDataRows[3].EndPressureEstimate, 7.0, 1e-6);
    EXPECT_GT(project.PipeDataRows[1].BegPressureEstimate, 7.0f);
    EXPECT_FLOAT_EQ(project.PipeDataRows[4].EndPressureEstimate, 3);
    EXPECT_EQ(state.InputsChanged, 0);
    EXPECT_EQ(state.CalculationInProgress, 0);
    EXPECT_FALSE(engine.RunInProgress());
    EXPECT_FLOAT_EQ(fakes.progress.value, 100);
    EXPECT_FALSE(fakes.progress.labelsVisible);
    EXPECT_EQ(project.CalculationData.UniquePipeSectionCount, 3);
    EXPECT_EQ(project.PipeResults[1].ResultBegNode, 1);  // the inflow section in its place
    EXPECT_NEAR(project.CalculationData.DemandFlow, 5.6 * std::sqrt(7.0), 1e-6);
    EXPECT_FLOAT_EQ(project.SystemData.CalculatedFlowRate, float(project.CalculationData.DemandFlow));
}

TEST_F(RunTest, SizedDiametersGoOnlyIntoRowsTheProgramSized)
{
    ThreePipeLine();
    Row(1, "1", "2", 10.0f, 0.0f).BegIsInflow = 1;  // the inflow section, matched as 10000 - 2
    Row(2, "2", "3", 10.0f, 0.0f).FittingCounts[1] = 1;
    project.PipeDataRows[3].Diameter = 1.25f;  // given
    state.UnitSystem = 1;
    fakes.log.answers.push_back(EngineAnswer::Yes);
    Calculate();
    ASSERT_EQ(state.CalculationError, 0) << (Texts().empty() ? "" : Texts().back());
    const int pressure = Index("pipeData.Command UpdatePressure");
    const int diameter = Index("pipeData.Command UpdateAutoSizedDiameter");
    ASSERT_GE(pressure, 0);
    EXPECT_GT(diameter, pressure);
    EXPECT_GT(project.PipeDataRows[1].Diameter, 0);
    EXPECT_GT(project.PipeDataRows[2].Diameter, 0);
    EXPECT_FLOAT_EQ(project.PipeDataRows[3].Diameter, 1.25f);
    EXPECT_EQ(project.PipeDataRows[2].DiameterGiven, 0);
    // The row's equivalent length follows the new diameter (one elbow of 5 ft).
    EXPECT_FLOAT_EQ(project.PipeDataRows[2].TotalEquivLength, 15.0f);
    EXPECT_EQ(state.AutoSizeRequested, 0);
    // SI shown: the window goes to US units around the steps and back.
    EXPECT_TRUE(fakes.log.Has("calculation.ShowInUnitGroup 0"));
    EXPECT_TRUE(fakes.log.Has("calculation.ShowInUnitGroup 1"));
    EXPECT_TRUE(fakes.log.Has("calculation.SetResultsGridRows 13"));
}

TEST_F(RunTest, AFailedOrCancelledRunWritesNothingBack)
{
    const struct {
        const char* what;
        std::function<void(SolverContext&)> solve;
        int cancelled;
    } cases[] = {
        {"too many iterations",
         [](SolverContext& c) {
             c.host.ShowMessage("Maximum Iterations Exceeded");
             c.state.CalculationError = 1;
         },
         0},
        {"cancel", [this](SolverContext&) { fakes.progress.cancel = true; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePipeLine();
        project.PipeDataRows[2].BegNode = "02";  // the table build normalises this text
        project.PipeDataRows[1].EndNode = "02";
        project.PipeResults[1].ResultBegNode = 77;
        project.PipeResults[1].ResultFlowRate = 12.5;
        state.InputsChanged = -1;
        fakes.progress.cancel = false;
        fakes.log.events.clear();
        const std::string before = Fingerprint();
        engine.SetNetworkSolve([&](SolverContext& ctx, const std::function<int()>& size) {
            StandInSolve(ctx, size);
            c.solve(ctx);
        });
        Calculate();
        EXPECT_EQ(state.CalculationError, 1);
        EXPECT_EQ(state.CalculationCancelled, c.cancelled);
        EXPECT_EQ(Fingerprint(), before);
        EXPECT_EQ(state.InputsChanged, -1);
        EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
        EXPECT_FALSE(fakes.log.Has("calculation.FillSolutionTab"));
        EXPECT_FALSE(engine.RunInProgress());
    }
}

// A sizing solve, or a Demand solve to a design density, that fails is tried
// once more from the state it started from, with the second attempt's rules;
// the first attempt's messages and its closing of the progress window are not
// shown. Any other solve is tried once.
TEST_F(RunTest, AFailedSizingOrDensitySolveIsTriedOnceMoreFromTheSameStart)
{
    const struct {
        const char* what;
        bool sizing;
        int failingAttempts;
        int solves;
        int messages;
        bool cancel = false;  // the user cancels during the first attempt
        float density = 0;
    } cases[] = {
        {"sizing, the second attempt solves", true, 1, 2, 0},
        {"sizing, both attempts fail", true, 2, 2, 1},
        {"no sizing, no density", false, 1, 1, 1},
        {"sizing, cancelled: what it said stands", true, 1, 1, 1, true},
        {"a design density, the second attempt solves", false, 1, 2, 0, false, 0.2f},
        {"a design density, both attempts fail", false, 2, 2, 1, false, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePipeLine();
        project.SystemData.MinimumDesiredDensity = c.density;
        project.PipeDataRows[2].Diameter = c.sizing ? 0.0f : 2.0f;
        state.InputsChanged = -1;
        fakes.log.events.clear();
        fakes.log.messages.clear();
        fakes.progress.cancel = false;
        if (c.sizing) fakes.log.answers.push_back(EngineAnswer::Yes);
        std::vector<bool> second;
        std::vector<double> firstLength;
        std::vector<bool> progressOpen;
        engine.SetNetworkSolve([&](SolverContext& ctx, const std::function<int()>& size) {
            second.push_back(ctx.solver.Mends.SecondAttempt);
            progressOpen.push_back(fakes.progress.open);
            firstLength.push_back(ctx.project.CalcPipes[1].TotalLength);
            StandInSolve(ctx, size);
            if (static_cast<int>(second.size()) <= c.failingAttempts) {
                ctx.project.CalcPipes[1].TotalLength += 100;  // what a failed attempt leaves behind
                ctx.host.ShowMessage("Maximum Iterations Exceeded");
                ctx.host.CloseProgress();
                ctx.state.CalculationError = 1;
                if (c.cancel) fakes.progress.cancel = true;
            }
        });
        Calculate();
        ASSERT_EQ(static_cast<int>(second.size()), c.solves);
        EXPECT_FALSE(second[0]);
        if (c.solves == 2) {
            EXPECT_TRUE(second[1]);
            EXPECT_EQ(firstLength[1], firstLength[0]);
            EXPECT_TRUE(progressOpen[1]);
        }
        EXPECT_EQ(state.CalculationError, c.failingAttempts >= c.solves ? 1 : 0);
        EXPECT_EQ(state.CalculationCancelled, c.cancel ? 1 : 0);
        EXPECT_EQ(static_cast<int>(Texts().size()), c.messages);
        if (state.CalculationError == 0 && c.sizing) {
            EXPECT_TRUE(fakes.log.Has("pipeData.Command UpdateAutoSizedDiameter"));
        }
    }
}

// A solve that ends with a pressure nobody gave, with nothing flowing, with a
// head the supply cannot reach or with flows that do not balance is a failed
// calculation: one message, and nothing of it reaches the project.
TEST_F(RunTest, ASolvedResultWithANegativeInflowPressureOrNoFlowFails)
{
    const char* advice = "  The calculation has failed: please check the inflow node and the network.";
    const struct {
        const char* what;
        bool supply;
        std::function<void(SolverContext&)> spoil;
        std::string message;
    } cases[] = {
        {"Supply, the inflow node below zero", true,
         [](SolverContext& c) {
             for (int k = 1; k <= c.project.NodeCount; ++k)
                 if (c.project.NodeTable[k].NodeNumber == InflowNodeNumber) c.project.NodeTable[k].Pressure = -335.966;
         },
         std::string("The calculated pressure at the inflow node 1 is -335.97 psi, a pressure that was not given.") +
             advice},
        {"Demand, the most demanding node below zero", false,
         [](SolverContext& c) { c.solver.CurrentHMDPressure = -2.5; },
         std::string("The calculated pressure at the most demanding node 4 is -2.50 psi, a pressure that was not "
                     "given.") +
             advice},
        {"Supply, nothing flows", true,
         [](SolverContext& c) {
             for (int p = 1; p <= c.project.CalcPipeCount; ++p) c.project.CalcPipes[p].FlowRate = 0;
             c.solver.TotalSprinklerFlow = 0;
         },
         std::string("No water flows into the network at the inflow node 1.") + advice},
        {"Supply, a sprinkler out of reach", true,
         [](SolverContext& c) {
             for (int k = 1; k <= c.project.NodeCount; ++k)
                 if (c.project.NodeTable[k].NodeNumber == 4) c.project.NodeTable[k].Pressure = -1.25;
         },
         std::string("The supply cannot reach 1 of the 1 open sprinklers, which do not flow: the lowest is at node 4, "
                     "at a calculated pressure of -1.25 psi.") +
             advice},
        {"Demand, flows that do not balance", false,
         [](SolverContext& c) {
             for (int k = 1; k <= c.project.NodeCount; ++k)
                 if (c.project.NodeTable[k].NodeNumber == 3) c.project.NodeTable[k].FlowImbalance = -5;
         },
         std::string("The calculated flows do not balance: at node 3 they differ by -5.00 gpm, more than the 0.30 gpm "
                     "a solution may leave there.") +
             advice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePipeLine();
        CalculationRecord& cd = project.CalculationData;
        cd.DemandMode = c.supply ? 0 : -1;
        cd.SupplyMode = c.supply ? -1 : 0;
        cd.InflowResidualPressure[0] = 50;
        state.InputsChanged = -1;
        fakes.log.events.clear();
        fakes.log.messages.clear();
        const std::string before = Fingerprint();
        engine.SetNetworkSolve([&](SolverContext& ctx, const std::function<int()>& size) {
            StandInSolve(ctx, size);
            c.spoil(ctx);
        });
        Calculate();
        EXPECT_EQ(state.CalculationError, 1);
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts().front(), c.message);
        EXPECT_EQ(Fingerprint(), before);
        EXPECT_EQ(state.InputsChanged, -1);
        EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
        EXPECT_FALSE(fakes.log.Has("calculation.FillSolutionTab"));
    }
}

TEST_F(RunTest, GuardsOfTheTableBuildBecomeMessages)
{
    ThreePipeLine();
    Row(5, "7", "8");  // rows 4 is blank between pipes
    project.CalcPipeRows[5] = {};
    EXPECT_EQ(engine.BuildNodeAndPipeTables(), BuildOutcome::BlankRowsBetweenPipes);
    Calculate();
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_NE(std::find(Texts().begin(), Texts().end(),
                        "No blank rows permitted for a calculation.  Please sort pipes or delete blank pipe(s)."),
              Texts().end());
}

TEST_F(RunTest, SolverMissingFailsTheRun)
{
    ThreePipeLine();
    engine.SetNetworkSolve({});
    Calculate();
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
}

// Supply mode with a pump on its curve: the flows come from a script, one
// entry per solve.
class PumpRunTest : public RunTest {
public:
    PumpRunTest()
    {
        CalculationRecord& cd = project.CalculationData;
        cd.DemandMode = 0;
        cd.SupplyMode = -1;
        cd.InflowResidualPressure[0] = 50;
        cd.PumpCoefficients = {100, -0.01, 0, 0, 0};
        // The scripted flows answer none of the pressures: the run is told its
        // pressures are known only to within 1000 psi, so that the end check
        // of its stored tables lets them stand.
        cd.MaxNodePressureImbalance = 1000;
        Row(1, "1", "5").BegIsInflow = 1;
        PipeDataRow& pump = Row(2, "5", "6", 0.0f, 0.0f);
        pump.Material = MaterialFirePump;
        pump.MeterLoss = -4.0f;
        Row(3, "6", "7");
        Row(4, "7", "8").EndKFactor = "5.6";
        engine.SetNetworkSolve([this](SolverContext& c, const std::function<int()>& size) {
            StandInSolve(c, size);
            const double q = solves < int(flows.size()) ? flows[std::size_t(solves)] : flows.back() + solves;
            ++solves;
            for (int p = 1; p <= c.project.CalcPipeCount; ++p)
                c.project.CalcPipes[p].FlowRate = c.project.CalcPipes[p].BegNode.trimmed() == "5" &&
                                                          c.project.CalcPipes[p].EndNode.trimmed() == "10000"
                                                      ? -q
                                                      : q;
        });
    }
    std::vector<double> flows;
    int solves = 0;
};

TEST_F(PumpRunTest, PassesRepeatUntilThePumpInflowSettlesThenWriteBackInTheSecondCall)
{
    flows = {500, 500.2, 500.25};
    state.CalculationCancelled = 0;
    state.CalculationError = 0;
    engine.PerformCalculation();
    ASSERT_EQ(state.CalculationError, 0) << (Texts().empty() ? "" : Texts().back());
    EXPECT_EQ(solves, 3);
    EXPECT_EQ(state.PumpCurveActive, -1);
    EXPECT_TRUE(engine.FinishingDeferred());
    EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
    // The options were checked once: one topology pass, one commit.
    EXPECT_EQ(std::count(fakes.log.events.begin(), fakes.log.events.end(), "calculation.CommitOptions"), 1);
    // The curve marker is back for the next calculation; the records keep the boost.
    double marker = 0, shown = 0;
    for (int p = 1; p <= project.CalcPipeCount; ++p)
        if (project.CalcPipes[p].Material == MaterialFirePump) marker = project.CalcPipes[p].DeviceLoss;
    for (int r = 1; r <= project.CalcPipeCount; ++r)
        if (project.PipeResults[r].ResultKind == 2) shown = project.PipeResults[r].ResultDeviceLoss;
    EXPECT_DOUBLE_EQ(marker, -4.0);
    EXPECT_DOUBLE_EQ(shown, 100 - 0.01 * 500.25);
    EXPECT_DOUBLE_EQ(engine.tables().PumpBoostUsed, shown);

    engine.PerformCalculation();
    EXPECT_EQ(solves, 3);
    EXPECT_TRUE(fakes.log.Has("pipeData.Command UpdatePressure"));
    EXPECT_EQ(state.PumpCurveActive, 0);
    EXPECT_EQ(state.InputsChanged, 0);
}

TEST_F(PumpRunTest, APumpThatNeverSettlesEndsTheRunAfterFiftyPasses)
{
    flows = {500};  // each further solve adds a gallon
    Calculate();
    EXPECT_EQ(solves, 50);
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_EQ(Texts().back(),
              "The flow entering the fire pump did not settle within 50 calculation passes.  Please check the pump "
              "curve data.");
    EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
    EXPECT_EQ(state.InputsChanged, -1);
}

TEST_F(PumpRunTest, ASprinklerAheadOfThePumpFailsTheRun)
{
    flows = {500};
    Row(1, "5", "1").EndIsInflow = 1;
    project.PipeDataRows[1].BegIsInflow = 0;
    project.PipeDataRows[1].BegKFactor = "5.6";
    Calculate();
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_EQ(solves, 1) << ::testing::PrintToString(Texts());
    EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
    EXPECT_EQ(project.PipeResults[1].ResultKind, 0);
}

// A fault thrown inside the solve, at each solve a sound run of the design
// makes, or in the run's finishing pass: the command tells it, and the run
// leaves the project as it was to the byte, no run in progress (so that a Supply save adds no pump boost to the
// inflow pressures) and no finishing pass waiting; the next calculation
// answers as on a fresh start.
TEST_F(RunTest, AFaultInsideTheSolveLeavesTheProjectAsItWasAndNoRunInProgress)
{
    WriteTestLibrary(folder);
    const struct {
        const char* what;
        std::function<void(Project&)> make;
    } designs[] = {
        {"a tree", [](Project& p) { MakeTreeProject(p, 2, 3, false); }},
        {"a tree with its branch pipes to size", [](Project& p) { MakeTreeProject(p, 2, 3, true); }},
        {"two area groups peaking",
         [](Project& p) {
             MakeTwoGroupTreeProject(p, "A", "B");
             p.CalculationData.AutomaticPeaking = 1;
         }},
        {"a fixed 30 psi pump in Supply",
         [](Project& p) {
             MakeTreeProject(p, 2, 3, false);
             MakeNegativePumpCurveSupplyRun(p, 1);
             p.PipeDataRows[1].MeterLoss = 30;
         }},
        {"a pump on its curve in Supply",
         [](Project& p) {
             MakeTreeProject(p, 2, 3, false);
             MakeNegativePumpCurveSupplyRun(p, 1);
             p.CalculationData.PumpCoefficients = {40, -0.01, 0, 0, 0};
         }},
    };
    struct Fault : std::runtime_error {
        Fault() : std::runtime_error("a fault in the solve") {}
    };
    for (const auto& d : designs) {
        SCOPED_TRACE(d.what);
        int solves = 0, faultAt = 0;
        engine.SetNetworkSolve([&](SolverContext& c, const std::function<int()>& size) {
            SolveNetwork(c, size);
            if (++solves == faultAt) throw Fault();
        });
        auto fresh = [&] {
            project = Project{};
            d.make(project);
            state = ProgramState{};
            fakes.log.events.clear();
            fakes.log.messages.clear();
            fakes.log.answers.assign(4, EngineAnswer::Yes);  // pipes left to size are sized
        };
        fresh();
        const std::string entered = EncodeProjectFile(project, state).value();
        Calculate();
        ASSERT_EQ(state.CalculationError, 0) << ::testing::PrintToString(Texts());
        const std::string solved = EncodeProjectFile(project, state).value();
        const int sound = solves;
        for (faultAt = 1; faultAt <= sound; ++faultAt) {
            SCOPED_TRACE("the fault in solve " + std::to_string(faultAt) + " of " + std::to_string(sound));
            fresh();
            solves = 0;
            Calculate();
            EXPECT_EQ(state.CalculationError, 1);
            EXPECT_EQ(state.CalculationInProgress, 0);
            EXPECT_FALSE(engine.RunInProgress());
            EXPECT_FALSE(engine.FinishingDeferred());
            EXPECT_EQ(state.PumpCurveActive, 0);
            EXPECT_FALSE(fakes.log.Has("pipeData.Command UpdatePressure"));
            EXPECT_TRUE(EncodeProjectFile(project, state).value() == entered);
            const int failedAt = faultAt;
            faultAt = 0;
            fakes.log.answers.assign(4, EngineAnswer::Yes);
            state.CalculationError = 0;
            Calculate();
            EXPECT_EQ(state.CalculationError, 0) << ::testing::PrintToString(Texts());
            EXPECT_TRUE(EncodeProjectFile(project, state).value() == solved);
            faultAt = failedAt;
        }
        // A fault in the finishing pass (deferred by a pump on its curve in
        // Supply) puts the project back as the run found it too, not as the
        // pass found it.
        SCOPED_TRACE("a fault in the finishing pass");
        fresh();
        faultAt = 0;
        fakes.pipeData.failOn = "UpdatePressure";
        Calculate();
        fakes.pipeData.failOn.clear();
        EXPECT_EQ(state.CalculationError, 1);
        EXPECT_FALSE(engine.RunInProgress());
        EXPECT_FALSE(engine.FinishingDeferred());
        EXPECT_EQ(state.PumpCurveActive, 0);
        EXPECT_TRUE(EncodeProjectFile(project, state).value() == entered);
    }
}

}  // namespace
}  // namespace quella::testing

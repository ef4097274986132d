/*
 * Runs SolveNetwork from start to finish on hand-made and generated networks and checks the
 * pressures, flows, messages and progress it leaves behind. A test loads a network into a Solve,
 * picks the mode and pressure with Options, calls Run, and then reads the results back from the
 * shared fixture and from the recording host. The expected values are hand figures, a reference
 * solver's results or the output of an earlier run. Options has to follow the load, because it
 * reads the inflow node's real number from the project. The host also acts on the solve: it can
 * set the cancel flag in the same state the solver uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/solve_network.h"
#include "engine/solver_steps.h"
#include "reference_solver.h"
#include "solver_test_network.h"

namespace quella {
namespace {

// Records what the solve shows and presses Cancel at a chosen yield.
class SolveHost : public test::RecordingSolverHost {
public:
    explicit SolveHost(ProgramState& state) : state_(state) {}
    void Yield() override
    {
        ++yields;
        // The count goes up before the test, so cancelAtYield = 1 cancels at the very first yield.
        // With >= the flag would be set again at later yields if the solve carried on.
        if (cancelAtYield > 0 && yields >= cancelAtYield) state_.CalculationCancelled = 1;
    }
    void ShowProgressValue(double stage) override { stages.push_back(stage); }
    void ShowStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
    bool ShowIterationsLive() const override { return live; }
    void ShowLiveSubTitle(std::string_view text) override { subTitles.emplace_back(text); }
    void SendLiveCommand(std::string_view word) override { liveCommands.emplace_back(word); }
    void DisableDisplayingButton() override { ++displayingDisabled; }

    int yields = 0;
    int cancelAtYield = 0;  // 0 = never
    bool live = false;
    int displayingDisabled = 0;
    std::vector<double> stages;
    std::vector<std::string> statusTexts, subTitles, liveCommands;

private:
    ProgramState& state_;
};

// One network with all that is needed to solve it. The host binds a reference to f.state, so f
// must stay declared before host.
struct Solve {
    test::SolverFixture f;
    SolveHost host{f.state};

    explicit Solve(const test::TestNetwork& net) { f.Load(net); }

    SolverContext Context()
    {
        return SolverContext{f.project, f.state, f.solver, host, f.sorted, f.countedPipes, f.cValues};
    }

    // The one pressure argument has two meanings: in Demand mode it is the minimum at the HMD
    // node, in Supply mode the residual pressure at the inflow. The field of the other mode is set
    // to 0.
    void Options(bool demand, double pressure, double tolerance = 0.0005)
    {
        auto& cd = f.project.CalculationData;
        // Flags in the project data are integers with -1 for true, and exactly one of the two
        // modes is on.
        cd.DemandMode = demand ? -1 : 0;
        cd.SupplyMode = demand ? 0 : -1;
        cd.MinHMDPressure = demand ? static_cast<float>(pressure) : 0.0f;
        cd.InflowNodes = {f.project.RealFirstInflowNodeNumber, 0, 0};
        cd.InflowResidualPressure = {demand ? 0.0 : pressure, 0, 0};
        cd.UseMaxImbalance = -1;
        cd.MaxNodePressureImbalance = tolerance;
        cd.InitialDampingFactor = 5;
        cd.MinimumDampingFactor = 2;
        f.project.SystemData.DefaultKFactor = 5.6f;
    }

    // What the Calculate command and the run do around the solve.
    void Run()
    {
        // Both flags are cleared here so that a second Run on the same Solve does not start with
        // the outcome of the first.
        f.state.CalculationError = 0;
        f.state.CalculationCancelled = 0;
        f.solver.BeginCalculation();
        f.solver.ProgressStage = 10;
        auto c = Context();
        SolveNetwork(c);
    }

    // The node table holds the inflow under InflowNodeNumber, not under its real number, so that
    // one number is translated before the search. Table entries count from 1.
    const NodeRecord& Node(int real) const
    {
        const int n = real == f.project.RealFirstInflowNodeNumber ? InflowNodeNumber : real;
        for (int i = 1; i <= f.project.NodeCount; ++i)
            if (f.project.NodeTable[i].NodeNumber == n) return f.project.NodeTable[i];
        // An unknown number gives a shared default record. It is static because the method returns
        // a reference, which must outlive the call.
        static NodeRecord none;
        return none;
    }
    double Pressure(int real) const { return Node(real).Pressure; }
    // Flow of the calculation pipe joining two real node numbers, lower to higher engine number.
    double InflowFlow() const
    {
        // Returns the first pipe found at the inflow node, so it is the whole supply only when a
        // single pipe leaves the inflow. The sign is turned when the inflow is the pipe's end
        // node, which makes flow into the system positive.
        for (int j = 1; j <= f.project.CalcPipeCount; ++j) {
            const CalcPipeRecord& r = f.project.CalcPipes[j];
            if (r.EndNode.trimmed() == "10000") return -r.FlowRate;
            if (r.BegNode.trimmed() == "10000") return r.FlowRate;
        }
        // NAN makes an EXPECT_NEAR on the result fail, where a 0 could pass for a real flow.
        return NAN;
    }
};

test::TestNetwork FourNodes(double density = 0)
{
    test::TestNetwork net;
    net.inflow = 1;
    // Only the sign of density counts here: a positive one gives both sprinklers an area of 130.
    // The density itself is set on the project by the test.
    const double area = density > 0 ? 130 : 0;
    net.nodes = {{1, 0}, {2, 10}, {3, 10, 5.6, 0, area}, {4, 10, 5.6, 0, area}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 1.049, 10}, {2, 4, 1.049, 15}};
    return net;
}

TEST(SolveNetworkTest, FourNodeSupplyGivesTheHandFigures)
{
    Solve s(FourNodes());
    s.Options(false, 50);
    s.host.live = true;
    s.Run();
    ASSERT_EQ(s.f.state.CalculationError, 0) << (s.host.messages.empty() ? "" : s.host.messages[0]);
    // Of the 50 psi at the inflow, about 4.33 goes to the 10 ft rise and about 0.99 to friction,
    // which leaves 44.676.
    EXPECT_NEAR(s.Pressure(2), 44.676, 0.005);
    EXPECT_NEAR(s.Pressure(3), 40.855, 0.005);
    // Nodes 3 and 4 differ only in pipe length, 10 against 15, so node 4 ends lower and becomes
    // the HMD node.
    EXPECT_NEAR(s.Pressure(4), 39.164, 0.005);
    EXPECT_NEAR(s.Pressure(1), 50, 1e-9);
    // The HMD node of a Supply solve is the lowest-pressure sprinkler.
    EXPECT_EQ(s.f.solver.CurrentHMDNode, 4);
    EXPECT_EQ(s.host.displayingDisabled, 1);
    ASSERT_FALSE(s.host.statusTexts.empty());
    EXPECT_EQ(s.host.statusTexts.back(), "Employing Supply Mode with 3 pipes and 4 nodes");
    // Progress: 30 after the set-up, 50 after each iteration run.
    ASSERT_GE(s.host.stages.size(), 2u);
    EXPECT_EQ(s.host.stages.front(), 30);
    EXPECT_EQ(s.host.stages.back(), 50);
    EXPECT_EQ(s.f.solver.ProgressStage, 50);
    // The live window: "-" for the HMD node in Supply mode, and before every
    // iteration an empty word and then the drawing command.
    ASSERT_FALSE(s.host.subTitles.empty());
    EXPECT_EQ(s.host.subTitles.front(), "-");
    ASSERT_GE(s.host.liveCommands.size(), 2u);
    EXPECT_EQ(s.host.liveCommands.size(), 2u * static_cast<std::size_t>(s.f.solver.Mends.SolveIterations));
    EXPECT_EQ(s.host.liveCommands[0], "");
    EXPECT_EQ(s.host.liveCommands[1], "Sending Data to Displaying Screen");
}

TEST(SolveNetworkTest, FourNodeDemandHoldsTheLowestSprinklerAtTheMinimum)
{
    Solve s(FourNodes());
    s.Options(true, 7);
    s.Run();
    ASSERT_EQ(s.f.state.CalculationError, 0) << (s.host.messages.empty() ? "" : s.host.messages[0]);
    EXPECT_EQ(s.f.solver.CurrentHMDNode, 4);
    EXPECT_NEAR(s.Pressure(4), 7.000, 0.0005);
    EXPECT_GT(s.Pressure(3), 7.0);
    EXPECT_NEAR(s.Pressure(1), 12.65, 0.005);
    // Node 4 gives 5.6 x sqrt(7) = 14.82, so node 3 gives the other 15.17, which takes about 7.34
    // psi. That agrees with node 3 lying above the minimum.
    EXPECT_NEAR(s.InflowFlow(), 29.99, 0.005);
    // The reference is told which node is the HMD, so it checks the pressures but not the choice
    // of node; the test of CurrentHMDNode does that.
    const test::ReferenceResult ref = test::SolveReferenceDemand(FourNodes(), 4, 7);
    ASSERT_TRUE(ref.converged);
    for (int n : {1, 2, 3}) EXPECT_NEAR(s.Pressure(n), ref.pressure.at(n), 0.01) << n;
    EXPECT_EQ(s.host.statusTexts.back(), "Employing Demand Mode with 3 pipes and 4 nodes using node 4 as HMD");
}

TEST(SolveNetworkTest, DensityRaisesTheHMDTargetUntilEverySprinklerDeliversIt)
{
    Solve s(FourNodes(0.15));
    s.Options(true, 7);
    // The density is entered in both the system data and the calculation data.
    s.f.project.SystemData.MinimumDesiredDensity = 0.15f;
    s.f.project.CalculationData.MinDesiredDensity = 0.15f;
    s.Run();
    ASSERT_EQ(s.f.state.CalculationError, 0) << (s.host.messages.empty() ? "" : s.host.messages[0]);
    EXPECT_EQ(s.f.solver.CurrentHMDNode, 4);
    // The density needs 0.15 x 130 = 19.5 from each sprinkler, and (19.5 / 5.6)^2 = 12.125 psi,
    // which replaces the 7 psi asked for.
    EXPECT_NEAR(s.Pressure(4), 12.125, 0.03);
    EXPECT_NEAR(s.Pressure(1), 18.655, 0.03);
    EXPECT_NEAR(s.InflowFlow(), 39.45, 0.03);
    // Both sprinklers deliver at least the density.
    for (int n : {3, 4}) EXPECT_GE(s.Node(n).SprinklerFlow / 130.0, 0.15 - 0.0002) << n;
}

TEST(SolveNetworkTest, MeterAheadOfTheFirstPipeAddsItsLossAtTheInflow)
{
    test::TestNetwork net = FourNodes();
    net.nodes.push_back({5, 0});
    // This must come before the insert, which moves the old first pipe to index 1. Node 5 has the
    // inflow's elevation, so the pressure difference between the two is the meter's loss alone.
    net.pipes[0].a = 5;  // inflow 1 -> meter -> 5 -> pipe -> 2
    net.pipes.insert(net.pipes.begin(), test::TestPipe{1, 5, 2.067, 0, MaterialMeter, 5.0});
    Solve s(net);
    s.Options(true, 7);
    s.Run();
    ASSERT_EQ(s.f.state.CalculationError, 0) << (s.host.messages.empty() ? "" : s.host.messages[0]);
    EXPECT_NEAR(s.Pressure(4), 7.0, 0.0005);
    EXPECT_NEAR(s.Pressure(1) - s.Pressure(5), 5.0, 0.1);
    EXPECT_NEAR(s.Pressure(1), 12.65 + 5.0, 0.1);
    EXPECT_NEAR(s.InflowFlow(), 29.99, 0.02);
}

TEST(SolveNetworkTest, GeneratedTreesAndGridsAgreeWithTheReferenceInSupplyMode)
{
    struct Case {
        bool grid;
        int branches, flowing;
    };
    // About 100, 300 and 1000 pipes each, lines of 8 sprinklers; in the larger
    // systems a design area of 8 lines flows.
    for (const Case& k : {Case{false, 11, 0}, Case{true, 9, 0}, Case{false, 33, 8}, Case{true, 27, 8},
                          Case{false, 111, 8}, Case{true, 91, 8}}) {
        const test::TestNetwork net =
            k.grid ? test::MakeGrid(k.branches, 8, k.flowing) : test::MakeTree(k.branches, 8, k.flowing);
        // The reference has to converge first, otherwise a difference would say nothing about the
        // solver under test.
        const test::ReferenceResult ref = test::SolveReferenceSupply(net, 80);
        ASSERT_TRUE(ref.converged) << k.grid << " " << net.pipes.size() << " " << ref.iterations;
        Solve s(net);
        // The tolerance is a fifth of the default 0.0005, while the pressures are compared to
        // within 0.01.
        s.Options(false, 80, 0.0001);
        s.Run();
        const std::string what = (k.grid ? "grid " : "tree ") + std::to_string(s.f.project.CalcPipeCount);
        ASSERT_EQ(s.f.state.CalculationError, 0) << what << " " << (s.host.messages.empty() ? "" : s.host.messages[0])
                                                 << " " << s.f.solver.Mends.SolveIterations;
        double worst = 0;
        for (const test::TestNode& n : net.nodes)
            worst = std::max(worst, std::fabs(s.Pressure(n.number) - ref.pressure.at(n.number)));
        EXPECT_LT(worst, 0.01) << what;
    }
}

TEST(SolveNetworkTest, DemandOnAGridAndATreeAgreesWithTheReference)
{
    for (const test::TestNetwork& net : {test::MakeGrid(6, 6), test::MakeTree(11, 8), test::MakeTree(33, 8, 8)}) {
        Solve s(net);
        s.Options(true, 7);
        s.Run();
        ASSERT_EQ(s.f.state.CalculationError, 0);
        const int hmd = s.f.solver.CurrentHMDNode;
        EXPECT_NEAR(s.Pressure(hmd), 7.0, 0.0005);
        // The HMD node is the lowest-pressure sprinkler.
        for (const test::TestNode& n : net.nodes) {
            // Nodes without a K-factor are no sprinklers and may lie below the minimum, so they
            // are left out.
            if (n.k != 0) {
                EXPECT_GE(s.Pressure(n.number), 7.0 - 0.011) << n.number;
            }
        }
        const test::ReferenceResult ref = test::SolveReferenceDemand(net, hmd, 7);
        ASSERT_TRUE(ref.converged);
        for (const test::TestNode& n : net.nodes)
            EXPECT_NEAR(s.Pressure(n.number), ref.pressure.at(n.number), 0.01) << n.number;
    }
}

TEST(SolveNetworkTest, TheSameDataSolvedTwiceGiveIdenticalResults)
{
    for (bool demand : {false, true}) {
        Solve s(test::MakeGrid(5, 5));
        s.Options(demand, demand ? 7 : 60);
        s.Run();
        ASSERT_EQ(s.f.state.CalculationError, 0);
        // The copy includes the unused entry 0, so first[i] matches NodeTable[i]. It is taken
        // before the reload overwrites the table.
        const std::vector<NodeRecord> first(s.f.project.NodeTable.begin(),
                                            s.f.project.NodeTable.begin() + s.f.project.NodeCount + 1);
        const auto imbalances = s.f.project.FinalImbalances;
        // The same fixture is used again, so anything that Load and BeginCalculation leave in the
        // solver is present in the second run. The exact comparisons below would show its effect
        // down to the last bit.
        s.f.Load(test::MakeGrid(5, 5));
        s.Run();
        for (int i = 1; i <= s.f.project.NodeCount; ++i) {
            EXPECT_EQ(s.f.project.NodeTable[i].Pressure, first[i].Pressure) << demand << " " << i;
            EXPECT_EQ(s.f.project.NodeTable[i].SprinklerFlow, first[i].SprinklerFlow) << demand << " " << i;
        }
        EXPECT_EQ(s.f.project.FinalImbalances, imbalances);
    }
}

TEST(SolveNetworkTest, ANetworkThatNeverConvergesEndsWithTheMessage)
{
    // A tolerance no iteration can meet keeps every iteration run unconverged;
    // a solve's runs end at one run's hard limit, a second attempt's at twice it.
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        Solve s(FourNodes());
        s.Options(false, 50, -1);
        // Run calls BeginCalculation after this, so the mark has to survive that call for the
        // doubled limit to apply.
        s.f.solver.Mends.SecondAttempt = second;
        s.Run();
        EXPECT_EQ(s.f.state.CalculationError, 1);
        ASSERT_EQ(s.host.messages.size(), 1u);
        EXPECT_EQ(s.host.messages[0], "Maximum Iterations Exceeded");
        // The count ends one past the limit: 30002 for a first attempt and 60003 for a second.
        EXPECT_EQ(s.f.solver.Mends.SolveIterations, (second ? 2 : 1) * 30001 + 1);
    }
}

TEST(SolveNetworkTest, CancelReturnsAtOnce)
{
    for (int at : {1, 2, 5}) {
        Solve s(test::MakeGrid(4, 4));
        s.Options(true, 7);
        s.host.cancelAtYield = at;
        s.Run();
        // Equality shows that the solve does not yield again after the cancel. A cancelled solve
        // counts as neither an error nor a finished run, hence no message, no error flag and no
        // disabled button.
        EXPECT_EQ(s.host.yields, at) << at;
        EXPECT_TRUE(s.host.messages.empty());
        EXPECT_EQ(s.host.displayingDisabled, 0);
        EXPECT_EQ(s.f.state.CalculationError, 0);
    }
}

}  // namespace
}  // namespace quella

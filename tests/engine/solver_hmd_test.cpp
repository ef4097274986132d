#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assembly.h"
#include "engine/density_target.h"
#include "engine/flowlaws.h"
#include "engine/solve_network.h"
#include "engine/solver_hmd.h"
#include "engine/solver_imbalance.h"
#include "engine/solver_steps.h"
#include "solver_test_network.h"

namespace quella {
namespace {

// Inflow 1 -> junction 2 -> sprinklers 3, 4 and 5, each on its own pipe.
test::TestNetwork ThreeSprinklers(const std::string& g3 = "", const std::string& g4 = "", const std::string& g5 = "")
{
    test::TestNetwork net;
    net.inflow = 1;
    net.nodes = {{1, 0}, {2, 10}, {3, 10, 5.6, 0, 130, g3}, {4, 10, 5.6, 0, 130, g4}, {5, 10, 5.6, 0, 130, g5}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 1.049, 10}, {2, 4, 1.049, 15}, {2, 5, 1.049, 12}};
    return net;
}

// The same three sprinklers under other numbers: the heads on the 10, 15 and
// 12 ft pipes are numbered heads[0], heads[1] and heads[2].
test::TestNetwork ThreeSprinklersNumbered(const std::array<int, 3>& heads)
{
    test::TestNetwork net;
    net.inflow = 1;
    net.nodes = {{1, 0}, {2, 10}};
    for (int h : heads) net.nodes.push_back({h, 10, 5.6, 0, 130});
    net.pipes = {{1, 2, 2.067, 20}, {2, heads[0], 1.049, 10}, {2, heads[1], 1.049, 15}, {2, heads[2], 1.049, 12}};
    return net;
}

// Every numbering of the three heads, the numbers 3, 4 and 5 and others far apart.
std::vector<std::array<int, 3>> HeadNumberings()
{
    std::vector<std::array<int, 3>> out;
    for (std::array<int, 3> n : {std::array<int, 3>{3, 4, 5}, std::array<int, 3>{900, 17, 301}}) {
        std::sort(n.begin(), n.end());
        do out.push_back(n);
        while (std::next_permutation(n.begin(), n.end()));
    }
    return out;
}

struct Steps {
    test::SolverFixture f;
    explicit Steps(const test::TestNetwork& net, double target = 7)
    {
        f.Load(net);
        f.solver.settings.SolveMode = DemandMode;
        f.solver.settings.HMDTargetPressure = target;
        f.project.CalculationData.DemandMode = -1;
        f.project.CalculationData.MinHMDPressure = static_cast<float>(target);
        f.project.SystemData.DefaultKFactor = 5.6f;
        auto c = f.Context();
        BuildPipeMatrix(c);
    }
    int OutletRow(int node)
    {
        for (int e = 1; e <= f.solver.ElementCount; ++e)
            if (f.solver.PipeMatrix[e][pm::OwnNode] == node && f.solver.PipeMatrix[e][pm::KFactor] != 0) return e;
        return 0;
    }
    void SetPressure(int node, double p)
    {
        for (int e = 1; e <= f.solver.ElementCount; ++e) {
            auto& row = f.solver.PipeMatrix[e];
            if (row[pm::OwnNode] == node) {
                row[pm::OwnPressure] = p;
                row[pm::OwnHead] = row[pm::ElevationHead] + p;
            }
        }
    }
    double Head(int node) { return f.solver.PipeMatrix[OutletRow(node)][pm::OwnHead]; }
};

TEST(HmdStepsTest, HoldMovesTheHMDOnlyForASprinklerClearlyBelowTheTarget)
{
    struct Case {
        double p3, p4, p5;
        int hmd;
    };
    // 0.005 below counts as meeting the target; 0.02 below moves the HMD node;
    // of 0.5 and 0.504 below, the first sets the bar and the second is lifted to it.
    for (const Case& k : {Case{8, 6.995, 9, 3}, Case{8, 6.98, 9, 4}, Case{6.5, 8, 6.496, 3}}) {
        Steps s(ThreeSprinklers());
        s.f.solver.CurrentHMDNode = 3;
        s.SetPressure(3, k.p3);
        s.SetPressure(4, k.p4);
        s.SetPressure(5, k.p5);
        auto c = s.f.Context();
        HoldHMDNode(c);
        EXPECT_EQ(s.f.solver.CurrentHMDNode, k.hmd) << k.p4;
        EXPECT_EQ(s.f.solver.CurrentHMDPressure, 7);
        // The HMD node is put at the target with its outlet flow, in every row.
        EXPECT_NEAR(s.Head(k.hmd), 0.433 * 10 + 7, 1e-12);
        EXPECT_NEAR(s.f.solver.CurrentHMDFlow, 5.6 * std::sqrt(7.0), 1e-5);
        for (int e = 1; e <= s.f.solver.ElementCount; ++e) {
            if (s.f.solver.PipeMatrix[e][pm::OtherNode] == k.hmd) {
                EXPECT_NEAR(s.f.solver.PipeMatrix[e][pm::OtherHead], 0.433 * 10 + 7, 1e-12);
            }
        }
    }
    // The lifted sprinkler of the last case keeps one head in all its rows.
    Steps s(ThreeSprinklers());
    s.SetPressure(3, 6.5);
    s.SetPressure(4, 8);
    s.SetPressure(5, 6.496);
    auto c = s.f.Context();
    HoldHMDNode(c);
    EXPECT_NEAR(s.f.solver.PipeMatrix[s.OutletRow(5)][pm::OwnPressure], 6.5, 1e-12);
    for (int e = 1; e <= s.f.solver.ElementCount; ++e) {
        if (s.f.solver.PipeMatrix[e][pm::OtherNode] == 5) {
            EXPECT_NEAR(s.f.solver.PipeMatrix[e][pm::OtherHead], 0.433 * 10 + 6.5, 1e-9);
        }
    }
}

TEST(HmdStepsTest, InitialChoiceTakesTheFirstSinglePipeSprinkler)
{
    Steps s(ThreeSprinklers());
    auto c = s.f.Context();
    ChooseInitialHMDNode(c);
    EXPECT_EQ(s.f.solver.CurrentHMDNode, 3);
    EXPECT_EQ(s.f.solver.PreviousHMDNode, 3);
    EXPECT_NEAR(s.Head(3), 0.433 * 10 + 7, 1e-12);
}

// The HMD steps choose a head by where it stands in the network, so that the
// same heads are chosen, lifted and locked however they are numbered: the
// first choice is the head on the shortest line, the hold walks the heads
// line by line, and a tie in density goes to the head that comes first.
TEST(HmdStepsTest, EveryNumberingChoosesHoldsAndLocksTheSameHeads)
{
    for (const std::array<int, 3>& n : HeadNumberings()) {
        const std::string numbering = std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]);
        {
            Steps s(ThreeSprinklersNumbered(n));
            auto c = s.f.Context();
            ChooseInitialHMDNode(c);
            EXPECT_EQ(s.f.solver.CurrentHMDNode, n[0]) << numbering;
        }
        {
            // 0.5 and 0.504 psi below the target on the 10 and 12 ft lines: the
            // line of less pipe sets the bar, the other is lifted to it.
            Steps s(ThreeSprinklersNumbered(n));
            s.f.solver.CurrentHMDNode = n[1];
            s.SetPressure(n[0], 6.5);
            s.SetPressure(n[1], 8);
            s.SetPressure(n[2], 6.496);
            auto c = s.f.Context();
            HoldHMDNode(c);
            EXPECT_EQ(s.f.solver.CurrentHMDNode, n[0]) << numbering;
            EXPECT_NEAR(s.Head(n[2]), 0.433 * 10 + 6.5, 1e-12) << numbering;
        }
        {
            Steps s(ThreeSprinklersNumbered(n));
            s.f.project.SystemData.MinimumDesiredDensity = 0.15f;
            for (int i = 1; i <= s.f.project.NodeCount; ++i) {
                NodeRecord& node = s.f.project.NodeTable[static_cast<std::size_t>(i)];
                if (node.NodeNumber == n[0]) node.Density = 0.16;
                if (node.NodeNumber == n[1] || node.NodeNumber == n[2]) node.Density = 0.14;
            }
            auto c = s.f.Context();
            LockLowestDensityNode(c);
            EXPECT_EQ(s.f.solver.LockedHMDNode, n[2]) << numbering;
        }
    }
}

TEST(HmdStepsTest, PeakingKeepsTheSprinklersOfEveryGroupOfTheHMDNode)
{
    struct Case {
        std::string hmdGroup;
        std::string g4, g5;
        bool keeps4, keeps5;
    };
    // "AB" belongs to groups A and B; an empty group is never taken out.
    for (const Case& k : {Case{"A", "AB", "B", true, false}, Case{"A", "", "C", true, false},
                          Case{"AB", "A", "AB", false, true}, Case{"", "A", "B", true, true}}) {
        Steps s(ThreeSprinklers(k.hmdGroup, k.g4, k.g5));
        s.f.solver.CurrentHMDNode = 3;
        auto c = s.f.Context();
        RestrictSprinklersToHMDGroup(c);
        EXPECT_EQ(s.f.solver.PeakingGroupText, k.hmdGroup);
        EXPECT_EQ(s.f.project.NodeTable[3].KFactor != 0, k.keeps4) << k.hmdGroup << "/" << k.g4;
        EXPECT_EQ(s.f.project.NodeTable[4].KFactor != 0, k.keeps5) << k.hmdGroup << "/" << k.g5;
        EXPECT_EQ(s.OutletRow(4) != 0, k.keeps4);
        EXPECT_NE(s.f.project.NodeTable[2].KFactor, 0);  // the HMD node itself
    }
}

TEST(HmdStepsTest, StoreAndLowestDensity)
{
    Steps s(ThreeSprinklers());
    auto c = s.f.Context();
    EXPECT_EQ(FindLowestDensity(c), 9999999.0f);  // nothing flows yet
    for (int e = 1; e <= s.f.solver.ElementCount; ++e) {
        auto& row = s.f.solver.PipeMatrix[e];
        row[pm::OwnPressure] = row[pm::OwnNode];
        row[pm::OwnHead] = row[pm::OwnNode] + 1;
        row[pm::OutletFlow] = row[pm::KFactor] != 0 ? 10 * row[pm::OwnNode] : 0;
        row[pm::Flow] = 100 + e;
    }
    StoreNodeAndPipeResults(c);
    EXPECT_EQ(s.f.project.NodeTable[3].Pressure, 4);
    EXPECT_EQ(s.f.project.NodeTable[3].HeadPressure, 5);
    EXPECT_EQ(s.f.project.NodeTable[3].SprinklerFlow, 40);
    EXPECT_EQ(s.f.solver.PipeMatrix[s.f.solver.ElementCount][pm::NonSprinklerFlow], -(100 + s.f.solver.ElementCount));
    EXPECT_NEAR(FindLowestDensity(c), 30.0 / 130.0, 1e-6);
    EXPECT_NEAR(s.f.project.NodeTable[4].Density, 50.0 / 130.0, 1e-12);
    // Each pipe record takes the flow of the row seen from its begin node.
    EXPECT_EQ(s.f.project.CalcPipes[1].BegNode.trimmed(), "2");
    EXPECT_EQ(s.f.project.CalcPipes[1].FlowRate, 101);
    EXPECT_NEAR(s.f.project.CalcPipes[1].Velocity, 0.4085 * 101 / (2.067 * 2.067), 1e-9);
}

TEST(DensityTargetTest, RequirementFromDensityAreaAndKFactor)
{
    struct Case {
        float density;
        std::string kText;
        double target;
    };
    // (0.1 x 130 / 5.6)² = 5.389 stays under the 7 psi minimum; 0.2 gives 21.556.
    for (const Case& k : {Case{0.1f, "Dflt", 7}, Case{0.2f, "5.6", 21.556}, Case{0.2f, "None", 7}}) {
        Steps s(ThreeSprinklers());
        s.f.project.SystemData.MinimumDesiredDensity = k.density;
        for (int r = 1; r <= s.f.countedPipes; ++r) s.f.project.PipeDataRows[r].EndKFactor = k.kText;
        s.f.solver.CurrentHMDNode = 3;
        for (int i = 3; i <= 5; ++i) s.f.project.NodeTable[i - 1].SprinklerFlow = 20;
        s.f.solver.ProgressStage = 30;
        auto c = s.f.Context();
        ComputeDensityTargetPressure(c);
        EXPECT_NEAR(s.f.solver.settings.HMDTargetPressure, k.target, 0.001) << k.kText;
        if (k.kText == "Dflt") {
            EXPECT_NEAR(s.f.solver.RequiredHMDPressure, std::pow(0.1 * 130 / 5.6, 2), 1e-4);
        }
    }
}

TEST(DensityTargetTest, LockTakesTheSprinklerOfLowestDensity)
{
    Steps s(ThreeSprinklers());
    s.f.project.SystemData.MinimumDesiredDensity = 0.15f;
    s.f.project.NodeTable[2].Density = 0.16;
    s.f.project.NodeTable[3].Density = 0.14;
    s.f.project.NodeTable[4].Density = 0.14;  // a tie goes to the head on the shorter pipe
    auto c = s.f.Context();
    LockLowestDensityNode(c);
    EXPECT_EQ(s.f.solver.LockedHMDNode, 5);
    // Every sprinkler above the density: no lock.
    s.f.project.NodeTable[3].Density = s.f.project.NodeTable[4].Density = 0.2;
    LockLowestDensityNode(c);
    EXPECT_EQ(s.f.solver.LockedHMDNode, 0);
}

TEST(ImbalanceTest, FlowImbalanceNeverLetsTwoInflowsCancelAndIsInGpm)
{
    Steps s(ThreeSprinklers());
    auto c = s.f.Context();
    // Node 2 receives 10 gpm from the inflow and 10 gpm from node 3 and sends
    // 20 gpm to node 4: balanced. Reversing node 3's pipe makes two inflows of
    // 10 gpm meet flows out of 20 + 10.
    auto setFlow = [&](int a, int b, double q) {
        for (int e = 1; e <= s.f.solver.ElementCount; ++e) {
            auto& row = s.f.solver.PipeMatrix[e];
            if (row[pm::OwnNode] == a && row[pm::OtherNode] == b) row[pm::Flow] = q;
            if (row[pm::OwnNode] == b && row[pm::OtherNode] == a) row[pm::Flow] = -q;
        }
    };
    for (int e = 1; e <= s.f.solver.ElementCount; ++e) s.f.solver.PipeMatrix[e][pm::OutletFlow] = 0;
    setFlow(InflowNodeNumber, 2, 10);
    setFlow(3, 2, 10);
    setFlow(2, 4, 20);
    s.f.solver.NotConverged = 0;
    const double balanced = MeasureFlowImbalance(c);
    // Nodes 3 and 4 have no outlet here, so they show their pipe flows.
    EXPECT_NEAR(balanced, 20, 1e-12);
    setFlow(2, 4, 0);
    setFlow(2, 5, 0);
    s.f.project.NodeTable[3].NonSprinklerFlow = 0;
    // Node 2 now takes in 10 + 10 and gives nothing: 20, not 0.
    EXPECT_NEAR(MeasureFlowImbalance(c), 20, 1e-12);

    // A node 0.003 gpm off passes with SI units shown too.
    Steps t(ThreeSprinklers());
    auto ct = t.f.Context();
    for (int e = 1; e <= t.f.solver.ElementCount; ++e)
        t.f.solver.PipeMatrix[e][pm::Flow] = t.f.solver.PipeMatrix[e][pm::OutletFlow] = 0;
    t.f.project.NodeTable[2].NonSprinklerFlow = 0.003;
    t.f.state.UnitSystem = 1;
    t.f.solver.NotConverged = 0;
    EXPECT_NEAR(MeasureFlowImbalance(ct), 0.003, 1e-12);
    EXPECT_EQ(t.f.solver.NotConverged, 0);
    t.f.project.NodeTable[2].NonSprinklerFlow = 0.011;
    MeasureFlowImbalance(ct);
    EXPECT_EQ(t.f.solver.NotConverged, 1);
}

TEST(ImbalanceTest, FinalFiguresOfASolvedNetwork)
{
    test::TestNetwork net = ThreeSprinklers();
    net.nodes[1].nonSprinklerFlow = 5;  // node 2, no sprinkler
    test::SolverFixture f;
    f.Load(net);
    auto& cd = f.project.CalculationData;
    cd.SupplyMode = -1;
    cd.InflowNodes = {1, 0, 0};
    cd.InflowResidualPressure = {50, 0, 0};
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.0001;
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
    f.solver.BeginCalculation();
    f.solver.ProgressStage = 10;
    auto c = f.Context();
    SolveNetwork(c);
    ASSERT_EQ(f.state.CalculationError, 0);
    EXPECT_EQ(f.solver.FlowingSprinklerCount, 3);
    EXPECT_EQ(f.solver.TotalNonSprinklerFlow, 5);
    double sprinklers = 0;
    for (int i = 2; i <= 4; ++i) sprinklers += f.project.NodeTable[i].SprinklerFlow;
    EXPECT_NEAR(f.solver.TotalSprinklerFlow, sprinklers, 1e-9);
    // Record 1, the inflow pipe (2 to 10000), carries everything.
    EXPECT_NEAR(-f.project.CalcPipes[1].FlowRate, sprinklers + 5, 0.01);
    EXPECT_EQ(f.solver.LargestVelocityPipe, 2);  // the shortest sprinkler pipe, 10 ft of 1.049 in
    EXPECT_NEAR(f.project.CalcPipes[1].ElevationPressure, 0.433 * 10, 1e-9);
    EXPECT_EQ(f.project.CalcPipes[2].ElevationPressure, 0);
    for (int i = 1; i <= f.project.NodeCount; ++i) {
        if (f.project.NodeTable[i].NodeNumber != InflowNodeNumber) {
            EXPECT_LT(std::fabs(f.project.NodeTable[i].FlowImbalance), 0.01) << i;
        }
        EXPECT_EQ(f.project.NodeTable[i].IsSprinkler, f.project.NodeTable[i].KFactor != 0 ? -1 : 0) << i;
    }
    EXPECT_LT(f.project.FinalImbalances[0], 0.0001);
}

TEST(SupplySourcesTest, SecondInflowNodeIsASourceHeldAtItsPressure)
{
    // Inflow 1 and a second supply at node 6 feed the junction 2 from two sides.
    test::TestNetwork net = ThreeSprinklers();
    net.nodes.push_back({6, 0});
    net.pipes.push_back({6, 2, 2.067, 30});
    test::SolverFixture f;
    f.Load(net);
    auto& cd = f.project.CalculationData;
    cd.SupplyMode = -1;
    cd.InflowNodes = {1, 6, 0};
    cd.InflowResidualPressure = {50, 60, 0};
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.0001;
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
    f.solver.BeginCalculation();
    f.solver.ProgressStage = 10;
    auto c = f.Context();
    SolveNetwork(c);
    ASSERT_EQ(f.state.CalculationError, 0);
    double p6 = 0, p2 = 0, fromFirst = 0, fromSecond = 0, sprinklers = 0;
    for (int i = 1; i <= f.project.NodeCount; ++i) {
        const NodeRecord& n = f.project.NodeTable[i];
        if (n.NodeNumber == 6) p6 = n.Pressure;
        if (n.NodeNumber == 2) p2 = n.Pressure;
        sprinklers += n.SprinklerFlow;
    }
    for (int j = 1; j <= f.project.CalcPipeCount; ++j) {
        const CalcPipeRecord& r = f.project.CalcPipes[j];
        if (r.BegNode.trimmed() == "2" && r.EndNode.trimmed() == "10000") fromFirst = -r.FlowRate;
        if (r.BegNode.trimmed() == "2" && r.EndNode.trimmed() == "6") fromSecond = -r.FlowRate;
    }
    EXPECT_NEAR(p6, 60, 1e-9);
    EXPECT_LT(p2, 60 - 0.433 * 10);
    EXPECT_GT(fromSecond, 1);
    EXPECT_GE(fromFirst, 0);
    EXPECT_NEAR(fromFirst + fromSecond, sprinklers, 0.01);
}

}  // namespace
}  // namespace quella

// The fire pump however its network is written: the boost is read at the flow
// through the pump, every head the water reaches before the pump is refused,
// the pump's record runs from its suction end to its discharge end, and its
// two nodes balance. The stored row-order cases, then the same networks and a
// few of our own with their rows shuffled and turned round.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "design_projects.h"
#include "engine/assembly.h"
#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "engine/solver_steps.h"
#include "headless_run.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "solver_test_network.h"
#include "turned_row.h"

namespace quella::testing {
namespace {

constexpr const char* SuctionWarning = "no sprinklers are allowed upstream of a fire pump";

std::filesystem::path OrderCase(const std::string& name)
{
    return std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "order" / name;
}

Project ReadCase(const std::string& name)
{
    Project p;
    ProgramState st;
    QuietMessageSink sink;
    EXPECT_TRUE(ReadProjectFile(p, st, OrderCase(name), sink)) << name;
    return p;
}

// What a run answers about its pump, read from what it stored.
struct PumpAnswer {
    int error = 0;
    bool warned = false;
    std::string messages;
    double inflowPressure = 0, inflowFlow = 0;
    double boost = 0;
    int suction = 0, discharge = 0;  // the pump's ends as its record reads them
    double suctionPressure = 0, dischargePressure = 0, pumpFlow = 0;
    double elementFlow = 0;                      // the pump's element, from its suction end
    std::map<int, double> pressures;             // every node shown in the records
    std::map<int, std::vector<double>> shownAt;  // each node's pressure in every record that shows it
    double dischargeSideFlow = 0;                // what the records carry away from the discharge node
    bool onCurve = false;
    std::array<double, 5> curve{};
    double largestPumpNodeImbalance = 0;
    double storedLargestImbalance = 0;
};

PumpAnswer Answer(Project project, const std::filesystem::path& folder)
{
    PumpAnswer a;
    for (int r = 1; r <= project.PipeCount; ++r) {
        const PipeDataRow& row = project.PipeDataRows[static_cast<std::size_t>(r)];
        if (row.Material == MaterialFirePump) a.onCurve = row.MeterLoss == PumpCurveMarker;
    }
    a.curve = project.CalculationData.PumpCoefficients;
    DesignRun run;
    run.project = std::move(project);
    CalculateDesign(run, folder);
    a.error = run.error;
    for (const std::string& m : run.messages) {
        a.messages += m + " | ";
        if (m.find(SuctionWarning) != std::string::npos) a.warned = true;
    }
    const Project& p = run.project;
    a.inflowPressure = p.CalculationData.RequiredResidualPressure;
    a.inflowFlow = p.CalculationData.DemandFlow;
    a.storedLargestImbalance = p.FinalImbalances[2];
    for (int r = 1; r <= p.CalculationData.UniquePipeSectionCount; ++r) {
        const PipeResultRecord& rec = p.PipeResults[static_cast<std::size_t>(r)];
        a.shownAt[rec.ResultBegNode].push_back(rec.ResultBegPressure);
        a.shownAt[rec.ResultEndNode].push_back(rec.ResultEndPressure);
        if (rec.ResultKind != 2 || rec.ResultDeviceLoss == 0) continue;
        // The discharge end is the higher of the two by the boost.
        const bool begIsSuction = rec.ResultBegPressure <= rec.ResultEndPressure;
        a.boost = rec.ResultDeviceLoss;
        a.suction = begIsSuction ? rec.ResultBegNode : rec.ResultEndNode;
        a.discharge = begIsSuction ? rec.ResultEndNode : rec.ResultBegNode;
        a.suctionPressure = begIsSuction ? rec.ResultBegPressure : rec.ResultEndPressure;
        a.dischargePressure = begIsSuction ? rec.ResultEndPressure : rec.ResultBegPressure;
        a.pumpFlow = rec.ResultFlowRate;
    }
    for (const auto& [node, shown] : a.shownAt) a.pressures[node] = shown.front();
    for (int r = 1; r <= p.CalculationData.UniquePipeSectionCount; ++r) {
        const PipeResultRecord& rec = p.PipeResults[static_cast<std::size_t>(r)];
        if (rec.ResultKind == 1 && (rec.ResultBegNode == a.discharge || rec.ResultEndNode == a.discharge))
            a.dischargeSideFlow += rec.ResultFlowRate;
    }
    for (int k = 1; k <= p.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        if (r.Material != MaterialFirePump) continue;
        const int beg = static_cast<int>(NodeTextValue(r.BegNode));
        const int suction = a.suction == p.RealFirstInflowNodeNumber ? InflowNodeNumber : a.suction;
        a.elementFlow = beg == suction ? r.FlowRate : -r.FlowRate;
    }
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        const int shown = n.NodeNumber == InflowNodeNumber ? p.RealFirstInflowNodeNumber : n.NodeNumber;
        if (shown == a.suction || shown == a.discharge)
            a.largestPumpNodeImbalance = std::max(a.largestPumpNodeImbalance, std::fabs(n.FlowImbalance));
    }
    return a;
}

// The checks every solved pump run must pass, whatever its figures.
void ExpectSoundPumpRecord(const PumpAnswer& a)
{
    ASSERT_NE(a.discharge, 0) << "a pump record";
    // The record shows each end at the pressure the pipes beside it show.
    for (const auto& [node, pressure] :
         {std::pair{a.suction, a.suctionPressure}, std::pair{a.discharge, a.dischargePressure}})
        for (double shown : a.shownAt.at(node)) EXPECT_NEAR(shown, pressure, 0.0005) << "node " << node;
    EXPECT_NEAR(a.dischargePressure - a.suctionPressure, a.boost, 1e-9);
    EXPECT_GT(a.pumpFlow, 0);
    EXPECT_DOUBLE_EQ(a.elementFlow, a.pumpFlow) << "the element's flow runs from the suction end";
    // What passes the pump is what the pipes after it carry on, and on its
    // curve the boost is the curve's at that flow (a Supply run settles
    // within 0.1 gpm of it).
    EXPECT_NEAR(a.pumpFlow, a.dischargeSideFlow, 0.01);
    if (a.onCurve) {
        double atFlow = 0;
        for (int i = 4; i >= 0; --i) atFlow = atFlow * a.pumpFlow + a.curve[static_cast<std::size_t>(i)];
        EXPECT_NEAR(a.boost, atFlow, 0.01);
    }
    // Both ends balance as the solve's other nodes do, and so does the figure stored.
    const double bound = std::max(0.01, 0.001 * a.inflowFlow);
    EXPECT_LE(a.largestPumpNodeImbalance, bound);
    EXPECT_LE(std::fabs(a.storedLargestImbalance), bound);
}

// Heads on the line tapped off the suction main of the Supply case, as hose
// outlets instead: water that leaves ahead of the pump without a head there.
Project TappedLineOfHoses()
{
    Project p = ReadCase("pump-curve-suction-line-tapped-supply.qlw");
    for (int r = 1; r <= p.PipeCount; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        for (auto [node, k, flow] : {std::tuple{&row.BegNode, &row.BegKFactor, &row.BegNonSprinklerFlow},
                                     std::tuple{&row.EndNode, &row.EndKFactor, &row.EndNonSprinklerFlow}}) {
            const int n = std::stoi(*node);
            if (n < 21 || n > 23) continue;
            *k = "None";
            if (n == 23) *flow = 100;
        }
    }
    return p;
}

// A hose outlet at the pump's suction node 2, ahead of a dead-end branch
// listed first or a line tapped off the suction main: water taken out there
// never passes the pump.
Project HoseAtTheSuctionNode(Project p)
{
    for (int r = 1; r <= p.PipeCount; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        if (row.BegNode == "2") row.BegNonSprinklerFlow = 50;
        if (row.EndNode == "2") row.EndNonSprinklerFlow = 50;
    }
    return p;
}

class PumpOrderTest : public EngineTest {
public:
    PumpOrderTest() { CopyShippedLibrary(folder); }
};

// The stored cases, each as the issue found it wrong.
TEST_F(PumpOrderTest, TheStoredRowOrderCasesAnswerAsThePumpWorks)
{
    struct Case {
        const char* name;
        std::function<Project()> project;
        bool warned;
        double inflowPressure;  // psi; 0: not checked
        double pumpFlow;        // gpm through the pump; 0: not checked
    };
    auto stored = [](const char* name) { return [name] { return ReadCase(name); }; };
    const Case cases[] = {
        // A dead-end pipe tapped off the suction main, listed before the pump's
        // row and after it: the boost at the pump's own flow in both, which
        // lifts the heads with more than the supply need give.
        {"dead branch listed first", stored("pump-curve-dead-branch-listed-first-demand.qlw"), false, -21.6535,
         62.8376},
        {"dead branch listed after", stored("pump-curve-dead-branch-listed-after-demand.qlw"), false, -21.6535,
         62.8376},
        // Heads on a line tapped off the suction main, its rows after the
        // pump's or before, in Supply mode too: refused every way.
        {"heads on a tapped suction line, pump row first", stored("suction-line-tapped-pump-row-first-demand.qlw"),
         true, 0, 0},
        {"heads on a tapped suction line, line rows first", stored("suction-line-tapped-line-rows-first-demand.qlw"),
         true, 0, 0},
        {"heads on a tapped suction line, Supply", stored("pump-curve-suction-line-tapped-supply.qlw"), true, 0, 0},
        // The same line with a hose at its end: the curve is read at what
        // passes the pump, not at the inflow.
        {"hose on a tapped suction line, Supply", TappedLineOfHoses, false, 60, 0},
        {"hose at the suction node, dead branch listed first",
         [] { return HoseAtTheSuctionNode(ReadCase("pump-curve-dead-branch-listed-first-demand.qlw")); }, false, 0,
         62.8335},
        {"hose at the suction node, Supply", [] { return HoseAtTheSuctionNode(TappedLineOfHoses()); }, false, 60, 0},
        // A fixed 20 psi pump 5 -> 6 feeding three heads.
        {"fixed pump before three heads", stored("pump-record-three-heads.qlw"), false, 3.9596, 48.6110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PumpAnswer a = Answer(c.project(), folder);
        EXPECT_EQ(a.warned, c.warned) << a.messages;
        EXPECT_EQ(a.error, c.warned ? 1 : 0) << a.messages;
        if (c.warned || a.error != 0) continue;
        ExpectSoundPumpRecord(a);
        if (c.inflowPressure != 0) {
            EXPECT_NEAR(a.inflowPressure, c.inflowPressure, 0.0005);
        }
        if (c.pumpFlow != 0) {
            EXPECT_NEAR(a.pumpFlow, c.pumpFlow, 0.0005);
        }
    }
}

// The pump record of the three heads as the issue read it: node 5 at the
// suction pressure the supply pipe ends with, node 6 at the discharge
// pressure the riser starts with, 20 psi apart.
TEST_F(PumpOrderTest, ThePumpsRecordRunsFromItsSuctionToItsDischarge)
{
    for (bool pumpRowTurned : {false, true}) {
        SCOPED_TRACE(pumpRowTurned ? "pump row written 6-5" : "pump row written 5-6");
        Project p = ReadCase("pump-record-three-heads.qlw");
        PipeDataRow& pump = p.PipeDataRows[2];
        ASSERT_EQ(pump.Material, MaterialFirePump);
        if (pumpRowTurned) std::swap(pump.BegNode, pump.EndNode);
        const PumpAnswer a = Answer(p, folder);
        ASSERT_EQ(a.error, 0) << a.messages;
        EXPECT_EQ(a.suction, 5);
        EXPECT_EQ(a.discharge, 6);
        EXPECT_NEAR(a.suctionPressure, 1.4842, 0.00005);
        EXPECT_NEAR(a.dischargePressure, 21.4842, 0.00005);
        ExpectSoundPumpRecord(a);
    }
}

// Each node's data on every row end that touches it, so that no order of the
// rows can decide which end's data a node gets: the first end that gives it.
void SpreadNodeData(Project& p)
{
    struct NodeData {
        std::string k;
        float elevation = 0, area = 0, flow = 0;
        std::string group;
        bool elevationSeen = false;
    };
    std::map<std::string, NodeData> data;
    auto take = [&](const std::string& node, const FixedText<6>& k, float elevation, float area,
                    const FixedText<6>& group, float flow) {
        NodeData& d = data[node];
        if (d.k.empty() && k.trimmed() != "None" && !k.trimmed().empty()) d.k = k.str();
        if (!d.elevationSeen) d.elevation = elevation;
        d.elevationSeen = true;
        if (d.area == 0) d.area = area;
        if (d.group.empty()) d.group = group.trimmed();
        if (d.flow == 0) d.flow = flow;
    };
    for (int r = 1; r <= p.PipeCount; ++r) {
        const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        take(row.BegNode, row.BegKFactor, row.BegElevation, row.BegSprinklerArea, row.BegAreaGroup,
             row.BegNonSprinklerFlow);
        take(row.EndNode, row.EndKFactor, row.EndElevation, row.EndSprinklerArea, row.EndAreaGroup,
             row.EndNonSprinklerFlow);
    }
    for (int r = 1; r <= p.PipeCount; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        for (bool begin : {true, false}) {
            const NodeData& d = data[begin ? row.BegNode : row.EndNode];
            (begin ? row.BegKFactor : row.EndKFactor) = d.k.empty() ? std::string("None") : d.k;
            (begin ? row.BegElevation : row.EndElevation) = d.elevation;
            (begin ? row.BegSprinklerArea : row.EndSprinklerArea) = d.area;
            (begin ? row.BegAreaGroup : row.EndAreaGroup) = d.group;
            (begin ? row.BegNonSprinklerFlow : row.EndNonSprinklerFlow) = d.flow;
        }
    }
}

// The rows in the order given (1-based row numbers), those marked turned round.
Project Rewritten(const Project& p, const std::vector<int>& order, const std::vector<bool>& turned)
{
    Project out = p;
    for (std::size_t i = 0; i < order.size(); ++i) {
        PipeDataRow row = p.PipeDataRows[static_cast<std::size_t>(order[i])];
        if (turned[i]) TurnRow(row);
        out.PipeDataRows[i + 1] = row;
    }
    return out;
}

// Every pump network of the stored cases and our variants, written in other
// orders and directions: the same outcome and, when it solves, the same
// answer at the inflow, the same pump record and the same pressure at every
// node, within what the solve's tolerance leaves.
TEST_F(PumpOrderTest, ThePumpAnswersAlikeInEveryRowOrderAndDirection)
{
    const std::vector<std::pair<const char*, std::function<Project()>>> networks = {
        {"dead branch", [] { return ReadCase("pump-curve-dead-branch-listed-first-demand.qlw"); }},
        {"heads on a tapped suction line", [] { return ReadCase("suction-line-tapped-pump-row-first-demand.qlw"); }},
        {"hose on a tapped suction line, Supply", TappedLineOfHoses},
        {"hose at the suction node",
         [] { return HoseAtTheSuctionNode(ReadCase("pump-curve-dead-branch-listed-first-demand.qlw")); }},
        {"hose at the suction node, Supply", [] { return HoseAtTheSuctionNode(TappedLineOfHoses()); }},
        {"three heads", [] { return ReadCase("pump-record-three-heads.qlw"); }},
    };
    std::mt19937 random(87);
    for (const auto& [name, make] : networks) {
        Project base = make();
        SpreadNodeData(base);
        const int rows = base.PipeCount;
        std::vector<int> typed(static_cast<std::size_t>(rows));
        std::iota(typed.begin(), typed.end(), 1);
        std::vector<int> reversed(typed.rbegin(), typed.rend());
        const std::vector<bool> none(static_cast<std::size_t>(rows), false), all(static_cast<std::size_t>(rows), true);
        std::vector<std::pair<std::vector<int>, std::vector<bool>>> ways = {
            {typed, none}, {reversed, none}, {typed, all}, {reversed, all}};
        for (int k = 0; k < 8; ++k) {
            std::vector<int> order = typed;
            std::shuffle(order.begin(), order.end(), random);
            std::vector<bool> turned(static_cast<std::size_t>(rows));
            for (std::size_t i = 0; i < turned.size(); ++i) turned[i] = random() % 2 == 1;
            ways.emplace_back(order, turned);
        }
        const PumpAnswer first = Answer(Rewritten(base, typed, none), folder);
        for (const auto& [order, turned] : ways) {
            std::ostringstream how;
            how << name << ", rows";
            for (std::size_t i = 0; i < order.size(); ++i) how << " " << order[i] << (turned[i] ? "t" : "");
            SCOPED_TRACE(how.str());
            const PumpAnswer a = Answer(Rewritten(base, order, turned), folder);
            EXPECT_EQ(a.error, first.error) << a.messages;
            EXPECT_EQ(a.warned, first.warned) << a.messages;
            if (a.error != 0 || first.error != 0) continue;
            ExpectSoundPumpRecord(a);
            EXPECT_NEAR(a.inflowPressure, first.inflowPressure, 0.002);
            EXPECT_NEAR(a.inflowFlow, first.inflowFlow, 0.02);
            EXPECT_EQ(a.suction, first.suction);
            EXPECT_EQ(a.discharge, first.discharge);
            EXPECT_NEAR(a.boost, first.boost, 0.002);
            EXPECT_NEAR(a.pumpFlow, first.pumpFlow, 0.02);
            ASSERT_EQ(a.pressures.size(), first.pressures.size());
            for (const auto& [node, pressure] : first.pressures)
                EXPECT_NEAR(a.pressures.at(node), pressure, 0.002) << "node " << node;
        }
    }
}

// The balance the solve judges: a pump's two nodes, whose link carries what
// round-off gives it, balance together as one node, less the link.
TEST(PumpBalanceTest, ThePumpsNodesBalanceTogether)
{
    test::TestNetwork net;
    net.inflow = 1;
    net.nodes = {{1, 0}, {2, 0}, {3, 0}, {4, 0, 5.6}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 0, 0, MaterialFirePump, 20}, {3, 4, 1.049, 10}};
    test::SolverFixture f;
    f.Load(net);
    f.solver.settings.SolveMode = DemandMode;
    f.project.CalculationData.DemandMode = -1;
    auto c = f.Context();
    BuildPipeMatrix(c);
    auto setFlow = [&](int a, int b, double q) {
        for (int e = 1; e <= f.solver.ElementCount; ++e) {
            auto& row = f.solver.PipeMatrix[e];
            row[pm::OutletFlow] = 0;
            if (row[pm::ElementType] == MaterialFirePump) row[pm::EquivLength] = 0;
            if (row[pm::OwnNode] == a && row[pm::OtherNode] == b) row[pm::Flow] = q;
            if (row[pm::OwnNode] == b && row[pm::OtherNode] == a) row[pm::Flow] = -q;
        }
    };
    const struct {
        const char* name;
        double supply, pump, riser;  // gpm: inflow to 2, 2 to 3, 3 to 4 (the head's outflow)
    } cases[] = {
        {"balanced, the link's own flow round-off", 10, 37, 10},
        {"the pair 5 gpm short", 10, 10, 15},
        {"the pair 8 gpm over", 18, 0.5, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        setFlow(InflowNodeNumber, 2, k.supply);
        setFlow(2, 3, k.pump);
        setFlow(3, 4, k.riser);
        for (int e = 1; e <= f.solver.ElementCount; ++e)
            if (f.solver.PipeMatrix[e][pm::OwnNode] == 4) f.solver.PipeMatrix[e][pm::OutletFlow] = k.riser;
        EXPECT_NEAR(LargestBalanceFault(c), std::fabs(k.supply - k.riser), 1e-12);
    }
}

}  // namespace
}  // namespace quella::testing

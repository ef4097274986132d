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
#include "engine/pump_ends.h"
#include "engine/solve_network.h"
#include "engine/solver_steps.h"
#include "headless_run.h"
#include "project/hydraulics.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "reference_solver.h"
#include "solver_test_network.h"
#include "turned_row.h"

namespace quella::testing {
namespace {

constexpr const char* SuctionWarning = "no sprinklers are allowed upstream of a fire pump";

// A stored case of the row-order cases, or of another folder of the cases.
Project ReadCase(const std::string& name, const char* folder = "order")
{
    Project p;
    ProgramState st;
    QuietMessageSink sink;
    EXPECT_TRUE(
        ReadProjectFile(p, st, std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / folder / name, sink))
        << name;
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
    double dischargeSideFlow = 0;                // what leaves the discharge node: the records and its outlets
    bool recordFromSuction = false;              // the pump's record begins at its suction end
    double nodeBoost = 0;                        // the node table's discharge pressure less its suction pressure
    bool onCurve = false;
    bool supply = false;
    std::array<double, 5> curve{};
    double largestPumpNodeImbalance = 0;
    double storedLargestImbalance = 0;
};

PumpAnswer Answer(Project project, const std::filesystem::path& folder, Project* solved = nullptr)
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
    a.supply = p.CalculationData.SupplyMode == -1;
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
        a.recordFromSuction = begIsSuction;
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
        if (shown == a.discharge) {
            a.dischargeSideFlow += n.NonSprinklerFlow + n.SprinklerFlow;
            a.nodeBoost += n.Pressure;
        }
        if (shown == a.suction) a.nodeBoost -= n.Pressure;
    }
    if (solved) *solved = run.project;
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
    EXPECT_TRUE(a.recordFromSuction) << "the record runs from the suction end to the discharge end";
    // The pump adds its boost and loses nothing of its own; in Supply, where
    // the supply pressure is given, the run makes up the loss of the solve's
    // near-open link to the tolerance.
    EXPECT_NEAR(a.nodeBoost, a.boost, a.supply ? 0.001 : 1e-9);
    EXPECT_GT(a.pumpFlow, 0);
    EXPECT_DOUBLE_EQ(a.elementFlow, a.pumpFlow) << "the element's flow runs from the suction end";
    // What passes the pump is what the pipes after it carry on, to what the
    // solve leaves unbalanced at its nodes, and on its curve the boost is the
    // curve's at that flow (a Supply run settles within 0.1 gpm of it).
    EXPECT_NEAR(a.pumpFlow, a.dischargeSideFlow, std::max(0.01, std::fabs(a.storedLargestImbalance)));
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

// An order of the rows (1-based row numbers) and which of them are turned.
using Way = std::pair<std::vector<int>, std::vector<bool>>;

// The rows as typed first, then reversed, each way turned and not, then
// `shuffles` random orders with random rows turned.
std::vector<Way> WaysToWrite(int rows, int shuffles, std::mt19937& random)
{
    std::vector<int> typed(static_cast<std::size_t>(rows));
    std::iota(typed.begin(), typed.end(), 1);
    std::vector<int> reversed(typed.rbegin(), typed.rend());
    const std::vector<bool> none(static_cast<std::size_t>(rows), false), all(static_cast<std::size_t>(rows), true);
    std::vector<Way> ways = {{typed, none}, {reversed, none}, {typed, all}, {reversed, all}};
    for (int k = 0; k < shuffles; ++k) {
        std::vector<int> order = typed;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<bool> turned(static_cast<std::size_t>(rows));
        for (std::size_t i = 0; i < turned.size(); ++i) turned[i] = random() % 2 == 1;
        ways.emplace_back(order, turned);
    }
    return ways;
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
        const std::vector<Way> ways = WaysToWrite(base.PipeCount, 8, random);
        const auto& [typed, none] = ways.front();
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

// The network a run solved with the pump's two nodes made one, the discharge
// node into the suction node: the network of a pump that loses nothing.
struct MergedPump {
    test::TestNetwork net;
    int suction = 0, discharge = 0;
};

MergedPump MergedPumpNetwork(const Project& solved)
{
    MergedPump m;
    std::map<int, const NodeRecord*> nodes;
    for (int i = 1; i <= solved.NodeCount; ++i)
        nodes[solved.NodeTable[static_cast<std::size_t>(i)].NodeNumber] =
            &solved.NodeTable[static_cast<std::size_t>(i)];
    for (int k = 1; k <= solved.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = solved.CalcPipes[static_cast<std::size_t>(k)];
        if (r.Material != MaterialFirePump) continue;
        const int b = static_cast<int>(NodeTextValue(r.BegNode)), e = static_cast<int>(NodeTextValue(r.EndNode));
        const bool begSuction = nodes.at(b)->Pressure < nodes.at(e)->Pressure;
        m.suction = begSuction ? b : e;
        m.discharge = begSuction ? e : b;
    }
    EXPECT_NE(m.suction, 0);
    auto merged = [&](int n) { return n == m.discharge ? m.suction : n; };
    test::TestNetwork& net = m.net;
    net.inflow = InflowNodeNumber;
    for (const auto& [number, n] : nodes) {
        if (number == m.discharge) continue;
        double flow = n->NonSprinklerFlow;
        if (number == m.suction) flow += nodes.at(m.discharge)->NonSprinklerFlow;
        net.nodes.emplace_back(number, n->Elevation, n->KFactor, flow);
    }
    net.c = 0;
    for (int k = 1; k <= solved.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = solved.CalcPipes[static_cast<std::size_t>(k)];
        if (r.Material == MaterialFirePump) continue;
        if (net.c == 0) net.c = r.CValue;
        EXPECT_EQ(r.CValue, net.c) << "one C for every pipe";
        net.pipes.emplace_back(merged(static_cast<int>(NodeTextValue(r.BegNode))),
                               merged(static_cast<int>(NodeTextValue(r.EndNode))), r.InsideDiameter, r.TotalLength);
    }
    return m;
}

// The inflow pressure a Demand run answers when its pump adds its boost and
// loses nothing: the reference solution of the merged network, its most
// demanding head held at the pressure the run found, less the boost.
double ExactInflowPressure(const Project& solved, double boost)
{
    const CalculationRecord& cd = solved.CalculationData;
    const test::ReferenceResult ref =
        test::SolveReferenceDemand(MergedPumpNetwork(solved).net, cd.HMDNode, cd.HMDResidualPressure);
    EXPECT_TRUE(ref.converged);
    return ref.pressure.at(InflowNodeNumber) - boost;
}

// The pump files of the engine's end checks, each once refused or never
// solved: a constant 30 psi pump at a large flow, at the inflow node or after
// a supply pipe, adds exactly its boost and answers as a pump that loses
// nothing; a pump at the inflow node feeds a hose at its discharge node and
// passes all that leaves there; a pump row written discharge to suction,
// every row turned with it, reads from suction to discharge.
TEST_F(PumpOrderTest, TheEndCheckPumpFilesSolveAsThePumpWorks)
{
    const struct {
        const char* name;
        std::function<Project()> project;
        bool exact;          // the answer checked against a pump that loses nothing
        double atLeastFlow;  // gpm through the pump
        int suction, discharge;
        double suctionPressure, dischargePressure;  // 0: not checked
    } cases[] = {
        {"constant pump at the inflow node",
         [] { return ReadCase("constant-pump-big-flow-at-inflow-demand.qlw", "checks"); }, true, 5000, 0, 0, 0, 0},
        {"constant pump after a supply pipe",
         [] { return ReadCase("constant-pump-big-flow-after-supply-pipe-demand.qlw", "checks"); }, true, 5000, 0, 0, 0,
         0},
        {"pump at the inflow node, hose at its discharge node",
         [] { return ReadCase("pump-at-inflow-hose-at-discharge-demand.qlw", "checks"); }, false, 0, 0, 0, 0, 0},
        {"pump record, every row turned", [] { return ReadCase("pump-record-three-heads-rows-flipped.qlw"); }, false, 0,
         5, 6, 1.4842, 21.4842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project solved;
        const PumpAnswer a = Answer(c.project(), folder, &solved);
        ASSERT_EQ(a.error, 0) << a.messages;
        ExpectSoundPumpRecord(a);
        EXPECT_GE(a.pumpFlow, c.atLeastFlow);
        if (c.exact) {
            EXPECT_NEAR(a.boost, 30, 1e-9);
            EXPECT_NEAR(a.inflowPressure, ExactInflowPressure(solved, 30), 0.005);
        }
        if (c.suction != 0) {
            EXPECT_EQ(a.suction, c.suction);
            EXPECT_EQ(a.discharge, c.discharge);
            EXPECT_NEAR(a.suctionPressure, c.suctionPressure, 0.00005);
            EXPECT_NEAR(a.dischargePressure, c.dischargePressure, 0.00005);
        }
    }
}

// A Demand case as a Supply run at a given supply pressure.
Project AsSupply(Project p, double supply)
{
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = 0;
    cd.SupplyMode = -1;
    cd.MinHMDPressure = 0;
    cd.MinDesiredDensity = 0;
    p.SystemData.MinimumDesiredDensity = 0;
    cd.InflowResidualPressure = {supply, 0, 0};
    return p;
}

// The case's pump on a curve instead: 45 psi at no flow, falling 1 psi every
// 600 gpm.
Project OnCurve(Project p)
{
    for (int r = 1; r <= p.PipeCount; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        if (row.Material == MaterialFirePump) row.MeterLoss = PumpCurveMarker;
    }
    p.CalculationData.PumpCoefficients = {45, -1.0 / 600, 0, 0, 0};
    return p;
}

// The two constant-pump files of the end checks as Supply runs, their pump
// constant or on a curve, 4,000 to 8,000 gpm through it: the supply pressure
// given, the pump adds its whole boost (the constant, or its curve at the flow
// through it) to the solve's tolerance, and every head and the flow at the
// inflow answer as the network whose pump loses nothing does, held at the
// supply pressure and the boost.
TEST_F(PumpOrderTest, TheEndCheckPumpFilesInSupplyAddTheWholeBoost)
{
    auto file = [](const char* name, bool curve, double supply) {
        return [=] {
            const Project p = ReadCase(name, "checks");
            return AsSupply(curve ? OnCurve(p) : p, supply);
        };
    };
    constexpr const char* AtInflow = "constant-pump-big-flow-at-inflow-demand.qlw";
    constexpr const char* AfterPipe = "constant-pump-big-flow-after-supply-pipe-demand.qlw";
    const struct {
        const char* name;
        std::function<Project()> project;
        double supply;       // psi
        double atLeastFlow;  // gpm through the pump
    } cases[] = {
        {"constant pump at the inflow node", file(AtInflow, false, 12.72), 12.72, 4000},
        {"constant pump at the inflow node, higher supply", file(AtInflow, false, 52.72), 52.72, 6000},
        {"constant pump after a supply pipe", file(AfterPipe, false, 38.18), 38.18, 6000},
        {"constant pump after a supply pipe, higher supply", file(AfterPipe, false, 78.18), 78.18, 7500},
        {"pump on its curve at the inflow node", file(AtInflow, true, 52.72), 52.72, 6000},
        {"pump on its curve after a supply pipe", file(AfterPipe, true, 78.18), 78.18, 7500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project solved;
        const PumpAnswer a = Answer(c.project(), folder, &solved);
        EXPECT_EQ(a.error, 0) << a.messages;
        EXPECT_TRUE(a.supply);
        if (a.error != 0 || !a.supply) continue;
        ExpectSoundPumpRecord(a);
        EXPECT_GE(a.pumpFlow, c.atLeastFlow);
        const double tolerance = solved.CalculationData.MaxNodePressureImbalance;
        EXPECT_GT(tolerance, 0);
        double boost = 30;
        if (a.onCurve) {
            boost = 0;
            for (int i = 4; i >= 0; --i) boost = boost * a.pumpFlow + a.curve[static_cast<std::size_t>(i)];
            EXPECT_NEAR(a.boost, boost, 0.001) << "the curve at the flow through the pump";
        }
        EXPECT_NEAR(a.nodeBoost, boost, tolerance) << "the pump's discharge above its suction";
        EXPECT_NEAR(a.inflowPressure, c.supply, tolerance);

        const MergedPump merged = MergedPumpNetwork(solved);
        const test::ReferenceResult ref = test::SolveReferenceSupply(merged.net, c.supply + boost);
        EXPECT_TRUE(ref.converged);
        if (!ref.converged) continue;
        // Each head within what the solve accepts of its pressures (its
        // damped steps stop within the tolerance of their last step, not of
        // the answer); the heads' water within what every head may miss so,
        // the flow at the inflow by what the solve leaves unbalanced too.
        const double accepted = ImbalanceToleranceFactor * tolerance;
        double flowBound = 0, headsFlow = 0, unbalanced = 0;
        for (int i = 1; i <= solved.NodeCount; ++i) {
            const NodeRecord& n = solved.NodeTable[static_cast<std::size_t>(i)];
            unbalanced += std::fabs(n.FlowImbalance);
            if (!(n.KFactor > 0)) continue;
            EXPECT_NEAR(n.Pressure, ref.pressure.at(n.NodeNumber), accepted) << "head " << n.NodeNumber;
            flowBound += SprinklerFlowSlope(n.KFactor, n.Pressure) * accepted;
            headsFlow += n.SprinklerFlow;
        }
        EXPECT_GT(flowBound, 0) << "open heads";
        double refFlow = 0;
        for (std::size_t k = 0; k < ref.flow.size(); ++k) {
            const test::TestPipe& pipe = merged.net.pipes[k];
            if (pipe.a == InflowNodeNumber) refFlow += ref.flow[k];
            if (pipe.b == InflowNodeNumber) refFlow -= ref.flow[k];
        }
        EXPECT_NEAR(headsFlow, refFlow, flowBound);
        EXPECT_NEAR(a.inflowFlow, refFlow, flowBound + unbalanced);
    }
}

// A second fire pump, a bypass round the pump (or two equally short ones) and
// a ring from its discharge side back to its suction main, added to the three
// heads of the fixed pump
// 5 -> 6 in several row orders and directions: each is refused before the
// solve, with words that name the second pump's row or the joining pipe's.
TEST_F(PumpOrderTest, ASecondPumpOrAPipeJoiningThePumpsTwoSidesIsRefusedByName)
{
    const Project base = ReadCase("pump-record-three-heads.qlw");
    int pumpRow = 0, head = 0;
    for (int r = 1; r <= base.PipeCount; ++r) {
        const PipeDataRow& row = base.PipeDataRows[static_cast<std::size_t>(r)];
        if (row.Material == MaterialFirePump) pumpRow = r;
        if (BlankTrimmed(row.EndKFactor) != "None" && !BlankTrimmed(row.EndKFactor).empty())
            head = std::stoi(row.EndNode);
    }
    ASSERT_NE(pumpRow, 0);
    ASSERT_NE(head, 0);
    const PipeDataRow pump = base.PipeDataRows[static_cast<std::size_t>(pumpRow)];
    ASSERT_EQ(pump.BegNode, "5");
    ASSERT_EQ(pump.EndNode, "6");
    auto pipe = [&](const std::string& from, const std::string& to) {
        PipeDataRow row = base.PipeDataRows[static_cast<std::size_t>(pumpRow == 1 ? 2 : 1)];
        row.BegNode = from;
        row.EndNode = to;
        row.BegIsInflow = row.EndIsInflow = 0;
        row.BegKFactor = row.EndKFactor = "None";
        row.BegNonSprinklerFlow = row.EndNonSprinklerFlow = 0;
        return row;
    };
    PipeDataRow second = pump;
    second.BegNode = "6";
    second.EndNode = "61";
    const struct {
        const char* name;
        std::vector<PipeDataRow> added;
        std::size_t named;  // the added row the message names; past the end: the pump's own row, when second
        bool secondPump;
    } networks[] = {
        {"a second pump", {second}, 0, true},
        {"a bypass 5 - 50 - 6", {pipe("5", "50"), pipe("50", "6")}, 0, false},
        {"a ring back to node 5", {pipe(std::to_string(head), "5")}, 0, false},
        // Two bypasses of two pipes each: of the two equally short ways the one
        // through the lower node joins.
        {"bypasses 5 - 50 - 6 and 5 - 40 - 6",
         {pipe("5", "50"), pipe("50", "6"), pipe("5", "40"), pipe("40", "6")},
         2,
         false},
    };
    std::mt19937 random(92);
    for (const auto& n : networks) {
        Project p = base;
        for (const PipeDataRow& row : n.added) p.PipeDataRows[static_cast<std::size_t>(++p.PipeCount)] = row;
        const int namedRow = base.PipeCount + 1 + static_cast<int>(n.named);
        const std::vector<Way> ways = WaysToWrite(p.PipeCount, 4, random);
        for (const auto& [order, turned] : ways) {
            std::ostringstream how;
            how << n.name << ", rows";
            for (std::size_t i = 0; i < order.size(); ++i) how << " " << order[i] << (turned[i] ? "t" : "");
            SCOPED_TRACE(how.str());
            auto at = [&](int original) {
                return static_cast<int>(std::find(order.begin(), order.end(), original) - order.begin()) + 1;
            };
            // The second pump is the later of the two rows.
            const int expected = n.secondPump ? std::max(at(pumpRow), at(namedRow)) : at(namedRow);
            const Project written = Rewritten(p, order, turned);
            const PipeDataRow& row = written.PipeDataRows[static_cast<std::size_t>(expected)];
            const std::string named = "ow " + std::to_string(expected) + ", between nodes " +
                                      std::to_string(std::stoi(row.BegNode)) + " and " +
                                      std::to_string(std::stoi(row.EndNode)) + ",";
            const PumpAnswer a = Answer(written, folder);
            EXPECT_EQ(a.error, 1);
            EXPECT_NE(a.messages.find(named), std::string::npos) << a.messages;
            EXPECT_NE(
                a.messages.find(n.secondPump ? "is a second fire pump." : "joins the suction side of the fire pump"),
                std::string::npos)
                << a.messages;
            EXPECT_NE(a.messages.find("The calculation takes one fire pump, with its suction side apart from its "
                                      "discharge side."),
                      std::string::npos)
                << a.messages;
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

// The one rule that tells the pump's ends apart, in every order and
// direction of the elements: the suction end is the one the inflow reaches
// without passing the pump; none where it reaches both ends or neither.
TEST(PumpEndsTest, TheSuctionEndIsTheOneTheInflowReachesWithoutThePump)
{
    struct Case {
        const char* name;
        quella::ElementEnds ends;  // the pump first
        int inflow;
        int suction, discharge;  // 0, 0: no ends told apart
    };
    const std::vector<Case> cases = {
        {"pump at the inflow", {{1, 2}, {2, 3}, {3, 4}}, 1, 1, 2},
        {"pump written backwards", {{3, 2}, {1, 2}, {3, 4}, {4, 5}}, 1, 2, 3},
        {"suction branch with a branch", {{4, 5}, {1, 2}, {2, 3}, {3, 6}, {2, 4}, {5, 7}}, 1, 4, 5},
        {"bypass round the pump", {{2, 3}, {1, 2}, {3, 4}, {2, 4}}, 1, 0, 0},
        {"pump the inflow never reaches", {{7, 8}, {1, 2}, {2, 3}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> order(c.ends.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::mt19937 shuffle(7);
        for (int writing = 0; writing < 6; ++writing) {
            quella::ElementEnds ends;
            int pump = -1;
            for (std::size_t i : order) {
                auto e = c.ends[i];
                if (writing % 2) std::swap(e.first, e.second);
                if (i == 0) {
                    pump = static_cast<int>(ends.size());
                    e = c.ends[0];  // the pump keeps its own direction
                }
                ends.push_back(e);
            }
            const auto got = quella::PumpEndsFrom(ends, pump, c.inflow);
            SCOPED_TRACE(std::string(c.name) + ", writing " + std::to_string(writing));
            if (c.suction == 0) {
                EXPECT_FALSE(got.has_value());
            } else {
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(got->suction, c.suction);
                EXPECT_EQ(got->discharge, c.discharge);
            }
            std::shuffle(order.begin(), order.end(), shuffle);
        }
    }
}

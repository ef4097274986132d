/*
 * Writes small test networks straight into the project tables and prepares the solver state for
 * them. Load numbers and sorts the nodes, then writes each pipe three times: as a calculation row
 * and an entered row in the given order, and as a pipe record sorted by its lower node. SetMode
 * and PrepareFirstIteration come after Load, in that order, since they read what it stored. The
 * two generators only build network descriptions for Load, as grids or trees of any size.
 */
#include "solver_test_network.h"

#include <algorithm>
#include <map>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "engine/solver_steps.h"
#include "project/numbers.h"

namespace quella::test {

namespace {
std::string NodeText(int n, int inflow) { return n == inflow ? std::string("10000") : std::to_string(n); }
int EngineNumber(int n, int inflow) { return n == inflow ? InflowNodeNumber : n; }
}  // namespace

void SolverFixture::Load(const TestNetwork& net)
{
    project.ResizeProjectArrays();
    project.RealFirstInflowNodeNumber = static_cast<std::int16_t>(net.inflow);
    cValues.fill(0);
    cValues[1] = static_cast<std::int16_t>(net.c);

    // The map puts the nodes in ascending engine order, with the inflow last as long as the other
    // numbers stay below 10000. A number given twice keeps only its last entry.
    std::map<int, TestNode> nodes;
    for (const TestNode& n : net.nodes) nodes[EngineNumber(n.number, net.inflow)] = n;
    // Slot 0 is a filler, so that sorted[i] and NodeTable[i] speak of the same node.
    sorted.assign(1, 0);
    int k = 0;
    for (const auto& [number, n] : nodes) {
        sorted.push_back(static_cast<std::int16_t>(number));
        NodeRecord& rec = project.NodeTable[static_cast<std::size_t>(++k)];
        rec = NodeRecord{};
        rec.NodeNumber = static_cast<std::int16_t>(number);
        rec.Elevation = n.elevation;
        rec.KFactor = n.k;
        rec.NonSprinklerFlow = n.nonSprinklerFlow;
        rec.Area = n.area;
        rec.AreaGroup = n.group;
    }
    project.NodeCount = static_cast<std::int16_t>(k);

    int r = 0;
    std::vector<std::pair<int, int>> order;  // (lower engine number, pipe index)
    for (const TestPipe& p : net.pipes) {
        CalcPipeRow& row = project.CalcPipeRows[static_cast<std::size_t>(++r)];
        // Pipe ends must be among the network's nodes: the lookup adds a blank node for an unknown
        // number, but the node table is already written and will not have it.
        const TestNode& a = nodes[EngineNumber(p.a, net.inflow)];
        const TestNode& b = nodes[EngineNumber(p.b, net.inflow)];
        row.BegNode = NodeText(p.a, net.inflow);
        row.EndNode = NodeText(p.b, net.inflow);
        // Flags in these tables use -1 for yes and 0 for no.
        row.Active = -1;
        row.BegKFactor = static_cast<float>(a.k);
        row.EndKFactor = static_cast<float>(b.k);
        row.BegElevation = static_cast<float>(a.elevation);
        row.EndElevation = static_cast<float>(b.elevation);
        row.BegNonSprinklerFlow = static_cast<float>(a.nonSprinklerFlow);
        row.EndNonSprinklerFlow = static_cast<float>(b.nonSprinklerFlow);
        row.BegSprinklerArea = static_cast<float>(a.area);
        row.EndSprinklerArea = static_cast<float>(b.area);
        row.Material = static_cast<std::int16_t>(p.material);
        row.MeterLoss = static_cast<float>(p.deviceLoss);
        row.Diameter = static_cast<float>(p.diameter);
        row.DiameterGiven = -1;
        row.Length = static_cast<float>(p.length);
        row.TotalEquivLength = static_cast<float>(p.length);
        // The key is the lower engine number, not the lower real one: pipe 1-2 with inflow 1
        // becomes 2-10000 and sorts under 2. The index counts from 1, like the rows.
        order.emplace_back(std::min(EngineNumber(p.a, net.inflow), EngineNumber(p.b, net.inflow)), r);

        // The pipe row as entered: real node numbers and K-factor texts.
        PipeDataRow& data = project.PipeDataRows[static_cast<std::size_t>(r)];
        data = PipeDataRow{};
        data.BegNode = std::to_string(p.a);
        data.EndNode = std::to_string(p.b);
        data.BegKFactor = a.k != 0 ? DoubleToText(a.k) : std::string();
        data.EndKFactor = b.k != 0 ? DoubleToText(b.k) : std::string();
        data.BegElevation = row.BegElevation;
        data.EndElevation = row.EndElevation;
        data.BegSprinklerArea = row.BegSprinklerArea;
        data.EndSprinklerArea = row.EndSprinklerArea;
        data.BegAreaGroup = a.group;
        data.EndAreaGroup = b.group;
        data.BegNonSprinklerFlow = row.BegNonSprinklerFlow;
        data.EndNonSprinklerFlow = row.EndNonSprinklerFlow;
        data.Active = -1;
        data.Material = row.Material;
        data.MeterLoss = row.MeterLoss;
        data.Diameter = row.Diameter;
        data.DiameterGiven = -1;
        data.Length = row.Length;
        data.TotalEquivLength = row.TotalEquivLength;
        data.BegIsInflow = p.a == net.inflow ? 1 : 0;
        data.EndIsInflow = p.b == net.inflow ? 1 : 0;
    }
    countedPipes = r;
    // The sort is stable, so pipes that share a lower node keep the order in which they were
    // entered.
    std::stable_sort(order.begin(), order.end(), [](auto x, auto y) { return x.first < y.first; });
    int j = 0;
    for (auto [lower, index] : order) {
        const TestPipe& p = net.pipes[static_cast<std::size_t>(index - 1)];
        CalcPipeRecord& rec = project.CalcPipes[static_cast<std::size_t>(++j)];
        rec = CalcPipeRecord{};
        const int ea = EngineNumber(p.a, net.inflow), eb = EngineNumber(p.b, net.inflow);
        // The record runs from the lower to the higher number whatever way the pipe was entered,
        // so its direction can be opposite to that of its row.
        rec.BegNode = std::to_string(std::min(ea, eb));
        rec.EndNode = std::to_string(std::max(ea, eb));
        rec.Length = rec.TotalLength = p.length;
        rec.Material = static_cast<std::int16_t>(p.material);
        rec.NominalDiameter = p.diameter;
        // Devices get a fixed inside diameter, no C value and their loss, while plain pipes get
        // the network's C and no device loss.
        rec.InsideDiameter = p.material >= MaterialMeter ? 2.067 : p.diameter;
        rec.DiameterGiven = -1;
        rec.CValue = p.material >= MaterialMeter ? 0 : net.c;
        rec.DeviceLoss = p.material >= MaterialMeter ? p.deviceLoss : 0;
    }
    project.CalcPipeCount = static_cast<std::int16_t>(j);
    // Comes last because the vectors are sized by the node count set above.
    solver.AllocateNodeVectors(project.NodeCount);
}

// The one pressure argument is the minimum at the HMD node in demand mode and the residual
// pressure at the inflow in supply mode; the other figure is set to 0 so that nothing remains from
// an earlier call.
void SolverFixture::SetMode(bool demand, double pressure)
{
    auto& cd = project.CalculationData;
    cd.DemandMode = demand ? -1 : 0;
    cd.SupplyMode = demand ? 0 : -1;
    cd.MinHMDPressure = demand ? static_cast<float>(pressure) : 0.0f;
    cd.InflowNodes = {project.RealFirstInflowNodeNumber, 0, 0};
    cd.InflowResidualPressure = {demand ? 0.0 : pressure, 0, 0};
}

void SolverFixture::PrepareFirstIteration()
{
    auto c = Context();
    PrepareSolverSettings(c);
    BuildPipeMatrix(c);
    // Any value below the limit of the trial sequence will do here, since NextTrialPressure
    // replaces it; with a trial count of 0 the first pressure is 8. The heads it sets must be
    // there before conductances and flows are computed.
    solver.TrialPressure = 0.1f;
    NextTrialPressure(c);
    ComputeConductances(c);
    ComputeElementFlows(c);
}

TestNetwork MakeGrid(int branches, int perBranch, int flowingBranches)
{
    // Node numbering runs along each branch line, so the band of the system stays
    // as wide as one branch line whatever the number of lines.
    TestNetwork net;
    const int stride = perBranch + 2;  // left main node, sprinklers, right main node
    auto id = [&](int line, int pos) { return 1 + line * stride + pos; };
    // This is past the last number in use: 3 lines of 4 end at 18, and the inflow becomes 19 + 100
    // = 119.
    net.inflow = id(branches, 0) + 100;
    net.nodes.push_back({net.inflow, 0, 0, 0, 0, ""});
    for (int l = 0; l < branches; ++l)
        for (int p = 0; p < stride; ++p) {
            const bool sprinkler = p > 0 && p < stride - 1 && (flowingBranches == 0 || l < flowingBranches);
            // A closed line draws a little at each head (no dead ends without flow).
            const double draw = !sprinkler && p > 0 && p < stride - 1 ? 0.1 : 0.0;
            net.nodes.push_back({id(l, p), 10, sprinkler ? 5.6 : 0, draw, sprinkler ? 130.0 : 0.0, ""});
        }
    net.pipes.push_back({net.inflow, id(0, 0), 4.026, 50});
    for (int l = 0; l < branches; ++l) {
        // Each line has perBranch + 1 pipes and each pair of neighboring lines adds two main
        // pieces. For 3 lines of 4 sprinklers that makes 1 + 15 + 4 = 20 pipes.
        for (int p = 0; p + 1 < stride; ++p) net.pipes.push_back({id(l, p), id(l, p + 1), 1.049, 10});
        if (l + 1 < branches) {
            net.pipes.push_back({id(l, 0), id(l + 1, 0), 2.469, 12});
            net.pipes.push_back({id(l, stride - 1), id(l + 1, stride - 1), 2.469, 12});
        }
    }
    return net;
}

// Without a second main there are no loops, so there is one pipe fewer than nodes: 3 lines of 4
// sprinklers give 16 nodes and 15 pipes. Position 0 of a line is on the cross main and is never a
// sprinkler.
TestNetwork MakeTree(int branches, int perBranch, int flowingBranches)
{
    TestNetwork net;
    const int stride = perBranch + 1;  // cross main node, then the sprinklers
    auto id = [&](int line, int pos) { return 1 + line * stride + pos; };
    net.inflow = id(branches, 0) + 100;
    net.nodes.push_back({net.inflow, 0, 0, 0, 0, ""});
    for (int l = 0; l < branches; ++l)
        for (int p = 0; p < stride; ++p) {
            const bool sprinkler = p > 0 && (flowingBranches == 0 || l < flowingBranches);
            const double draw = !sprinkler && p > 0 ? 0.1 : 0.0;
            net.nodes.push_back({id(l, p), 10, sprinkler ? 5.6 : 0, draw, sprinkler ? 130.0 : 0.0, ""});
        }
    net.pipes.push_back({net.inflow, id(0, 0), 4.026, 50});
    for (int l = 0; l < branches; ++l) {
        for (int p = 0; p + 1 < stride; ++p) net.pipes.push_back({id(l, p), id(l, p + 1), 1.049, 10});
        if (l + 1 < branches) net.pipes.push_back({id(l, 0), id(l + 1, 0), 2.469, 12});
    }
    return net;
}

}  // namespace quella::test

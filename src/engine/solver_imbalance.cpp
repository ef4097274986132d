/*
 * Measures how far the flows at each node are from balancing and derives the closing figures: flow
 * totals, pipe velocities and losses, and the four final imbalances. During a solve,
 * MeasureFlowImbalance turns the largest miss into the NotConverged flag. Afterwards
 * ComputeFinalImbalances runs the totals, the pipe figures, its own node balances and the
 * sprinkler marks in that order. Pipe flows for the balances come from the element rows, but
 * sprinkler flows, heads and pipe record flows come from the project tables, so the results have
 * to be stored there first.
 */
#include "engine/solver_imbalance.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/solver_hmd.h"
#include "engine/solver_steps.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella {

namespace {

// Element rows touching each node (as own or other node), in row order.
std::unordered_map<int, std::vector<int>> TouchingRows(SolverState& s)
{
    // Indexes the rows once, so that the balance loops need not scan all rows for every node. A
    // row whose two ends are the same node is entered once.
    std::unordered_map<int, std::vector<int>> touching;
    for (int l = 1; l <= s.ElementCount; ++l) {
        const ElementRow& row = s.Row(l);
        const int a = static_cast<int>(row[pm::OwnNode]), b = static_cast<int>(row[pm::OtherNode]);
        touching[a].push_back(l);
        if (b != a) touching[b].push_back(l);
    }
    return touching;
}

// The pair is ordered: (3, 5) does not match (5, 3), so callers choose whether direction counts.
bool Listed(const std::vector<std::pair<int, int>>& list, int a, int b)
{
    return std::find(list.begin(), list.end(), std::make_pair(a, b)) != list.end();
}

// A node held at a given pressure in Supply mode: the inflow nodes are sources.
bool IsSupplySource(const SolverSettings& set, int node)
{
    // A slot holding 0 names no node, so the comparison is skipped for it.
    if (set.SolveMode != SupplyMode) return false;
    return (set.SolverInflowNodes[1] != 0 && node == set.SolverInflowNodes[1]) ||
           (set.SolverInflowNodes[2] != 0 && node == set.SolverInflowNodes[2]);
}

double LargestImbalance(SolverContext& c, bool pastOpenLinks);

}  // namespace

// Raises the flag but never clears it, so the caller resets it. A miss of exactly 0.01 still
// passes.
double MeasureFlowImbalance(SolverContext& c)
{
    const double result = LargestNodeFlowImbalance(c);
    // gpm, whatever the units shown
    if (result > 0.01) c.solver.NotConverged = 1;
    return result;
}

// Judges each node by itself, with the flow of near-open links included.
double LargestNodeFlowImbalance(SolverContext& c) { return LargestImbalance(c, false); }

// Judges the nodes joined by near-open links as one, so a wrong split of flow across such a link
// does not count as a fault.
double LargestBalanceFault(SolverContext& c) { return LargestImbalance(c, true); }

namespace {

// Adds up inflow less outflow, outlet and non-sprinkler flow at each node, and returns the largest
// size of what is left. With pastOpenLinks the remainders of joined nodes are summed before they
// are judged.
double LargestImbalance(SolverContext& c, bool pastOpenLinks)
{
    SolverState& s = c.solver;
    const Project& p = c.project;
    const auto touching = TouchingRows(s);
    // The ends of a near-open link (a fire pump, whose length the device step
    // makes 0) balance together: the link's flow follows from a head
    // difference of round-off size, so the nodes it joins are judged as one
    // node, less the link.
    std::unordered_map<int, int> joinedTo;
    // Follows the chain until a node points at itself or has no entry; a node that was never
    // joined is its own root.
    auto root = [&joinedTo](int n) {
        for (auto it = joinedTo.find(n); it != joinedTo.end() && it->second != n; it = joinedTo.find(n)) n = it->second;
        return n;
    };
    auto openLink = [&](const ElementRow& row) {
        return pastOpenLinks && row[pm::ElementType] >= MaterialMeter && row[pm::EquivLength] == 0;
    };
    for (int l = 1; l <= s.ElementCount && pastOpenLinks; ++l) {
        const ElementRow& row = s.Row(l);
        if (!openLink(row)) continue;
        // Joining roots rather than the nodes themselves lets chains of links merge. Links 4-5 and
        // 5-6 give 5 and 6 the root 4, so all three are judged together.
        const int a = root(static_cast<int>(row[pm::OwnNode])), b = root(static_cast<int>(row[pm::OtherNode]));
        joinedTo.emplace(a, a);
        joinedTo[b] = a;
    }
    struct Joined {
        double balance = 0;
        bool source = false;
    };
    std::unordered_map<int, Joined> joined;
    double result = 0;
    std::vector<std::pair<int, int>> counted;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& node = p.NodeTable[static_cast<std::size_t>(i)];
        // A source (the first inflow node, whose rows carry 10000, and a
        // source of a Supply solve) gives whatever leaves it, its own hose
        // among that: it never misses its balance.
        const bool source = node.NodeNumber == InflowNodeNumber || IsSupplySource(s.settings, node.NodeNumber);
        const int n = node.NodeNumber;
        double f = 0, outlet = 0;
        counted.clear();
        auto it = source ? touching.end() : touching.find(n);
        if (it != touching.end())
            for (int l : it->second) {
                const ElementRow& row = s.Row(l);
                const int a = static_cast<int>(row[pm::OwnNode]), b = static_cast<int>(row[pm::OtherNode]);
                // The outlet flow is a figure of the node that may be repeated in several of its
                // rows, as when PutNodeAtPressure writes it. The largest in size is taken, since
                // adding them up would count it more than once.
                if (a == n && std::fabs(row[pm::OutletFlow]) > std::fabs(outlet)) outlet = row[pm::OutletFlow];
                if (openLink(row)) continue;
                // Only the reverse direction is skipped. Two parallel pipes that both appear as
                // (3, 5) are both counted, while their (5, 3) rows after them are not.
                if (Listed(counted, b, a)) continue;  // counted from its other end
                counted.emplace_back(a, b);
                // Signed flows: two inflows add up and never cancel.
                if (a == n)
                    f -= row[pm::Flow];
                else
                    f += row[pm::Flow];
            }
        // Flow in a row is positive when it leaves the owning node. Own rows of -50 and 30 give f
        // = 20, and an outlet of 20 then brings the miss to 0.
        const double d = source ? 0.0 : f - outlet - node.NonSprinklerFlow;
        // A joined node is not judged here; its remainder goes to its group. Remainders of 3 and
        // -3 across a link cancel, and one source in the group excuses the whole group.
        if (joinedTo.count(n) != 0) {
            Joined& j = joined[root(n)];
            j.balance += d;
            // A source among them supplies what the others give off.
            j.source = j.source || source;
            continue;
        }
        result = std::max(result, std::fabs(d));
    }
    for (const auto& [first, j] : joined) result = std::max(result, j.source ? 0.0 : std::fabs(j.balance));
    return result;
}

}  // namespace

namespace {

// Node table positions by node number, the first of equal numbers.
std::unordered_map<int, int> NodeIndex(const Project& p)
{
    std::unordered_map<int, int> index;
    // Counting down makes the lowest position the last one written, so it is the one that stays.
    for (int i = p.NodeCount; i >= 1; --i) index[p.NodeTable[static_cast<std::size_t>(i)].NodeNumber] = i;
    return index;
}

}  // namespace

// Starts from zero on every call. A node counts on one side only: its K-factor decides whether its
// sprinkler flow or its non-sprinkler flow is added.
void ComputeFlowTotals(SolverContext& c)
{
    SolverState& s = c.solver;
    const Project& p = c.project;
    const int nodeCount = p.NodeCount;
    s.FlowingSprinklerCount = 0;
    s.TotalSprinklerFlow = 0;
    s.TotalNonSprinklerFlow = 0;
    for (int i = 1; i <= nodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor != 0 && n.SprinklerFlow != 0) {
            ++s.FlowingSprinklerCount;
            s.TotalSprinklerFlow += n.SprinklerFlow;
        } else if (n.KFactor == 0 && n.NonSprinklerFlow != 0) {
            s.TotalNonSprinklerFlow += n.NonSprinklerFlow;
        }
    }
}

// Fills in elevation pressure for every calculation pipe, and velocity pressure and friction loss
// for materials below MaterialMeter. It also notes the fastest pipe and the one of highest
// velocity pressure, which are tracked separately.
void ComputePipeFigures(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    const std::unordered_map<int, int> index = NodeIndex(p);
    // A number missing from the node table gives null, which the formulas below read as elevation
    // 0 and head 0.
    auto nodeOf = [&](double number) -> const NodeRecord* {
        auto it = index.find(static_cast<int>(number));
        return it == index.end() ? nullptr : &p.NodeTable[static_cast<std::size_t>(it->second)];
    };
    s.LargestVelocity = 0;
    s.LargestVelocityPipe = 0;
    s.LargestVelocityPressure = 0;
    s.LargestVelocityPressurePipe = 0;
    const int pipes = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
    for (int k = 1; k <= pipes; ++k) {
        CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        const NodeRecord* b = nodeOf(NodeTextValue(r.BegNode));
        const NodeRecord* e = nodeOf(NodeTextValue(r.EndNode));
        r.ElevationPressure = std::fabs((b ? b->Elevation : 0.0) - (e ? e->Elevation : 0.0)) * ElevationHeadPerFoot;
        if (r.Material < MaterialMeter) {
            const double d = r.InsideDiameter;
            if (d != 0) {
                const double v = PipeVelocity(r.FlowRate, d);
                const double vp = std::fabs(VelocityPressure(r.FlowRate, d));
                r.VelocityPressure = vp;
                // Compares sizes, so the direction of flow does not matter, and of equal
                // velocities the first pipe is kept.
                if (std::fabs(v) > s.LargestVelocity) {
                    s.LargestVelocity = std::fabs(v);
                    s.LargestVelocityPipe = k;
                }
                if (vp > s.LargestVelocityPressure) {
                    s.LargestVelocityPressure = vp;
                    s.LargestVelocityPressurePipe = k;
                }
            }
            // Heads already contain elevation, so their difference is the loss along the pipe
            // alone: 52 and 49.5 over a length of 25 give 0.1. A total length of 0 leaves the
            // earlier figure, as dividing by it would not give a usable one.
            if (r.TotalLength != 0)
                r.FrictionLossPerFoot =
                    std::fabs((b ? b->HeadPressure : 0.0) - (e ? e->HeadPressure : 0.0)) / r.TotalLength;
        }
    }
}

// The first two results describe the last pressure corrections, largest and average; the other two
// describe the node flow balances. Both averages are 0 without nodes.
void ComputeFinalImbalances(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    const int nodeCount = p.NodeCount;
    ComputeFlowTotals(c);
    ComputePipeFigures(c);

    double largest = 0, sum = 0;
    for (int i = 1; i <= nodeCount; ++i) {
        // Positions past the end of the corrections count as 0 but still count in the average.
        const double x = i < static_cast<int>(s.PressureCorrections.size())
                             ? std::fabs(s.PressureCorrections[static_cast<std::size_t>(i)])
                             : 0.0;
        largest = std::max(largest, x);
        sum += x;
    }
    p.FinalImbalances[0] = largest;
    p.FinalImbalances[1] = nodeCount > 0 ? sum / nodeCount : 0.0;

    // Node flow imbalance: the node's non-sprinkler and sprinkler flow plus the
    // flows leaving it, each neighbour counted once.
    const auto touching = TouchingRows(s);
    std::vector<std::pair<int, int>> listed;
    double signedLargest = 0, absSum = 0;
    for (int i = 1; i <= nodeCount; ++i) {
        NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        double C = 0;
        listed.clear();
        auto it = touching.find(n.NodeNumber);
        if (it != touching.end())
            for (int l : it->second) {
                const ElementRow& row = s.Row(l);
                const int a = static_cast<int>(row[pm::OwnNode]), b = static_cast<int>(row[pm::OtherNode]);
                // Both directions are checked here, unlike in LargestImbalance, so a second row to
                // the same neighbour is not added.
                if (Listed(listed, a, b) || Listed(listed, b, a)) continue;
                if (a == n.NodeNumber) {
                    C = C == 0 ? row[pm::NonSprinklerFlow] + n.SprinklerFlow + row[pm::Flow] : C + row[pm::Flow];
                } else if (b == n.NodeNumber && C != 0) {
                    C -= row[pm::Flow];
                } else {
                    // The row is not listed when it is passed over, so the node's own row for the
                    // same neighbour can still be counted later.
                    continue;
                }
                listed.emplace_back(a, b);
            }
        n.FlowImbalance = C;
        // Compared by size but stored with its sign, while the average uses sizes: misses of -0.02
        // and 0.01 give -0.02 and 0.015.
        if (std::fabs(C) > std::fabs(signedLargest)) signedLargest = C;
        absSum += std::fabs(C);
    }
    p.FinalImbalances[2] = signedLargest;
    p.FinalImbalances[3] = nodeCount > 0 ? absSum / nodeCount : 0.0;

    MarkSprinklersFromKFactorTexts(c);
}

// Marks a node when a pipe row gives it a K-factor above 0 and it delivers flow. Marks are only
// set, never taken back, and the trimmed K-factor texts are written back to the rows on the way.
void MarkSprinklersFromKFactorTexts(SolverContext& c)
{
    Project& p = c.project;
    const std::unordered_map<int, int> index = NodeIndex(p);
    const int rows = std::min<int>(c.countedPipes, static_cast<int>(p.PipeDataRows.size()) - 1);
    for (int r = 1; r <= rows; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        row.BegKFactor = TrimPaddingTabs(row.BegKFactor.str());
        row.EndKFactor = TrimPaddingTabs(row.EndKFactor.str());
        for (bool begin : {true, false}) {
            const std::string& nodeText = begin ? row.BegNode : row.EndNode;
            const std::string kText = TrimPaddingTabs((begin ? row.BegKFactor : row.EndKFactor).str());
            if (TrimPaddingTabs(nodeText).empty() || !(TextToDouble(kText, c.state.DecimalChar) > 0)) continue;
            double number = TextToDouble(TrimPaddingTabs(nodeText), c.state.DecimalChar);
            // The inflow node is stored in the node table under InflowNodeNumber, not under the
            // number in the pipe rows, so the number is exchanged before the lookup.
            if (number == p.RealFirstInflowNodeNumber) number = InflowNodeNumber;
            auto found = index.find(static_cast<int>(number));
            if (found == index.end()) continue;
            NodeRecord& n = p.NodeTable[static_cast<std::size_t>(found->second)];
            // A head that was stopped has a stored flow of 0 and gets no mark, although its
            // K-factor text is still in the pipe row.
            if (n.SprinklerFlow > 0) n.IsSprinkler = -1;
        }
    }
}

}  // namespace quella

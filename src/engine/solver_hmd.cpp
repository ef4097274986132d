/*
 * Picks the sprinkler node that governs the solve, pins it at a pressure, and copies a solution
 * from the element rows into the node table and the calculation pipes. NodeStandings is a snapshot
 * of the network taken from the rows when it is built, and it decides which of several heads is
 * taken first. ChooseInitialHMDNode, HoldHMDNode and LockHMDNode pin through PutNodeAtPressure,
 * which writes CurrentHMDFlow, so that flow is worked out before each such call. The Supply branch
 * of HoldHMDNode and FindLowestDensity read the node table, not the rows, so they see a solution
 * only after StoreNodeAndPipeResults has stored it. Node table and element rows both count from 1.
 */
#include "engine/solver_hmd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/flowlaws.h"
#include "project/areagroups.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella {

namespace {

// Scans the table from position 1, so the first of equal node numbers is returned. Callers take
// null as a node at elevation 0, with no K-factor and no area group.
NodeRecord* FindNode(Project& p, int number)
{
    for (int i = 1; i <= p.NodeCount; ++i)
        if (p.NodeTable[static_cast<std::size_t>(i)].NodeNumber == number)
            return &p.NodeTable[static_cast<std::size_t>(i)];
    return nullptr;
}

// The first element row of the node that carries its outlet (column 3 not 0); 0 for none.
int OutletRow(const SolverState& s, int node)
{
    for (int e = 1; e <= s.ElementCount; ++e) {
        const ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
        // RestrictSprinklersToHMDGroup zeroes this column for the heads it stops, so a stopped
        // head has no outlet row any more.
        if (row[pm::OwnNode] == node && row[pm::KFactor] != 0) return e;
    }
    return 0;
}

// The letters of the groups a group text stands for, upper-cased.
std::set<char> GroupLetters(std::string text)
{
    std::set<char> out;
    // Each pass takes one letter off the local copy of the text. The bound of 64 ends the loop
    // even if the text never ran empty, and the set makes repeated letters and their order
    // irrelevant.
    for (int guard = 0; guard < 64; ++guard) {
        const std::string letter = PopGroupLetter(text);
        if (letter.empty()) break;
        out.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))));
    }
    return out;
}

}  // namespace

// CurrentHMDFlow must already be the flow for this node and pressure, since it goes unchecked into
// the outlet column of each row the node owns. The head is written twice over: in the node's own
// rows from the row's elevation head, and in its neighbours' rows from the elevation in the node
// table. Left out of either, the two ends of a pipe would see different heads.
void PutNodeAtPressure(SolverContext& c, int node, double pressure)
{
    SolverState& s = c.solver;
    const NodeRecord* rec = FindNode(c.project, node);
    const double elevationHead = rec ? ElevationHeadPerFoot * rec->Elevation : 0.0;
    for (int e = 1; e <= s.ElementCount; ++e) {
        ElementRow& row = s.Row(e);
        if (row[pm::OwnNode] == node) {
            row[pm::OwnPressure] = pressure;
            row[pm::OwnHead] = row[pm::ElevationHead] + pressure;
            row[pm::OutletFlow] = s.CurrentHMDFlow;
        }
        if (row[pm::OtherNode] == node) row[pm::OtherHead] = elevationHead + pressure;
    }
}

// Works in three passes: collect neighbours and row counts, spread layers outwards from the
// inflow, then gather the nodes between junctions into lines. Only nodes that own a row get a
// standing; one named merely as the other end is never walked through.
NodeStandings::NodeStandings(const SolverState& s)
{
    std::unordered_map<int, std::vector<int>> neighbours;
    std::unordered_map<int, long long> length;  // µft, whole so that no order of summing tells lines apart
    for (int e = 1; e <= s.ElementCount && e < static_cast<int>(s.PipeMatrix.size()); ++e) {
        const ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
        const int own = static_cast<int>(row[pm::OwnNode]), other = static_cast<int>(row[pm::OtherNode]);
        // Lengths that are not finite or reach 1e9 add nothing. What passes is at most 1e15 after
        // scaling, which fits a long long; 12.5 becomes 12500000.
        if (std::isfinite(row[pm::EquivLength]) && std::fabs(row[pm::EquivLength]) < 1e9)
            length[own] += std::llround(row[pm::EquivLength] * 1e6);
        Standing& st = standings_[own];
        if (st.rows == 0) st.elevationHead = row[pm::ElevationHead];
        st.rows += 1;
        if (row[pm::KFactor] != 0) st.kFactor = row[pm::KFactor];
        // The largest int marks a node not reached yet. Nodes with no path from the inflow keep it
        // and so sort behind those that have one.
        st.layer = std::numeric_limits<int>::max();
        neighbours[own].push_back(other);
        neighbours[other].push_back(own);
    }
    // Breadth-first search by whole layers. Without a row owned by the inflow node no layer is set
    // at all.
    if (auto at = standings_.find(InflowNodeNumber); at != standings_.end()) {
        at->second.layer = 0;
        std::vector<int> layer{InflowNodeNumber};
        for (int depth = 1; !layer.empty(); ++depth) {
            std::vector<int> next;
            for (int node : layer)
                for (int far : neighbours[node]) {
                    auto it = standings_.find(far);
                    // A node is given a layer once, on the first depth that reaches it, which is
                    // its shortest way to the inflow. A node met at depth 2 and again round a loop
                    // at depth 4 keeps 2, and loops cannot keep the search running.
                    if (it == standings_.end() || it->second.layer <= depth) continue;
                    it->second.layer = depth;
                    next.push_back(far);
                }
            layer.swap(next);
        }
    }
    // Rows are counted rather than neighbours, so two parallel pipes to the same node count as
    // two. The inflow is a junction however few rows it has, which makes the lines starting there
    // end at it.
    auto junction = [&](int node) {
        auto it = standings_.find(node);
        return node == InflowNodeNumber || (it != standings_.end() && it->second.rows >= 3);
    };
    // These values stay for junctions alone: with 0 line nodes, a junction comes before the lines
    // that leave from its layer. The other nodes have them replaced below.
    for (auto& [node, st] : standings_) {
        st.lineNumber = node;
        st.branchLayer = st.layer;
    }
    std::unordered_map<int, bool> seen;
    for (const auto& entry : standings_) {
        const int start = entry.first;
        if (junction(start) || seen[start]) continue;
        // The line through this node: its nodes, and the junctions it joins.
        std::vector<int> line{start}, stack{start};
        seen[start] = true;
        int branch = std::numeric_limits<int>::max(), lowest = start;
        while (!stack.empty()) {
            const int node = stack.back();
            stack.pop_back();
            // The walk stops at junctions and only notes their layer, so a line never runs on into
            // the next one. A line between junctions at layers 2 and 5 gets branch layer 2.
            for (int far : neighbours[node]) {
                auto it = standings_.find(far);
                if (it == standings_.end()) continue;
                if (junction(far)) {
                    branch = std::min(branch, it->second.layer);
                } else if (!seen[far]) {
                    seen[far] = true;
                    line.push_back(far);
                    stack.push_back(far);
                }
            }
        }
        // No junction with a layer was met, as in a part cut off from the inflow, so the line's
        // own lowest layer stands in.
        if (branch == std::numeric_limits<int>::max())
            for (int node : line) branch = std::min(branch, standings_[node].layer);
        long long pipe = 0;
        for (int node : line) {
            lowest = std::min(lowest, node);
            // The sum runs over the rows the nodes own, so a pipe with a row at both ends inside
            // the line counts twice and a pipe to a junction once. This is a measure for comparing
            // lines, not a length to show.
            pipe += length[node];
        }
        for (int node : line) {
            // Each node of the line was found in standings_ before it was added, so the lookup
            // inserts nothing into the map that the outer loop is walking.
            Standing& st = standings_[node];
            st.branchLayer = branch;
            st.lineNodes = static_cast<int>(line.size());
            st.lineLength = pipe;
            st.lineNumber = lowest;
        }
    }
}

// A node without element rows gets the largest layers and line number, which puts it behind every
// node the inflow reaches.
NodeStandings::Standing NodeStandings::Of(int node) const
{
    auto it = standings_.find(node);
    if (it != standings_.end()) return it->second;
    Standing none;
    none.branchLayer = none.layer = none.lineNumber = std::numeric_limits<int>::max();
    return none;
}

// Compares field by field, the first difference deciding: of two lines leaving layer 1, the one
// with 4 nodes comes before the one with 6 whatever their numbers. The node number decides only
// when all eight fields agree. A node is never before itself, as sorting requires.
bool NodeStandings::Before(int a, int b) const
{
    if (a == b) return false;
    const Standing x = Of(a), y = Of(b);
    const auto kx = std::make_tuple(x.branchLayer, x.lineNodes, x.lineLength, x.lineNumber, x.layer, x.elevationHead,
                                    x.kFactor, x.rows);
    const auto ky = std::make_tuple(y.branchLayer, y.lineNodes, y.lineLength, y.lineNumber, y.layer, y.elevationHead,
                                    y.kFactor, y.rows);
    if (kx != ky) return kx < ky;
    return a < b;
}

// Returns table positions, not node numbers. Records that share a node number compare as equal and
// keep their table order, because the sort is stable.
std::vector<int> NodeStandings::TableOrder(const Project& p) const
{
    std::vector<int> order;
    for (int i = 1; i <= p.NodeCount && i < static_cast<int>(p.NodeTable.size()); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        return Before(p.NodeTable[static_cast<std::size_t>(i)].NodeNumber,
                      p.NodeTable[static_cast<std::size_t>(j)].NodeNumber);
    });
    return order;
}

void ChooseInitialHMDNode(SolverContext& c)
{
    SolverState& s = c.solver;
    s.CurrentHMDNode = 0;
    const NodeStandings standings(s);
    std::unordered_map<int, int> rows;
    // Row counts per node tell a line end, with one row, from a node that pipes pass through.
    for (int e = 1; e <= s.ElementCount; ++e) rows[static_cast<int>(s.Row(e)[pm::OwnNode])] += 1;
    // The first head at the end of a line in the network's order; without one,
    // the first head.
    int lone = 0, any = 0;
    for (int e = 1; e <= s.ElementCount; ++e) {
        const ElementRow& row = s.Row(e);
        const int node = static_cast<int>(row[pm::OwnNode]);
        if (!(row[pm::KFactor] > 0) || node == InflowNodeNumber) continue;
        if (any == 0 || standings.Before(node, any)) any = node;
        if (rows[node] == 1 && (lone == 0 || standings.Before(node, lone))) lone = node;
    }
    // A head at a line end wins even if another head stands earlier in the network order. With no
    // head at all the choice is node 0, and the K-factor below is 0.
    s.CurrentHMDNode = lone != 0 ? lone : any;
    s.PreviousHMDNode = s.CurrentHMDNode;
    const int r = OutletRow(s, s.CurrentHMDNode);
    const double k = r != 0 ? s.Row(r)[pm::KFactor] : 0.0;
    const double target = s.settings.HMDTargetPressure;
    // A negative target counts as 0 for the flow only; the node is still put at the target as
    // given.
    s.CurrentHMDFlow = SprinklerFlow(k, std::max(target, 0.0));
    PutNodeAtPressure(c, s.CurrentHMDNode, target);
}

// Supply mode only moves the choice and leaves pressures alone. Demand mode first finds the lowest
// head and lifts those that nearly meet the mark, then pins the chosen node. Other modes change
// nothing.
void HoldHMDNode(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    if (s.settings.SolveMode == SupplyMode) {
        double lowest = 0;
        bool found = false;
        for (int i : NodeStandings(s).TableOrder(p)) {
            const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
            if (n.KFactor == 0) continue;
            // The strict comparison leaves equal pressures with the head that comes first in the
            // network order.
            if (!found || n.Pressure < lowest) {
                lowest = n.Pressure;
                s.CurrentHMDNode = n.NodeNumber;
                found = true;
            }
        }
        return;
    }
    if (s.settings.SolveMode != DemandMode) return;

    const double target = s.settings.HMDTargetPressure;
    // b is the lowest pressure accepted so far and d its node; d stays 0 while no head is clearly
    // below the target.
    double b = target;
    int d = 0;
    std::vector<std::pair<int, double>> lifted;
    // The heads line by line as they stand in the network, not by their
    // numbers: which head the choice moves to, and which are lifted, follow
    // the network however it is numbered.
    std::vector<int> heads;
    for (int e = 1; e <= s.ElementCount; ++e)
        if (s.Row(e)[pm::KFactor] != 0) heads.push_back(e);
    const NodeStandings standings(s);
    std::stable_sort(heads.begin(), heads.end(), [&](int x, int y) {
        return standings.Before(static_cast<int>(s.Row(x)[pm::OwnNode]), static_cast<int>(s.Row(y)[pm::OwnNode]));
    });
    for (int e : heads) {
        ElementRow& row = s.Row(e);
        if (!(row[pm::OwnPressure] < b)) continue;
        // The comparison is with the running low, so the order of the heads matters. With a target
        // of 7, a head at 6.995 is lifted to 7, one at 6.5 then becomes the choice and b, and one
        // at 6.495 after it is lifted to 6.5. Had 6.495 come before 6.5, it would have been the
        // choice itself.
        if (b - row[pm::OwnPressure] > 0.01) {
            d = static_cast<int>(row[pm::OwnNode]);
            b = row[pm::OwnPressure];
        } else {
            // Within 0.01 psi of the target counts as meeting it. In a second
            // attempt the head then delivers what a head at that pressure does,
            // so that the density is judged, and reported, as the hold counts it.
            row[pm::OwnPressure] = b;
            row[pm::OwnHead] = b + row[pm::ElevationHead];
            // A head without outlet flow is not given one by the lift.
            if (s.Mends.SecondAttempt && row[pm::OutletFlow] > 0)
                row[pm::OutletFlow] = SprinklerFlow(row[pm::KFactor], b);
            lifted.emplace_back(static_cast<int>(row[pm::OwnNode]), b);
        }
    }
    // A lifted node keeps one head in all its rows and as its neighbours see it,
    // or the balances would disagree from then on.
    for (const auto& [node, pressure] : lifted) {
        const NodeRecord* rec = FindNode(p, node);
        const double elevationHead = rec ? ElevationHeadPerFoot * rec->Elevation : 0.0;
        for (int e = 1; e <= s.ElementCount; ++e) {
            ElementRow& row = s.Row(e);
            if (row[pm::OwnNode] == node) {
                row[pm::OwnPressure] = pressure;
                row[pm::OwnHead] = row[pm::ElevationHead] + pressure;
            }
            if (row[pm::OtherNode] == node) row[pm::OtherHead] = elevationHead + pressure;
        }
    }
    if (d != 0) s.CurrentHMDNode = d;
    // This value lasts only when the hold is locked; otherwise the target replaces it at the end.
    s.CurrentHMDPressure = b;

    double k = 0;
    if (const NodeRecord* rec = FindNode(p, s.CurrentHMDNode)) k = rec->KFactor;
    const int r = OutletRow(s, s.CurrentHMDNode);
    // The K-factor of the outlet row takes precedence over that of the node table, which serves
    // when there is no such row.
    if (r != 0) k = s.Row(r)[pm::KFactor];
    // While the hold is locked, the choice and its pressure are recorded but no row is put at the
    // target.
    if (s.HoldLockedHMD != 0) return;
    // A node without an outlet row is put at the target all the same.
    const bool consistent =
        r == 0 || std::fabs(s.Row(r)[pm::OwnHead] - (s.Row(r)[pm::ElevationHead] + s.Row(r)[pm::OwnPressure])) < 0.01;
    // A row with head 30.1, elevation head 13 and pressure 17 is off by 0.1, so its node is left
    // as it stands for this call. CurrentHMDPressure becomes the target either way.
    if (consistent) {
        s.CurrentHMDFlow = SprinklerFlow(k, std::max(target, 0.0));
        PutNodeAtPressure(c, s.CurrentHMDNode, target);
    }
    s.CurrentHMDPressure = target;
}

// Takes the node from LockedHMDNode without any ranking and pins it at the required pressure, not
// at the target of the settings. Without an outlet row the K-factor is 0.
void LockHMDNode(SolverContext& c)
{
    SolverState& s = c.solver;
    s.CurrentHMDNode = c.solver.LockedHMDNode;
    const int r = OutletRow(s, s.CurrentHMDNode);
    const double k = r != 0 ? s.Row(r)[pm::KFactor] : 0.0;
    const double required = c.solver.RequiredHMDPressure;
    s.CurrentHMDFlow = SprinklerFlow(k, std::max(required, 0.0));
    PutNodeAtPressure(c, s.CurrentHMDNode, required);
}

float FindLowestDensity(SolverContext& c)
{
    Project& p = c.project;
    float result = 9999999.0f;
    for (int i = 1; i <= p.NodeCount; ++i) {
        NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        // Nodes that fail this test keep the Density they had. A flow of 19.5 over an area of 130
        // gives 0.15.
        if (!(n.KFactor > 0 && n.SprinklerFlow > 0 && n.Area != 0)) continue;
        n.Density = n.SprinklerFlow / n.Area;
        if (static_cast<float>(n.Density) < result) result = static_cast<float>(n.Density);
    }
    return result;
}

bool FlowsInPeakGroup(const std::string& own, const std::string& group)
{
    // A sprinkler of group "AB" belongs to groups A and B: it keeps flowing
    // when it belongs to every group of the group text kept.
    const std::string t = TrimPaddingTabs(own);
    if (t.empty()) return true;
    const std::set<char> letters = GroupLetters(t);
    // With group "A" kept, a head of "AB" flows and one of "B" does not; with "AB" kept, a head of
    // "A" alone stops. A kept text without letters stops nobody.
    for (char l : GroupLetters(TrimPaddingTabs(group)))
        if (!letters.count(l)) return false;
    return true;
}

// The change is lasting: the K-factors of stopped heads are overwritten and not kept here. The HMD
// node always passes its own test, so it keeps flowing.
void RestrictSprinklersToHMDGroup(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    NodeRecord* hmd = FindNode(p, s.CurrentHMDNode);
    const std::string g = hmd ? hmd->AreaGroup.str() : std::string();
    const std::string t = HasGroupLetter(g) ? TrimPaddingTabs(g) : std::string();
    // Stored before the early return, so an HMD node without a group also clears the text of an
    // earlier call.
    s.PeakingGroupText = t;
    const std::set<char> peaked = GroupLetters(t);
    if (peaked.empty()) return;
    for (int i = 1; i <= p.NodeCount; ++i) {
        NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        const std::string own = TrimPaddingTabs(n.AreaGroup.str());
        n.AreaGroup = own;
        if (n.KFactor == 0 || own.empty()) continue;
        if (FlowsInPeakGroup(own, t)) continue;
        // Both copies have to go: the search for outlet rows and the Demand hold read the rows,
        // while the storing of results reads the node table.
        n.KFactor = 0;
        for (int e = 1; e <= s.ElementCount; ++e)
            if (s.Row(e)[pm::OwnNode] == n.NodeNumber) s.Row(e)[pm::KFactor] = 0;
    }
}

void StoreNodeAndPipeResults(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    std::unordered_map<int, int> firstRow;
    // Walking backwards lets the lowest row overwrite the others, so each node is read from its
    // first row.
    for (int e = s.ElementCount; e >= 1; --e) firstRow[static_cast<int>(s.Row(e)[pm::OwnNode])] = e;
    for (int i = 1; i <= p.NodeCount; ++i) {
        NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        auto it = firstRow.find(n.NodeNumber);
        if (it == firstRow.end()) continue;
        const ElementRow& row = s.Row(it->second);
        n.HeadPressure = row[pm::OwnHead];
        n.Pressure = row[pm::OwnPressure];
        n.SprinklerFlow = n.KFactor > 0 ? row[pm::OutletFlow] : 0.0;
    }
    // The last row's non-sprinkler flow is its pipe flow with the sign turned: -250 becomes 250.
    if (s.ElementCount > 0) s.Row(s.ElementCount)[pm::NonSprinklerFlow] = -s.Row(s.ElementCount)[pm::Flow];

    // The key keeps the direction. A pipe record from 3 to 5 finds only a row owned by 3 with 5 as
    // other node, so the stored flow has the sign seen from the record's beginning node.
    std::map<std::pair<int, int>, int> pairRow;
    for (int e = s.ElementCount; e >= 1; --e)
        pairRow[{static_cast<int>(s.Row(e)[pm::OwnNode]), static_cast<int>(s.Row(e)[pm::OtherNode])}] = e;
    const int count = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
    for (int j = 1; j <= count; ++j) {
        CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(j)];
        const std::string b = TrimPaddingTabs(std::string_view(r.BegNode.bytes().data(), r.BegNode.bytes().size()));
        const std::string e = TrimPaddingTabs(std::string_view(r.EndNode.bytes().data(), r.EndNode.bytes().size()));
        if (b.empty() || e.empty()) continue;
        r.BegNode = b;
        r.EndNode = e;
        const double bv = NodeTextValue(b), ev = NodeTextValue(e);
        auto it = pairRow.find({static_cast<int>(bv), static_cast<int>(ev)});
        if (it == pairRow.end()) continue;
        r.FlowRate = s.Row(it->second)[pm::Flow];
        r.Velocity = r.InsideDiameter != 0 ? PipeVelocity(r.FlowRate, r.InsideDiameter) : 0.0;
    }
}

// emplace leaves an existing entry alone, which makes the first row naming a node win, its begin
// end before its end one.
NodeKFactorTexts::NodeKFactorTexts(const SolverContext& c)
    : defaultK_(c.project.SystemData.DefaultKFactor), decimalChar_(c.state.DecimalChar)
{
    const Project& p = c.project;
    const int rows = std::min<int>(c.countedPipes, static_cast<int>(p.PipeDataRows.size()) - 1);
    for (int r = 1; r <= rows; ++r) {
        const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        const std::string bt = TrimPaddingTabs(row.BegNode), et = TrimPaddingTabs(row.EndNode);
        if (bt.empty() || et.empty()) continue;
        const double b = TextToDouble(bt, decimalChar_), e = TextToDouble(et, decimalChar_);
        // Only whole numbers below 1e9 in size can be node keys; "12.5" is passed over rather than
        // cut to 12.
        if (std::floor(b) == b && std::fabs(b) < 1e9) texts_.emplace(static_cast<int>(b), row.BegKFactor.str());
        if (std::floor(e) == e && std::fabs(e) < 1e9) texts_.emplace(static_cast<int>(e), row.EndKFactor.str());
    }
}

// "Dflt" must match exactly after trimming, and it counts even while the default K-factor is 0. In
// that case SprinklerK still returns nothing.
bool NodeKFactorTexts::IsSprinklerText(int node) const
{
    auto it = texts_.find(node);
    if (it == texts_.end()) return false;
    const std::string t = TrimPaddingTabs(it->second);
    return t == "Dflt" || TextToDouble(t, decimalChar_) != 0;
}

std::optional<double> NodeKFactorTexts::SprinklerK(int node) const
{
    if (!IsSprinklerText(node)) return std::nullopt;
    const std::string t = TrimPaddingTabs(texts_.at(node));
    const double k = t == "Dflt" ? defaultK_ : TextToDouble(t, decimalChar_);
    if (k == 0) return std::nullopt;
    return k;
}

}  // namespace quella

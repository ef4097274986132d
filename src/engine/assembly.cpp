#include "engine/assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "project/hydraulics.h"
#include "project/pipelibrary.h"

namespace quella {

namespace {

// Node numbers are whole numbers; a text that is not one matches no node.
bool WholeKey(double v, std::int64_t& key)
{
    if (!std::isfinite(v) || std::floor(v) != v || std::fabs(v) > 1e15) return false;
    key = static_cast<std::int64_t>(v);
    return true;
}

}  // namespace

void NodePositions::Build(const std::vector<int>& nodeOrder, int count)
{
    byNumber_.clear();
    offset_ = 0;
    ++version_;
    if (count <= 0) return;
    int lo = nodeOrder[1], hi = nodeOrder[1];
    for (int i = 1; i <= count; ++i) {
        lo = std::min(lo, nodeOrder[static_cast<std::size_t>(i)]);
        hi = std::max(hi, nodeOrder[static_cast<std::size_t>(i)]);
    }
    offset_ = lo;
    byNumber_.assign(static_cast<std::size_t>(hi - lo) + 1, 0);
    for (int i = count; i >= 1; --i)
        byNumber_[static_cast<std::size_t>(nodeOrder[static_cast<std::size_t>(i)] - lo)] = i;
}

void NodePositions::BuildIfChanged(const std::vector<int>& nodeOrder, int count)
{
    const std::size_t used = static_cast<std::size_t>(std::max(count, 0)) + 1;
    if (count == builtCount_ && builtFor_.size() == used && nodeOrder.size() >= used &&
        std::equal(builtFor_.begin(), builtFor_.end(), nodeOrder.begin()))
        return;
    Build(nodeOrder, count);
    builtCount_ = count;
    builtFor_.assign(nodeOrder.begin(),
                     nodeOrder.begin() + static_cast<std::ptrdiff_t>(std::min(used, nodeOrder.size())));
}

std::vector<int> ElementRecords(const SolverContext& c)
{
    const SolverState& s = c.solver;
    const Project& p = c.project;
    std::map<std::pair<double, double>, int> first;
    const int count = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
    for (int j = 1; j <= count; ++j) {
        const double a = NodeTextValue(p.CalcPipes[static_cast<std::size_t>(j)].BegNode);
        const double b = NodeTextValue(p.CalcPipes[static_cast<std::size_t>(j)].EndNode);
        first.emplace(std::make_pair(std::min(a, b), std::max(a, b)), j);
    }
    std::vector<int> out(static_cast<std::size_t>(std::max(s.ElementCount, 0)) + 1, 0);
    int last = 0;
    for (int e = 1; e <= s.ElementCount; ++e) {
        const ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
        const double a = row[pm::OwnNode], b = row[pm::OtherNode];
        auto it = first.find(std::make_pair(std::min(a, b), std::max(a, b)));
        if (it != first.end()) last = it->second;
        out[static_cast<std::size_t>(e)] = last;
    }
    return out;
}

void BuildPipeMatrix(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    const int nodeCount = p.NodeCount;
    const int rows = std::min<int>(c.countedPipes, static_cast<int>(p.CalcPipeRows.size()) - 1);

    // Each row's ends, in row order, listed under the node they touch.
    struct End {
        int row;
        bool begin;
    };
    std::unordered_map<std::int64_t, std::vector<End>> touching;
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& r = p.CalcPipeRows[static_cast<std::size_t>(i)];
        if (r.BegNode.empty() || r.EndNode.empty()) continue;
        std::int64_t kb = 0, ke = 0;
        const bool hb = WholeKey(NodeTextValue(r.BegNode), kb);
        const bool he = WholeKey(NodeTextValue(r.EndNode), ke);
        if (hb) touching[kb].push_back({i, true});
        if (he && !(hb && kb == ke)) touching[ke].push_back({i, false});
    }

    const int cleared = std::max(2 * static_cast<int>(p.CalcPipeCount), 0);
    for (int e = 1; e <= cleared + 1; ++e) s.Row(e).fill(0.0);

    int j = 1;
    for (int k = 1; k <= nodeCount && k < static_cast<int>(c.sortedNodeNumbers.size()); ++k) {
        const int node = c.sortedNodeNumbers[static_cast<std::size_t>(k)];
        auto it = touching.find(node);
        if (it == touching.end()) continue;
        // The node's own data come from its first row end in row order; its
        // element rows follow in the order of their far nodes (pipes between
        // the same two nodes in row order), so that every sum and every pass
        // over the node's rows is the same however the rows were written.
        const End data = it->second.front();
        const CalcPipeRow& dataRow = p.CalcPipeRows[static_cast<std::size_t>(data.row)];
        std::vector<std::pair<double, End>> ends;
        for (const End& end : it->second) {
            const CalcPipeRow& r = p.CalcPipeRows[static_cast<std::size_t>(end.row)];
            ends.emplace_back(NodeTextValue(end.begin ? r.EndNode : r.BegNode), end);
        }
        // The inflow node counts lowest.
        auto far = [](double n) { return n == InflowNodeNumber ? -1.0 : n; };
        std::stable_sort(ends.begin(), ends.end(),
                         [&](const auto& a, const auto& b) { return far(a.first) < far(b.first); });
        for (const auto& [other, end] : ends) {
            const CalcPipeRow& r = p.CalcPipeRows[static_cast<std::size_t>(end.row)];
            ElementRow& row = s.Row(j);
            row.fill(0.0);
            const double own = NodeTextValue(end.begin ? r.BegNode : r.EndNode);
            const bool firstOfGroup = j == 1 || s.Row(j - 1)[pm::OwnNode] != own;
            row[pm::OwnNode] = own;
            row[pm::OtherNode] = other;
            row[pm::KFactor] = firstOfGroup ? (data.begin ? dataRow.BegKFactor : dataRow.EndKFactor) : 0.0;
            row[pm::Diameter] = r.Diameter;
            row[pm::EquivLength] = r.TotalEquivLength;
            row[pm::ElevationHead] = (end.begin ? r.BegElevation : r.EndElevation) * ElevationHeadPerFoot;
            row[pm::NonSprinklerFlow] =
                firstOfGroup ? (data.begin ? dataRow.BegNonSprinklerFlow : dataRow.EndNonSprinklerFlow) : 0.0;
            if (r.Material >= MaterialMeter && r.Material <= MaterialFirePump) {
                row[pm::ElementType] = r.Material;
                row[pm::Diameter] = 2.067;
                row[pm::EquivLength] = 100;
                for (int m = MaterialMeter; m <= MaterialFirePump; ++m)
                    if (m < static_cast<int>(c.materialCValues.size()))
                        c.materialCValues[static_cast<std::size_t>(m)] = 120;
            } else if (r.Material <= PipeLibraryMaterials) {
                row[pm::ElementType] = r.Material;
            }
            ++j;
        }
    }
    s.ElementCount = j - 1;
    s.Row(s.ElementCount + 1).fill(0.0);
    std::map<std::pair<double, double>, int> firstOf;
    for (int e = 1; e <= s.ElementCount; ++e)
        firstOf.emplace(std::make_pair(s.Row(e)[pm::OwnNode], s.Row(e)[pm::OtherNode]), e);
    s.ElementRecordOf = ElementRecords(c);
    s.ElementTwins.assign(static_cast<std::size_t>(s.ElementCount) + 1, 0);
    for (int e = 1; e <= s.ElementCount; ++e) {
        auto it = firstOf.find(std::make_pair(s.Row(e)[pm::OtherNode], s.Row(e)[pm::OwnNode]));
        if (it != firstOf.end()) s.ElementTwins[static_cast<std::size_t>(e)] = it->second;
    }
    s.ElementGroupCount = 0;
    for (int i = 1; i <= s.ElementCount; ++i)
        if (s.Row(i)[pm::OwnNode] != s.Row(i + 1)[pm::OwnNode]) ++s.ElementGroupCount;
}

const std::vector<int>& KnownElementRecords(SolverContext& c)
{
    SolverState& s = c.solver;
    if (static_cast<int>(s.ElementRecordOf.size()) != s.ElementCount + 1) s.ElementRecordOf = ElementRecords(c);
    return s.ElementRecordOf;
}

namespace {

void TakeRecordSizes(SolverContext& c, bool sizedOnly)
{
    SolverState& s = c.solver;
    const std::vector<int>& records = KnownElementRecords(c);
    for (int e = 1; e <= s.ElementCount; ++e) {
        ElementRow& row = s.Row(e);
        if (row[pm::ElementType] >= MaterialMeter) continue;
        const CalcPipeRecord& rec = c.project.CalcPipes[static_cast<std::size_t>(records[static_cast<std::size_t>(e)])];
        if (sizedOnly && (rec.DiameterGiven != 0 || rec.NominalDiameter == 0)) continue;
        row[pm::Diameter] = rec.NominalDiameter;
        row[pm::EquivLength] = RoundThroughText(rec.TotalLength, 2);
    }
}

}  // namespace

void UpdatePipeMatrixSizes(SolverContext& c) { TakeRecordSizes(c, false); }

void KeepSizedPipeLengths(SolverContext& c) { TakeRecordSizes(c, true); }

void BuildDeviceMatrix(SolverContext& c)
{
    SolverState& s = c.solver;
    const Project& p = c.project;
    const int count = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
    if (static_cast<int>(s.DeviceMatrix.size()) <= count)
        s.DeviceMatrix.resize(static_cast<std::size_t>(count) + 1, {});
    for (int i = 1; i <= count; ++i) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(i)];
        auto& d = s.DeviceMatrix[static_cast<std::size_t>(i)];
        if (r.Material <= PipeLibraryMaterials) {
            d[0] = r.Length;
            for (int f = 0; f < FittingKinds; ++f)
                d[static_cast<std::size_t>(f) + 1] = r.FittingCounts[static_cast<std::size_t>(f)];
            d[9] = r.NonStdFittingLength;
        } else if (r.Material <= MaterialNamedDevice) {
            d[0] = r.DeviceLoss;
        } else if (r.Material == MaterialFirePump) {
            d[0] = 0.1;
        }
    }
}

void ReestimateNodeHeads(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    const CalculationRecord& cd = p.CalculationData;
    const int nodeCount = p.NodeCount;
    const bool supply = cd.SupplyMode == -1;
    const float minHmd = cd.MinHMDPressure;

    // Largest nominal diameter at each node; the node texts are left-justified.
    std::unordered_map<std::int64_t, float> largest;
    const int count = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
    for (int j = 1; j <= count; ++j) {
        CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(j)];
        const std::string b = r.BegNode.trimmed(), e = r.EndNode.trimmed();
        if (b.empty() || e.empty()) continue;
        r.BegNode = b;
        r.EndNode = e;
        for (double v : {NodeTextValue(b), NodeTextValue(e)}) {
            std::int64_t key = 0;
            if (!WholeKey(v, key)) continue;
            auto [it, added] = largest.emplace(key, static_cast<float>(r.NominalDiameter));
            if (!added) it->second = std::max(it->second, static_cast<float>(r.NominalDiameter));
        }
    }
    auto node = [&](int i) -> NodeRecord& { return p.NodeTable[static_cast<std::size_t>(i)]; };

    // The first inflow node: the calculation's first inflow number, or 10000
    // standing for it.
    int inflow = 0;
    for (int i = 1; i <= nodeCount; ++i) {
        const int n = node(i).NodeNumber;
        if (n == cd.InflowNodes[0] || (n == InflowNodeNumber && p.RealFirstInflowNodeNumber == cd.InflowNodes[0])) {
            inflow = i;
            break;
        }
    }
    float a = 0, b = 0, hmdElevation = 0;
    if (supply) {
        if (inflow != 0)
            a = static_cast<float>(0.432900433 * node(inflow).Elevation + 0.01 * node(inflow).HeadPressure);
    } else {
        double highest = 0;
        bool any = false;
        for (int i = 1; i <= nodeCount; ++i) {
            if (!any || node(i).Elevation > highest) highest = node(i).Elevation;
            any = true;
        }
        b = static_cast<float>(0.432900433 * highest);
        for (int i = 1; i <= nodeCount; ++i)
            if (node(i).NodeNumber == s.CurrentHMDNode) {
                hmdElevation = static_cast<float>(node(i).Elevation);
                break;
            }
    }
    const int inflowNumber = inflow != 0 ? node(inflow).NodeNumber : -1;

    std::vector<float> estimate(static_cast<std::size_t>(std::max(nodeCount, 0)) + 1, 0.0f);
    for (int i = 1; i <= nodeCount; ++i) {
        auto it = largest.find(node(i).NodeNumber);
        estimate[static_cast<std::size_t>(i)] = it == largest.end() ? 0.0f : it->second;
    }
    int walk = 1;  // element rows are walked in step with the nodes
    for (int j = 1; j <= nodeCount; ++j) {
        float& E = estimate[static_cast<std::size_t>(j)];
        const float e = E;
        const NodeRecord& nj = node(j);
        if (nj.NodeNumber == s.CurrentHMDNode && cd.DemandMode == -1)
            E = static_cast<float>(minHmd + 0.432900433 * hmdElevation);
        if (walk <= s.ElementCount && s.Row(walk)[pm::OwnNode] == nj.NodeNumber) {
            const bool isInflow = nj.NodeNumber == inflowNumber;
            if ((nj.HeadPressure == 0 || cd.UseResidualPressureEstimates != 1) && (!isInflow || !supply))
                E = static_cast<float>(std::pow(static_cast<double>(E), 2.2) + minHmd + b);
            else
                E = static_cast<float>(0.432900433 * nj.Elevation + 0.01 * nj.HeadPressure);
            if (supply && !isInflow && E > a) E = std::max(a - 1.0f, 0.0f);
            while (walk <= s.ElementCount && s.Row(walk)[pm::OwnNode] == nj.NodeNumber) ++walk;
        }
        if (E == e) E = static_cast<float>(std::pow(static_cast<double>(e), 2.2) + b + minHmd);
    }

    std::unordered_map<std::int64_t, float> byNumber;
    for (int i = nodeCount; i >= 1; --i) byNumber[node(i).NodeNumber] = estimate[static_cast<std::size_t>(i)];
    auto of = [&](double n) -> float {
        std::int64_t key = 0;
        if (!WholeKey(n, key)) return 0.0f;
        auto it = byNumber.find(key);
        return it == byNumber.end() ? 0.0f : it->second;
    };
    for (int e = 1; e <= s.ElementCount; ++e) {
        ElementRow& row = s.Row(e);
        row[pm::OwnHead] = of(row[pm::OwnNode]);
        row[pm::OtherHead] = of(row[pm::OtherNode]);
    }

    // Seed of the supply flow: all sprinklers at the minimum HMD pressure, plus 10%.
    int m = 0;
    double sumK = 0;
    for (int i = 1; i <= nodeCount; ++i)
        if (node(i).KFactor != 0) {
            ++m;
            sumK += node(i).KFactor;
        }
    if (m == 0 || inflow == 0) return;  // no sprinkler: no seed to write
    for (int e = 1; e <= s.ElementCount; ++e)
        if (s.Row(e)[pm::OwnNode] == inflowNumber) {
            s.Row(e)[pm::NonSprinklerFlow] = SprinklerFlow(-1.1 * (sumK / m) * m, static_cast<double>(minHmd));
            break;
        }
}

namespace {

using HeldNodes = AssemblyPlan::HeldNodes;

// The element rows' node numbers are compared while the plan is worked.
bool AssemblyPlanFits(const AssemblyPlan& a, SolverState& s, const HeldNodes& fixed, int nodeCount, int unknowns)
{
    if (!a.valid || a.held != fixed || a.nodeCount != nodeCount || a.unknowns != unknowns) return false;
    const int count = s.ElementCount;
    if (static_cast<int>(a.elements.size()) != count + 1) return false;
    if (s.Row(count + 1)[pm::OwnNode] != a.closingOwnNode) return false;
    return std::equal(a.nodeOrder.begin(), a.nodeOrder.end(), s.NodeOrder.begin() + 1);
}

// Walks the element rows as the assembly does and notes where each of its
// numbers goes.
void BuildAssemblyPlan(AssemblyPlan& a, SolverState& s, const HeldNodes& fixed, int nodeCount, int unknowns, int rhs)
{
    const int count = s.ElementCount;
    a.valid = true;
    a.held = fixed;
    a.nodeCount = nodeCount;
    a.unknowns = unknowns;
    a.closingOwnNode = s.Row(count + 1)[pm::OwnNode];
    a.nodeOrder.assign(s.NodeOrder.begin() + 1, s.NodeOrder.begin() + 1 + unknowns);
    a.elements.assign(static_cast<std::size_t>(count) + 1, AssemblyPlan::Element{});
    a.rows.assign(1, AssemblyPlan::Row{});
    a.slotColumns.clear();

    NodePositions& positions = s.Positions;
    positions.BuildIfChanged(s.NodeOrder, unknowns);

    // The columns of the row being gathered, in the order first touched, and
    // the element rows that refer to them by that order.
    std::vector<int> columns;
    std::vector<int> members;
    auto local = [&](int column) {
        for (std::size_t k = 0; k < columns.size(); ++k)
            if (columns[k] == column) return static_cast<int>(k);
        columns.push_back(column);
        return static_cast<int>(columns.size()) - 1;
    };
    auto flush = [&] {
        const int first = static_cast<int>(a.slotColumns.size());
        std::vector<int> sorted = columns;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> rank(columns.size());
        for (std::size_t k = 0; k < columns.size(); ++k)
            rank[k] = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), columns[k]) - sorted.begin());
        for (int e : members) {
            AssemblyPlan::Element& x = a.elements[static_cast<std::size_t>(e)];
            for (int* slot : {&x.diagSlot, &x.offSlot, &x.rhsSlot})
                if (*slot >= 0) *slot = first + rank[static_cast<std::size_t>(*slot)];
        }
        a.slotColumns.insert(a.slotColumns.end(), sorted.begin(), sorted.end());
        a.rows.push_back({first, static_cast<int>(a.slotColumns.size())});
        columns.clear();
        members.clear();
    };

    int searchStart = 1;
    for (int i = 1; i <= count; ++i) {
        const ElementRow& el = s.Row(i);
        const int o = static_cast<int>(el[pm::OwnNode]);
        const int q = static_cast<int>(el[pm::OtherNode]);
        AssemblyPlan::Element& x = a.elements[static_cast<std::size_t>(i)];
        x.ownNode = el[pm::OwnNode];
        x.otherNode = el[pm::OtherNode];
        if (fixed(o)) {
            x.skip = true;
            continue;
        }
        members.push_back(i);
        int pos = positions.Find(o);
        x.slopePosition = pos;
        if (pos != 0 && pos < searchStart) {
            pos = 0;
            for (int k = searchStart; k <= unknowns; ++k)
                if (s.NodeOrder[static_cast<std::size_t>(k)] == o) {
                    pos = k;
                    break;
                }
        }
        if (pos != 0) {
            searchStart = pos;
            x.diagSlot = local(pos);
        }
        const int qpos = positions.Find(q);
        if (qpos != 0) x.offSlot = local(qpos);
        x.ownIsInflow = o == fixed.fixedInflow;
        x.rhsSlot = local(rhs);
        if (fixed.demand && i == count) {
            x.supplyRow = true;
            flush();
            break;
        }
        if (s.Row(i + 1)[pm::OwnNode] != o) {
            x.endsRow = true;
            flush();
        }
    }
    // A last group that no following row closes still has its entries stored.
    if (!columns.empty()) flush();
    // Which writes must mark their slot (see AssemblyPlan::Element).
    std::vector<int> diagWrites(a.slotColumns.size(), 0), offWrites(a.slotColumns.size(), 0);
    for (const AssemblyPlan::Element& x : a.elements) {
        if (x.diagSlot >= 0) ++diagWrites[static_cast<std::size_t>(x.diagSlot)];
        if (x.offSlot >= 0) ++offWrites[static_cast<std::size_t>(x.offSlot)];
    }
    for (AssemblyPlan::Element& x : a.elements) {
        if (x.diagSlot >= 0) x.trackDiag = offWrites[static_cast<std::size_t>(x.diagSlot)] != 0;
        if (x.offSlot >= 0)
            x.trackOff = diagWrites[static_cast<std::size_t>(x.offSlot)] != 0 ||
                         offWrites[static_cast<std::size_t>(x.offSlot)] > 1;
    }
    a.values.assign(a.slotColumns.size(), 0.0);
    a.stored.assign(a.slotColumns.size(), 0);
}

// One element row's share of the diagonal and the neighbour of its equation
// row; its outlet slope comes back. False when the row has no outlet slope.
inline bool AddDerivative(const AssemblyPlan::Element& x, const ElementRow& el, double* values, char* stored,
                          double& slope)
{
    const double g = std::fabs(el[pm::Derivative]);
    // The outlet's own slope, K / (2 sqrt(p)), belongs on the diagonal too:
    // without it the step overshoots and a line of sprinklers swings
    // between positive and negative pressures for ever.
    slope = 0;
    bool has = false;
    if (el[pm::KFactor] != 0 && el[pm::OwnPressure] > 0) {
        slope = SprinklerFlowSlope(std::fabs(el[pm::KFactor]), el[pm::OwnPressure]);
        has = x.slopePosition != 0;
    }
    if (x.diagSlot >= 0) {
        const double v = values[x.diagSlot] + g + slope;
        values[x.diagSlot] = v;
        if (x.trackDiag) stored[x.diagSlot] = static_cast<char>(stored[x.diagSlot] || v != 0);
    }
    // A neighbour that is no unknown gives no coefficient.
    if (x.offSlot >= 0) {
        values[x.offSlot] = -g;
        if (x.trackOff) stored[x.offSlot] = static_cast<char>(stored[x.offSlot] || g != 0);
    }
    return has;
}

// The right-hand side of an element row that is not the supply row.
inline void AddFlows(const AssemblyPlan::Element& x, const ElementRow& el, double* values, char* stored)
{
    const double b = values[x.rhsSlot] + el[pm::Flow] + el[pm::NonSprinklerFlow] + el[pm::OutletFlow];
    values[x.rhsSlot] = b;
    stored[x.rhsSlot] = static_cast<char>(stored[x.rhsSlot] || b != 0);
}

// What a row adds to the demand the supply meets. The inflow node's own
// non-sprinkler flow is drawn at the supply itself: it adds to the demand flow
// there, not to the flow through the pipes.
inline double DemandOf(const AssemblyPlan::Element& x, const ElementRow& el)
{
    return el[pm::OutletFlow] + (x.ownIsInflow ? 0.0 : el[pm::NonSprinklerFlow]);
}

}  // namespace

void AssembleNodalEquations(SolverContext& c)
{
    SolverState& s = c.solver;
    const Project& p = c.project;
    const int nodeCount = p.NodeCount;
    const auto& inflow = s.settings.SolverInflowNodes;
    HeldNodes fixed;
    fixed.demand = s.settings.SolveMode == DemandMode;
    fixed.supply = s.settings.SolveMode == SupplyMode;
    fixed.fixedInflow = inflow[0] != 0 ? inflow[0] : InflowNodeNumber;
    fixed.inflow1 = inflow[1];
    fixed.inflow2 = inflow[2];
    fixed.hmdNode = fixed.demand ? s.CurrentHMDNode : 0;
    const bool demand = fixed.demand;

    s.NodeOrder.assign(static_cast<std::size_t>(std::max(nodeCount, 0)) + 2, 0);
    int unknowns = 0;
    for (int i = 1; i <= nodeCount; ++i) {
        const int n = p.NodeTable[static_cast<std::size_t>(i)].NodeNumber;
        if (!fixed(n)) s.NodeOrder[static_cast<std::size_t>(++unknowns)] = n;
    }

    s.DemandColumnOffset = demand ? 1 : 0;
    const int rhs = nodeCount + s.DemandColumnOffset + 1;
    AssemblyPlan& a = s.Assembly;
    if (!AssemblyPlanFits(a, s, fixed, nodeCount, unknowns)) BuildAssemblyPlan(a, s, fixed, nodeCount, unknowns, rhs);

    // The demand the supply meets starts from the HMD node's outlet and its
    // non-sprinkler flow (its own rows are no equations and add nothing below).
    double demandStart = 0.0;
    if (demand) {
        demandStart = s.CurrentHMDFlow;
        for (int i = 1; i <= nodeCount; ++i)
            if (p.NodeTable[static_cast<std::size_t>(i)].NodeNumber == s.CurrentHMDNode) {
                demandStart += p.NodeTable[static_cast<std::size_t>(i)].NonSprinklerFlow;
                break;
            }
    }
    EquationStore& eq = s.Equations;
    std::vector<std::pair<int, double>>& slopes = s.OutletSlopes;
    const int count = s.ElementCount;
    int rowsDone = 0;  // completed rows; the current row is the next one

    auto emit = [&](int row) {
        const AssemblyPlan::Row& r = a.rows[static_cast<std::size_t>(row)];
        eq.AppendRowOfKept(row, a.slotColumns.data() + r.firstSlot, a.values.data() + r.firstSlot,
                           a.stored.data() + r.firstSlot, r.slotEnd - r.firstSlot);
    };
    // Rows first..count in order, with the demand and the inflow's flow summed
    // so far; each row is stored when it is complete.
    auto assembleFrom = [&](int first, double t, double inflowOut) -> bool {
        double* values = a.values.data();
        char* stored = a.stored.data();
        bool pending = false;
        for (int i = first; i <= count; ++i) {
            const AssemblyPlan::Element& x = a.elements[static_cast<std::size_t>(i)];
            const ElementRow& el = s.PipeMatrix[static_cast<std::size_t>(i)];
            if (el[pm::OwnNode] != x.ownNode || el[pm::OtherNode] != x.otherNode) return false;
            // A node held at its pressure (the HMD node in Demand mode, the inflow node
            // in Supply mode) is no unknown and gives no row.
            if (x.skip) continue;
            double slope;
            if (AddDerivative(x, el, values, stored, slope)) slopes.emplace_back(x.slopePosition, slope);
            pending = true;
            if (demand && x.ownIsInflow) inflowOut += el[pm::Flow];
            if (x.supplyRow) {
                // The supply row: the flow leaving the inflow node (through all its
                // pipes) equals the total outlet and non-sprinkler flow, starting
                // from the HMD node's flow.
                const double b = (x.ownIsInflow ? inflowOut : el[pm::Flow]) - t;
                values[x.rhsSlot] = b;
                stored[x.rhsSlot] = static_cast<char>(stored[x.rhsSlot] || b != 0);
            } else {
                if (demand) t += DemandOf(x, el);
                AddFlows(x, el, values, stored);
            }
            if (x.supplyRow || x.endsRow) {
                emit(++rowsDone);
                pending = false;
                if (x.supplyRow) break;
            }
        }
        if (pending) emit(rowsDone + 1);
        return true;
    };
    // Each row's sums are gathered in its slots and stored when the row is
    // complete, in column order; an entry exists for every coefficient that
    // was ever nonzero. False when an element row's nodes are not those the
    // plan was worked out for.
    auto assemble = [&]() -> bool {
        eq.Reset(nodeCount + s.DemandColumnOffset, rhs);
        slopes.clear();
        rowsDone = 0;
        std::fill(a.values.begin(), a.values.end(), 0.0);
        std::fill(a.stored.begin(), a.stored.end(), 0);
        return assembleFrom(1, demandStart, 0.0);
    };
    if (!assemble()) {
        BuildAssemblyPlan(a, s, fixed, nodeCount, unknowns, rhs);
        assemble();
    }
    s.EquationCount = rowsDone;

    // The supply row sums every outlet, so it depends on every sprinkler's head:
    // without those slopes the iteration creeps instead of converging.
    if (demand && rowsDone > 0 && count > 0 && static_cast<int>(s.Row(count)[pm::OwnNode]) == fixed.fixedInflow) {
        for (const auto& [pos, slope] : slopes) eq.Put(rowsDone, pos, eq.Get(rowsDone, pos) - slope);
    }
}

}  // namespace quella

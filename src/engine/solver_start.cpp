#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/solver_steps.h"
#include "project/hydraulics.h"

namespace quella {

namespace {

// Inflow node place (0..2) of a node number, -1 for any other node.
int InflowPlace(const SolverSettings& s, double node)
{
    for (int i = 0; i < 3; ++i)
        if (s.SolverInflowNodes[static_cast<std::size_t>(i)] != 0 &&
            node == s.SolverInflowNodes[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

// Where a node's estimate and elevation come from: the first calculation pipe
// row that names it, begin end tested first.
struct EndRef {
    int row = 0;
    bool begin = true;
};

}  // namespace

void ApplyStartingPressures(SolverContext& c)
{
    SolverState& st = c.solver;
    SolverSettings& s = st.settings;
    Project& p = c.project;
    const int nodeCount = p.NodeCount;
    const bool supply = s.SolveMode == SupplyMode;
    const float trial = st.TrialPressure;

    // A boost belongs to the pump curve of this network only, and is added once.
    if (supply && c.state.PumpCurveActive == -1 && st.PumpBoostApplied == 0) {
        s.SolverInflowPressures[0] += st.PumpBoost;
        st.PumpBoostApplied = -1;
    }

    std::unordered_map<int, double> elevationHead;
    for (int i = 1; i <= nodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        elevationHead.emplace(n.NodeNumber, ElevationHeadPerFoot * n.Elevation);
    }
    auto headOf = [&](double node) {
        auto it = elevationHead.find(static_cast<int>(node));
        return it == elevationHead.end() ? 0.0 : it->second;
    };
    // The supply pressures held, raised by what the pump's link lost in the
    // run's last pass.
    std::array<double, 3> held = s.SolverInflowPressures;
    if (supply)
        for (double& h : held) h += st.PumpLinkLoss;
    auto inflowHead = [&](double node, int place) { return headOf(node) + held[static_cast<std::size_t>(place)]; };

    if (s.UseEstimatesFlag != 1) {
        // A node starting above every supply's head would be cut off from the
        // supplies (no flow runs back into one), so that a network where no
        // head is within reach would keep its starting pressures: in Supply
        // mode no node starts above the highest supply head.
        float start = trial;
        if (supply) {
            bool any = false;
            double highest = 0;
            for (int place = 0; place < 3; ++place) {
                const int node = s.SolverInflowNodes[static_cast<std::size_t>(place)];
                if (node == 0) continue;
                const double h = inflowHead(node, place);
                if (!any || h > highest) highest = h;
                any = true;
            }
            if (any && highest < trial) start = static_cast<float>(highest);
        }
        for (int i = 1; i <= nodeCount; ++i) {
            NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
            const int place = supply ? InflowPlace(s, n.NodeNumber) : -1;
            if (!supply) {
                n.HeadPressure = trial;
                n.Pressure = trial;
            } else {
                n.HeadPressure = place >= 0 ? inflowHead(n.NodeNumber, place) : start;
            }
        }
        for (int e = 1; e <= st.ElementCount; ++e) {
            ElementRow& row = st.Row(e);
            if (!supply) {
                row[pm::OwnHead] = row[pm::OtherHead] = row[pm::OwnPressure] = trial;
                continue;
            }
            const int own = InflowPlace(s, row[pm::OwnNode]);
            if (own < 0) {
                row[pm::OwnHead] = row[pm::OwnPressure] = start;
            } else {
                row[pm::OwnHead] = inflowHead(row[pm::OwnNode], own);
            }
            const int other = InflowPlace(s, row[pm::OtherNode]);
            row[pm::OtherHead] = other < 0 ? start : inflowHead(row[pm::OtherNode], other);
        }
        return;
    }

    // Start from the rows' estimates.
    const int rows = std::min<int>(c.countedPipes, static_cast<int>(p.CalcPipeRows.size()) - 1);
    std::unordered_map<std::int64_t, EndRef> nodeSource;
    std::map<std::pair<double, double>, int> pairSource;
    for (int r = 1; r <= rows; ++r) {
        const CalcPipeRow& row = p.CalcPipeRows[static_cast<std::size_t>(r)];
        if (row.BegNode.empty() || row.EndNode.empty()) continue;
        const double b = NodeTextValue(row.BegNode), e = NodeTextValue(row.EndNode);
        if (std::floor(b) == b) nodeSource.emplace(static_cast<std::int64_t>(b), EndRef{r, true});
        if (std::floor(e) == e) nodeSource.emplace(static_cast<std::int64_t>(e), EndRef{r, false});
        pairSource.emplace(std::make_pair(b, e), r);
    }
    auto estimate = [&](const EndRef& ref) {
        const CalcPipeRow& row = p.CalcPipeRows[static_cast<std::size_t>(ref.row)];
        return static_cast<double>(ref.begin ? row.BegPressureEstimate : row.EndPressureEstimate);
    };
    auto endHead = [&](const EndRef& ref) {
        const CalcPipeRow& row = p.CalcPipeRows[static_cast<std::size_t>(ref.row)];
        return estimate(ref) + ElevationHeadPerFoot * (ref.begin ? row.BegElevation : row.EndElevation);
    };

    for (int i = 1; i <= nodeCount; ++i) {
        NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        const int place = supply ? InflowPlace(s, n.NodeNumber) : -1;
        if (place >= 0) {
            n.HeadPressure = inflowHead(n.NodeNumber, place);
            continue;
        }
        auto it = nodeSource.find(n.NodeNumber);
        const double est = it == nodeSource.end() ? 0.0 : estimate(it->second);
        n.HeadPressure = est + ElevationHeadPerFoot * n.Elevation;
    }
    for (int e = 1; e <= st.ElementCount; ++e) {
        ElementRow& row = st.Row(e);
        const double a = row[pm::OwnNode], b = row[pm::OtherNode];
        // The element's source row: the first row joining its nodes, either way.
        auto fwd = pairSource.find(std::make_pair(a, b));
        auto rev = pairSource.find(std::make_pair(b, a));
        int r = 0;
        bool ownIsBegin = true;
        if (fwd != pairSource.end()) r = fwd->second;
        if (rev != pairSource.end() && (r == 0 || rev->second < r)) {
            r = rev->second;
            ownIsBegin = false;
        }
        const int ownPlace = supply ? InflowPlace(s, a) : -1;
        const int otherPlace = supply ? InflowPlace(s, b) : -1;
        if (r != 0) {
            if (ownPlace < 0) row[pm::OwnHead] = endHead(EndRef{r, ownIsBegin});
            if (otherPlace < 0) row[pm::OtherHead] = endHead(EndRef{r, !ownIsBegin});
        }
        if (supply) {
            if (ownPlace >= 0) row[pm::OwnHead] = held[static_cast<std::size_t>(ownPlace)] + row[pm::ElevationHead];
            // The supply head is the exact elevation head plus the given pressure.
            if (otherPlace >= 0) row[pm::OtherHead] = inflowHead(b, otherPlace);
        }
    }
}

}  // namespace quella

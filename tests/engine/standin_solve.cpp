/*
 * Solves the loaded network with a Newton method on the node heads and writes the results into the
 * same tables and solver fields that a solve fills. Load copies the tables into plain vectors,
 * SolveSupply finds the heads for a fixed supply head, and Store writes heads, flows and totals
 * back. For a demand calculation SolveDemand repeats the supply solve until the lowest sprinkler
 * meets its target. StandInSolve ties these together and, when pipes are to be sized, repeats the
 * whole path until the sizing changes nothing.
 */
#include "standin_solve.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/solver_steps.h"
#include "engine/sparse_system.h"

namespace quella::testing {

namespace {

// The vectors have an unused slot 0, so that node and pipe indexes match those of the project
// tables. Index 0 can then stand for no node.
struct Net {
    int n = 0;                 // nodes 1..n (NodeTable order)
    std::vector<double> elev;  // psi of elevation head
    std::vector<double> k, nsf;
    std::vector<int> a, b;  // pipe ends (node indices)
    std::vector<double> g;  // conductance
    int inflow = 0;         // node index of 10000
};

double NodeValueOf(const FixedText<6>& t) { return NodeTextValue(t); }

Net Load(SolverContext& c)
{
    Project& pj = c.project;
    Net net;
    net.n = pj.NodeCount;
    net.elev.assign(net.n + 1, 0);
    net.k.assign(net.n + 1, 0);
    net.nsf.assign(net.n + 1, 0);
    std::map<int, int> index;
    for (int i = 1; i <= net.n; ++i) {
        const NodeRecord& r = pj.NodeTable[i];
        index[r.NodeNumber] = i;
        net.elev[i] = ElevationHeadPerFoot * r.Elevation;
        net.k[i] = r.KFactor;
        net.nsf[i] = r.NonSprinklerFlow;
        if (r.NodeNumber == InflowNodeNumber) net.inflow = i;
    }
    net.a.assign(pj.CalcPipeCount + 1, 0);
    net.b.assign(pj.CalcPipeCount + 1, 0);
    net.g.assign(pj.CalcPipeCount + 1, 0);
    for (int p = 1; p <= pj.CalcPipeCount; ++p) {
        const CalcPipeRecord& r = pj.CalcPipes[p];
        net.a[p] = index[int(NodeValueOf(r.BegNode))];
        net.b[p] = index[int(NodeValueOf(r.EndNode))];
        if (r.Material >= MaterialMeter) {
            // A device is taken as a hundredth of a foot of pipe, which loses almost nothing
            // (about 0.001 psi at 100 gpm). Its own loss does not enter here; a fire pump's boost
            // is added to the supply head in StandInSolve.
            net.g[p] = std::pow(120.0, 1.85) * std::pow(2.067, 4.87) / (4.52 * 0.01);
            continue;
        }
        const double cv = r.CValue != 0 ? r.CValue : c.materialCValues[std::size_t(r.Material)];
        const double d = r.InsideDiameter != 0 ? r.InsideDiameter : r.NominalDiameter;
        // The floor of 0.01 ft keeps the division below from running into a zero length.
        const double len = r.TotalLength > 0 ? r.TotalLength : std::max(r.Length, 0.01);
        net.g[p] = std::pow(cv, 1.85) * std::pow(d, 4.87) / (4.52 * len);
    }
    return net;
}

// Hazen-Williams solved for the flow: the loss grows with flow to the power 1.85, and 1 / 1.85 is
// 0.5405. The sign follows the head difference, so flow is positive from the first node to the
// second.
double Flow(double g, double dh) { return (dh >= 0 ? 1 : -1) * std::pow(g * std::fabs(dh), 0.5405); }

// Heads with the inflow node held at `supplyHead`; false when Newton fails.
bool SolveSupply(const Net& net, double supplyHead, std::vector<double>& h)
{
    // A vector that already has the right size is kept as the starting guess, which lets the
    // repeated solves of SolveDemand begin near the answer. A fresh guess lowers each node by a
    // slightly different amount, because equal heads would make the slope of the flow law
    // infinite.
    if (h.size() != std::size_t(net.n) + 1) {
        h.assign(net.n + 1, 0);
        for (int i = 1; i <= net.n; ++i) h[i] = supplyHead - 1.0 - 0.001 * i;
    }
    h[net.inflow] = supplyHead;
    // Unknowns: every node but the inflow node, highest node number first, so
    // that the far ends of numbered branch lines are eliminated before the mains.
    std::vector<int> col(net.n + 1, 0);
    int m = 0;
    for (int i = net.n; i >= 1; --i)
        if (i != net.inflow) col[i] = ++m;
    // Adds up what leaves each node: its fixed draw, its sprinkler flow and its pipe flows. This
    // is 0 at a solution. A sprinkler at zero or negative pressure gives no flow. The inflow node
    // is left out of the norm, as whatever flows there comes from the supply.
    auto residual = [&](const std::vector<double>& hh, std::vector<double>& f) {
        f.assign(net.n + 1, 0.0);
        for (int i = 1; i <= net.n; ++i) {
            const double p = hh[i] - net.elev[i];
            f[i] = net.nsf[i] + (p > 0 ? net.k[i] * std::sqrt(p) : 0.0);
        }
        for (std::size_t p = 1; p < net.a.size(); ++p) {
            const double q = Flow(net.g[p], hh[net.a[p]] - hh[net.b[p]]);
            f[net.a[p]] += q;
            f[net.b[p]] -= q;
        }
        double norm = 0;
        for (int i = 1; i <= net.n; ++i)
            if (i != net.inflow) norm = std::max(norm, std::fabs(f[i]));
        return norm;
    };
    std::vector<double> f;
    double norm = residual(h, f);
    for (int it = 0; it < 200; ++it) {
        if (norm < 1e-8) return true;
        std::vector<std::map<int, double>> rows(m + 1);
        for (int i = 1; i <= net.n; ++i) {
            if (col[i] == 0) continue;
            const double p = h[i] - net.elev[i];
            // The slope of K times the root of p is K / (2 x root of p): K 5.6 at 4 psi adds 5.6 /
            // 4 = 1.4.
            if (p > 0 && net.k[i] > 0) rows[col[i]][col[i]] += net.k[i] / (2 * std::sqrt(p));
            rows[col[i]][m + 1] = f[i];
        }
        for (std::size_t p = 1; p < net.a.size(); ++p) {
            double dh = std::fabs(h[net.a[p]] - h[net.b[p]]);
            // The slope has a negative power of the head difference, so a difference of 0 needs
            // this floor to stay finite.
            if (dh < 1e-9) dh = 1e-9;
            const double d = 0.5405 * std::pow(net.g[p], 0.5405) * std::pow(dh, -0.4595);
            const int ca = col[net.a[p]], cb = col[net.b[p]];
            if (ca) rows[ca][ca] += d;
            if (cb) rows[cb][cb] += d;
            // The inflow node has column 0 because its head is fixed. A pipe to it adds only to
            // the diagonal of its other end.
            if (ca && cb) {
                rows[ca][cb] -= d;
                rows[cb][ca] -= d;
            }
        }
        EquationStore store;
        store.Reset(m, m + 1);
        for (int r = 1; r <= m; ++r)
            for (const auto& [cc, v] : rows[r]) store.Put(r, cc, v);
        std::vector<double> x(m + 2, 0.0);
        if (store.Solve(m, x) != EliminationResult::Solved) return false;
        double step = 1.0;
        std::vector<double> trial, ft;
        // Halves the Newton step until the largest imbalance gets smaller, as a full step can
        // overshoot. The last of the 40 tries is taken even without a gain; norm, heads and
        // residual then still belong together.
        for (int ls = 0; ls < 40; ++ls) {
            trial = h;
            for (int i = 1; i <= net.n; ++i)
                if (col[i]) trial[i] -= step * x[col[i]];
            const double n2 = residual(trial, ft);
            if (n2 < norm || ls == 39) {
                norm = n2;
                break;
            }
            step /= 2;
        }
        h = trial;
        f = ft;
    }
    // After 200 rounds a looser limit than the 1e-8 inside the loop is good enough.
    return norm < 1e-6;
}

// On a tie the lower index stays, because only a strictly lower pressure replaces it. The result
// is 0 when the network has no sprinkler.
int LowestSprinkler(const Net& net, const std::vector<double>& h)
{
    int best = 0;
    for (int i = 1; i <= net.n; ++i)
        if (net.k[i] > 0 && (best == 0 || h[i] - net.elev[i] < h[best] - net.elev[best])) best = i;
    return best;
}

void Store(SolverContext& c, const Net& net, const std::vector<double>& h)
{
    Project& pj = c.project;
    SolverState& s = c.solver;
    for (int i = 1; i <= net.n; ++i) {
        NodeRecord& r = pj.NodeTable[i];
        r.HeadPressure = h[i];
        r.Pressure = h[i] - net.elev[i];
        r.SprinklerFlow = r.KFactor > 0 && r.Pressure > 0 ? r.KFactor * std::sqrt(r.Pressure) : 0.0;
        r.Density = r.Area != 0 ? r.SprinklerFlow / r.Area : 0.0;
    }
    s.ElementCount = 0;
    for (int i = 1; i <= net.n; ++i) {
        // Each pipe is met once from either end, so there are two element rows per pipe, grouped
        // by node. The flow is counted positive out of the row's own node, so the two rows of a
        // pipe have opposite signs.
        for (std::size_t p = 1; p < net.a.size(); ++p) {
            if (net.a[p] != i && net.b[p] != i) continue;
            const int other = net.a[p] == i ? net.b[p] : net.a[p];
            ElementRow& row = s.Row(++s.ElementCount);
            row.fill(0);
            row[pm::OwnNode] = pj.NodeTable[i].NodeNumber;
            row[pm::OtherNode] = pj.NodeTable[other].NodeNumber;
            row[pm::OwnHead] = h[i];
            row[pm::ElevationHead] = net.elev[i];
            row[pm::OwnPressure] = h[i] - net.elev[i];
            row[pm::Flow] = Flow(net.g[p], h[i] - h[other]);
        }
    }
    for (std::size_t p = 1; p < net.a.size(); ++p) {
        CalcPipeRecord& r = pj.CalcPipes[p];
        const double dh = h[net.a[p]] - h[net.b[p]];
        // The sign follows the record's direction, from the lower to the higher number. Flow from
        // the inflow node 10000 is therefore negative, and so is the velocity, which is why the
        // largest one below is sought by its absolute value.
        r.FlowRate = Flow(net.g[p], dh);
        const double d = r.InsideDiameter;
        r.Velocity = d != 0 ? 0.4085 * r.FlowRate / (d * d) : 0.0;
        r.ElevationPressure = std::fabs(net.elev[net.a[p]] - net.elev[net.b[p]]);
        if (r.Material < MaterialMeter) {
            r.VelocityPressure = d != 0 ? std::fabs(0.001123 * r.FlowRate * r.FlowRate / (d * d * d * d)) : 0.0;
            r.FrictionLossPerFoot = r.TotalLength != 0 ? std::fabs(dh) / r.TotalLength : 0.0;
        }
    }
    // The end-of-solve figures.
    s.FlowingSprinklerCount = 0;
    s.TotalSprinklerFlow = s.TotalNonSprinklerFlow = s.LargestVelocity = 0;
    s.LargestVelocityPipe = 0;
    for (int i = 1; i <= net.n; ++i) {
        const NodeRecord& r = pj.NodeTable[i];
        if (r.KFactor != 0 && r.SprinklerFlow != 0) {
            ++s.FlowingSprinklerCount;
            s.TotalSprinklerFlow += r.SprinklerFlow;
        } else if (r.KFactor == 0 && r.NonSprinklerFlow != 0) {
            s.TotalNonSprinklerFlow += r.NonSprinklerFlow;
        }
    }
    for (std::size_t p = 1; p < net.a.size(); ++p) {
        const CalcPipeRecord& r = pj.CalcPipes[p];
        // Only a strictly greater velocity replaces the figure, so the first of equal pipes is
        // named, and the pipe stays 0 when nothing flows. Devices are passed over.
        if (r.Material < MaterialMeter && std::fabs(r.Velocity) > s.LargestVelocity) {
            s.LargestVelocity = std::fabs(r.Velocity);
            s.LargestVelocityPipe = int(p);
        }
    }
    const int low = LowestSprinkler(net, h);
    s.CurrentHMDNode = low ? pj.NodeTable[low].NodeNumber : 0;
    s.CurrentHMDPressure = low ? h[low] - net.elev[low] : 0.0;
    s.LowestSprinklerPressure = s.CurrentHMDPressure;
    s.CurrentHMDFlow = low ? pj.NodeTable[low].SprinklerFlow : 0.0;
}

// The supply head that holds the lowest sprinkler at the target, by the secant
// method (the lowest pressure grows almost linearly with the supply head).
bool SolveDemand(const Net& net, double target, std::vector<double>& h)
{
    bool ok = true;
    auto miss = [&](double supply) {
        // The solve stands before "&& ok" so that it also runs after an earlier failure; one
        // failed solve still spoils the final result.
        ok = SolveSupply(net, supply, h) && ok;
        const int low = LowestSprinkler(net, h);
        return (low ? h[low] - net.elev[low] : supply) - target;
    };
    double p0 = target + net.elev[net.inflow] + 5, p1 = p0 + 10;
    double f0 = miss(p0), f1 = miss(p1);
    // The test for f1 != f0 guards the division in the secant step. With supply heads 12 and 22
    // that miss by -3 and 5, the next one is 22 - 5 x 10 / 8 = 15.75. The last solve is the one
    // for p1, so h holds its heads on return.
    for (int i = 0; i < 60 && std::fabs(f1) > 1e-10 && f1 != f0; ++i) {
        const double p2 = p1 - f1 * (p1 - p0) / (f1 - f0);
        p0 = p1;
        f0 = f1;
        p1 = p2;
        f1 = miss(p1);
    }
    return ok && std::fabs(f1) < 1e-6;
}

}  // namespace

void StandInSolve(SolverContext& c, const std::function<int()>& autoSizePipes)
{
    // Has to run first, since the mode, the target and the inflow pressures below are read from
    // these settings.
    PrepareSolverSettings(c);
    Project& pj = c.project;
    const bool demand = c.solver.settings.SolveMode == DemandMode;
    bool sizing = demand && c.state.AutoSizeRequested == -1 && autoSizePipes;
    for (int round = 0; round < 100; ++round) {
        // Sizing runs before each solve and can use the flows stored by the round before. If it
        // changes 3 pipes, then 2, then 0, there are two solves, and the third round returns with
        // results that fit the final pipes.
        const int changed = sizing ? autoSizePipes() : 0;
        if (round > 0 && changed == 0) return;
        // Read again in each round, because sizing may have changed the diameters.
        const Net net = Load(c);
        std::vector<double> h;
        bool ok = false;
        if (demand) {
            ok = SolveDemand(net, c.solver.settings.HMDTargetPressure, h);
        } else {
            // If there are several fire pumps with a positive figure, the last one counts. An
            // inflow at 50 psi and 10 ft with a boost of 20 gives a supply head of 50 + 20 + 4.33
            // = 74.33 psi.
            double boost = 0;
            for (int p = 1; p <= pj.CalcPipeCount; ++p)
                if (pj.CalcPipes[p].Material == MaterialFirePump && pj.CalcPipes[p].DeviceLoss > 0)
                    boost = pj.CalcPipes[p].DeviceLoss;
            ok = SolveSupply(net, c.solver.settings.SolverInflowPressures[0] + boost + net.elev[net.inflow], h);
        }
        // A failed solve returns before Store, so the tables keep what they held before this
        // round.
        if (!ok) {
            c.host.ShowMessage("Maximum Iterations Exceeded");
            c.state.CalculationError = 1;
            return;
        }
        Store(c, net, h);
        if (!sizing || changed == 0) return;
    }
}

}  // namespace quella::testing

/*
 * Finds the node heads at which the flows at every balanced node cancel, then derives pressures
 * and pipe flows from them. Both entry points turn a given pressure into a head and hand it to
 * Solve; they differ in which node is held and which balance is dropped. Each pass there measures
 * the imbalance, builds its derivatives, gets a correction from DenseSolve and halves that
 * correction until the imbalance shrinks. Heads are in psi with elevation included, and nodes are
 * addressed by a dense index instead of their number.
 */
#include "reference_solver.h"

#include <cmath>
#include <utility>

namespace quella::test {

// Works on its own copies of a and b, so the caller's matrix and residual survive; x is written
// only on success.
bool DenseSolve(std::vector<std::vector<double>> a, std::vector<double> b, std::vector<double>& x)
{
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Taking the largest remaining entry of the column as pivot keeps every multiplier m at 1
        // or below in size, which limits round-off. Only an exact zero counts as singular.
        std::size_t piv = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[piv][k])) piv = i;
        if (a[piv][k] == 0) return false;
        std::swap(a[k], a[piv]);
        std::swap(b[k], b[piv]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double m = a[i][k] / a[k][k];
            if (m == 0) continue;
            for (std::size_t j = k; j < n; ++j) a[i][j] -= m * a[k][j];
            b[i] -= m * b[k];
        }
    }
    x.assign(n, 0.0);
    // The test comes before the decrement, so the unsigned k still reaches row 0 and stops there.
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
        x[k] = s / a[k][k];
    }
    return true;
}

namespace {

double Conductance(double c, double d, double l) { return std::pow(c, 1.85) * std::pow(d, 4.87) / (4.52 * l); }

ReferenceResult Solve(const TestNetwork& net, int fixedNode, double fixedHead, int freeBalanceNode)
{
    // Nodes by index; heads are unknown except at fixedNode; the balance of
    // freeBalanceNode (the supply in Demand mode) is not an equation.
    std::map<int, int> index;
    // Numbers must be distinct, since a repeat gets no index of its own: nodes 1, 10, 20 become 0,
    // 1, 2.
    for (const TestNode& n : net.nodes) index.emplace(n.number, static_cast<int>(index.size()));
    const std::size_t count = net.nodes.size();
    std::vector<double> elev(count), k(count), q0(count);
    for (const TestNode& n : net.nodes) {
        const int i = index[n.number];
        // A foot of water is 0.433 psi, so a node at 10 ft carries 4.33 psi of its head as
        // elevation.
        elev[i] = 0.433 * n.elevation;
        k[i] = n.k;
        q0[i] = n.nonSprinklerFlow;
    }
    std::vector<double> g;
    // g stays parallel to net.pipes, so one index picks both. For a device the length field is its
    // loss, and 0.0001 replaces a zero to keep the division finite.
    for (const TestPipe& p : net.pipes) {
        // A device of loss 0 (a pump) is a near-open connection of 2.067 in.
        if (p.material >= 51)
            g.push_back(std::pow(120.0, 1.85) * std::pow(2.067, 4.87) / 4.52 / (p.length == 0 ? 0.0001 : p.length));
        else
            g.push_back(Conductance(net.c, p.diameter, p.length));
    }
    const int fixedIndex = index[fixedNode];
    const int freeIndex = freeBalanceNode == 0 ? -1 : index[freeBalanceNode];
    // The system must be square. With 4 nodes, Supply has 3 unknown heads and 3 balances; Demand
    // drops the supply's balance too but adds the fixed node's, again 3, provided the two nodes
    // differ.
    std::vector<int> unknown, equation;
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<int>(i) != fixedIndex) unknown.push_back(static_cast<int>(i));
        if (static_cast<int>(i) != fixedIndex && static_cast<int>(i) != freeIndex)
            equation.push_back(static_cast<int>(i));
    }
    if (freeIndex >= 0) {
        // Demand: the HMD node's balance is an equation, the supply's is not.
        equation.push_back(fixedIndex);
    }
    // Start off the fixed head (below it for a source, above it for the HMD
    // node), each node a little apart so that no pipe starts without flow.
    std::vector<double> h(count, fixedHead);
    const double side = freeIndex < 0 ? -1.0 : 1.0;
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<int>(i) != fixedIndex) h[i] = fixedHead + side * (1.0 + 0.01 * static_cast<double>(i));

    // Flow is positive from a to b. The derivative grows without bound as dh nears 0, hence the
    // 1e-12; it is positive for either direction.
    auto flowOf = [&](std::size_t pi, const std::vector<double>& hh, double* dq) {
        const TestPipe& p = net.pipes[pi];
        double dh = hh[index[p.a]] - hh[index[p.b]];
        if (dh == 0) dh = 1e-12;
        const double q = (dh > 0 ? 1 : -1) * std::pow(g[pi] * std::fabs(dh), 0.5405);
        if (dq) *dq = 0.5405 * std::pow(g[pi], 0.5405) * std::pow(std::fabs(dh), -0.4595);
        return q;
    };
    // Sums what leaves each node less what enters, so a balanced node gives 0. A sprinkler at or
    // below zero pressure discharges nothing. f follows the order of equation, which rowOf must
    // match.
    auto residual = [&](const std::vector<double>& hh, std::vector<double>& f) {
        std::vector<double> net_(count, 0.0);
        for (std::size_t i = 0; i < count; ++i) {
            const double pr = hh[i] - elev[i];
            net_[i] = q0[i] + (pr > 0 ? k[i] * std::sqrt(pr) : 0.0);
        }
        for (std::size_t pi = 0; pi < net.pipes.size(); ++pi) {
            const double q = flowOf(pi, hh, nullptr);
            net_[index[net.pipes[pi].a]] += q;
            net_[index[net.pipes[pi].b]] -= q;
        }
        f.clear();
        double norm = 0;
        for (int e : equation) {
            f.push_back(net_[e]);
            norm += net_[e] * net_[e];
        }
        return std::sqrt(norm);
    };

    ReferenceResult out;
    std::vector<double> f;
    double norm = residual(h, f);
    // Aims well below the 1e-5 accepted at the end, so a run that stalls in between uses up its
    // 200 passes and still counts as converged.
    for (int it = 0; it < 200 && norm > 1e-10; ++it) {
        out.iterations = it + 1;
        std::vector<int> col(count, -1);
        for (std::size_t u = 0; u < unknown.size(); ++u) col[unknown[u]] = static_cast<int>(u);
        std::vector<int> rowOf(count, -1);
        for (std::size_t e = 0; e < equation.size(); ++e) rowOf[equation[e]] = static_cast<int>(e);
        std::vector<std::vector<double>> j(equation.size(), std::vector<double>(unknown.size(), 0.0));
        for (std::size_t i = 0; i < count; ++i) {
            const double pr = h[i] - elev[i];
            // Slope of k * sqrt(pr): with k = 5.6 and pr = 49 it is 5.6 / 14 = 0.4 gpm per psi.
            // The pr > 0 test also keeps the division finite.
            if (rowOf[i] >= 0 && col[i] >= 0 && pr > 0) j[rowOf[i]][col[i]] += k[i] / (2 * std::sqrt(pr));
        }
        for (std::size_t pi = 0; pi < net.pipes.size(); ++pi) {
            double dq = 0;
            flowOf(pi, h, &dq);
            const int a = index[net.pipes[pi].a], b = index[net.pipes[pi].b];
            // The pipe's flow leaves a and enters b, so the same slope goes into b's row with its
            // signs turned.
            for (auto [node, sign] : {std::pair{a, 1.0}, std::pair{b, -1.0}}) {
                if (rowOf[node] < 0) continue;
                if (col[a] >= 0) j[rowOf[node]][col[a]] += sign * dq;
                if (col[b] >= 0) j[rowOf[node]][col[b]] -= sign * dq;
            }
        }
        std::vector<double> dx;
        if (!DenseSolve(j, f, dx)) break;
        // Backtracking keeps every step a descent of the residual.
        double step = 1.0;
        std::vector<double> trial = h;
        std::vector<double> ft;
        // The fortieth trial is accepted even if it is no better, so the search always ends with
        // norm, trial and ft belonging together.
        for (int ls = 0; ls < 40; ++ls) {
            trial = h;
            for (std::size_t u = 0; u < unknown.size(); ++u) trial[unknown[u]] -= step * dx[u];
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
    // Absolute in gpm: round-off keeps large networks above 1e-8.
    out.converged = norm <= 1e-5;
    for (const TestNode& n : net.nodes) {
        out.head[n.number] = h[index[n.number]];
        out.pressure[n.number] = h[index[n.number]] - elev[index[n.number]];
    }
    for (std::size_t pi = 0; pi < net.pipes.size(); ++pi) out.flow.push_back(flowOf(pi, h, nullptr));
    return out;
}

// Uses the same 0.433 as Solve, so that subtracting elevation there returns the given pressure: 7
// psi at 20 ft becomes a head of 15.66.
double ElevationHeadOf(const TestNetwork& net, int node)
{
    for (const TestNode& n : net.nodes)
        if (n.number == node) return 0.433 * n.elevation;
    return 0;
}

}  // namespace

ReferenceResult SolveReferenceSupply(const TestNetwork& net, double inflowPressure)
{
    return Solve(net, net.inflow, inflowPressure + ElevationHeadOf(net, net.inflow), 0);
}

ReferenceResult SolveReferenceDemand(const TestNetwork& net, int hmdNode, double hmdPressure)
{
    return Solve(net, hmdNode, hmdPressure + ElevationHeadOf(net, hmdNode), net.inflow);
}

}  // namespace quella::test

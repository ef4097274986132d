// Automatic pipe sizing: first sizes, one-size-up steps against the velocity
// and friction limits, type groups sized together, and the rule that keeps
// sized pipes from being smaller than the pipes they feed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella {

namespace {

// Enough calls for every pipe to climb its whole size list several times; a
// size that the downstream rule takes back and the limits give again would
// otherwise alternate for as long as the solve runs.
constexpr int MaxSizingCallsPerSolve = 50;

bool IsSizedPipe(const CalcPipeRecord& r)
{
    return r.DiameterGiven == 0 && r.Material >= 1 && r.Material <= LibraryMaterials;
}

float AsSingle(double v) { return static_cast<float>(v); }

int GroupOf(const CalcPipeRecord& r) { return r.PipeType >= 1 && r.PipeType <= 10 ? r.PipeType : 0; }

bool BothBlank(const CalcPipeRecord& r) { return BlankTrimmed(r.BegNode).empty() && BlankTrimmed(r.EndNode).empty(); }

// The first `count` calculation pipes by their lower node, then their higher
// one (pipes between the same two nodes in record order): the order in which a
// message names them. No choice of the sizing step follows it.
std::vector<int> ListingOrder(const Project& pj, int count)
{
    std::vector<std::pair<std::pair<int, int>, int>> keyed;
    for (int p = 1; p <= count; ++p) {
        const CalcPipeRecord& r = pj.CalcPipes[static_cast<std::size_t>(p)];
        const int a = NodeValue(BlankTrimmed(r.BegNode)), b = NodeValue(BlankTrimmed(r.EndNode));
        const int higher = std::max(a, b);
        keyed.push_back({{std::min(a, b), higher == InflowNodeNumber ? -1 : higher}, p});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<int> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

// The node values of each calculation pipe, and where each node stands from the
// inflow: the fewest pipes between it and the inflow node. Every choice of the
// sizing step is made from these and the pipes' own data, never from the node
// numbers or the order of the rows.
struct PipeEnds {
    static constexpr int Unreached = std::numeric_limits<int>::max();

    explicit PipeEnds(const Project& pj)
    {
        const int n = std::min<int>(pj.CalcPipeCount, static_cast<int>(pj.CalcPipes.size()) - 1);
        beg.assign(std::size_t(n) + 1, 0);
        end.assign(std::size_t(n) + 1, 0);
        for (int p = 1; p <= n; ++p) {
            if (BothBlank(pj.CalcPipes[p])) break;
            beg[p] = NodeValue(BlankTrimmed(pj.CalcPipes[p].BegNode));
            end[p] = NodeValue(BlankTrimmed(pj.CalcPipes[p].EndNode));
            count = p;
        }
        for (int p = 1; p <= count; ++p) {
            touching[beg[p]].push_back(p);
            if (end[p] != beg[p]) touching[end[p]].push_back(p);
        }
        std::vector<int> layer{InflowNodeNumber};
        layers[InflowNodeNumber] = 0;
        for (int depth = 1; !layer.empty(); ++depth) {
            std::vector<int> next;
            for (int node : layer)
                for (int p : PipesAt(node))
                    if (const int far = Other(p, node); layers.emplace(far, depth).second) next.push_back(far);
            layer.swap(next);
        }
    }
    bool Touches(int p, int node) const { return beg[p] == node || end[p] == node; }
    int Other(int p, int node) const { return beg[p] == node ? end[p] : beg[p]; }
    const std::vector<int>& PipesAt(int node) const
    {
        static const std::vector<int> none;
        auto it = touching.find(node);
        return it == touching.end() ? none : it->second;
    }
    int Degree(int node) const { return static_cast<int>(PipesAt(node).size()); }
    int Layer(int node) const
    {
        auto it = layers.find(node);
        return it == layers.end() ? Unreached : it->second;
    }
    // The layers of a pipe's nearer and farther end.
    std::pair<int, int> Place(int p) const
    {
        if (p < 1 || p > count) return {Unreached, Unreached};
        const int a = Layer(beg[p]), b = Layer(end[p]);
        return {std::min(a, b), std::max(a, b)};
    }
    std::vector<int> beg, end;
    int count = 0;
    std::unordered_map<int, std::vector<int>> touching;  // node, its pipes in record order
    std::unordered_map<int, int> layers;
};

// The least flow each calculation pipe must carry: the open sprinklers that only
// it feeds, each at least at the minimum HMD pressure (every sprinkler of a
// Demand solve runs at least there). A pipe on a loop has another way round,
// so its least flow is 0. Index 0 unused.
std::vector<double> LeastPipeFlows(const Project& pj, double minimumPressure);

class Sizer {
public:
    Sizer(Project& project, const EngineTables& tables, const SolverSettings& settings)
        : pj_(project), tables_(tables), settings_(settings), ends_(project)
    {
        count_ = std::min<int>(pj_.CalcPipeCount, static_cast<int>(pj_.CalcPipes.size()) - 1);
    }

    int Run()
    {
        UngroupedPipes();
        for (int g = 1; g <= 10; ++g) TypeGroup(g);
        return status_;
    }

    // The sized pipes over a limit at their solved flow, each tested as the
    // sizing step tests it (a grouped pipe with its group's material), and as
    // the report will show it: the solved velocity and friction loss, which
    // can lie just above a limit the sizing step's own test finds kept.
    std::vector<int> OverLimitPipes() const
    {
        std::vector<int> out;
        for (int p : ListingOrder(pj_, count_)) {
            const CalcPipeRecord& r = pj_.CalcPipes[p];
            if (!IsSizedPipe(r)) continue;
            int m = r.Material;
            if (const int g = GroupOf(r); g != 0)
                if (const int ref = Reference(g); ref != 0) m = pj_.CalcPipes[ref].Material;
            if (OverLimit(r, m) || SolvedOverLimit(r)) out.push_back(p);
        }
        return out;
    }

    void InsideDiameters()
    {
        for (int p = 1; p <= count_; ++p) {
            CalcPipeRecord& r = pj_.CalcPipes[p];
            if (!IsSizedPipe(r)) continue;
            const EngineLibraryDiameter* e = Entry(r.Material, r.NominalDiameter);
            r.InsideDiameter = e ? RoundToDecimals(e->InnerDiameter, 3) : r.NominalDiameter;
        }
    }

private:
    // A type group's reference, whose size and material the group takes: of its
    // sized pipes with a size, the one nearest the inflow, then the one that
    // must carry the most, then the shortest. Pipes alike in all of that are
    // told apart by their size (the larger first) and material, so the choice
    // between two that are left alike gives the same size and material. 0 for
    // none.
    int Reference(int g) const
    {
        auto key = [&](int p) {
            const CalcPipeRecord& r = pj_.CalcPipes[static_cast<std::size_t>(p)];
            return std::make_tuple(ends_.Place(p), -LeastFlow(r), r.Length, -AsSingle(r.NominalDiameter), r.Material);
        };
        int best = 0;
        for (int p = 1; p <= count_; ++p) {
            const CalcPipeRecord& r = pj_.CalcPipes[p];
            if (IsSizedPipe(r) && GroupOf(r) == g && r.NominalDiameter > 0 && (best == 0 || key(p) < key(best)))
                best = p;
        }
        return best;
    }

    // The library entry of a size of material m, compared as Singles.
    const EngineLibraryDiameter* Entry(int m, double size) const
    {
        if (m < 1 || m > LibraryMaterials) return nullptr;
        for (const EngineLibraryDiameter& d : tables_.Library.Materials[m].Diameters)
            if (d.NominalDiameter == static_cast<float>(size)) return &d;
        return nullptr;
    }

    int ListCount(int m) const { return m >= 1 && m <= LibraryMaterials ? tables_.MaterialDiameterCounts[m] : 0; }
    double ListAt(int m, int j) const { return tables_.MaterialDiameters[m][j]; }

    // Position (from 1) of a size in the list of material m; 0 when it is not there.
    int PositionOf(int m, double size) const
    {
        for (int j = 1; j <= ListCount(m); ++j)
            if (static_cast<float>(ListAt(m, j)) == static_cast<float>(size)) return j;
        return 0;
    }

    // The first size of the list that is at least the minimum (the largest when
    // none is: the pipe data check refuses that case before the solve).
    double FirstSize(int m, double minimum) const
    {
        const int n = ListCount(m);
        for (int j = 1; j <= n; ++j)
            if (ListAt(m, j) >= minimum) return ListAt(m, j);
        return n > 0 ? ListAt(m, n) : 0.0;
    }

    // A pipe's first size: the first size from the minimum on that carries the
    // pipe's least flow within the limits. A smaller one would fail the limit
    // test in every round, so starting there only saves rounds that could not
    // end (the smallest size of a large system needs an inflow pressure no
    // solve reaches). None passing: the largest size up to the maximum.
    double FirstPassingSize(const CalcPipeRecord& r, int m, double minimum, double maximum)
    {
        double size = FirstSize(m, minimum);
        const double q = LeastFlow(r);
        if (q <= 0) return size;
        for (double next = size; next != 0; next = NextSize(m, next)) {
            if (maximum != 0 && next > maximum) break;
            size = next;
            if (!OverLimitAt(m, size, q)) break;
        }
        return size;
    }

    double LeastFlow(const CalcPipeRecord& r) const
    {
        if (!leastFlowsKnown_) {
            leastFlows_ = LeastPipeFlows(pj_, pj_.CalculationData.MinHMDPressure);
            leastFlowsKnown_ = true;
        }
        const std::size_t p = static_cast<std::size_t>(&r - pj_.CalcPipes.data());
        return p < leastFlows_.size() ? leastFlows_[p] : 0.0;
    }

    // The next larger size after the current one; 0 for none. A size that is not
    // in the list (copied from another material) moves to the smallest listed
    // size above it.
    double NextSize(int m, double current) const
    {
        const int n = ListCount(m);
        const int j = PositionOf(m, current);
        double next = 0;
        if (j != 0) {
            if (j < n) next = ListAt(m, j + 1);
        } else {
            for (int k = 1; k <= n; ++k)
                if (static_cast<float>(ListAt(m, k)) > static_cast<float>(current) &&
                    (next == 0 || ListAt(m, k) < next))
                    next = ListAt(m, k);
        }
        // A one-size-up step never makes a pipe smaller.
        return static_cast<float>(next) > static_cast<float>(current) ? next : 0.0;
    }

    double TotalLengthFor(const CalcPipeRecord& r, int m, double size) const
    {
        double total = r.Length + r.NonStdFittingLength;
        if (const EngineLibraryDiameter* e = Entry(m, size))
            for (int f = 0; f < FittingKinds; ++f)
                total += double(r.FittingCounts[f]) * double(e->FittingEquivLength[f]);
        return total;
    }

    // The limit test at the pipe's solved flow: velocity in the test diameter,
    // and the Hazen-Williams friction loss per 100 ft of equivalent length.
    bool OverLimit(const CalcPipeRecord& r, int m) const
    {
        return OverLimitAt(m, r.NominalDiameter, std::fabs(r.FlowRate));
    }

    // The limit test on the solved figures the report prints: the velocity in
    // the inside diameter and the head loss over the total length.
    bool SolvedOverLimit(const CalcPipeRecord& r) const
    {
        const float velocity = static_cast<float>(std::fabs(r.Velocity));
        const float friction = static_cast<float>(100.0 * r.FrictionLossPerFoot);
        return (settings_.AllowedVelocity > 0 && velocity > settings_.AllowedVelocity) ||
               (settings_.AllowedFrictionLoss > 0 && friction > settings_.AllowedFrictionLoss);
    }

    bool OverLimitAt(int m, double size, double q) const
    {
        const EngineLibraryDiameter* e = Entry(m, size);
        const double d = e ? double(e->InnerDiameter) : size;
        const double c = m >= 1 && m <= LibraryMaterials ? double(tables_.MaterialCValues[m]) : 0.0;
        double v = 0, f = 0;
        if (d > 0 && q > 0) {
            v = PipeVelocity(q, d);
            if (c > 0) f = HazenWilliamsLoss(q, d, c, 100.0);
        }
        return (settings_.AllowedVelocity != 0 && v > settings_.AllowedVelocity) ||
               (settings_.AllowedFrictionLoss != 0 && f > settings_.AllowedFrictionLoss);
    }

    void SetSize(CalcPipeRecord& r, int m, double size)
    {
        r.NominalDiameter = size;
        r.TotalLength = TotalLengthFor(r, m, size);
    }

    void UngroupedPipes()
    {
        const double minimum = settings_.TypeGroupMinDiameter[0];
        const double maximum = settings_.TypeGroupMaxDiameter[0];
        for (int p = 1; p <= count_; ++p) {
            CalcPipeRecord& r = pj_.CalcPipes[p];
            if (!IsSizedPipe(r) || GroupOf(r) != 0) continue;
            if (r.NominalDiameter == 0) {
                SetSize(r, r.Material, FirstPassingSize(r, r.Material, minimum, maximum));
                status_ = 1;
                continue;
            }
            if (!OverLimit(r, r.Material)) continue;
            const double next = NextSize(r.Material, r.NominalDiameter);
            if (next == 0 || (maximum != 0 && next > maximum)) continue;
            SetSize(r, r.Material, next);
            status_ = 1;
        }
    }

    void TypeGroup(int g)
    {
        const int reference = Reference(g);
        if (reference == 0) {
            // The group is sized together: it starts where its most loaded pipe
            // can start.
            double start = settings_.TypeGroupMinDiameter[g];
            for (int p = 1; p <= count_; ++p) {
                const CalcPipeRecord& r = pj_.CalcPipes[p];
                if (!IsSizedPipe(r) || GroupOf(r) != g) continue;
                start = std::max(start, FirstPassingSize(r, r.Material, settings_.TypeGroupMinDiameter[g],
                                                         settings_.TypeGroupMaxDiameter[g]));
            }
            for (int p = 1; p <= count_; ++p) {
                CalcPipeRecord& r = pj_.CalcPipes[p];
                if (!IsSizedPipe(r) || GroupOf(r) != g) continue;
                SetSize(r, r.Material, FirstSize(r.Material, start));
                status_ = 1;
            }
            return;
        }
        const double v = pj_.CalcPipes[reference].NominalDiameter;
        const int m = pj_.CalcPipes[reference].Material;
        bool over = false;
        for (int p = 1; p <= count_; ++p) {
            CalcPipeRecord& r = pj_.CalcPipes[p];
            if (!IsSizedPipe(r) || GroupOf(r) != g) continue;
            SetSize(r, m, v);  // the unify step: every pipe of the group takes the group's size
            if (OverLimit(r, m)) over = true;
        }
        if (!over) return;
        const int j = [&] {
            for (int k = 1; k <= ListCount(m); ++k)
                if (ListAt(m, k) >= v) return k;
            return 0;
        }();
        if (j == 0 || j >= ListCount(m)) return;
        const double next = ListAt(m, j + 1);
        const double maximum = settings_.TypeGroupMaxDiameter[g];
        if (!(static_cast<float>(next) > static_cast<float>(v)) || (maximum != 0 && next > maximum)) return;
        for (int p = 1; p <= count_; ++p) {
            CalcPipeRecord& r = pj_.CalcPipes[p];
            if (IsSizedPipe(r) && GroupOf(r) == g) SetSize(r, m, next);
        }
        status_ = 1;
    }

    Project& pj_;
    const EngineTables& tables_;
    const SolverSettings& settings_;
    const PipeEnds ends_;
    int count_ = 0;
    int status_ = 0;
    mutable bool leastFlowsKnown_ = false;
    mutable std::vector<double> leastFlows_;
};

std::vector<double> LeastPipeFlows(const Project& pj, double minimumPressure)
{
    const PipeEnds ends(pj);
    const int n = ends.count;
    std::vector<double> least(static_cast<std::size_t>(std::max(n, 0)) + 1, 0.0);
    if (n == 0 || !(minimumPressure > 0)) return least;

    // Nodes as dense indices, each with its open sprinklers' least flow.
    std::unordered_map<int, int> index;
    std::vector<double> outlet;
    auto indexOf = [&](int node) {
        auto [it, added] = index.emplace(node, static_cast<int>(outlet.size()));
        if (added) outlet.push_back(0.0);
        return it->second;
    };
    std::vector<std::vector<std::pair<int, int>>> links;  // (neighbour, pipe)
    for (int p = 1; p <= n; ++p) {
        const int a = indexOf(ends.beg[p]), b = indexOf(ends.end[p]);
        if (static_cast<int>(links.size()) < static_cast<int>(outlet.size())) links.resize(outlet.size());
        if (a == b) continue;
        links[static_cast<std::size_t>(a)].push_back({b, p});
        links[static_cast<std::size_t>(b)].push_back({a, p});
    }
    links.resize(outlet.size());
    for (int i = 1; i <= pj.NodeCount && i < static_cast<int>(pj.NodeTable.size()); ++i) {
        const NodeRecord& node = pj.NodeTable[static_cast<std::size_t>(i)];
        auto it = index.find(node.NodeNumber);
        if (it != index.end() && node.KFactor > 0)
            outlet[static_cast<std::size_t>(it->second)] += SprinklerFlow(node.KFactor, minimumPressure);
    }
    auto start = index.find(InflowNodeNumber);
    if (start == index.end()) return least;

    // Depth first from the inflow node: a pipe whose far side reaches no node
    // above it (a bridge) alone feeds that side's sprinklers.
    const std::size_t count = outlet.size();
    std::vector<int> order(count, -1), low(count, 0);
    std::vector<double> below(count, 0.0);
    struct Frame {
        int node, viaPipe;
        std::size_t next;
    };
    std::vector<Frame> stack{{start->second, 0, 0}};
    int clock = 0;
    order[static_cast<std::size_t>(start->second)] = low[static_cast<std::size_t>(start->second)] = clock++;
    below[static_cast<std::size_t>(start->second)] = outlet[static_cast<std::size_t>(start->second)];
    while (!stack.empty()) {
        Frame& f = stack.back();
        const std::size_t u = static_cast<std::size_t>(f.node);
        if (f.next < links[u].size()) {
            const auto [w, pipe] = links[u][f.next++];
            if (pipe == f.viaPipe) continue;
            const std::size_t v = static_cast<std::size_t>(w);
            if (order[v] < 0) {
                order[v] = low[v] = clock++;
                below[v] = outlet[v];
                stack.push_back({w, pipe, 0});
            } else {
                low[u] = std::min(low[u], order[v]);
            }
            continue;
        }
        const Frame done = f;
        stack.pop_back();
        if (stack.empty()) break;
        const std::size_t parent = static_cast<std::size_t>(stack.back().node);
        low[parent] = std::min(low[parent], low[u]);
        below[parent] += below[u];
        if (low[u] > order[parent]) least[static_cast<std::size_t>(done.viaPipe)] = below[u];
    }
    return least;
}

}  // namespace

int Engine::AutoSizePipes()
{
    if (++sizingCalls_ > MaxSizingCallsPerSolve) return 0;
    Sizer sizer(project_, tables_, solver_.settings);
    const int status = sizer.Run();
    if (project_.CalculationData.NoDiameterIncreaseDownstream != 0) {
        if (tables_.NodesEqualPipes == -1)
            AlignChainDiameters();
        else
            EnlargeUpstreamPipes();
    }
    sizer.InsideDiameters();
    return status;
}

void Engine::SizeUpOverTheLimits()
{
    // The limits come from the solve's own settings; the sizes' bounds are
    // those a sizing solve reads.
    solver_.settings.TypeGroupMaxDiameter = project_.CalculationData.MaxDiameterForTypeGroup;
    solver_.settings.TypeGroupMinDiameter = project_.CalculationData.MinDiameterForTypeGroup;
    BeginSizing();
    AutoSizePipes();
}

std::string Engine::SizedPipesOverTheLimits()
{
    Sizer sizer(project_, tables_, solver_.settings);
    std::string out;
    for (int p : sizer.OverLimitPipes()) {
        const CalcPipeRecord& r = project_.CalcPipes[static_cast<std::size_t>(p)];
        if (!out.empty()) out += ", ";
        out += ShownNode(TextToDouble(r.BegNode.trimmed())) + "-" + ShownNode(TextToDouble(r.EndNode.trimmed()));
    }
    return out;
}

void Engine::EnlargeUpstreamPipes()
{
    auto& pipes = project_.CalcPipes;
    const PipeEnds ends(project_);
    const int n = ends.count;
    if (n < 2) return;

    // The pipes that feed each pipe: those that join its end nearer the inflow
    // to a node one pipe nearer still. A node that two pipes reach equally soon
    // is fed by both, and a pipe whose ends stand equally far at both ends; a
    // pipe at the inflow node is fed by none, so it is compared with none.
    std::vector<std::vector<int>> feeders(std::size_t(n) + 1);
    for (int p = 1; p <= n; ++p) {
        const int nearest = ends.Place(p).first;
        if (nearest == PipeEnds::Unreached || nearest == 0 || ends.beg[p] == ends.end[p]) continue;
        for (int node : {ends.beg[p], ends.end[p]}) {
            if (ends.Layer(node) != nearest) continue;
            for (int q : ends.PipesAt(node))
                if (q != p && ends.Layer(ends.Other(q, node)) == nearest - 1) feeders[std::size_t(p)].push_back(q);
        }
    }

    // Each change makes a pipe strictly larger and takes a size some pipe has,
    // so the passes end, and in the same sizes whatever order they take the
    // pipes in; the bound only guards against a fault elsewhere.
    const long maxPasses = 16L * n + 16;
    for (long pass = 0; pass < maxPasses; ++pass) {
        bool changed = false;
        for (int p = 1; p <= n; ++p)
            for (int u : feeders[std::size_t(p)]) {
                // A diameter the user gave and a device are never changed.
                if (!IsSizedPipe(pipes[u])) continue;
                if (AsSingle(pipes[p].NominalDiameter) > AsSingle(pipes[u].NominalDiameter)) {
                    pipes[u].NominalDiameter = pipes[p].NominalDiameter;
                    changed = true;
                }
            }
        if (!changed) return;
    }
}

void Engine::AlignChainDiameters()
{
    auto& pipes = project_.CalcPipes;
    const PipeEnds ends(project_);
    const int n = ends.count;
    if (n == 0) return;

    // One walk along a chain from `start` through its pipe `first`.
    // `better(next, current)` says whether the current pipe takes the next one's
    // size. Returns true when it changed one. A chain's nodes but its ends have
    // two pipes each, so its next pipe is always the only one there is.
    auto walk = [&](int start, int first, auto better) {
        std::vector<int> chain{start, ends.Other(first, start)};
        auto onChain = [&](int node) { return std::find(chain.begin(), chain.end(), node) != chain.end(); };
        int current = first;
        // Every step adds a node to the chain, so a walk cannot pass n steps.
        for (int step = 0; step <= n; ++step) {
            const int last = chain.back();
            if (ends.Degree(last) >= 3) return false;  // a branch point
            int next = 0;
            for (int p : ends.PipesAt(last))
                if (!(onChain(ends.beg[p]) && onChain(ends.end[p]))) next = p;
            if (next == 0) return false;  // a dead end, or a chain closed on itself
            chain.push_back(onChain(ends.beg[next]) ? ends.end[next] : ends.beg[next]);
            // A device passes the size of the pipe before it on to the pipe after it.
            if (IsDeviceMaterial(pipes[next].Material)) continue;
            if (IsSizedPipe(pipes[current]) && better(pipes[next].NominalDiameter, pipes[current].NominalDiameter)) {
                pipes[current].NominalDiameter = pipes[next].NominalDiameter;
                return true;
            }
            current = next;
        }
        return false;
    };
    // Each restart moves one diameter in one direction only; the bound guards the
    // walks against a fault elsewhere. From the inflow node a chain starts on
    // every pipe it has (a ring through it has two), so no pipe there is chosen
    // over another.
    const long maxRestarts = 16L * n + 16;
    auto larger = [](double next, double cur) { return AsSingle(next) > AsSingle(cur); };
    const std::vector<int>& atInflow = ends.PipesAt(InflowNodeNumber);
    for (long r = 0; r < maxRestarts; ++r) {
        bool changed = false;
        for (std::size_t k = 0; k < atInflow.size() && !changed; ++k)
            changed = walk(InflowNodeNumber, atInflow[k], larger);
        if (!changed) break;
    }

    // A dead end has one pipe, and its chain ends at the first branch point, so
    // the chains of two dead ends share no pipe.
    std::vector<int> deadEnds;
    for (int p = 1; p <= n; ++p) {
        for (int node : {ends.end[p], ends.beg[p]}) {
            if (node == InflowNodeNumber || ends.Degree(node) != 1) continue;
            if (std::find(deadEnds.begin(), deadEnds.end(), node) == deadEnds.end()) deadEnds.push_back(node);
        }
    }
    auto smaller = [](double next, double cur) { return AsSingle(next) < AsSingle(cur); };
    for (int node : deadEnds)
        for (long r = 0; r < maxRestarts && walk(node, ends.PipesAt(node).front(), smaller); ++r) {}
}

}  // namespace quella

// The elimination in a fill-reducing order: the same solutions as the natural
// order, no fill on a tree whatever its numbering, the plan kept while the
// pattern stays, and zero pivots reported as the natural order reports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "engine/assembly.h"
#include "engine/elimination_order.h"
#include "engine/flowlaws.h"
#include "engine/solver_steps.h"
#include "engine/solver_test_network.h"
#include "engine/sparse_system.h"

namespace quella {
namespace {

// Rows of (column, value) pairs, 1-based, and right-hand sides.
struct System {
    int n = 0;
    std::vector<std::vector<std::pair<int, double>>> rows;
    std::vector<double> b;
};

void Load(const System& s, EquationStore& store)
{
    store.Reset(s.n, s.n + 1);
    for (int i = 1; i <= s.n; ++i) {
        for (const auto& [c, v] : s.rows[static_cast<std::size_t>(i)]) store.Put(i, c, v);
        store.Put(i, s.n + 1, s.b[static_cast<std::size_t>(i)]);
    }
}

// Both orders on fresh copies of the system.
void ExpectSameSolution(const System& s, int keepLast)
{
    EquationStore natural, ordered;
    Load(s, natural);
    Load(s, ordered);
    std::vector<double> x(static_cast<std::size_t>(s.n) + 2, 0.0), y = x;
    ASSERT_EQ(natural.Solve(s.n, x), EliminationResult::Solved);
    ASSERT_EQ(ordered.SolveInFillReducingOrder(s.n, y, keepLast), EliminationResult::Solved);
    for (int i = 1; i <= s.n; ++i) EXPECT_NEAR(y[i], x[i], 1e-9 * std::max(1.0, std::fabs(x[i]))) << i;
}

// A symmetric random pattern over a band and a few far entries, diagonally
// dominant values (not symmetric), and one dense last row as the supply row of
// a Demand solve has.
System RandomSystem(int n, bool denseLastRow, std::mt19937& rng)
{
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::uniform_int_distribution<int> col(1, n);
    std::vector<std::vector<double>> a(static_cast<std::size_t>(n) + 1,
                                       std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
    for (int i = 1; i <= n; ++i) {
        for (int j = std::max(1, i - 1); j <= std::min(n, i + 1); ++j)
            if (j != i) a[i][j] = a[j][i] = val(rng);
        const int j = col(rng);
        if (j != i) a[i][j] = a[j][i] = val(rng);
    }
    if (denseLastRow)
        for (int j = 1; j < n; ++j)
            if (j % 3 == 0) a[n][j] = -std::fabs(val(rng));
    System s;
    s.n = n;
    s.rows.resize(static_cast<std::size_t>(n) + 1);
    s.b.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        double off = 0;
        for (int j = 1; j <= n; ++j) off += j != i ? std::fabs(a[i][j]) : 0.0;
        a[i][i] = off + 0.5 + std::fabs(val(rng));
        for (int j = 1; j <= n; ++j)
            if (a[i][j] != 0) s.rows[i].push_back({j, a[i][j]});
        s.b[i] = 10 * val(rng);
    }
    return s;
}

TEST(EliminationOrderTest, SameSolutionAsTheNaturalOrderOnRandomSystems)
{
    std::mt19937 rng(11);
    for (int n : {1, 2, 3, 8, 40, 150, 400})
        for (bool dense : {false, true}) {
            SCOPED_TRACE(n);
            ExpectSameSolution(RandomSystem(n, dense, rng), dense ? 1 : 0);
        }
}

// The nodal systems the solver assembles, Supply and Demand, on trees and
// grids numbered so that ascending order fills and so that it does not.
TEST(EliminationOrderTest, SameCorrectionsAsTheNaturalOrderOnAssembledNetworks)
{
    for (bool grid : {false, true})
        for (bool demand : {false, true}) {
            SCOPED_TRACE(std::to_string(grid) + std::to_string(demand));
            const test::TestNetwork net = grid ? test::MakeGrid(12, 6) : test::MakeTree(20, 6);
            test::SolverFixture f;
            f.Load(net);
            f.SetMode(demand, demand ? 7 : 60);
            f.PrepareFirstIteration();
            auto c = f.Context();
            if (demand) f.solver.CurrentHMDNode = f.project.NodeTable[2].NodeNumber;
            AssembleNodalEquations(c);
            const int n = f.solver.EquationCount;
            ASSERT_GT(n, 10);
            EquationStore copy = f.solver.Equations;
            std::vector<double> x(static_cast<std::size_t>(n) + 2, 0.0), y = x;
            ASSERT_EQ(copy.Solve(n, x), EliminationResult::Solved);
            ASSERT_EQ(f.solver.Equations.SolveInFillReducingOrder(n, y, demand ? 1 : 0), EliminationResult::Solved);
            for (int i = 1; i <= n; ++i) EXPECT_NEAR(y[i], x[i], 1e-9 * std::max(1.0, std::fabs(x[i]))) << i;
        }
}

// A tree with its trunk numbered first fills the whole trunk in ascending
// order; the minimum degree order eliminates leaves first and fills nothing.
TEST(EliminationOrderTest, ATreeFillsNothingWhateverItsNumbering)
{
    const int n = 200;
    std::mt19937 rng(3);
    std::vector<int> label(n);
    std::iota(label.begin(), label.end(), 0);
    for (bool shuffled : {false, true}) {
        if (shuffled) std::shuffle(label.begin(), label.end(), rng);
        // Vertices 0..9 form a trunk; every other vertex hangs off one of them
        // in lines of ten.
        std::vector<std::vector<int>> rows(n);
        auto link = [&](int a, int b) {
            rows[static_cast<std::size_t>(label[a])].push_back(label[b]);
            rows[static_cast<std::size_t>(label[b])].push_back(label[a]);
        };
        for (int t = 0; t + 1 < 10; ++t) link(t, t + 1);
        for (int v = 10; v < n; ++v) link(v, (v - 10) % 10 == 0 ? (v - 10) / 19 % 10 : v - 1);
        std::vector<std::int32_t> start{0};
        std::vector<int> columns;
        for (int r = 0; r < n; ++r) {
            rows[static_cast<std::size_t>(r)].push_back(r);
            std::sort(rows[static_cast<std::size_t>(r)].begin(), rows[static_cast<std::size_t>(r)].end());
            columns.insert(columns.end(), rows[static_cast<std::size_t>(r)].begin(),
                           rows[static_cast<std::size_t>(r)].end());
            start.push_back(static_cast<std::int32_t>(columns.size()));
        }
        EliminationPlan plan;
        plan.Build(n, start, columns, 0);
        // A tree of n vertices has n - 1 edges: each an entry of both factors.
        EXPECT_EQ(plan.FillCount(), static_cast<std::size_t>(2 * (n - 1))) << shuffled;
        std::vector<int> seen(plan.OldAt());
        std::sort(seen.begin(), seen.end());
        for (int k = 0; k < n; ++k) EXPECT_EQ(seen[static_cast<std::size_t>(k)], k);
    }
}

TEST(EliminationOrderTest, ThePlanIsKeptWhileThePatternStays)
{
    std::mt19937 rng(5);
    System s = RandomSystem(30, false, rng);
    EquationStore store;
    std::vector<double> x(32, 0.0);
    Load(s, store);
    ASSERT_EQ(store.SolveInFillReducingOrder(30, x, 0), EliminationResult::Solved);
    const std::vector<int> order = store.Plan().OldAt();
    ASSERT_EQ(store.PlansBuilt(), 1);
    // New numbers, same pattern: the same plan.
    for (auto& row : s.rows)
        for (auto& [c, v] : row) v *= 1.5;
    Load(s, store);
    ASSERT_EQ(store.SolveInFillReducingOrder(30, x, 0), EliminationResult::Solved);
    EXPECT_EQ(store.PlansBuilt(), 1);
    EXPECT_EQ(store.Plan().OldAt(), order);
    ExpectSameSolution(s, 0);
    // One more entry: a plan for the new pattern, and still the same solution.
    s.rows[1].push_back({30, 0.01});
    s.rows[30].insert(s.rows[30].begin(), {1, 0.01});
    Load(s, store);
    ASSERT_EQ(store.SolveInFillReducingOrder(30, x, 0), EliminationResult::Solved);
    EXPECT_EQ(store.PlansBuilt(), 2);
    EXPECT_EQ(store.Plan().Columns().size(), [&] {
        std::size_t k = 0;
        for (const auto& row : s.rows) k += row.size();
        return k;
    }());
    ExpectSameSolution(s, 0);
}

// Zero pivots, a row without a diagonal, an empty row and an overflow: the
// ordered solve answers exactly as the natural order does.
TEST(EliminationOrderTest, DegenerateSystemsAnswerAsTheNaturalOrder)
{
    const struct {
        const char* what;
        int n;
        std::vector<std::vector<std::pair<int, double>>> rows;
    } cases[] = {
        {"zero diagonal first", 2, {{}, {{1, 0.0}, {2, 1.0}}, {{2, 1.0}}}},
        {"singular", 3, {{}, {{1, 1.0}, {2, -1.0}}, {{1, -1.0}, {2, 1.0}}, {{3, 1.0}}}},
        {"empty row", 3, {{}, {{1, 2.0}}, {}, {{3, 1.0}}}},
        {"no diagonal", 3, {{}, {{1, 2.0}, {2, 1.0}}, {{3, 1.0}}, {{2, 1.0}, {3, 4.0}}}},
        {"last pivot zero", 2, {{}, {{1, 1.0}, {2, 1.0}}, {{1, 1.0}, {2, 1.0}}}},
        {"overflow", 2, {{}, {{1, 1e-300}, {2, 1e300}}, {{1, 1e300}, {2, 1.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        System s;
        s.n = c.n;
        s.rows = c.rows;
        s.b.assign(static_cast<std::size_t>(c.n) + 1, 1.0);
        EquationStore natural, ordered;
        Load(s, natural);
        Load(s, ordered);
        std::vector<double> x(static_cast<std::size_t>(c.n) + 2, 0.0), y = x;
        const EliminationResult a = natural.Solve(c.n, x);
        const EliminationResult b = ordered.SolveInFillReducingOrder(c.n, y, 0);
        EXPECT_EQ(b, a);
        for (int i = 1; i <= c.n; ++i) {
            if (std::isfinite(x[i])) {
                EXPECT_EQ(y[i], x[i]) << i;
            }
        }
    }
}

}  // namespace
}  // namespace quella

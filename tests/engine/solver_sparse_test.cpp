#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/sparse_system.h"
#include "reference_solver.h"

namespace quella {
namespace {

// A random sparse, diagonally dominant system with a band and a few far entries,
// so that the elimination creates fill-in.
struct RandomSystem {
    std::vector<std::vector<double>> a;
    std::vector<double> b;
};

RandomSystem MakeSystem(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::uniform_int_distribution<int> col(0, n - 1);
    RandomSystem s;
    s.a.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    s.b.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = std::max(0, i - 2); j <= std::min(n - 1, i + 2); ++j)
            if (j != i) s.a[i][j] = val(rng);
        for (int f = 0; f < 2; ++f) {
            const int j = col(rng);
            if (j != i) s.a[i][j] = val(rng);
        }
        double off = 0;
        for (int j = 0; j < n; ++j) off += std::fabs(s.a[i][j]);
        s.a[i][i] = off + 1.0 + std::fabs(val(rng));
        s.b[i] = val(rng) * 10;
    }
    return s;
}

TEST(SparseSolverTest, EqualsDenseSolveOnRandomDiagonallyDominantSystems)
{
    std::mt19937 rng(7);
    for (int n : {1, 2, 3, 5, 17, 64, 150, 300}) {
        for (int trial = 0; trial < 3; ++trial) {
            RandomSystem sys = MakeSystem(n, rng);
            EquationStore store;
            const int rhs = n + 1;
            store.Reset(n, rhs);
            // Entries go in out of column order to exercise the sorted insert.
            for (int i = 0; i < n; ++i) {
                store.Put(i + 1, rhs, sys.b[i]);
                for (int j = n - 1; j >= 0; --j) store.Put(i + 1, j + 1, sys.a[i][j]);
            }
            std::vector<double> x(static_cast<std::size_t>(n) + 2, 0.0);
            ASSERT_EQ(store.Solve(n, x), EliminationResult::Solved);
            std::vector<double> ref;
            ASSERT_TRUE(test::DenseSolve(sys.a, sys.b, ref));
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(x[i + 1], ref[i], 1e-12 * std::max(1.0, std::fabs(ref[i])))
                    << "n " << n << " row " << i + 1;
        }
    }
}

TEST(SparseSolverTest, PutKeepsColumnOrderAndStoresNoNewZero)
{
    EquationStore s;
    s.Reset(2, 9);
    s.Put(1, 5, 2.0);
    s.Put(1, 2, 1.0);  // before the head
    s.Put(1, 9, 3.0);  // at the end
    s.Put(1, 7, 0.0);  // zero at an empty place: nothing
    EXPECT_EQ(s.LastEntry(), 3);
    s.Put(1, 5, 0.0);  // zero at an existing entry: stored
    const auto row = s.RowEntries(1);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].Column, 2);
    EXPECT_EQ(row[1].Column, 5);
    EXPECT_EQ(row[1].Value, 0.0);
    EXPECT_EQ(row[2].Column, 9);
    EXPECT_EQ(s.Get(1, 7), 0.0);
    EXPECT_EQ(s.Get(1, 9), 3.0);
    s.Put(2, 4, 0.0);  // zero into an empty row: nothing
    EXPECT_TRUE(s.RowEntries(2).empty());
    EXPECT_EQ(s.LastEntry(), 3);
}

TEST(SparseSolverTest, SingleRowAndZeroDiagonalLastRow)
{
    EquationStore s;
    s.Reset(1, 2);
    s.Put(1, 1, 4.0);
    s.Put(1, 2, 2.0);
    std::vector<double> x(3, 0.0);
    EXPECT_EQ(s.Solve(1, x), EliminationResult::Solved);
    EXPECT_DOUBLE_EQ(x[1], 0.5);

    EquationStore empty;  // no diagonal in the last row: correction 0, no failure
    empty.Reset(1, 2);
    x.assign(3, 9.0);
    EXPECT_EQ(empty.Solve(1, x), EliminationResult::Solved);
    EXPECT_EQ(x[1], 0.0);
}

TEST(SparseSolverTest, FillInIntoARowThatHoldsOnlyThePivotColumn)
{
    // Row 3 holds only column 1; eliminating it gives it a zero diagonal first,
    // then the fill-in of row 1's columns 2 and the right-hand side.
    EquationStore s;
    s.Reset(3, 4);
    s.Put(1, 1, 2.0);
    s.Put(1, 2, 1.0);
    s.Put(1, 4, 3.0);
    s.Put(2, 2, 5.0);
    s.Put(2, 3, 1.0);
    s.Put(2, 4, 6.0);
    s.Put(3, 1, 4.0);
    std::vector<double> x(5, 0.0);
    // Row 3 ends with a zero diagonal after the fill-in cancels nothing in column 3.
    const auto result = s.Solve(3, x);
    EXPECT_EQ(result, EliminationResult::Solved);
    const auto row3 = s.RowEntries(3);
    ASSERT_EQ(row3.size(), 2u);
    EXPECT_EQ(row3[0].Column, 3);
    // Dense check of the same system: [2 1 0; 0 5 1; 4 0 0] x = [3 6 0].
    std::vector<double> ref;
    ASSERT_TRUE(test::DenseSolve({{2, 1, 0}, {0, 5, 1}, {4, 0, 0}}, {3, 6, 0}, ref));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i + 1], ref[i], 1e-12);
}

TEST(SparseSolverTest, RowWithoutEntryInPivotColumnIsLeftAlone)
{
    EquationStore s;
    s.Reset(2, 3);
    s.Put(1, 1, 2.0);
    s.Put(1, 2, 1.0);
    s.Put(1, 3, 4.0);
    s.Put(2, 2, 3.0);
    s.Put(2, 3, 6.0);
    std::vector<double> x(4, 0.0);
    ASSERT_EQ(s.Solve(2, x), EliminationResult::Solved);
    EXPECT_DOUBLE_EQ(x[2], 2.0);
    EXPECT_DOUBLE_EQ(x[1], 1.0);
    EXPECT_EQ(s.RowEntries(2).size(), 2u);
}

TEST(SparseSolverTest, ZeroPivotAndZeroDiagonalEndWithTheirCodes)
{
    {
        EquationStore s;  // the elimination turns row 2's diagonal into exactly 0
        s.Reset(3, 4);
        s.Put(1, 1, 1.0);
        s.Put(1, 2, 1.0);
        s.Put(2, 1, 1.0);
        s.Put(2, 2, 1.0);
        s.Put(2, 3, 1.0);
        s.Put(3, 3, 1.0);
        std::vector<double> x(5, 0.0);
        EXPECT_EQ(s.Solve(3, x), EliminationResult::ZeroPivot);
    }
    {
        EquationStore s;  // an empty row reads as a zero pivot
        s.Reset(2, 3);
        s.Put(2, 2, 1.0);
        std::vector<double> x(4, 0.0);
        EXPECT_EQ(s.Solve(2, x), EliminationResult::ZeroPivot);
    }
    {
        // Two rows, the first with a zero diagonal entry and nothing below it to
        // eliminate: the pivot test still stops the solve.
        EquationStore s;
        s.Reset(2, 3);
        s.Put(1, 1, 1.0);
        s.Put(1, 1, 0.0);
        s.Put(1, 2, 1.0);
        s.Put(2, 2, 1.0);
        std::vector<double> x(4, 0.0);
        EXPECT_EQ(s.Solve(2, x), EliminationResult::ZeroPivot);
    }
}

TEST(SparseSolverTest, RightHandSideOfZeroNeedsNoEntry)
{
    // Row 1's right-hand side is 0 and never stored; its coefficient of column 2
    // must not be read as the right-hand side.
    EquationStore s;
    s.Reset(2, 3);
    s.Put(1, 1, 2.0);
    s.Put(1, 2, 1.0);
    s.Put(2, 2, 4.0);
    s.Put(2, 3, 8.0);
    std::vector<double> x(4, 0.0);
    ASSERT_EQ(s.Solve(2, x), EliminationResult::Solved);
    EXPECT_DOUBLE_EQ(x[2], 2.0);
    EXPECT_DOUBLE_EQ(x[1], -1.0);
}

}  // namespace
}  // namespace quella

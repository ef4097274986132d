/*
 * Checks how a network becomes element rows, how those rows become linear equations, and how the
 * first heads are estimated. Load fills the project, BuildPipeMatrix turns its pipes into rows,
 * and AssembleNodalEquations turns the rows into the equation store, in that order. The equation
 * tests write derivatives and flows into the rows themselves, so no flow law takes part and the
 * expected entries can be worked out by hand. A further test assembles many different systems in
 * one solver state and compares each with a newly made state, because the assembly keeps a plan
 * between calls.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assembly.h"
#include "engine/solver_steps.h"
#include "reference_solver.h"
#include "solver_test_network.h"

namespace quella {
namespace {

// Inflow 1 feeds node 2; node 2 feeds sprinklers 3 and 4.
test::TestNetwork Star()
{
    test::TestNetwork net;
    net.inflow = 1;
    // Node 2 has no K-factor but draws a fixed 0.5, which shows up in its right-hand side below.
    net.nodes = {{1, 0}, {2, 10, 0, 0.5}, {3, 10, 5.6}, {4, 10, 5.6}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 1.049, 10}, {2, 4, 1.049, 15}};
    return net;
}

struct Entry {
    int row, column;
    double value;
};

// The number of entries is compared as well as their values, so an entry that is not in the table
// fails the test even when all the listed ones are right. Rows and columns count from 1, and the
// right-hand side is counted as an entry.
void ExpectSystem(const EquationStore& s, int rows, const std::vector<Entry>& expected)
{
    std::size_t total = 0;
    for (int r = 1; r <= rows; ++r) total += s.RowEntries(r).size();
    EXPECT_EQ(total, expected.size());
    for (const Entry& e : expected)
        EXPECT_DOUBLE_EQ(s.Get(e.row, e.column), e.value) << "(" << e.row << ", " << e.column << ")";
}

class AssemblyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.Load(Star());
        // The context is held by pointer because it can only be made once the network is loaded,
        // and a test that loads another network replaces it.
        c = std::make_unique<SolverContext>(f.Context());
        BuildPipeMatrix(*c);
        // Hand-set derivatives, flows, outlet flows (rows 1..6 are (2,10000),
        // (2,3), (2,4), (3,2), (4,2), (10000,2)).
        const double derivative[] = {0, 1, 2, 3, 2, 3, 1};
        // Each pipe has two rows, one seen from either end, with the same derivative and opposite
        // flows. Pipe 2-3, for example, is row 2 with 14 and row 4 with -14. Index 0 is padding.
        const double flow[] = {0, -31, 14, 16, -14, -16, 31};
        auto& m = f.solver.PipeMatrix;
        for (int e = 1; e <= 6; ++e) {
            m[e][pm::Derivative] = derivative[e];
            m[e][pm::Flow] = flow[e];
        }
        // Outlet flow belongs on the first row of a node's group; nodes 3 and 4 have one row each.
        m[4][pm::OutletFlow] = 15;
        m[5][pm::OutletFlow] = 16;
    }
    test::SolverFixture f;
    std::unique_ptr<SolverContext> c;
};

TEST_F(AssemblyTest, ElementRowsAreGroupedByNodeWithNodeDataOnTheFirst)
{
    const auto& m = f.solver.PipeMatrix;
    ASSERT_EQ(f.solver.ElementCount, 6);
    // The groups are nodes 2, 3, 4 and 10000, so three pipes give six rows but four groups.
    EXPECT_EQ(f.solver.ElementGroupCount, 4);
    const int own[] = {0, 2, 2, 2, 3, 4, 10000};
    const int other[] = {0, 10000, 3, 4, 2, 2, 2};
    for (int e = 1; e <= 6; ++e) {
        EXPECT_EQ(m[e][pm::OwnNode], own[e]);
        EXPECT_EQ(m[e][pm::OtherNode], other[e]);
        EXPECT_EQ(m[e][pm::ElementType], 1);
    }
    EXPECT_FLOAT_EQ(m[1][pm::NonSprinklerFlow], 0.5);
    // Node data stands on the first row of the group only; repeated on each row, the draw of 0.5
    // would be counted three times for node 2.
    EXPECT_EQ(m[2][pm::NonSprinklerFlow], 0);
    EXPECT_FLOAT_EQ(m[4][pm::KFactor], 5.6f);
    EXPECT_NEAR(m[1][pm::ElevationHead], 4.33, 1e-6);
    EXPECT_EQ(m[6][pm::ElevationHead], 0);
    EXPECT_FLOAT_EQ(m[3][pm::EquivLength], 15);
    EXPECT_FLOAT_EQ(m[3][pm::Diameter], 1.049f);
}

TEST_F(AssemblyTest, SupplyModeSystemEqualsTheHandTable)
{
    f.solver.settings.SolveMode = SupplyMode;
    // The inflow's pressure is given in Supply mode, so it gets no equation. Its pipe still adds
    // its derivative to node 2's diagonal, 1 + 2 + 3 = 6, but has no column of its own.
    f.solver.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
    AssembleNodalEquations(*c);
    EXPECT_EQ(f.solver.EquationCount, 3);
    EXPECT_EQ(f.solver.DemandColumnOffset, 0);
    EXPECT_EQ(f.solver.NodeOrder[1], 2);
    EXPECT_EQ(f.solver.NodeOrder[2], 3);
    EXPECT_EQ(f.solver.NodeOrder[3], 4);
    EXPECT_EQ(f.solver.Equations.RhsColumn(), 5);
    // Node 4's net outflow is exactly 0: no right-hand-side entry.
    ExpectSystem(
        f.solver.Equations, 3,
        {{1, 1, 6}, {1, 2, -2}, {1, 3, -3}, {1, 5, -0.5}, {2, 1, -2}, {2, 2, 2}, {2, 5, 1}, {3, 1, -3}, {3, 3, 3}});
    f.solver.settings.UseLargestCorrectionTest = -1;
    f.solver.settings.ConvergenceTolerance = 0.001;
    // Solved refers to the linear system alone; whether the iteration has converged is reported
    // separately in NotConverged.
    ASSERT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Solved);
    std::vector<double> ref;
    // The right-hand side is the sum of a node's row flows and its outflow: -31 + 14 + 16 + 0.5 =
    // -0.5 for node 2 and -14 + 15 = 1 for node 3. The solution is 0.5, 1 and 0.5.
    ASSERT_TRUE(test::DenseSolve({{6, -2, -3}, {-2, 2, 0}, {-3, 0, 3}}, {-0.5, 1, 0}, ref));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.solver.PressureCorrections[i + 1], ref[i], 1e-12);
    // The largest correction is 1, far above the tolerance of 0.001, so another iteration is
    // needed.
    EXPECT_EQ(f.solver.NotConverged, 1);
}

TEST_F(AssemblyTest, DemandModeSystemEqualsTheHandTable)
{
    f.solver.settings.SolveMode = DemandMode;
    // The HMD node's pressure is fixed in Demand mode, so node 4 leaves the unknowns and the
    // inflow 10000 takes the third place. The pipe 2-4 now adds only to node 2's diagonal.
    f.solver.CurrentHMDNode = 4;
    f.solver.CurrentHMDFlow = 16;
    AssembleNodalEquations(*c);
    EXPECT_EQ(f.solver.EquationCount, 3);
    EXPECT_EQ(f.solver.DemandColumnOffset, 1);
    EXPECT_EQ(f.solver.NodeOrder[3], 10000);
    // The column lies one further right than in Supply mode, in step with DemandColumnOffset going
    // from 0 to 1.
    EXPECT_EQ(f.solver.Equations.RhsColumn(), 6);
    // The last row carries the supply balance: 31 - (16 + 0.5 + 15).
    ExpectSystem(f.solver.Equations, 3,
                 {{1, 1, 6},
                  {1, 2, -2},
                  {1, 3, -1},
                  {1, 6, -0.5},
                  {2, 1, -2},
                  {2, 2, 2},
                  {2, 6, 1},
                  {3, 1, -1},
                  {3, 3, 1},
                  {3, 6, -0.5}});
}

TEST_F(AssemblyTest, ParallelPipesAddToTheDiagonalAndTheSecondSetsTheOffDiagonal)
{
    test::TestNetwork net = Star();
    net.pipes.push_back({2, 3, 1.049, 30});
    f.Load(net);
    c = std::make_unique<SolverContext>(f.Context());
    BuildPipeMatrix(*c);
    auto& m = f.solver.PipeMatrix;
    ASSERT_EQ(f.solver.ElementCount, 8);
    // Each derivative equals its row number, so a value in the equations tells which rows it came
    // from.
    for (int e = 1; e <= 8; ++e) m[e][pm::Derivative] = e;
    f.solver.settings.SolveMode = SupplyMode;
    f.solver.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
    AssembleNodalEquations(*c);
    // Node 2's rows, by their far node: (2,10000) 1, (2,3) 2, the parallel
    // (2,3) 3, (2,4) 4.
    EXPECT_DOUBLE_EQ(f.solver.Equations.Get(1, 1), 1 + 2 + 3 + 4);
    EXPECT_DOUBLE_EQ(f.solver.Equations.Get(1, 2), -3);
}

TEST_F(AssemblyTest, EmptyRowsGiveNoElementAndSizesFollowTheRecords)
{
    // Both rows of the pipe disappear, one from each end, which takes the count from 6 to 4.
    f.project.CalcPipeRows[2].EndNode.clear();  // the 2-3 row loses an end
    BuildPipeMatrix(*c);
    EXPECT_EQ(f.solver.ElementCount, 4);
    f.project.CalcPipes[1].NominalDiameter = 2.5;  // record 1: 2-10000
    f.project.CalcPipes[1].TotalLength = 20.456;
    // This refreshes the sizes in the existing rows without building them again. The length is
    // rounded to hundredths on the way, 20.456 to 20.46, while the diameter arrives unchanged.
    UpdatePipeMatrixSizes(*c);
    EXPECT_EQ(f.solver.PipeMatrix[1][pm::Diameter], 2.5);
    EXPECT_DOUBLE_EQ(f.solver.PipeMatrix[1][pm::EquivLength], 20.46);
}

TEST(DeviceMatrixTest, PipesDevicesAndPumps)
{
    test::SolverFixture f;
    test::TestNetwork net = Star();
    net.nodes.push_back({5, 10});
    net.nodes.push_back({6, 10});
    net.pipes.push_back({4, 5, 2.0, 0, MaterialMeter, 3.5});
    net.pipes.push_back({5, 6, 2.0, 0, MaterialFirePump, -4});
    f.Load(net);
    // The counts are all different, so a value that lands in the wrong column would be noticed.
    f.project.CalcPipes[1].FittingCounts = {1, 2, 3, 4, 5, 6, 7};
    f.project.CalcPipes[1].NonStdFittingLength = 2.5;
    auto c = f.Context();
    BuildDeviceMatrix(c);
    const auto& d = f.solver.DeviceMatrix;
    EXPECT_EQ(d[1][0], 20);
    EXPECT_EQ(d[1][7], 7);
    EXPECT_EQ(d[1][9], 2.5);
    // Column 0 holds the length for a pipe but the loss for a meter. A pump does not pass on its
    // -4 and gets 0.1 instead.
    EXPECT_EQ(d[4][0], 3.5);  // the meter
    EXPECT_EQ(d[5][0], 0.1);  // the pump
}

// The assembly keeps what it worked out from the element rows' nodes from one
// iteration to the next. Whatever came before, the system it gives must be the
// one a fresh solver state gives for the same rows, bit for bit.
struct PlanStep {
    const char* what;
    int network;  // 0: a tree, 1: the star with a parallel pipe
    bool demand;
    int hmdFromEnd;  // the HMD node, counted back from the last node
    int seed;
    int zeroEvery;  // every n-th element row gets no derivative and no flow; 0 none
};

// The values depend only on the seed and the row number, so two states with the same rows receive
// identical numbers. The two rows of a pipe do not mirror each other here, which is no matter when
// only two assemblies are compared.
void FillRows(SolverState& s, int seed, int zeroEvery)
{
    for (int e = 1; e <= s.ElementCount; ++e) {
        ElementRow& row = s.Row(e);
        const double x = std::sin(seed * 7.3 + e * 1.7);
        // The test for 0 comes first because it also guards the remainder against a division by
        // zero.
        const bool zero = zeroEvery != 0 && e % zeroEvery == 0;
        row[pm::Derivative] = zero ? 0.0 : 0.5 + std::fabs(x);
        row[pm::Flow] = zero ? 0.0 : 20 * x;
        row[pm::OutletFlow] = row[pm::KFactor] != 0 ? 10 + x : 0.0;
        // Every fifth row gets a negative pressure, so the assembly also meets nodes below 0 psi.
        row[pm::OwnPressure] = (e + seed) % 5 == 0 ? -1.0 : 3 + x;
    }
}

void ExpectSameEntries(const EquationStore& kept, const EquationStore& fresh, int rows, const char* what)
{
    // One row past the last equation is compared too, which would reveal an entry left there by a
    // larger system before it.
    for (int r = 1; r <= rows + 1; ++r) {
        const std::vector<EquationEntry> a = kept.RowEntries(r), b = fresh.RowEntries(r);
        ASSERT_EQ(a.size(), b.size()) << what << ", row " << r;
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].Column, b[k].Column) << what << ", row " << r;
            // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a[k].Value), std::bit_cast<std::uint64_t>(b[k].Value))
                << what << ", row " << r;
        }
    }
}

// A plan kept from the assembly before gives the system of a fresh one.
TEST(AssemblyPlanTest, AKeptPlanGivesTheSystemOfAFreshOne)
{
    test::TestNetwork parallel = Star();
    parallel.pipes.push_back({2, 3, 1.049, 30});
    const test::TestNetwork networks[] = {test::MakeTree(3, 4), parallel, test::MakeGrid(3, 5)};
    // The order matters, because each step starts from the plan the one before it left. First only
    // the numbers change, then the mode, the HMD node and the network, and finally the first
    // network returns after another has been in use.
    const PlanStep steps[] = {
        {"supply", 0, false, 0, 1, 0},
        {"supply, new numbers", 0, false, 0, 2, 0},
        {"supply, rows without flow", 0, false, 0, 3, 3},
        {"demand", 0, true, 1, 4, 0},
        {"demand, the HMD node moved", 0, true, 3, 5, 4},
        {"another network", 1, false, 0, 6, 0},
        {"another network, demand", 1, true, 1, 7, 2},
        {"the first network again", 0, true, 2, 8, 0},
        {"a grid, demand", 2, true, 1, 9, 0},
        {"a grid, supply", 2, false, 0, 10, 3},
        {"a grid, demand again", 2, true, 4, 11, 5},
    };
    test::SolverFixture kept;
    for (const PlanStep& step : steps) {
        // The fresh fixture is made anew in each step and so never has an earlier plan, while kept
        // lives through all of them.
        test::SolverFixture fresh;
        for (test::SolverFixture* f : {&kept, &fresh}) {
            f->Load(networks[step.network]);
            SolverContext c = f->Context();
            BuildPipeMatrix(c);
            f->solver.settings.SolveMode = step.demand ? DemandMode : SupplyMode;
            f->solver.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
            f->solver.CurrentHMDNode =
                step.demand
                    ? f->project.NodeTable[static_cast<std::size_t>(f->project.NodeCount - step.hmdFromEnd)].NodeNumber
                    : 0;
            f->solver.CurrentHMDFlow = step.demand ? 12.5 : 0.0;
            FillRows(f->solver, step.seed, step.zeroEvery);
            AssembleNodalEquations(c);
            // Once more with the kept plan.
            if (f == &kept) {
                // The same numbers are written again before the second assembly, so its result
                // must equal the first; entries added on top of the old ones would come out
                // doubled.
                FillRows(f->solver, step.seed, step.zeroEvery);
                AssembleNodalEquations(c);
            }
        }
        ASSERT_EQ(kept.solver.EquationCount, fresh.solver.EquationCount) << step.what;
        ExpectSameEntries(kept.solver.Equations, fresh.solver.Equations, fresh.solver.EquationCount, step.what);
    }
    // A row changed behind the assembly's back (its other node) is seen.
    kept.Load(networks[0]);
    SolverContext c = kept.Context();
    BuildPipeMatrix(c);
    kept.solver.settings.SolveMode = DemandMode;
    kept.solver.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
    kept.solver.CurrentHMDNode =
        kept.project.NodeTable[static_cast<std::size_t>(kept.project.NodeCount - 1)].NodeNumber;
    FillRows(kept.solver, 12, 0);
    AssembleNodalEquations(c);
    AssembleNodalEquations(c);
    // The swap leaves the number of rows and their own nodes as they were, so a plan checked only
    // against those would wrongly be used again.
    std::swap(kept.solver.Row(2)[pm::OtherNode], kept.solver.Row(3)[pm::OtherNode]);
    AssembleNodalEquations(c);
    test::SolverFixture fresh;
    fresh.Load(networks[0]);
    SolverContext fc = fresh.Context();
    BuildPipeMatrix(fc);
    // The copy has to follow BuildPipeMatrix, which would otherwise overwrite the swapped rows.
    // The build is still needed for the counts that go with the matrix.
    fresh.solver.PipeMatrix = kept.solver.PipeMatrix;
    fresh.solver.settings = kept.solver.settings;
    fresh.solver.CurrentHMDNode = kept.solver.CurrentHMDNode;
    fresh.solver.CurrentHMDFlow = kept.solver.CurrentHMDFlow;
    AssembleNodalEquations(fc);
    ASSERT_EQ(kept.solver.EquationCount, fresh.solver.EquationCount);
    ExpectSameEntries(kept.solver.Equations, fresh.solver.Equations, fresh.solver.EquationCount, "a row changed");
}

TEST(ReestimateTest, HeadsFromTheLargestDiameter)
{
    test::SolverFixture f;
    f.Load(Star());
    f.project.CalculationData.DemandMode = -1;
    f.project.CalculationData.MinHMDPressure = 7;
    // The project names the inflow by its real number 1, whereas its element row carries 10000.
    f.project.CalculationData.InflowNodes = {1, 0, 0};
    auto c = f.Context();
    BuildPipeMatrix(c);
    f.solver.CurrentHMDNode = 4;
    ReestimateNodeHeads(c);
    const double b = 0.432900433 * 10;
    // A node's first head is its largest pipe diameter to the power 2.2, plus the minimum pressure
    // and the elevation head. For node 2 that is 4.94 + 7 + 4.33, about 16.27, and for node 3
    // about 12.44.
    auto e = [&](double d) { return static_cast<float>(std::pow(d, 2.2) + 7 + b); };
    const auto& m = f.solver.PipeMatrix;
    EXPECT_FLOAT_EQ(static_cast<float>(m[1][pm::OwnHead]), e(static_cast<float>(2.067)));  // node 2
    EXPECT_FLOAT_EQ(static_cast<float>(m[4][pm::OwnHead]), e(static_cast<float>(1.049)));  // node 3
    // The HMD node starts from its minimum pressure plus its elevation head.
    const float hmd = static_cast<float>(7 + 0.432900433 * 10);
    EXPECT_FLOAT_EQ(static_cast<float>(m[5][pm::OwnHead]), e(hmd));
    // Seed of the supply flow on the inflow node's row: -1.1 x 2 x 5.6 x sqrt(7).
    EXPECT_NEAR(m[6][pm::NonSprinklerFlow], -1.1 * 5.6 * 2 * std::sqrt(7.0), 1e-5);
}

}  // namespace
}  // namespace quella

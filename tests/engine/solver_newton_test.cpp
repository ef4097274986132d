/*
 * Solves small sprinkler networks with the engine's own step functions and compares the node
 * pressures with those of an independent reference solver. The helper sets up a supply calculation
 * on a loaded fixture, then repeats assembly, linear solve, damped correction and flow update
 * until the solver's flag clears. All steps share the fixture's solver state, so the pressures are
 * read back from its pipe matrix afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "engine/solver_steps.h"
#include "reference_solver.h"
#include "solver_test_network.h"

namespace quella {
namespace {

// The iteration run of a Supply-mode solve from a uniform start, built from the
// engine's steps: flows, assembly, linear solve, damped update.
int RunSupplyIterations(test::SolverFixture& f, double inflowPressure)
{
    auto c = f.Context();
    auto& cd = f.project.CalculationData;
    cd.SupplyMode = -1;
    cd.InflowNodes = {static_cast<std::int16_t>(f.project.RealFirstInflowNodeNumber), 0, 0};
    cd.InflowResidualPressure = {inflowPressure, 0, 0};
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 1e-7;
    cd.InitialDampingFactor = 2;
    cd.MinimumDampingFactor = 1;
    PrepareSolverSettings(c);
    BuildPipeMatrix(c);
    f.solver.TrialCount = 0;
    f.solver.TrialPressure = 0.1f;
    NextTrialPressure(c);
    f.solver.DampingDivisor = 2;
    f.solver.MinimumDampingDivisor = 1;
    f.solver.ProgressStage = 30;
    // The first assembly needs flows that belong to the starting pressures, so both are computed
    // once before the loop.
    ComputeConductances(c);
    ComputeElementFlows(c);
    f.solver.IterationCount = 0;
    for (int total = 1; total <= 500; ++total) {
        ++f.solver.IterationCount;
        AssembleNodalEquations(c);
        if (SolvePressureCorrections(c) != LinearSolveOutcome::Solved) return -1;
        ApplyDampedCorrections(c);
        if (f.state.CalculationError == 1) return -1;
        // The corrections have just changed the pressures; the flows must follow before
        // convergence is judged and the next assembly runs.
        ComputeElementFlows(c);
        // At least three passes are required, even if the flag clears sooner. The result is the
        // pass count, -1 for a failed step, or 0 after 500 passes without convergence.
        if (f.solver.NotConverged != 1 && f.solver.IterationCount >= 3) return total;
    }
    return 0;
}

double SolvedPressure(const test::SolverFixture& f, int node)
{
    // The matrix holds the inflow node under InflowNodeNumber, so its real number is translated
    // before the search.
    const int n = node == f.project.RealFirstInflowNodeNumber ? InflowNodeNumber : node;
    for (int e = 1; e <= f.solver.ElementCount; ++e)
        if (f.solver.PipeMatrix[e][pm::OwnNode] == n) return f.solver.PipeMatrix[e][pm::OwnPressure];
    // NAN fails every EXPECT_NEAR, so a node missing from the matrix cannot pass unnoticed.
    return NAN;
}

TEST(NewtonStepsTest, FourNodeSupplyAgreesWithTheReferenceAndTheHandFigures)
{
    test::TestNetwork net;
    net.inflow = 1;
    net.nodes = {{1, 0}, {2, 10}, {3, 10, 5.6}, {4, 10, 5.6}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 1.049, 10}, {2, 4, 1.049, 15}};
    const test::ReferenceResult ref = test::SolveReferenceSupply(net, 50);
    ASSERT_TRUE(ref.converged);
    // Climbing 10 ft costs 0.433 * 10 = 4.33 psi, leaving 45.67; the other 0.994 psi is pipe
    // friction.
    EXPECT_NEAR(ref.pressure.at(2), 44.676, 0.005);
    EXPECT_NEAR(ref.pressure.at(3), 40.855, 0.005);
    EXPECT_NEAR(ref.pressure.at(4), 39.164, 0.005);

    test::SolverFixture f;
    f.Load(net);
    ASSERT_GT(RunSupplyIterations(f, 50), 0);
    for (int node : {2, 3, 4}) EXPECT_NEAR(SolvedPressure(f, node), ref.pressure.at(node), 0.001) << node;
}

TEST(NewtonStepsTest, GeneratedTreeAndGridAgreeWithTheReference)
{
    for (bool grid : {false, true}) {
        const test::TestNetwork net = grid ? test::MakeGrid(4, 4) : test::MakeTree(4, 4);
        const test::ReferenceResult ref = test::SolveReferenceSupply(net, 60);
        ASSERT_TRUE(ref.converged);
        test::SolverFixture f;
        f.Load(net);
        ASSERT_GT(RunSupplyIterations(f, 60), 0) << grid;
        for (const test::TestNode& n : net.nodes)
            EXPECT_NEAR(SolvedPressure(f, n.number), ref.pressure.at(n.number), 0.01)
                << (grid ? "grid " : "tree ") << n.number;
    }
}

}  // namespace
}  // namespace quella

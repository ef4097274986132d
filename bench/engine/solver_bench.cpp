// Assembly of the nodal system and one linear solve on generated looped grids and
// trees of about 100, 300 and 1000 pipes.
#include <benchmark/benchmark.h>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "engine/solver_steps.h"
#include "engine/solver_test_network.h"

namespace {

using namespace quella;

// Sprinkler lines of 8 heads: branch counts for about 100, 300 and 1000 pipes.
test::TestNetwork Network(bool grid, int pipes)
{
    if (grid) return test::MakeGrid(pipes / 11 + (pipes >= 1000 ? 1 : 0), 8);
    return test::MakeTree(pipes / 9, 8);
}

void Prepare(test::SolverFixture& f, const test::TestNetwork& net)
{
    f.Load(net);
    auto& cd = f.project.CalculationData;
    cd.SupplyMode = -1;
    cd.InflowResidualPressure = {60, 0, 0};
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.001;
    auto c = f.Context();
    PrepareSolverSettings(c);
    BuildPipeMatrix(c);
    f.solver.TrialPressure = 0.1f;
    NextTrialPressure(c);
    ComputeConductances(c);
    ComputeElementFlows(c);
}

void AssembleAndSolve(benchmark::State& state, bool grid)
{
    test::SolverFixture f;
    Prepare(f, Network(grid, static_cast<int>(state.range(0))));
    auto c = f.Context();
    for (auto _ : state) {
        AssembleNodalEquations(c);
        if (SolvePressureCorrections(c) != LinearSolveOutcome::Solved) state.SkipWithError("no solution");
        benchmark::DoNotOptimize(f.solver.PressureCorrections.data());
    }
    state.counters["pipes"] = f.project.CalcPipeCount;
    state.counters["rows"] = f.solver.EquationCount;
    state.counters["entries"] = f.solver.Equations.LastEntry();
}

void BM_GridAssembleAndSolve(benchmark::State& state) { AssembleAndSolve(state, true); }
void BM_TreeAssembleAndSolve(benchmark::State& state) { AssembleAndSolve(state, false); }

BENCHMARK(BM_GridAssembleAndSolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeAssembleAndSolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

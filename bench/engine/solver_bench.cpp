// Assembly of the nodal system and one linear solve, and full Demand and Supply
// solves, on generated looped grids and trees of about 100, 300 and 1000 pipes.
#include <benchmark/benchmark.h>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "engine/solve_network.h"
#include "engine/solver_steps.h"
#include "engine/solver_test_network.h"

namespace {

using namespace quella;

// Sprinkler lines of 8 heads: branch counts for about 100, 300 and 1000 pipes.
test::TestNetwork Network(bool grid, int pipes)
{
    // Integer division gives 9, 27 and 90 grid lines; the extra line at 1000 makes 91, since 91 ·
    // 11 = 1001 comes closer than 990. A tree counts 9 pipes a line: 11, 33 and 111 lines.
    if (grid) return test::MakeGrid(pipes / 11 + (pipes >= 1000 ? 1 : 0), 8);
    return test::MakeTree(pipes / 9, 8);
}

// The order matters: the options go into the loaded project, and the first iteration is prepared
// only once they are set.
void Prepare(test::SolverFixture& f, const test::TestNetwork& net)
{
    f.Load(net);
    auto& cd = f.project.CalculationData;
    cd.SupplyMode = -1;
    cd.InflowResidualPressure = {60, 0, 0};
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.001;
    f.PrepareFirstIteration();
}

// Loading and preparation stay outside the loop. Each pass assembles the equations and solves for
// the corrections, with no step of its own that applies them, so this is the cost of the linear
// part of one iteration.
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
    // The size of the system, read after the last pass, to set the time against.
    state.counters["pipes"] = f.project.CalcPipeCount;
    state.counters["rows"] = f.solver.EquationCount;
    state.counters["entries"] = f.solver.Equations.LastEntry();
}

void BM_GridAssembleAndSolve(benchmark::State& state) { AssembleAndSolve(state, true); }
void BM_TreeAssembleAndSolve(benchmark::State& state) { AssembleAndSolve(state, false); }

// Lines of 8 heads; in the larger systems a design area of 8 lines flows and the
// closed heads draw a little.
test::TestNetwork SolveNetworkOf(bool grid, int pipes)
{
    // A request for 100 passes 0; requests for 300 and 1000 pass 8.
    const int flowing = pipes > 150 ? 8 : 0;
    if (grid) return test::MakeGrid(pipes / 11 + (pipes >= 1000 ? 1 : 0), 8, flowing);
    return test::MakeTree(pipes / 9, 8, flowing);
}

// The network is generated once but loaded again for every pass, because a solve works on the
// fixture's project and solver state. That reset runs with the clock paused; making the context
// and solving are timed.
void FullSolve(benchmark::State& state, bool grid, bool demand)
{
    const test::TestNetwork net = SolveNetworkOf(grid, static_cast<int>(state.range(0)));
    test::SolverFixture f;
    double iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.Load(net);
        f.SetMode(demand, demand ? 7 : 80);
        // Set after Load and SetMode, so neither can overwrite these values.
        auto& cd = f.project.CalculationData;
        cd.UseMaxImbalance = -1;
        cd.MaxNodePressureImbalance = 0.001;
        cd.InitialDampingFactor = 5;
        cd.MinimumDampingFactor = 2;
        // Cleared for each pass, so the check after the solve doesn't see an error left by an
        // earlier one.
        f.state.CalculationError = 0;
        f.solver.BeginCalculation();
        f.solver.ProgressStage = 10;
        state.ResumeTiming();
        auto c = f.Context();
        SolveNetwork(c);
        if (f.state.CalculationError != 0) state.SkipWithError("no solution");
        // Overwritten, not summed: the counter shows the last solve's iterations.
        iterations = f.solver.Mends.SolveIterations;
    }
    state.counters["pipes"] = f.project.CalcPipeCount;
    state.counters["iterations"] = iterations;
}

// The flags are grid, then demand.
void BM_GridSupplySolve(benchmark::State& state) { FullSolve(state, true, false); }
void BM_TreeSupplySolve(benchmark::State& state) { FullSolve(state, false, false); }
void BM_GridDemandSolve(benchmark::State& state) { FullSolve(state, true, true); }
void BM_TreeDemandSolve(benchmark::State& state) { FullSolve(state, false, true); }

// The arguments are nominal sizes; the "pipes" counter gives the real count.
BENCHMARK(BM_GridSupplySolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeSupplySolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDemandSolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeDemandSolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Microseconds here, as a pass is one linear solve and not a whole iterated one.
BENCHMARK(BM_GridAssembleAndSolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeAssembleAndSolve)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

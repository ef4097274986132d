// The Solution tab's cells for a network of n unique pipe sections.
#include <benchmark/benchmark.h>

#include "calculation/core/results_grid.h"

namespace {

// Slot 0 stays untouched: records run from 1 to n, and record i joins node i to i + 1, so the
// sections form one chain. Both n and n + 1 must fit in 16 bits.
void FillResults(quella::Project& p, int n)
{
    p.CalculationData.UniquePipeSectionCount = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        quella::PipeResultRecord& r = p.PipeResults[static_cast<std::size_t>(i)];
        r.ResultBegNode = static_cast<std::int16_t>(i);
        r.ResultEndNode = static_cast<std::int16_t>(i + 1);
        // With n = 100, records 50 and 100 get kind 2 and the rest kind 1.
        r.ResultKind = i % 50 == 0 ? 2 : 1;
        r.ResultBegPressure = 10 + i * 0.01;
        r.ResultFlowRate = 25.5;
        r.ResultStdFittings = "ET";
    }
}

void BM_ResultGridCells(benchmark::State& st)
{
    quella::Project p;
    FillResults(p, static_cast<int>(st.range(0)));
    quella::calc::GridUnits units;
    for (auto& c : units.columns) c.unit = "x";
    // Filling happens before the loop, so only building the cells is timed.
    for (auto _ : st) benchmark::DoNotOptimize(quella::calc::ResultGridCells(p, units).size());
}
BENCHMARK(BM_ResultGridCells)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

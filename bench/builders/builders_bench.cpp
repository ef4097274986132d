// Tree Creation of 1000 pipes into an empty network, and Grid Creation behind
// 500 existing pipes (every test over the old rows runs).
#include <benchmark/benchmark.h>

#include "project/builder_samples.h"
#include "project/builders.h"
#include "project/pipelibrary.h"

namespace {

using namespace quella;

using testing::YesHost;

void TreeOf1000(benchmark::State& st)
{
    // 40 rows of 24 pipes, 39 cross pipes and the feed: 1000.
    TreeBuilderInput t = testing::SampleTree();
    t.Items = {1, 10, 0, 390, 10, 115, 115, 5, 5, 10, 10};
    PipeLibrary library;
    ProgramState state;
    for (auto _ : st) {
        Project project;
        YesHost host;
        const bool made = RunTreeCreation(host, {project, state, library}, t);
        if (!made || project.PipeCount != 1000) st.SkipWithError("not 1000 pipes");
        benchmark::DoNotOptimize(project.PipeDataRows.data());
    }
}
BENCHMARK(TreeOf1000)->Unit(benchmark::kMillisecond);

void GridBehind500(benchmark::State& st)
{
    GridBuilderInput g = testing::SampleGrid();
    g.Items = {1, 2000, 6, 8, 12, 20, 3, 10, 20, 4};  // 20·23 + 3 = 463 pipes
    PipeLibrary library;
    ProgramState state;
    Project base;
    for (int j = 1; j <= 500; ++j) {
        base.PipeDataRows[j].BegNode = std::to_string(j);
        base.PipeDataRows[j].EndNode = std::to_string(j + 1);
    }
    base.PipeCount = 500;
    for (auto _ : st) {
        st.PauseTiming();
        Project project = base;
        st.ResumeTiming();
        YesHost host;
        const bool made = RunGridCreation(host, {project, state, library}, g);
        if (!made || project.PipeCount != 963) st.SkipWithError("not 963 pipes");
    }
}
BENCHMARK(GridBehind500)->Unit(benchmark::kMillisecond);

}  // namespace

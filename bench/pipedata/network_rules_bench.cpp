// The network rules on a full 1000-pipe project: a give-share of one node
// carried by 500 pipe ends, with the page's row ends to refresh, and a sort.
#include <benchmark/benchmark.h>

#include <string>

#include "pipedata/core/network_rules_core.h"
#include "pipedata/core/node_sharing.h"

namespace {

using namespace quella;

// 1000 pipes: the even pipes run from node 1 to a node of their own, so node 1
// has 500 ends; the odd pipes form a chain, numbered backwards so a sort has work.
Project MakeProject()
{
    Project p;
    for (int i = 1; i <= MaxPipes; ++i) {
        PipeDataRow& row = p.PipeDataRows[i];
        row.Active = -1;
        row.Material = 4;
        if (i % 2 == 0) {
            row.BegNode = std::string(1, '1');
            row.EndNode = std::to_string(2000 + i);
        } else {
            row.BegNode = std::to_string(9000 - i);
            row.EndNode = std::to_string(9001 - i);
        }
    }
    return p;
}

void BM_GiveShareOver500EndsWithPageRefresh(benchmark::State& state)
{
    Project p = MakeProject();
    float elevation = 0;
    for (auto _ : state) {
        p.PipeDataRows[2].BegElevation = (elevation += 0.1f);
        benchmark::DoNotOptimize(pipedata::GiveNodeData(p, 2, 1));
        auto ends = pipedata::ShownEndsOfNode(p, p.PipeDataRows[2].BegNode, 1, 12);
        benchmark::DoNotOptimize(ends.data());
    }
}
BENCHMARK(BM_GiveShareOver500EndsWithPageRefresh)->Unit(benchmark::kMicrosecond);

void BM_SortThousandPipes(benchmark::State& state)
{
    const Project original = MakeProject();
    for (auto _ : state) {
        state.PauseTiming();
        Project p = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pipedata::SortPipesByNodeNumbers(p));
    }
}
BENCHMARK(BM_SortThousandPipes)->Unit(benchmark::kMicrosecond);

}  // namespace

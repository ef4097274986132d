// One Global Edit step on a large network: Execute with all four pipe blocks,
// a Duplicate of 500 pipes and a Delete on a 1000-pipe project.
#include <benchmark/benchmark.h>

#include <string>

#include "pipedata/core/global_edit.h"

namespace {
using namespace quella;
using namespace quella::pipedata;

// Answers at once, so a timed edit never waits for a person: OK where the prompt offers only OK,
// Yes for all other button sets, so the edit goes ahead.
struct YesAsker : GlobalEditAsker {
    MsgResult Ask(const GlobalEditPrompt& p) override
    {
        return p.buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Yes;
    }
};

// Rows are filled from index 1. Pipe i runs from node i*10 to i*10+10, so each pipe starts where
// the one before it ended: pipe 3 joins nodes 30 and 40.
Project Chain(int pipes)
{
    Project p;
    for (int i = 1; i <= pipes; ++i) {
        PipeDataRow& r = p.PipeDataRows[i];
        r.BegNode = std::to_string(i * 10);
        r.EndNode = std::to_string(i * 10 + 10);
        r.Active = -1;
        r.Material = static_cast<std::int16_t>(1 + i % 5);
        r.Diameter = i % 2 ? 1.0f : 1.25f;
        r.DiameterGiven = -1;
        r.Length = static_cast<float>(10 + i % 7);
        r.BegKFactor = "5.6";
        r.EndKFactor = "5.6";
    }
    return p;
}

void BM_ExecuteFourPipeBlocks(benchmark::State& state)
{
    const Project p = Chain(1000);
    // The first value of each block occurs in Chain's rows: material 3 on pipes 2, 7, 12, diameter
    // 1.25 on the even pipes, length 12 on pipes 2, 9, 16.
    PipeEditRequest req;
    req.material = {true, "3", "4"};
    req.diameter = {true, "1.25", "1.5", {}, {}};
    req.length = {true, "12", "13", {}, {}};
    req.status = {true, "Active", "Inactive"};
    YesAsker asker;
    for (auto _ : state) benchmark::DoNotOptimize(ExecutePipeEdit(p, req, asker, {}));
}
BENCHMARK(BM_ExecuteFourPipeBlocks)->Unit(benchmark::kMillisecond);

void BM_Duplicate500(benchmark::State& state)
{
    const Project p = Chain(500);
    YesAsker asker;
    for (auto _ : state) benchmark::DoNotOptimize(DuplicateInScope(p, BulkScope{}, asker, {}));
}
BENCHMARK(BM_Duplicate500)->Unit(benchmark::kMillisecond);

void BM_Delete1000(benchmark::State& state)
{
    const Project p = Chain(1000);
    BulkScope s;
    // The chain's nodes go from 10 to 10010. Pipes 1 to 499 have both ends in this range; pipe 500
    // has only its first.
    s.pipe = {PipeScopeKind::NodeRange, "10", "5000", ""};
    YesAsker asker;
    for (auto _ : state) benchmark::DoNotOptimize(DeleteInScope(p, s, asker, {}));
}
BENCHMARK(BM_Delete1000)->Unit(benchmark::kMillisecond);

}  // namespace

// The pipe data window under a user's hands: opening on a full network, a page
// refill in SI, a one-row scroll, and all records turned into row texts.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "pipedata/window_fixture.h"

namespace quella::pipedata {
namespace {

using testing::WindowRun;

struct Offscreen {
    Offscreen()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        testing::EnsureApplication();
    }
};

void BM_OpenOnAThousandPipes(benchmark::State& st)
{
    Offscreen offscreen;
    WindowRun run(0, 6);
    testing::FillFullNetwork(run.project);
    for (auto _ : st) {
        // The first opening of a program run: the window is made, loaded and shown.
        run.window = std::make_unique<PipeDataWindow>(run.Context());
        run.window->Open();
        testing::Pump();
        st.PauseTiming();
        run.window.reset();
        testing::Pump();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOnAThousandPipes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RefillTwelveRowsInSI(benchmark::State& st)
{
    Offscreen offscreen;
    WindowRun run(1, 12);
    testing::FillFullNetwork(run.project);
    auto& w = run.Open();
    for (auto _ : st) w.RefillPage();
}
BENCHMARK(BM_RefillTwelveRowsInSI)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OneRowScroll(benchmark::State& st)
{
    Offscreen offscreen;
    WindowRun run(1, 12);
    testing::FillFullNetwork(run.project);
    auto& w = run.Open();
    w.PipeScrollBar().setValue(100);
    bool down = true;
    for (auto _ : st) {
        // Down from the last row's end node scrolls one pipe on; Up from the
        // first row's beginning node one back.
        const int row = down ? w.RowsPerPage() : 1;
        w.Box(down ? RowBox::ENodeNumber : RowBox::BNodeNumber, row).SetFocus();
        w.CurrentPipeNumber = w.PipeOfRow(row);
        w.CurrentRow = row;
        int key = down ? 40 : 38;
        w.OnFormKeyDown(key, 0);
        down = !down;
    }
}
BENCHMARK(BM_OneRowScroll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AllRecordsToRowTexts(benchmark::State& st)
{
    Offscreen offscreen;
    WindowRun run(1, 12);
    testing::FillFullNetwork(run.project);
    PipeRowUnits units(run.module.DefaultData());
    units.ApplyShownUnitRule(1, {});
    FillSettings s{units};
    s.si = true;
    s.defaultKFactor = 5.6f;
    for (auto _ : st) {
        for (int p = 1; p <= MaxPipes; ++p) benchmark::DoNotOptimize(FillRowView(run.project.PipeDataRows[p], s, 0));
    }
}
BENCHMARK(BM_AllRecordsToRowTexts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quella::pipedata

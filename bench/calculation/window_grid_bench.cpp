// The calculation window showing the results of 1000 pipe sections: the grid
// filled after a calculation, and a unit change re-rendering it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "calculation/calculation_window.h"
#include "calculation/window_parts.h"

namespace quella {
namespace {

// Empty overrides keep pointer changes and event handling on the main window's side out of the
// measured times.
class QuietMain final : public MainWindowLink {
public:
    std::string ActiveChildName() const override { return {}; }
    void SetBusyPointer() override {}
    void SetDefaultPointer() override {}
    void DoEvents() override {}
};

// Argument 0 times refilling the tab, argument 1 times switching the unit group; both work on the
// same 1000 records, filled in once before the window opens.
void BM_FillSolutionTab1000(benchmark::State& st)
{
    testing::CalculationWindowParts w;
    Project& project = w.project;
    QuietMain main;
    QuietProgressWindow progress;
    project.CalculationData.UniquePipeSectionCount = 1000;
    for (int i = 1; i <= 1000; ++i) {
        PipeResultRecord& r = project.PipeResults[static_cast<std::size_t>(i)];
        r.ResultBegNode = static_cast<std::int16_t>(i);
        r.ResultEndNode = static_cast<std::int16_t>(i + 1);
        r.ResultKind = 1;
        r.ResultBegPressure = 10 + i * 0.01;
    }
    // The objects handed over here are declared ahead of the window, so they are destroyed after
    // it.
    CalculationWindow window({w.screen, w.host, w.dialogs, w.project, w.state, w.session, w.flags, w.attributes,
                              w.colors, w.units, QUELLA_SOURCE_DATA_DIR, main, progress});
    window.Open();
    // Flips 1, 0, 1 and so on, so no pass asks for the group the pass before it set.
    int group = 0;
    for (auto _ : st) {
        if (st.range(0) == 0)
            window.FillSolutionTab();
        else
            window.ConvertSelectors(group = 1 - group);
    }
}
BENCHMARK(BM_FillSolutionTab1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quella

// A key typed into a node's box on the window: the store, the give-share to
// the 500 other ends of the node and the refresh of the page rows that show it.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "pipedata/window_fixture.h"
#include "project/fieldattributes.h"

namespace quella::pipedata {
namespace {

using testing::WindowRun;

// 1000 pipes; the even ones all start at node 1, so node 1 has 500 ends, six
// of them on a 12-row page.
void StarNetwork(Project& project)
{
    for (int i = 1; i <= MaxPipes; ++i) {
        auto& p = project.PipeDataRows[i];
        p.BegNode = i % 2 == 0 ? std::string(1, '1') : std::to_string(9000 - i);
        p.EndNode = i % 2 == 0 ? std::to_string(2000 + i) : std::to_string(9001 - i);
        p.BegKFactor = "0";
        p.EndKFactor = "5.6";
        p.Active = -1;
        p.Material = 1;
        p.Diameter = 1;
        p.DiameterGiven = -1;
        p.Length = 10;
    }
}

void BM_KeyInANodeOf500EndsWithThePageRefresh(benchmark::State& st)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::EnsureApplication();
    WindowRun run(0, 12);
    InitFieldAttributes(run.fieldAttributes);
    StarNetwork(run.project);
    auto& w = run.Open();
    forms::TextBox& box = w.Box(RowBox::BElevation, 2);  // pipe 2: node 1
    int n = 0;
    for (auto _ : st) box.setText(std::to_string(n++ % 100));
    if (run.project.PipeDataRows[1000].BegElevation != run.project.PipeDataRows[2].BegElevation)
        st.SkipWithError("the node's ends do not agree");
}
BENCHMARK(BM_KeyInANodeOf500EndsWithThePageRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quella::pipedata

// Composing the report of the engine benchmarks' calculated 1000-pipe tree with
// the real font metrics. The page model holds display lists, no pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/engine.h"
#include "engine/headless_run.h"
#include "platform/pagecanvas/qt/page_fonts.h"
#include "reports/compose_report.h"
#include "units/dimso.h"
#include "units/dimso_server.h"

namespace {

using namespace quella;
using namespace quella::testing;

// Builds and calculates the tree once, in a temporary folder of its own that the destructor
// removes. The process id in the folder's name keeps two runs at the same time apart.
struct Calculated {
    std::filesystem::path folder;
    Project project;
    ProgramState state;
    ReportSession session;
    Calculated()
    {
        folder = std::filesystem::temp_directory_path() / ("quella-report-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The library has to be in the folder before the engine is made on that folder and
        // calculates.
        WriteTestLibrary(folder);
        MakeTreeProject(project, 36, 26, false);  // 973 pipes: a project holds 1000 nodes
        HeadlessLinks links;
        Engine engine(project, state, links.links(), folder);
        RunCalculateCommand(engine, state, links.progress);
        session.ProjectFilePath = (folder / "tree1000.qlw").string();
        session.ProgramFolder = folder;
        session.CalculatedThisSession = true;
        // The engine ends with this constructor, so the supply pressure the report needs is copied
        // into the session now.
        session.InflowSupplyPressure = engine.solver().settings.SolverInflowPressures[0];
    }
    ~Calculated()
    {
        // With an error code given, a failed removal is reported in ec and ignored instead of
        // being thrown out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

QGuiApplication& App()
{
    // Qt keeps referring to argc and argv for as long as the application object lives, so all
    // three are static.
    static int argc = 1;
    static char name[] = "quella_report_bench";
    static char* argv[] = {name, nullptr};
    // A platform already chosen in the environment is kept; otherwise no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

void ComposeTree1000(benchmark::State& st, bool si)
{
    App();
    // Static, so the costly calculation is made once and shared by the US and SI runs and by
    // repeated calls from the benchmark library.
    static Calculated c;
    pagecanvas::PageFonts fonts;
    pagecanvas::QtTextMetrics metrics(fonts);
    // In SI through the units server on the shipped units file.
    const auto server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    const auto data = server->NewConnection()->FindDimsoData(
        (std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "DIMSO.UNT").string(), true);
    DimsoReportUnits units(server, data);
    // The state is shared between the runs, so the unit system is set on each call and not only
    // for SI.
    c.state.UnitSystem = si ? 1 : 0;
    QuietReportHost host;
    int pages = 0;
    for (auto _ : st) {
        const pagecanvas::Document doc = ComposeReport(c.project, c.state, c.session, ReportOptions{},
                                                       pagecanvas::PageSetup::Letter(), host, metrics, units);
        pages = doc.PageCount();
        benchmark::DoNotOptimize(pages);
    }
    st.counters["pages"] = pages;
    st.counters["pipes"] = c.project.CalcPipeCount;
    if (c.state.CalculationError != 0) st.SkipWithError("the calculation failed");
}
BENCHMARK_CAPTURE(ComposeTree1000, US, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComposeTree1000, SI, true)->Unit(benchmark::kMillisecond);

}  // namespace

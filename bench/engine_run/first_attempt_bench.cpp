// Close-spaced grids at a density whose pressure is just above the 7 psi
// minimum: the first attempt of such a run cannot finish and the second
// solves it. Each design is timed as stored and against the same design with
// its density pressure given as the minimum HMD pressure, which solves at
// once; "x given" is the ratio of the two times. The designs: the four stored
// grids of the engine's case files and two generated grids of about 1000
// pipes, one that solves in its first attempt and one that needs the second.
//
// Counters: "attempts" and "iterations" (of all attempts) of the stored run,
// "x given" its time over the given-minimum run's.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_check.h"
#include "engine/design_projects.h"
#include "engine/headless_run.h"
#include "engine/solve_network.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

namespace {

using namespace quella;
using namespace quella::testing;

struct Design {
    std::filesystem::path stored, given;
};

struct Folder {
    std::filesystem::path path;
    Folder()
    {
        path = std::filesystem::temp_directory_path() / ("quella-first-attempt-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        CopyShippedLibrary(path);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const Folder& WorkFolder()
{
    static const Folder folder;
    return folder;
}

struct Run {
    HeadlessResult result;
    Project project;
    long iterations = 0;
    int attempts = 0;
};

Run Calculate(const std::filesystem::path& file)
{
    Run run;
    run.result = CalculateStoredProject(
        file, WorkFolder().path,
        [&run](SolverContext& c, const std::function<int()>& size) {
            SolveNetwork(c, size);
            run.iterations += c.solver.Mends.SolveIterations;
            ++run.attempts;
        },
        &run.project);
    return run;
}

// The design next to its copy whose minimum HMD pressure is the density
// pressure (D·A/K)² of its heads, in place of the density.
Design WithGivenMinimum(const std::filesystem::path& stored)
{
    Design d{stored, WorkFolder().path / ("given-" + stored.filename().string())};
    const Run run = Calculate(stored);
    double needed = 0;
    for (int i = 1; i <= run.project.NodeCount; ++i) {
        const NodeRecord& n = run.project.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor > 0 && n.Area > 0)
            needed = std::max(needed, std::pow(run.project.SystemData.MinimumDesiredDensity * n.Area / n.KFactor, 2));
    }
    Project p;
    ProgramState state;
    QuietMessageSink sink;
    ReadProjectFile(p, state, stored, sink);
    // Rounded up to the hundredth, so that no head needs more than the
    // minimum; without a density, the minimum alone governs.
    p.CalculationData.MinHMDPressure = static_cast<float>(std::ceil(needed * 100) / 100);
    p.SystemData.MinimumDesiredDensity = 0;
    WriteProjectFile(p, state, d.given, sink);
    return d;
}

Design CaseFile(const char* name)
{
    return WithGivenMinimum(std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / name);
}

// A grid of 33 lines of 27 heads of 60 ft² at 0.25 gpm/ft² (K 5.6: 7.17 psi
// a head), the lines nearest the riser shut: about 990 pipes. With 29 lines
// shut and the options typed by hand it solves in its first attempt; with 17
// shut and the drawing import's options its first attempt fails.
Design LargeGrid(int closedLines, DesignCase::Options options)
{
    DesignCase c;
    c.shape = DesignCase::Shape::Grid;
    c.lines = 33;
    c.heads = 27;
    c.density = 0.25f;
    c.headArea = 60;
    c.closedLines = closedLines;
    c.options = options;
    Project p;
    ProgramState state;
    MakeDesignProject(p, c);
    const auto file = WorkFolder().path / ("grid-33x27-closed" + std::to_string(closedLines) + ".qlw");
    QuietMessageSink sink;
    WriteProjectFile(p, state, file, sink);
    return WithGivenMinimum(file);
}

// Processor time, so that the ratio holds on a machine busy with other work.
double Seconds(const std::filesystem::path& file, int times)
{
    const std::clock_t start = std::clock();
    for (int i = 0; i < times; ++i) benchmark::DoNotOptimize(Calculate(file).result.results.data());
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / times;
}

void StoredAgainstGiven(benchmark::State& st, const Design& d)
{
    Run run;
    for (auto _ : st) {
        run = Calculate(d.stored);
        benchmark::DoNotOptimize(run.result.results.data());
    }
    st.counters["pipes"] = run.project.CalcPipeCount;
    st.counters["attempts"] = run.attempts;
    st.counters["iterations"] = static_cast<double>(run.iterations);
    st.counters["inflow psi"] = run.project.CalculationData.RequiredResidualPressure;
    const Run given = Calculate(d.given);
    if (run.result.calculationError != 0 || given.result.calculationError != 0) {
        const HeadlessResult& failed = run.result.calculationError != 0 ? run.result : given.result;
        FailRun(st, failed.messages.empty() ? std::string() : failed.messages.back());
        return;
    }
    const double stored = Seconds(d.stored, 3), reference = Seconds(d.given, 3);
    st.counters["x given"] = reference > 0 ? stored / reference : 0;
}

#define GRID_BENCH(name, design)        \
    void name(benchmark::State& st)     \
    {                                   \
        static const Design d = design; \
        StoredAgainstGiven(st, d);      \
    }                                   \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(3)

GRID_BENCH(BM_Grid4x6_NoDevice, CaseFile("grid-4x6-close-heads-density-no-device.qlw"));
GRID_BENCH(BM_Grid4x6_AlarmValve, CaseFile("grid-4x6-close-heads-density-alarm-valve.qlw"));
GRID_BENCH(BM_Grid4x10_BackflowPreventer, CaseFile("grid-4x10-close-heads-density-backflow-preventer.qlw"));
GRID_BENCH(BM_Grid8x10_NoDevice, CaseFile("grid-8x10-close-heads-density-no-device.qlw"));
GRID_BENCH(BM_Grid33x27_NearlyAThousandPipes, LargeGrid(29, DesignCase::Options::ByHand));
GRID_BENCH(BM_Grid33x27_ImportOptions_SecondAttempt, LargeGrid(17, DesignCase::Options::DrawingImport));

}  // namespace

// A full calculation of a stored 1000-pipe project: read the project file, run
// the checks, build the tables, solve (with the network solve, and with the
// tests' stand-in solve for comparison; the "Sized" case sizes the branch
// lines), run the pump pass and build the result records. The tree is one a
// designer would calculate: the heads of a design area at the remote end flow,
// the mains and branch lines are sized for that flow. A run that fails fails
// its benchmark.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "bench_check.h"
#include "engine/headless_run.h"
#include "engine/standin_solve.h"
#include "project/projectfile.h"

namespace {

using namespace quella;
using namespace quella::testing;

// The tests' tree with every head open needs thousands of psi through its
// 3 in main and 1.25 in lines. Here only the last `perLine` heads of the last
// `lines` branch lines flow (16 heads, about 2100 ft²); a closed head draws a
// little, so that no branch line is a dead end without flow. The cross main is
// 4 in and given branch lines 2 in, as that design area needs.
void MakeDesignArea(Project& p, int lines, int perLine)
{
    constexpr int branches = 36, heads = 26;
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[std::size_t(i)];
        const int end = std::stoi(r.EndNode);
        if (end > 100 && end <= 100 + branches) r.Diameter = 4.0f;  // the cross main
        if (end < 1000) continue;
        if (r.DiameterGiven != 0) r.Diameter = 2.0f;
        const int line = (end - 1000) / 30, head = (end - 1000) % 30;
        if (line > branches - lines && head > heads - perLine) continue;
        r.EndKFactor = "None";
        r.EndSprinklerArea = 0;
        r.EndNonSprinklerFlow = 0.1f;
    }
}

struct StoredProject {
    std::filesystem::path folder;
    std::filesystem::path file;
    int pipes = 0;
    ~StoredProject()
    {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};

// 1 riser + 37 branch lines of a main segment and 26 sprinkler pipes: 1000 pipes.
const StoredProject& Stored(bool sized)
{
    static StoredProject stored[2];
    StoredProject& s = stored[sized ? 1 : 0];
    if (!s.file.empty()) return s;
    s.folder = std::filesystem::temp_directory_path() /
               ("quella-run-bench-" + std::to_string(::getpid()) + (sized ? "-sized" : "-given"));
    std::filesystem::create_directories(s.folder);
    WriteTestLibrary(s.folder);
    Project project;
    ProgramState state;
    MakeTreeProject(project, 36, 26, sized);  // 973 pipes: a project holds 1000 nodes
    MakeDesignArea(project, 2, 8);
    s.pipes = project.PipeCount;
    s.file = s.folder / "tree1000.qlw";
    QuietMessageSink sink;
    WriteProjectFile(project, state, s.file, sink);
    return s;
}

void FullCalculation(benchmark::State& st, bool standIn, bool sized)
{
    const StoredProject& s = Stored(sized);
    const NetworkSolve solve = standIn ? NetworkSolve(StandInSolve) : NetworkSolve();
    int error = 0;
    std::string message;
    Project solved;
    for (auto _ : st) {
        const HeadlessResult r = CalculateStoredProject(s.file, s.folder, solve, &solved);
        error = r.calculationError;
        message = r.messages.empty() ? std::string() : r.messages.back();
        benchmark::DoNotOptimize(r.results.data());
    }
    st.counters["pipes"] = s.pipes;
    st.counters["failed"] = error;
    st.counters["inflow psi"] = solved.CalculationData.RequiredResidualPressure;
    st.counters["inflow gpm"] = solved.CalculationData.DemandFlow;
    if (error != 0) FailRun(st, message);
}

void BM_FullCalculation_NetworkSolve(benchmark::State& st) { FullCalculation(st, false, false); }
void BM_FullCalculation_NetworkSolve_Sized(benchmark::State& st) { FullCalculation(st, false, true); }
void BM_FullCalculation_StandIn(benchmark::State& st) { FullCalculation(st, true, false); }

BENCHMARK(BM_FullCalculation_NetworkSolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCalculation_NetworkSolve_Sized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCalculation_StandIn)->Unit(benchmark::kMillisecond);

}  // namespace

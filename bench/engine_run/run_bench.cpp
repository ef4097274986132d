// A full calculation of a stored 1000-pipe project: read the project file, run
// the checks, build the tables, solve (with the network solve, and with the
// tests' stand-in solve for comparison; the "Sized" case sizes the branch
// lines), run the pump pass and build the result records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/headless_run.h"
#include "engine/standin_solve.h"
#include "project/projectfile.h"

namespace {

using namespace quella;
using namespace quella::testing;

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
    for (auto _ : st) {
        const HeadlessResult r = CalculateStoredProject(s.file, s.folder, solve);
        error = r.calculationError;
        message = r.messages.empty() ? std::string() : r.messages.back();
        benchmark::DoNotOptimize(r.results.data());
    }
    st.counters["pipes"] = s.pipes;
    st.counters["failed"] = error;
    if (!message.empty()) st.SetLabel(message.substr(0, 80));
}

void BM_FullCalculation_NetworkSolve(benchmark::State& st) { FullCalculation(st, false, false); }
void BM_FullCalculation_NetworkSolve_Sized(benchmark::State& st) { FullCalculation(st, false, true); }
void BM_FullCalculation_StandIn(benchmark::State& st) { FullCalculation(st, true, false); }

BENCHMARK(BM_FullCalculation_NetworkSolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCalculation_NetworkSolve_Sized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCalculation_StandIn)->Unit(benchmark::kMillisecond);

}  // namespace

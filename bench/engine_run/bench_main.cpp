// The calculation benchmarks' main: as the library's own, but a benchmark that
// reported an error (a run that did not solve) makes the program fail.
#include <benchmark/benchmark.h>

namespace {

// Tabular and without colours: the runs are read in logs as often as on a terminal.
class CountingReporter final : public benchmark::ConsoleReporter {
public:
    CountingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports)
            if (run.error_occurred) ++failed;
        ConsoleReporter::ReportRuns(reports);
    }
    int failed = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed == 0 ? 0 : 1;
}

// Full calculations of generated systems at scale, numbered as a designer
// numbers them (the riser and cross mains below the branch lines they feed) and
// with the same node numbers shuffled: trees and looped grids of about 100, 300
// and 1000 pipes, Supply and Demand, with the damping factors a hand-made
// project has (5/2) and those of a large imported one (65/60); a 1000-pipe tree
// whose branch lines are left for the program to size; a 21-pipe tree; and a
// run that ends at the hard iteration limit.
//
// Counters: "iterations" of the network solve per calculation, "us/iter" the
// time in the solve per iteration, "outside ms" everything of the calculation
// that is not the solve (checks, tables, result records, write-back).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_check.h"
#include "engine/headless_run.h"
#include "engine/solve_network.h"

namespace {

using namespace quella;
using namespace quella::testing;

enum class Shape { Tree, Grid };
enum class Numbering { Designer, Shuffled, MainsLast };

struct Pipe {
    int a, b;
    float length, diameter;
};

// Nodes are made as indices; the numbering gives each its node number.
struct Layout {
    int nodes = 0;
    std::vector<bool> head;
    std::vector<float> elevation;
    std::vector<Pipe> pipes;
    int firstHead = 0;  // nodes from here on are heads, open or closed
    int add(bool isHead, float elev)
    {
        head.push_back(isHead);
        elevation.push_back(elev);
        return nodes++;
    }
};

// Index 0 is the inflow node; the mains are made before the branch lines, so a
// designer's numbering in making order puts them below the lines they feed.
Layout MakeLayout(Shape shape, int lines, int heads, bool sizeBranches, int openLines)
{
    Layout l;
    const int inflow = l.add(false, 0);
    const float branch = sizeBranches ? 0.0f : 1.5f;
    std::vector<int> mainA, mainB;
    for (int i = 0; i < lines; ++i) mainA.push_back(l.add(false, 10));
    if (shape == Shape::Grid)
        for (int i = 0; i < lines; ++i) mainB.push_back(l.add(false, 10));
    l.pipes.push_back({inflow, mainA[0], 20, 4.0f});
    for (int i = 0; i + 1 < lines; ++i) {
        l.pipes.push_back({mainA[std::size_t(i)], mainA[std::size_t(i) + 1], 10, 4.0f});
        if (shape == Shape::Grid) l.pipes.push_back({mainB[std::size_t(i)], mainB[std::size_t(i) + 1], 10, 4.0f});
    }
    l.firstHead = l.nodes;
    for (int i = 0; i < lines; ++i) {
        int prev = mainA[std::size_t(i)];
        const bool open = openLines == 0 || i >= lines - openLines;
        for (int h = 0; h < heads; ++h) {
            const int node = l.add(open, 10);
            l.pipes.push_back({prev, node, h == 0 ? 6.0f : 12.0f, branch});
            prev = node;
        }
        if (shape == Shape::Grid) l.pipes.push_back({prev, mainB[std::size_t(i)], 6, branch});
    }
    return l;
}

// A fixed shuffle, the same on every machine.
std::vector<int> NodeNumbers(int count, Numbering numbering)
{
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) numbers[std::size_t(i)] = numbering == Numbering::MainsLast ? count - i : i + 1;
    if (numbering == Numbering::Shuffled) {
        std::uint64_t x = 88172645463325252ull;
        for (int i = count - 1; i > 0; --i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::swap(numbers[std::size_t(i)], numbers[std::size_t(x % std::uint64_t(i + 1))]);
        }
    }
    return numbers;
}

struct Case {
    Shape shape = Shape::Tree;
    int lines = 0, heads = 0;
    Numbering numbering = Numbering::Designer;
    bool demand = true;
    float damping = 5, minimumDamping = 2;
    bool sizeBranches = false;
    double tolerance = 0.001;
    int openLines = 2;            // the most remote lines flow, as a design area does; 0 = all
    float closedDraw = 0.1f;      // gpm at each closed head
    std::string expectedFailure;  // the message a run meant to fail ends with; empty: it must solve
};

void MakeProject(Project& p, const Case& c)
{
    // The options of the tests' tree project, then this case's.
    MakeTreeProject(p, 1, 1, false);
    for (int i = 1; i <= p.PipeCount; ++i) p.PipeDataRows[std::size_t(i)] = PipeDataRow{};
    const Layout l = MakeLayout(c.shape, c.lines, c.heads, c.sizeBranches, c.openLines);
    const std::vector<int> number = NodeNumbers(l.nodes, c.numbering);
    int row = 0;
    for (const Pipe& pipe : l.pipes) {
        PipeDataRow& r = p.PipeDataRows[std::size_t(++row)];
        r.BegNode = std::to_string(number[std::size_t(pipe.a)]);
        r.EndNode = std::to_string(number[std::size_t(pipe.b)]);
        r.BegKFactor = l.head[std::size_t(pipe.a)] ? "5.6" : "None";
        r.EndKFactor = l.head[std::size_t(pipe.b)] ? "5.6" : "None";
        r.BegSprinklerArea = l.head[std::size_t(pipe.a)] ? 130.0f : 0.0f;
        r.EndSprinklerArea = l.head[std::size_t(pipe.b)] ? 130.0f : 0.0f;
        // A closed head draws a little, so that no branch line is a dead end
        // without flow (as in the engine's other benchmarks).
        const bool closedA = pipe.a >= l.firstHead && !l.head[std::size_t(pipe.a)];
        const bool closedB = pipe.b >= l.firstHead && !l.head[std::size_t(pipe.b)];
        r.BegNonSprinklerFlow = closedA ? c.closedDraw : 0.0f;
        r.EndNonSprinklerFlow = closedB ? c.closedDraw : 0.0f;
        r.BegElevation = l.elevation[std::size_t(pipe.a)];
        r.EndElevation = l.elevation[std::size_t(pipe.b)];
        r.Active = -1;
        r.Material = 4;
        r.MeterLoss = -4.0f;
        r.Diameter = pipe.diameter;
        r.DiameterGiven = pipe.diameter != 0 ? -1 : 0;
        r.Length = pipe.length;
        r.BegIsInflow = pipe.a == 0 ? 1 : 0;
    }
    p.PipeCount = static_cast<std::int16_t>(row);
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = c.demand ? -1 : 0;
    cd.SupplyMode = c.demand ? 0 : -1;
    cd.MinHMDPressure = c.demand ? 7.0f : 0.0f;
    cd.InflowResidualPressure = {c.demand ? 0.0 : 80.0, 0, 0};
    cd.InitialDampingFactor = c.damping;
    cd.MinimumDampingFactor = c.minimumDamping;
    cd.MaxNodePressureImbalance = c.tolerance;
}

const std::filesystem::path& LibraryFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            path = std::filesystem::temp_directory_path() / ("quella-scale-bench-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
            WriteTestLibrary(path);
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

void Calculate(benchmark::State& st, const Case& c)
{
    Project prepared;
    MakeProject(prepared, c);
    using Clock = std::chrono::steady_clock;
    Clock::duration inSolve{};
    double iterations = 0;
    int failed = 0;
    double inflowPressure = 0, inflowFlow = 0;
    long plans = 0;
    std::string message;
    Clock::duration whole{};
    for (auto _ : st) {
        st.PauseTiming();
        auto project = std::make_unique<Project>(prepared);
        ProgramState state;
        state.UnitSystem = 0;
        HeadlessLinks links;
        auto engine = std::make_unique<Engine>(*project, state, links.links(), LibraryFolder());
        engine->SetNetworkSolve([&](SolverContext& context, const std::function<int()>& size) {
            const auto t0 = Clock::now();
            SolveNetwork(context, size);
            inSolve += Clock::now() - t0;
            iterations += context.solver.Mends.SolveIterations;
            plans = context.solver.Equations.PlansBuilt();
        });
        st.ResumeTiming();
        const auto t0 = Clock::now();
        RunCalculateCommand(*engine, state, links.progress);
        whole += Clock::now() - t0;
        st.PauseTiming();
        failed = state.CalculationError;
        inflowPressure = project->CalculationData.RequiredResidualPressure;
        inflowFlow = project->CalculationData.DemandFlow;
        message = links.messages.texts.empty() ? std::string() : links.messages.texts.back();
        engine.reset();
        project.reset();
        st.ResumeTiming();
    }
    const double runs = static_cast<double>(st.iterations());
    const double solveMs = std::chrono::duration<double, std::milli>(inSolve).count() / runs;
    const double wholeMs = std::chrono::duration<double, std::milli>(whole).count() / runs;
    st.counters["pipes"] = prepared.PipeCount;
    st.counters["iterations"] = iterations / runs;
    st.counters["us/iter"] = iterations > 0 ? 1000.0 * solveMs / (iterations / runs) : 0.0;
    st.counters["outside ms"] = wholeMs - solveMs;
    st.counters["failed"] = failed;
    st.counters["orders"] = static_cast<double>(plans);
    st.counters["inflow psi"] = inflowPressure;
    st.counters["inflow gpm"] = inflowFlow;
    if (c.expectedFailure.empty()) {
        if (failed != 0)
            FailRun(st, message);
        else if (!message.empty())
            st.SetLabel(message.substr(0, 60));
    } else if (failed == 0 || message.rfind(c.expectedFailure, 0) != 0) {
        FailRun(st, "expected \"" + c.expectedFailure + "\", got " + (failed == 0 ? "a solution" : message));
    } else {
        st.SetLabel(message.substr(0, 60));
    }
}

// Lines and heads per line for about 100, 300 and 1000 pipes.
Case Sized(Shape shape, int pipes)
{
    Case c;
    c.shape = shape;
    if (shape == Shape::Tree) {
        if (pipes <= 21)
            c.lines = 2, c.heads = 9;
        else if (pipes <= 100)
            c.lines = 9, c.heads = 10;
        else if (pipes <= 300)
            c.lines = 23, c.heads = 12;
        else
            c.lines = 76, c.heads = 12;
    } else {
        if (pipes <= 100)
            c.lines = 9, c.heads = 8;
        else if (pipes <= 300)
            c.lines = 23, c.heads = 10;
        else
            c.lines = 66, c.heads = 12;
    }
    return c;
}

// Arguments: pipes, shuffled (0/1), demand (0/1), damping 65/60 (0/1).
void Run(benchmark::State& st, Shape shape)
{
    Case c = Sized(shape, static_cast<int>(st.range(0)));
    c.numbering = st.range(1) != 0 ? Numbering::Shuffled : Numbering::Designer;
    c.demand = st.range(2) != 0;
    if (st.range(3) != 0) c.damping = 65, c.minimumDamping = 60;
    Calculate(st, c);
}

void BM_Tree(benchmark::State& st) { Run(st, Shape::Tree); }
// Closed heads without any draw: branch lines that are dead ends without flow.
void BM_TreeNoDraw(benchmark::State& st)
{
    Case c = Sized(Shape::Tree, static_cast<int>(st.range(0)));
    c.demand = st.range(1) != 0;
    c.closedDraw = 0;
    Calculate(st, c);
}
BENCHMARK(BM_TreeNoDraw)->ArgNames({"pipes", "demand"})->Args({1000, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);
void BM_Grid(benchmark::State& st) { Run(st, Shape::Grid); }

void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"pipes", "shuffled", "demand", "damp65"});
    for (int pipes : {100, 300, 1000})
        for (int shuffled : {0, 1})
            for (int demand : {0, 1})
                for (int damp : {0, 1}) b->Args({pipes, shuffled, demand, damp});
}

BENCHMARK(BM_Tree)->Apply(Arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid)->Apply(Arguments)->Unit(benchmark::kMillisecond);

// The cross main numbered first (as designers do), last, and shuffled: the
// elimination order makes the work per iteration the same.
void BM_TreeNumbering(benchmark::State& st)
{
    Case c = Sized(Shape::Tree, 1000);
    c.numbering = static_cast<Numbering>(st.range(0));
    c.demand = false;
    c.damping = 65, c.minimumDamping = 60;
    Calculate(st, c);
}
BENCHMARK(BM_TreeNumbering)->ArgName("designer0_shuffled1_mainslast2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SmallTree(benchmark::State& st)
{
    Case c = Sized(Shape::Tree, 21);
    c.numbering = st.range(0) != 0 ? Numbering::Shuffled : Numbering::Designer;
    Calculate(st, c);
}
BENCHMARK(BM_SmallTree)->ArgName("shuffled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The branch lines of a 1000-pipe tree left for the program to size, Demand.
void BM_SizedTree(benchmark::State& st)
{
    Case c = Sized(Shape::Tree, 1000);
    c.sizeBranches = true;
    c.numbering = st.range(0) != 0 ? Numbering::Shuffled : Numbering::Designer;
    if (st.range(1) != 0) c.damping = 65, c.minimumDamping = 60;
    Calculate(st, c);
}
BENCHMARK(BM_SizedTree)
    ->ArgNames({"shuffled", "damp65"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// A tolerance no iteration meets: the run ends at the hard limit of 30001
// iterations with "Maximum Iterations Exceeded".
void BM_HardIterationLimit(benchmark::State& st)
{
    Case c = Sized(Shape::Tree, 1000);
    c.demand = false;
    c.numbering = Numbering::Shuffled;
    c.tolerance = 1e-30;
    c.expectedFailure = "Maximum Iterations Exceeded";
    Calculate(st, c);
}
BENCHMARK(BM_HardIterationLimit)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

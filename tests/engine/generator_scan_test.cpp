// A long scan over the design project generator, kept out of the ordinary test
// runs (disabled): trees and grids with every head open, with and without each
// device, no pipe, one pipe or every branch pipe to size, both option sets; and
// Supply designs with a fire pump, alone or with a back flow preventer, and
// hoses at and after the pump's discharge, the pump with the preventer also on
// its curve.
// Each run gives one line: whether it solved, the density, the sized pipes over
// the limits and a digest of its results. With QUELLA_SCAN_BEFORE naming the
// lines of an earlier scan, the runs whose results changed are listed. With
// QUELLA_SCAN_WIDE=N the scan is of N designs drawn over wider ranges instead.
//
//   QUELLA_SCAN_OUT=/tmp/after.txt QUELLA_SCAN_BEFORE=/tmp/before.txt ./quella_engine_tests
//      --gtest_also_run_disabled_tests --gtest_filter='*GeneratorScan*'
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "design_projects.h"
#include "engine/fixture.h"
#include "headless_run.h"
#include "project/hydraulics.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "reference_solver.h"

namespace quella::testing {
namespace {

using Shape = DesignCase::Shape;
using Device = DesignCase::Device;
using Unsized = DesignCase::Unsized;
using Options = DesignCase::Options;

// QUELLA_SCAN_WIDE=N: N designs drawn at random (always the same N) over wider
// ranges: 2 to 10 lines, 4 to 13 heads, densities to 0.35, K 4.2 to 11.2,
// some lines shut.
std::vector<DesignCase> WideCases(int count)
{
    std::vector<DesignCase> out;
    DesignDraws pick(88172645463325252ull);
    const float densities[] = {0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f};
    const float areas[] = {60, 80, 100, 120, 130, 144, 168, 196, 225};
    const char* kFactors[] = {"5.6", "8", "4.2", "11.2"};
    for (int i = 0; i < count; ++i) {
        DesignCase c;
        c.shape = pick(2) ? Shape::Grid : Shape::Tree;
        c.device = static_cast<Device>(pick(5));
        c.unsized = static_cast<Unsized>(pick(3));
        c.options = pick(2) ? Options::DrawingImport : Options::ByHand;
        c.lines = 2 + pick(9);
        c.heads = 4 + pick(10);
        c.density = densities[pick(6)];
        c.headArea = areas[pick(9)];
        c.closedLines = pick(3) == 0 ? pick(3) : 0;
        if (c.closedLines >= c.lines) c.closedLines = 0;
        c.kFactor = kFactors[pick(4)];
        c.pumpBoost = 20.0f + 10.0f * static_cast<float>(pick(4));
        out.push_back(c);
    }
    return out;
}

std::vector<DesignCase> ScanCases()
{
    if (const char* wide = std::getenv("QUELLA_SCAN_WIDE")) return WideCases(std::max(1, std::atoi(wide)));
    std::vector<DesignCase> out;
    const int lineCounts[] = {3, 4, 5, 6, 8, 10};
    const int headCounts[] = {6, 8, 9, 10, 12};
    const float densities[] = {0.10f, 0.15f, 0.20f, 0.25f, 0.30f};
    const float areas[] = {60, 80, 100, 130, 168};
    int combo = 0;
    for (Shape shape : {Shape::Tree, Shape::Grid})
        for (Device device :
             {Device::None, Device::Pump, Device::PumpAndBackflow, Device::AlarmValve, Device::Backflow})
            for (Unsized unsized : {Unsized::None, Unsized::One, Unsized::EveryBranchPipe})
                for (Options options : {Options::ByHand, Options::DrawingImport}) {
                    for (int g = 0; g < 24; ++g) {
                        DesignCase c;
                        c.shape = shape;
                        c.device = device;
                        c.unsized = unsized;
                        c.options = options;
                        c.lines = lineCounts[(g + combo) % 6];
                        c.heads = headCounts[(g * 3 + combo) % 5];
                        c.density = densities[(g * 2 + combo / 5) % 5];
                        c.headArea = areas[(g * 7 + combo / 3) % 5];
                        c.closedLines = 0;
                        c.kFactor = (g + combo) % 3 == 2 ? "8" : "5.6";
                        c.pumpBoost = 20.0f + 10.0f * static_cast<float>((g + combo) % 4);
                        out.push_back(c);
                    }
                    ++combo;
                }
    // Supply designs with a fire pump, alone or with a back flow preventer,
    // and hoses at the pump's discharge, where the underground begins, or both.
    int g = 0;
    for (Shape shape : {Shape::Tree, Shape::Grid})
        for (Device device : {Device::Pump, Device::PumpAndBackflow})
            for (int hoses = 0; hoses < 3; ++hoses)
                for (Options options : {Options::ByHand, Options::DrawingImport})
                    for (int k = 0; k < 4; ++k, ++g) {
                        DesignCase c;
                        c.shape = shape;
                        c.device = device;
                        c.supply = true;
                        c.options = options;
                        c.lines = lineCounts[g % 6];
                        c.heads = headCounts[(g * 3) % 5];
                        c.headArea = areas[(g * 7) % 5];
                        c.kFactor = g % 3 == 2 ? "8" : "5.6";
                        c.pumpBoost = 20.0f + 10.0f * static_cast<float>(g % 4);
                        const float hose = k % 2 == 0 ? 400.0f : 250.0f;
                        if (hoses != 1) c.dischargeHose = hose;
                        if (hoses != 0) c.undergroundHose = hose;
                        out.push_back(c);
                        // The same with the pump on a curve, falling gently
                        // or steeply.
                        if (device == Device::PumpAndBackflow) {
                            c.pumpCurve = k < 2 ? std::array<double, 5>{45, -1.0 / 600, 0, 0, 0}
                                                : std::array<double, 5>{60, 0, -1e-5, 0, 0};
                            out.push_back(c);
                        }
                    }
    return out;
}

// The design's name, with the pump's boost, which the name leaves out: two
// designs that differ only there must not be taken for one when scans are
// compared.
std::string ScanName(const DesignCase& c)
{
    const bool pump = c.device == Device::Pump || c.device == Device::PumpAndBackflow;
    return c.Name() + (pump ? " boost" + std::to_string(static_cast<int>(c.pumpBoost)) : std::string());
}

struct ScanLine {
    std::string name, figures, digest;
};

std::string Hash(const std::string& text)
{
    std::ostringstream out;
    out << std::hex << std::hash<std::string>{}(text);
    return out.str();
}

ScanLine Scan(const DesignCase& c, const std::filesystem::path& folder)
{
    DesignRun run;
    MakeDesignProject(run.project, c);
    CalculateDesign(run, folder);
    std::ostringstream f;
    // Each solve's iterations: "it=30002+1041" is a first attempt and a second.
    f << (run.error == 0 ? "solved" : "failed") << " it=";
    for (std::size_t i = 0; i < run.iterations.size(); ++i) f << (i ? "+" : "") << run.iterations[i];
    if (!run.messages.empty()) f << " msg=\"" << run.messages.back().substr(0, 60) << "\"";
    if (run.error == 0) {
        const CalculationRecord& cd = run.project.CalculationData;
        const std::string shortfalls = DensityShortfalls(run.project, c.density);
        const std::string over = SizedPipesOverLimits(run.project, 20, 20);
        f << " density=" << (shortfalls.empty() ? "met" : "short")
          << " over=" << std::count(over.begin(), over.end(), ';') << " hmd=" << cd.HMDResidualPressure
          << " inflow=" << cd.RequiredResidualPressure << " flow=" << cd.DemandFlow;
    }
    return {ScanName(c), f.str(), Hash(Digest(run))};
}

// Each case's line, the cases shared among threads.
std::vector<ScanLine> ScanAll(const std::vector<DesignCase>& cases, int threads, const std::string& tag)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("quella-scan-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CopyShippedLibrary(folder);
    std::vector<ScanLine> lines(cases.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < cases.size(); i = next++) lines[i] = Scan(cases[i], folder);
        });
    for (std::thread& t : pool) t.join();
    std::filesystem::remove_all(folder);
    return lines;
}

TEST(GeneratorScan, DISABLED_EveryHeadOpen)
{
    const std::vector<DesignCase> cases = ScanCases();
    const char* threadsText = std::getenv("QUELLA_SCAN_THREADS");
    const std::vector<ScanLine> lines = ScanAll(cases, threadsText ? std::max(1, std::atoi(threadsText)) : 4, "all");

    std::ostringstream all;
    for (const ScanLine& l : lines) all << l.name << " | " << l.figures << " | " << l.digest << "\n";
    if (const char* out = std::getenv("QUELLA_SCAN_OUT")) std::ofstream(out, std::ios::binary) << all.str();

    // Counts by kind: with and without a device, sizing or not.
    struct Count {
        int runs = 0, solved = 0, over = 0, short_ = 0;
    };
    std::map<std::string, Count> counts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string kind = std::string(cases[i].HasDevice() ? "device" : "no device") +
                                 (cases[i].Sizes() ? ", sizing" : ", no sizing");
        Count& k = counts[kind];
        ++k.runs;
        const std::string& f = lines[i].figures;
        if (f.rfind("solved", 0) == 0) ++k.solved;
        if (f.find(" over=0") == std::string::npos && f.find(" over=") != std::string::npos) ++k.over;
        if (f.find("density=short") != std::string::npos) ++k.short_;
    }
    for (const auto& [kind, k] : counts)
        std::cout << kind << ": " << k.runs << " runs, " << k.solved << " solved, " << k.over << " over a limit, "
                  << k.short_ << " short of the density\n";

    if (const char* before = std::getenv("QUELLA_SCAN_BEFORE")) {
        std::map<std::string, std::pair<std::string, std::string>> old;
        std::ifstream in(before, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            const auto a = line.find(" | "), b = line.rfind(" | ");
            if (a == std::string::npos || a == b) continue;
            old[line.substr(0, a)] = {line.substr(a + 3, b - a - 3), line.substr(b + 3)};
        }
        int changed = 0, newlyFailed = 0, newlySolved = 0;
        for (const ScanLine& l : lines) {
            auto it = old.find(l.name);
            if (it == old.end() || it->second.second == l.digest) continue;
            ++changed;
            const bool was = it->second.first.rfind("solved", 0) == 0, is = l.figures.rfind("solved", 0) == 0;
            if (was && !is) ++newlyFailed;
            if (!was && is) ++newlySolved;
            std::cout << "changed " << l.name << "\n   was " << it->second.first << "\n   now " << l.figures << "\n";
        }
        std::cout << changed << " changed, " << newlySolved << " now solve, " << newlyFailed << " now fail\n";
    }
}

// Every 29th design of the wide scan, with pumps, devices and sizing: each
// solves, or is refused as listed in a file (a design, then the start of its
// message), so that a design the engine newly refuses fails here. A design
// listed that now solves fails as well, so that the list stays the engine's
// own.
TEST(GeneratorScan, EveryTwentyNinthWideDesignSolvesOrIsRefusedAsListed)
{
    constexpr int Every = 29;
    std::vector<DesignCase> cases;
    const std::vector<DesignCase> wide = WideCases(12000);
    for (std::size_t i = 0; i < wide.size(); i += Every) cases.push_back(wide[i]);
    std::map<std::string, std::string> listed;
    std::ifstream in(std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "wide_scan_sample_refusals.txt");
    ASSERT_TRUE(in) << "the list of refusals";
    for (std::string line; std::getline(in, line);) {
        const auto bar = line.find(" | ");
        if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
        listed[line.substr(0, bar)] = line.substr(bar + 3);
    }
    const std::vector<ScanLine> lines = ScanAll(cases, 2, "sample");
    for (const ScanLine& l : lines) {
        const auto it = listed.find(l.name);
        const bool solved = l.figures.rfind("solved", 0) == 0;
        if (it == listed.end()) {
            EXPECT_TRUE(solved) << l.name << ": " << l.figures;
        } else {
            EXPECT_FALSE(solved) << l.name << " is listed as refused, and solves: " << l.figures;
            EXPECT_NE(l.figures.find("msg=\"" + it->second), std::string::npos) << l.name << ": " << l.figures;
        }
    }
}

// The runs of the designs a file names, one a line (QUELLA_SCAN_LIST), from
// the 1,440 and the wide scan's 12,000, each line as the scan writes it.
TEST(GeneratorScan, DISABLED_Listed)
{
    const char* list = std::getenv("QUELLA_SCAN_LIST");
    if (!list) GTEST_SKIP();
    std::map<std::string, DesignCase> known;
    for (const DesignCase& c : WideCases(12000)) known.emplace(ScanName(c), c);
    std::vector<DesignCase> cases;
    std::ifstream in(list, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (auto it = known.find(line.substr(0, line.find(" | "))); it != known.end()) cases.push_back(it->second);
    const char* threadsText = std::getenv("QUELLA_SCAN_THREADS");
    for (const ScanLine& l : ScanAll(cases, threadsText ? std::max(1, std::atoi(threadsText)) : 2, "listed"))
        std::cout << l.name << " | " << l.figures << " | " << l.digest << "\n";
}

// One run of the scan, named by QUELLA_SCAN_CASE, in detail.
TEST(GeneratorScan, DISABLED_One)
{
    const char* name = std::getenv("QUELLA_SCAN_CASE");
    if (!name) GTEST_SKIP();
    const auto folder = std::filesystem::temp_directory_path() / ("quella-scan-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CopyShippedLibrary(folder);
    for (const DesignCase& c : ScanCases()) {
        if (ScanName(c) != name) continue;
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        std::cout << Scan(c, folder).figures << "\n";
        for (const std::string& m : run.messages) std::cout << "message " << m << "\n";
        std::cout << "over " << SizedPipesOverLimits(run.project, 20, 20) << "\n";
        std::cout << "short " << DensityShortfalls(run.project, c.density) << "\n";
    }
    std::filesystem::remove_all(folder);
}

// The network of a design's tables for the reference solver: each pipe at its
// inside diameter and total length, each device an open link. In Demand mode a
// device's constant loss or boost moves only the pressures on its supply side.
test::TestNetwork ReferenceNetwork(const Project& p)
{
    test::TestNetwork net;
    net.inflow = InflowNodeNumber;
    net.c = 0;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        net.nodes.emplace_back(n.NodeNumber, n.Elevation, n.KFactor, n.NonSprinklerFlow, n.Area);
    }
    for (int k = 1; k <= p.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        if (net.c == 0 && r.Material >= 1 && r.Material <= 50) net.c = r.CValue;
        net.pipes.emplace_back(static_cast<int>(NodeTextValue(r.BegNode)), static_cast<int>(NodeTextValue(r.EndNode)),
                               r.InsideDiameter, r.TotalLength, r.Material);
    }
    return net;
}

DesignCase WideCase(const std::string& name)
{
    for (const DesignCase& c : WideCases(12000))
        if (ScanName(c) == name) return c;
    ADD_FAILURE() << "no design " << name;
    return {};
}

// Grids with every branch pipe left to size whose smallest sizes need pressures
// that no iteration run reaches: the run diverged there, after the HMD node
// moved, before the sizing step took the pipes up. Each solves in its second
// attempt (the first keeps the rule that a divergence ends it), every head at
// its density and every sized pipe within the limits, and its answer is the
// network's own at the sizes the run chose, to the 0.1 % of the inflow to
// which the solve balances its flows.
TEST(GeneratorScan, GridsThatDivergeOnTheSmallestSizesSolveOnTheSizesTheyNeed)
{
    const struct {
        const char* name;
        double deviceShift;            // psi the devices add at the inflow node: the loss less the boost
        std::vector<long> iterations;  // of the first attempt and of the second
    } cases[] = {
        {"grid 5x13 d0.3 a144 closed0 K11.2 none branches hand", 0, {78, 623}},
        {"grid 5x13 d0.3 a168 closed0 K11.2 pump+bfp branches hand boost20", 8 - 20, {204, 548}},
    };
    const auto folder = std::filesystem::temp_directory_path() / ("quella-diverge-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CopyShippedLibrary(folder);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const DesignCase c = WideCase(k.name);
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        ASSERT_EQ(run.error, 0) << (run.messages.empty() ? std::string() : run.messages.back());
        // The first attempt ends at its divergence; the second takes the pipes
        // up there and iterates again from where its run began, not from the
        // diverged heads (which takes other steps to the same sizes).
        EXPECT_EQ(run.iterations, k.iterations);
        const Project& p = run.project;
        EXPECT_EQ(DensityShortfalls(p, c.density), "");
        EXPECT_EQ(SizedPipesOverLimits(p, 20, 20), "");
        const CalculationRecord& cd = p.CalculationData;
        const test::ReferenceResult ref =
            test::SolveReferenceDemand(ReferenceNetwork(p), cd.HMDNode, cd.HMDResidualPressure);
        ASSERT_TRUE(ref.converged);
        // A device's drop is matched to within 0.1 psi of its loss.
        const double inflow = ref.pressure.at(InflowNodeNumber) + k.deviceShift;
        EXPECT_NEAR(cd.RequiredResidualPressure, inflow, 0.001 * inflow + 0.1);
        // From the underground on, every node as the reference has it.
        for (int i = 1; i <= p.NodeCount; ++i) {
            const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
            if (n.NodeNumber < 7 || n.NodeNumber == InflowNodeNumber) continue;
            const double expected = ref.pressure.at(n.NodeNumber);
            EXPECT_NEAR(n.Pressure, expected, 0.001 * expected + 0.002) << "node " << n.NodeNumber;
        }
    }
    std::filesystem::remove_all(folder);
}

// Trees whose given mains need 12,000 to 42,000 psi at the inflow: their
// first attempt diverges or runs out of iterations. In the second, after a
// raise of the HMD target to hundreds of psi, a run's heavily damped
// corrections grow past 1e6 psi by less each iteration before they shrink,
// and the rounds, each a run of about a thousand iterations as the target
// creeps up, take more than one run's hard limit. Each solves there, every
// head at its density.
TEST(GeneratorScan, TreesWhoseMainsNeedTensOfThousandsOfPsiSolve)
{
    const auto folder = std::filesystem::temp_directory_path() / ("quella-heavy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CopyShippedLibrary(folder);
    for (const char* name : {"tree 10x12 d0.15 a168 closed2 K8 alarm one import",
                             "tree 10x13 d0.2 a120 closed0 K8 pump+bfp branches import boost20",
                             "tree 8x12 d0.35 a225 closed0 K8 pump+bfp branches import boost30"}) {
        SCOPED_TRACE(name);
        const DesignCase c = WideCase(name);
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        ASSERT_EQ(run.error, 0) << (run.messages.empty() ? std::string() : run.messages.back());
        EXPECT_EQ(run.iterations.size(), 2u);
        EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
        EXPECT_GT(run.project.CalculationData.RequiredResidualPressure, 10000);
    }
    std::filesystem::remove_all(folder);
}

// What a sound engine answers for one design of the wide scan, named by
// QUELLA_SCAN_CASE: the reference solution of the network, the lowest head
// held at the pressure the density needs (at least the minimum HMD pressure),
// the pipes left to size taken up a size at a time from the smallest, as the
// sizing step takes them, until none is over a limit.
TEST(GeneratorScan, DISABLED_SoundAnswer)
{
    const char* name = std::getenv("QUELLA_SCAN_CASE");
    if (!name) GTEST_SKIP();
    const auto folder = std::filesystem::temp_directory_path() / ("quella-sound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CopyShippedLibrary(folder);
    PipeLibrary library;
    ASSERT_TRUE(ReadPipeLibraryFile(library, folder).ok);
    const DesignCase c = WideCase(name);
    DesignRun run;
    MakeDesignProject(run.project, c);
    HeadlessLinks links;
    Engine engine(run.project, run.state, links.links(), folder);
    engine.CopyActivePipeRowsForCalculation();
    ASSERT_EQ(engine.BuildNodeAndPipeTables(), BuildOutcome::Built);
    engine.CheckAndPreparePipeData();
    const Project& p = run.project;
    const CalculationRecord& cd = p.CalculationData;
    const PipeMaterialRecord& steel = library[4];
    std::vector<const PipeDiameterEntry*> sizes;  // usable, in order
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s) {
        const PipeDiameterEntry& d = steel.Diameters[static_cast<std::size_t>(s)];
        if (d.NominalDiameter > 0 && d.InnerDiameter > 0) sizes.push_back(&d);
    }
    test::TestNetwork net = ReferenceNetwork(p);
    net.c = steel.CValue;
    std::map<int, std::size_t> sized;  // calculation pipe, its size
    auto setSize = [&](int k, std::size_t size) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        double total = r.Length + r.NonStdFittingLength;
        for (std::size_t f = 0; f < FittingKinds; ++f) total += r.FittingCounts[f] * sizes[size]->FittingEquivLength[f];
        net.pipes[static_cast<std::size_t>(k - 1)].diameter = sizes[size]->InnerDiameter;
        net.pipes[static_cast<std::size_t>(k - 1)].length = total;
        sized[k] = size;
    };
    for (int k = 1; k <= p.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        if (r.DiameterGiven == 0 && r.Material >= 1 && r.Material <= 50) setSize(k, 0);
    }
    double need = cd.MinHMDPressure;
    for (const test::TestNode& n : net.nodes)
        if (n.k > 0) need = std::max(need, std::pow(c.density * n.area / n.k, 2.0));
    test::ReferenceResult ref;
    int hmd = 0;
    for (bool changed = true; changed;) {
        for (const test::TestNode& n : net.nodes)
            if (hmd == 0 && n.k > 0) hmd = n.number;
        for (int pass = 0; pass < 50; ++pass) {
            ref = test::SolveReferenceDemand(net, hmd, need);
            const int held = hmd;
            for (const test::TestNode& n : net.nodes)
                if (n.k > 0 && ref.pressure[n.number] < ref.pressure[hmd] - 1e-6) hmd = n.number;
            if (hmd == held) break;
        }
        changed = false;
        for (auto& [k, size] : sized) {
            const test::TestPipe& t = net.pipes[static_cast<std::size_t>(k - 1)];
            const double length = p.CalcPipes[static_cast<std::size_t>(k)].Length;
            const double dh = std::fabs(ref.head[t.a] - ref.head[t.b]);
            const double q = net.c * std::pow(dh / length, 0.5405) * std::pow(t.diameter, 2.63) / 2.26;
            const bool over = 0.4085 * q / (t.diameter * t.diameter) > cd.MaxAllowableWaterVelocity ||
                              100 * dh / length > cd.MaxAllowableFrictionLoss;
            const double limit = cd.MaxDiameterForTypeGroup[0];
            if (!over || size + 1 >= sizes.size() || (limit != 0 && sizes[size + 1]->NominalDiameter > limit)) continue;
            setSize(k, size + 1);
            changed = true;
        }
    }
    double flow = 0, highest = 0;
    for (const test::TestNode& n : net.nodes)
        if (n.k > 0) {
            flow += SprinklerFlow(n.k, std::max(0.0, ref.pressure[n.number]));
            highest = std::max(highest, ref.pressure[n.number]);
        }
    std::cout << "converged " << ref.converged << " hmd " << hmd << " at " << need << " inflow "
              << ref.pressure[InflowNodeNumber] << " psi (devices open) flow " << flow << " highest head " << highest
              << "\n";
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quella::testing

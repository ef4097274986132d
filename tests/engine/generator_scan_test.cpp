// A long scan over the design project generator, kept out of the ordinary test
// runs (disabled): trees and grids with every head open, with and without each
// device, no pipe, one pipe or every branch pipe to size, both option sets.
// Each run gives one line: whether it solved, the density, the sized pipes over
// the limits and a digest of its results. With QUELLA_SCAN_BEFORE naming the
// lines of an earlier scan, the runs whose results changed are listed. With
// QUELLA_SCAN_WIDE=N the scan is of N designs drawn over wider ranges instead.
//
//   QUELLA_SCAN_OUT=/tmp/after.txt QUELLA_SCAN_BEFORE=/tmp/before.txt ./quella_engine_tests
//      --gtest_also_run_disabled_tests --gtest_filter='*GeneratorScan*'
#include <gtest/gtest.h>

#include <algorithm>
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
    std::uint64_t x = 88172645463325252ull;
    auto pick = [&x](int n) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<int>(x % static_cast<std::uint64_t>(n));
    };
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

}  // namespace
}  // namespace quella::testing

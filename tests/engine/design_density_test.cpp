// Ordinary design-density projects calculated in Demand mode with the shipped
// pipe library: every one solves and every open head delivers the design
// density; the runs without a device or without pipes to size give the same
// results to the bit as the golden file holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "design_projects.h"
#include "engine/fixture.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

std::string OverTheLimits(const Project& p, float largest);

class DesignDensityTest : public EngineTest {
public:
    DesignDensityTest() { CopyShippedLibrary(folder); }
};

TEST_F(DesignDensityTest, EveryProjectSolvesAndDeliversTheDensity)
{
    const std::vector<DesignCase> cases = DesignCases();
    ASSERT_GE(cases.size(), 40u);
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(c.Name());
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        EXPECT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
        if (run.error == 0 && !c.supply) {
            EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
            EXPECT_EQ(OverTheLimits(run.project, 12.0f), "");
            EXPECT_GT(run.project.CalculationData.HMDResidualPressure, 7.0 - 0.0005);
        }
    }
}

// Heavy trees with a backflow preventer (and a pump), one pipe to size, the
// drawing import's options: the first attempt runs out of iterations or
// diverges while every raised-target pass tracks its head from the first
// choice again; the second attempt keeps each pass at its locked head and
// solves at the density, every sized pipe within the limits.
TEST_F(DesignDensityTest, HeavyDeviceRunsTheFirstAttemptCannotEndSolveOnTheSecond)
{
    using D = DesignCase;
    const struct {
        int lines, heads;
        float density, area;
        const char* k;
        D::Device device;
    } cases[] = {
        {8, 12, 0.25f, 100, "5.6", D::Device::Backflow},     // ran out of iterations
        {5, 12, 0.3f, 80, "8", D::Device::PumpAndBackflow},  // diverged
    };
    for (const auto& k : cases) {
        DesignCase c;
        c.lines = k.lines;
        c.heads = k.heads;
        c.density = k.density;
        c.headArea = k.area;
        c.kFactor = k.k;
        c.device = k.device;
        c.unsized = D::Unsized::One;
        c.options = D::Options::DrawingImport;
        SCOPED_TRACE(c.Name());
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        ASSERT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
        EXPECT_EQ(run.iterations.size(), 2u);
        EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
        EXPECT_EQ(SizedPipesOverLimits(run.project, 20, 20), "");
    }
}

// Grids of close-spaced heads at a density whose pressure is just above the 7
// psi minimum, every pipe given: the first attempt runs out of iterations, the
// second solves at the density pressure and every head delivers the density.
TEST_F(DesignDensityTest, CloseSpacedGridsAtALowDensityPressureSolve)
{
    using D = DesignCase;
    const struct {
        int lines, heads;
        float density, area;
        D::Device device;
        D::Options options;
    } cases[] = {
        {4, 6, 0.25f, 60, D::Device::None, D::Options::ByHand},
        {4, 6, 0.25f, 60, D::Device::AlarmValve, D::Options::DrawingImport},
        {4, 10, 0.25f, 60, D::Device::Backflow, D::Options::ByHand},
        {4, 10, 0.3f, 50, D::Device::None, D::Options::DrawingImport},
        {5, 6, 0.3f, 60, D::Device::None, D::Options::DrawingImport},
        {8, 6, 0.3f, 50, D::Device::None, D::Options::ByHand},
        {8, 10, 0.3f, 50, D::Device::Backflow, D::Options::DrawingImport},
        {8, 10, 0.2f, 75, D::Device::None, D::Options::DrawingImport},
    };
    for (const auto& k : cases) {
        DesignCase c;
        c.shape = D::Shape::Grid;
        c.lines = k.lines;
        c.heads = k.heads;
        c.density = k.density;
        c.headArea = k.area;
        c.device = k.device;
        c.options = k.options;
        SCOPED_TRACE(c.Name());
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        ASSERT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
        EXPECT_TRUE(run.messages.empty()) << run.messages.front();
        EXPECT_EQ(run.iterations.size(), 2u);
        EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
        EXPECT_NEAR(run.project.CalculationData.HMDResidualPressure, std::pow(c.density * c.headArea / 5.6, 2), 0.01);
    }
}

// Trees of 5 to 20 branch lines of 4 to 12 heads, the branch lines left to
// size, at the 0.001 psi a hand-made project often holds (the standard test
// library, largest size 4 inch).
struct SizingTree {
    int lines, heads;
    std::string Name() const { return "sizing tree " + std::to_string(lines) + "x" + std::to_string(heads); }
};

std::vector<SizingTree> SizingTrees()
{
    std::vector<SizingTree> out;
    for (int lines = 5; lines <= 20; ++lines) out.push_back({lines, 4 + (lines * 5) % 9});
    return out;
}

// Grids of the same sizes with the shipped library and a design density,
// the branch lines left to size.
std::vector<DesignCase> SizingGrids()
{
    std::vector<DesignCase> out;
    for (int lines = 5; lines <= 20; ++lines) {
        DesignCase c;
        c.shape = DesignCase::Shape::Grid;
        c.lines = lines;
        c.heads = 4 + (lines * 7) % 9;
        c.kFactor = lines % 2 != 0 ? "8" : "5.6";
        c.headArea = static_cast<float>(100 + 10 * (c.heads % 5));
        c.unsized = DesignCase::Unsized::EveryBranchPipe;
        out.push_back(c);
    }
    return out;
}

void CalculateSizingTree(DesignRun& run, const SizingTree& t, const std::filesystem::path& folder)
{
    MakeTreeProject(run.project, t.lines, t.heads, true);
    WriteTestLibrary(folder);
    CalculateDesign(run, folder);
}

// Every pipe the program sized carries its solved flow within 20 ft/s and 20
// psi per 100 ft, or has reached the library's largest size; in words.
std::string OverTheLimits(const Project& p, float largest)
{
    std::ostringstream out;
    for (int i = 1; i <= p.CalcPipeCount; ++i) {
        const CalcPipeRecord& c = p.CalcPipes[static_cast<std::size_t>(i)];
        if (c.DiameterGiven != 0 || c.Material != 4 || static_cast<float>(c.NominalDiameter) == largest) continue;
        const double q = std::fabs(c.FlowRate), d = c.InsideDiameter;
        const double v = 0.4085 * q / (d * d);
        const double f = 100.0 * 4.52 * std::pow(q, 1.85) / (std::pow(120.0, 1.85) * std::pow(d, 4.87));
        if (v > 20.0 + 1e-9 || f > 20.0 + 1e-9)
            out << c.BegNode.trimmed() << "-" << c.EndNode.trimmed() << " " << v << " ft/s " << f << " psi; ";
    }
    return out.str();
}

TEST_F(DesignDensityTest, SizingTreesAtFineTolerancesEndWithinTheLimits)
{
    for (const SizingTree& t : SizingTrees()) {
        SCOPED_TRACE(t.Name());
        DesignRun run;
        CalculateSizingTree(run, t, folder);
        EXPECT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
        if (run.error != 0) continue;
        EXPECT_EQ(OverTheLimits(run.project, 4.0f), "");
        // Bounded in iterations, not seconds, so that a slow machine or a
        // sanitizer build measures the same thing: today's runs take 60 to
        // 201, a sizing that keeps re-solving takes thousands.
        long iterations = 0;
        for (long i : run.iterations) iterations += i;
        EXPECT_EQ(run.iterations.size(), 1u);
        EXPECT_LE(iterations, 400);
    }
}

// Grids whose sizing rounds confirmed a converged run only to find the hold's
// lift of a head, run after run.
TEST_F(DesignDensityTest, SizingGridsWithADesignDensityEnd)
{
    for (const DesignCase& c : SizingGrids()) {
        SCOPED_TRACE(c.Name());
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        EXPECT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
        if (run.error == 0) {
            EXPECT_EQ(DensityShortfalls(run.project, c.density), "");
        }
    }
}

// The first line where the two digests differ, both ways; empty when equal.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string l, m;
    int line = 0;
    while (true) {
        const bool more = static_cast<bool>(std::getline(x, l)), other = static_cast<bool>(std::getline(y, m));
        ++line;
        if (!more && !other) return {};
        if (!more || !other || l != m)
            return "line " + std::to_string(line) + ": " + l.substr(0, 120) + " | was " + m.substr(0, 120);
    }
}

// Read as "name" lines each followed by its digest lines.
std::map<std::string, std::string> ReadDigests(const std::filesystem::path& file)
{
    std::map<std::string, std::string> out;
    std::ifstream in(file, std::ios::binary);
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) == 0) {
            name = line.substr(5);
            out[name];
        } else {
            out[name] += line + "\n";
        }
    }
    return out;
}

TEST_F(DesignDensityTest, RunsWithoutADeviceOrWithoutSizingKeepTheirResults)
{
    std::string all;
    std::map<std::string, std::string> now;
    for (const DesignCase& c : DesignCases()) {
        if (c.HasDevice() && c.Sizes()) continue;
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        now[c.Name()] = Digest(run);
        all += "case " + c.Name() + "\n" + now[c.Name()];
    }
    for (const DesignCase& c : SizingGrids()) {
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        now[c.Name()] = Digest(run);
        all += "case " + c.Name() + "\n" + now[c.Name()];
    }
    for (const SizingTree& t : SizingTrees()) {
        DesignRun run;
        CalculateSizingTree(run, t, folder);
        now[t.Name()] = Digest(run);
        all += "case " + t.Name() + "\n" + now[t.Name()];
    }
    const auto file = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "design_digests.txt";
    if (std::getenv("QUELLA_REGENERATE_DATA") != nullptr) {
        std::ofstream(file, std::ios::binary) << all;
        GTEST_SKIP() << "written " << file;
    }
    const std::map<std::string, std::string> golden = ReadDigests(file);
    ASSERT_GE(golden.size(), 24u) << "golden file missing or short";
    int compared = 0;
    for (const auto& [name, digest] : golden) {
        // Only the runs that solved when the file was made must stay as they were.
        if (digest.rfind("error 0 ", 0) != 0) continue;
        ASSERT_TRUE(now.count(name)) << name;
        EXPECT_EQ(FirstDifference(now[name], digest), "") << name;
        ++compared;
    }
    EXPECT_GE(compared, 24);
}

}  // namespace
}  // namespace quella::testing

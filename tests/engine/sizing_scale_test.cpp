// Automatic sizing of whole systems with the network solve: the first sizes
// start where a pipe can carry the sprinklers it alone feeds, so large systems
// size, and the sizes chosen where sizing converged before are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

struct SizedRun {
    int error = 0;
    std::vector<std::string> messages;
    Project project;
    ProgramState state;
};

// Calculates the project in place with the network solve, sizing unsized pipes.
void Calculate(SizedRun& run, const std::filesystem::path& folder)
{
    run.state.UnitSystem = 0;
    HeadlessLinks links;
    Engine engine(run.project, run.state, links.links(), folder);
    engine.SetNetworkSolve([](SolverContext& c, const std::function<int()>& size) { SolveNetwork(c, size); });
    RunCalculateCommand(engine, run.state, links.progress);
    run.error = run.state.CalculationError;
    run.messages = links.messages.texts;
}

std::string SizeSet(const Project& p)
{
    std::ostringstream out;
    for (int i = 1; i <= p.CalcPipeCount; ++i) {
        const CalcPipeRecord& c = p.CalcPipes[i];
        out << c.BegNode.trimmed() << "-" << c.EndNode.trimmed() << " " << c.NominalDiameter << "\n";
    }
    return out.str();
}

// Every pipe the program sized carries its solved flow within the limits
// (20 fps, 20 psi per 100 ft), or has reached the largest size of the library.
void ExpectWithinLimits(const Project& p)
{
    for (int i = 1; i <= p.CalcPipeCount; ++i) {
        const CalcPipeRecord& c = p.CalcPipes[i];
        if (c.DiameterGiven != 0 || c.Material != 4) continue;
        const double q = std::fabs(c.FlowRate), d = c.InsideDiameter;
        ASSERT_GT(d, 0);
        const double v = 0.4085 * q / (d * d);
        const double f = 100.0 * 4.52 * std::pow(q, 1.85) / (std::pow(120.0, 1.85) * std::pow(d, 4.87));
        if (static_cast<float>(c.NominalDiameter) == 4.0f) continue;
        EXPECT_LE(v, 20.0 + 1e-9) << "pipe " << c.BegNode.trimmed() << "-" << c.EndNode.trimmed();
        EXPECT_LE(f, 20.0 + 1e-9) << "pipe " << c.BegNode.trimmed() << "-" << c.EndNode.trimmed();
    }
}

void UnsizeEveryPipe(Project& p)
{
    for (int i = 1; i <= p.PipeCount; ++i) {
        p.PipeDataRows[i].Diameter = 0;
        p.PipeDataRows[i].DiameterGiven = 0;
    }
}

double HmdPressure(const Project& p)
{
    for (int i = 1; i <= p.NodeCount; ++i)
        if (p.NodeTable[i].NodeNumber == p.CalculationData.HMDNode) return p.NodeTable[i].Pressure;
    return -1;
}

class SizingScaleTest : public EngineTest {
public:
    SizingScaleTest() { WriteTestLibrary(folder); }
};

// Trees of 16 to 96 open heads, branch lines unsized, and the same with every
// pipe unsized: each sizes, its HMD head at the minimum and every sized pipe
// within the limits; the sizes are kept in a golden file. (Started at the
// smallest size every one of these sized too, but not to the same sizes: the
// first rounds' flows differ, and starting with undersized mains the old start
// ended up to four sizes larger on the branch lines.)
TEST_F(SizingScaleTest, TreesOfSixteenToNinetySixHeadsSizeWithinTheLimits)
{
    const struct {
        int branches, perBranch;
        bool allUnsized;
    } cases[] = {{2, 8, false}, {4, 4, false}, {3, 8, false},  {4, 6, false},  {4, 8, false}, {5, 8, false},
                 {6, 8, false}, {7, 8, false}, {2, 20, false}, {5, 12, false}, {8, 8, false}, {12, 8, false},
                 {2, 8, true},  {4, 4, true},  {3, 8, true},   {4, 6, true},   {4, 8, true},  {5, 8, true},
                 {6, 8, true},  {7, 8, true},  {2, 20, true},  {5, 12, true},  {8, 8, true},  {12, 8, true}};
    std::string all;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.branches) + "x" + std::to_string(c.perBranch) + (c.allUnsized ? " all" : ""));
        SizedRun run;
        MakeTreeProject(run.project, c.branches, c.perBranch, true);
        if (c.allUnsized) UnsizeEveryPipe(run.project);
        Calculate(run, folder);
        ASSERT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
        EXPECT_NEAR(HmdPressure(run.project), 7.0, 0.0005);
        ExpectWithinLimits(run.project);
        std::ostringstream head;
        head << "tree " << c.branches << "x" << c.perBranch << (c.allUnsized ? " all" : " branches") << "\n";
        all += head.str() + SizeSet(run.project);
    }
    const auto file = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "sized_trees.txt";
    if (std::getenv("QUELLA_REGENERATE_DATA") != nullptr) {
        std::ofstream(file, std::ios::binary) << all;
        GTEST_SKIP() << "written " << file;
    }
    std::ifstream golden(file, std::ios::binary);
    ASSERT_TRUE(golden) << "golden file missing";
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(all, want.str());
}

// Sixty open heads (five branch lines of twelve), not one diameter given: the
// smallest size everywhere needed an inflow pressure no solve reaches.
TEST_F(SizingScaleTest, SixtyOpenHeadsWithEveryPipeUnsized)
{
    SizedRun run;
    MakeTreeProject(run.project, 5, 12, true);
    ASSERT_EQ(run.project.PipeCount, 66);
    UnsizeEveryPipe(run.project);
    Calculate(run, folder);
    ASSERT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
    EXPECT_NEAR(HmdPressure(run.project), 7.0, 0.0005);
    ExpectWithinLimits(run.project);
    for (int i = 1; i <= run.project.PipeCount; ++i) EXPECT_GT(run.project.PipeDataRows[i].Diameter, 0) << "row " << i;
}

// About 1000 pipes: 76 branch lines of 12 heads on a 4 inch cross main, the two
// most remote lines flowing as the design area; the branch lines unsized. The
// closed heads draw 0.1 gpm each, so that no line is a dead end without flow.
TEST_F(SizingScaleTest, ThousandPipeTreeWithUnsizedBranchLines)
{
    SizedRun run;
    MakeTreeProject(run.project, 76, 12, true);
    Project& p = run.project;
    ASSERT_EQ(p.PipeCount, 989);
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[i];
        if (r.Diameter == 3.0f) r.Diameter = 4.0f;  // the cross main
        const int node = std::stoi(r.EndNode);
        const bool remote = node > 1000 && (node - 1000) / 30 > 74;
        if (node > 1000 && !remote) {
            r.EndKFactor = "None";
            r.EndSprinklerArea = 0;
            r.EndNonSprinklerFlow = 0.1f;
        }
    }
    Calculate(run, folder);
    ASSERT_EQ(run.error, 0) << (run.messages.empty() ? "" : run.messages.back());
    EXPECT_NEAR(HmdPressure(run.project), 7.0, 0.0005);
    ExpectWithinLimits(run.project);
    int sized = 0;
    for (int i = 1; i <= p.PipeCount; ++i) sized += p.PipeDataRows[i].Diameter > 0 ? 1 : 0;
    EXPECT_EQ(sized, p.PipeCount);
}

}  // namespace
}  // namespace quella::testing

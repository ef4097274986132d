// Automatic pipe sizing on prepared tables: first sizes, the limits, the type
// groups and the downstream rule.
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/fixture.h"
#include "headless_run.h"
#include "project/projectfile.h"
#include "standin_solve.h"

namespace quella::testing {
namespace {

class SizingTest : public EngineTest {
public:
    SizingTest() { WriteStandardLibrary(); }

    // Tables and library as a run has them before the solve; both limits off.
    void Prepare()
    {
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
        engine.LoadPipeLibraryForCalculation();
        ASSERT_EQ(state.CalculationError, 0);
        SolverSettings& s = engine.solver().settings;
        s.AllowedVelocity = 0;
        s.AllowedFrictionLoss = 0;
        s.TypeGroupMinDiameter = project.CalculationData.MinDiameterForTypeGroup;
        s.TypeGroupMaxDiameter = project.CalculationData.MaxDiameterForTypeGroup;
    }

    CalcPipeRecord& Pipe(const std::string& beg, const std::string& end)
    {
        for (int p = 1; p <= project.CalcPipeCount; ++p) {
            CalcPipeRecord& r = project.CalcPipes[p];
            if ((r.BegNode.trimmed() == beg && r.EndNode.trimmed() == end) ||
                (r.BegNode.trimmed() == end && r.EndNode.trimmed() == beg))
                return r;
        }
        ADD_FAILURE() << "no pipe " << beg << "-" << end;
        return project.CalcPipes[0];
    }
};

TEST_F(SizingTest, FirstSizeIsTheSmallestAtLeastTheGroupMinimum)
{
    const struct {
        double minimum;
        double size;
        double inside;
    } cases[] = {{0, 1.0, 1.049}, {1.3, 1.5, 1.61}, {1.5, 1.5, 1.61}, {2.0, 2.0, 2.067}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        ThreePipeLine();
        PipeDataRow& r = Row(2, "2", "3", 10.0f, 0.0f);
        r.FittingCounts[1] = 2;  // two elbows of 5 ft
        r.NonStdFittingLength = 3;
        Prepare();
        engine.solver().settings.TypeGroupMinDiameter[0] = c.minimum;
        engine.BeginSizing();
        EXPECT_EQ(engine.AutoSizePipes(), 1);
        const CalcPipeRecord& p = Pipe("2", "3");
        EXPECT_DOUBLE_EQ(p.NominalDiameter, c.size);
        EXPECT_NEAR(p.InsideDiameter, c.inside, 1e-9);
        EXPECT_DOUBLE_EQ(p.TotalLength, 23.0);
        // Given diameters stay; nothing is over a limit without flow.
        EXPECT_DOUBLE_EQ(Pipe("3", "4").NominalDiameter, 2.0);
        EXPECT_EQ(engine.AutoSizePipes(), 0);
    }
}

TEST_F(SizingTest, AValueEqualToALimitDoesNotUpsize)
{
    const double q = 30;
    const double d = double(1.049f);
    const double velocity = 0.4085 * q / (d * d);
    const double friction = 100.0 * 4.52 * std::pow(q, 1.85) / (std::pow(120.0, 1.85) * std::pow(d, 4.87));
    const struct {
        double allowedVelocity, allowedFriction;
        int status;
        double size;
    } cases[] = {
        {velocity, 0, 0, 1.0}, {std::nextafter(velocity, 0.0), 0, 1, 1.25},
        {0, friction, 0, 1.0}, {0, std::nextafter(friction, 0.0), 1, 1.25},
        {0, 0, 0, 1.0},  // no limits: only first sizes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.allowedVelocity << " " << c.allowedFriction);
        ThreePipeLine();
        Row(2, "2", "3", 10.0f, 0.0f);
        Prepare();
        engine.BeginSizing();
        ASSERT_EQ(engine.AutoSizePipes(), 1);
        // The solved flow of the pipe, as the solve leaves it (either sign).
        Pipe("2", "3").FlowRate = -q;
        engine.solver().settings.AllowedVelocity = c.allowedVelocity;
        engine.solver().settings.AllowedFrictionLoss = c.allowedFriction;
        EXPECT_EQ(engine.AutoSizePipes(), c.status);
        EXPECT_DOUBLE_EQ(Pipe("2", "3").NominalDiameter, c.size);
    }
}

TEST_F(SizingTest, GrowthStopsAtTheLargestSizeAndTheGroupMaximum)
{
    // Ungrouped pipe at the largest size of its material.
    ThreePipeLine();
    Row(2, "2", "3", 10.0f, 0.0f);
    Prepare();
    engine.BeginSizing();
    engine.solver().settings.TypeGroupMinDiameter[0] = 2.0;
    ASSERT_EQ(engine.AutoSizePipes(), 1);
    Pipe("2", "3").FlowRate = 5000;
    engine.solver().settings.AllowedVelocity = 1;
    EXPECT_EQ(engine.AutoSizePipes(), 0);
    EXPECT_DOUBLE_EQ(Pipe("2", "3").NominalDiameter, 2.0);

    // A type group at 1.5 inch over the limit: its maximum of 1.5 holds it, no
    // maximum lets every pipe of the group grow together.
    for (double maximum : {1.5, 0.0}) {
        SCOPED_TRACE(maximum);
        ThreePipeLine();
        Row(2, "2", "3", 10.0f, 0.0f).PipeType = 1;
        Row(3, "3", "4", 10.0f, 0.0f).PipeType = 1;
        project.PipeDataRows[3].EndKFactor = "5.6";
        Prepare();
        engine.BeginSizing();
        SolverSettings& s = engine.solver().settings;
        s.TypeGroupMinDiameter[1] = 1.5;
        s.TypeGroupMaxDiameter[1] = maximum;
        ASSERT_EQ(engine.AutoSizePipes(), 1);
        EXPECT_DOUBLE_EQ(Pipe("3", "4").NominalDiameter, 1.5);
        Pipe("3", "4").FlowRate = 200;  // only one pipe of the group is over the limit
        s.AllowedVelocity = 20;
        const double expected = maximum == 0 ? 2.0 : 1.5;
        EXPECT_EQ(engine.AutoSizePipes(), maximum == 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(Pipe("2", "3").NominalDiameter, expected);
        EXPECT_DOUBLE_EQ(Pipe("3", "4").NominalDiameter, expected);
    }
}

TEST_F(SizingTest, AGroupTakesItsFirstPipesSizeWithoutCountingAChange)
{
    ThreePipeLine();
    Row(2, "2", "3", 10.0f, 0.0f).PipeType = 2;
    Row(3, "3", "4", 10.0f, 0.0f).PipeType = 2;
    Prepare();
    engine.BeginSizing();
    Pipe("2", "3").NominalDiameter = 1.25;
    Pipe("3", "4").NominalDiameter = 1.5;
    EXPECT_EQ(engine.AutoSizePipes(), 0);
    EXPECT_DOUBLE_EQ(Pipe("3", "4").NominalDiameter, 1.25);
    EXPECT_NEAR(Pipe("3", "4").InsideDiameter, 1.38, 1e-9);
}

TEST_F(SizingTest, DownstreamRuleEnlargesOnlySizedPipes)
{
    project.CalculationData.NoDiameterIncreaseDownstream = 1;
    const struct {
        const char* what;
        float feedDiameter;  // 0: sized by the program
        std::int16_t feedMaterial;
        double expected;
    } cases[] = {{"sized pipe", 0.0f, 4, 2.0}, {"given diameter", 1.5f, 4, 1.5}, {"meter", 0.0f, 51, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 1 (inflow) - 2 - 3 - 4 - 5: pipe 3-4 feeds the given 2-inch pipe 4-5.
        Row(1, "1", "2").BegIsInflow = 1;
        Row(2, "2", "3", 10.0f, 0.0f);
        PipeDataRow& feed = Row(3, "3", "4", 10.0f, c.feedDiameter);
        feed.Material = c.feedMaterial;
        if (c.feedMaterial == 51) feed.MeterLoss = 2;
        Row(4, "4", "5", 10.0f, 2.0f).EndKFactor = "5.6";
        Prepare();
        engine.BeginSizing();
        engine.solver().settings.TypeGroupMinDiameter[0] = 1.5;
        EXPECT_EQ(engine.AutoSizePipes(), 1);  // the first sizes only; the rule counts no change
        EXPECT_DOUBLE_EQ(Pipe("3", "4").NominalDiameter, c.expected);
        // Behind a device the rule stops; ahead of a pipe it goes on upstream.
        EXPECT_DOUBLE_EQ(Pipe("2", "3").NominalDiameter,
                         c.feedMaterial == 51 ? 1.5 : (c.feedDiameter == 0 ? 2.0 : 1.5));
        EXPECT_EQ(engine.AutoSizePipes(), 0);
    }
}

TEST_F(SizingTest, ChainRuleInALoopNeverChangesAGivenDiameter)
{
    project.CalculationData.NoDiameterIncreaseDownstream = 1;
    // Inflow 1 - 2, a ring 2 - 3 - 4 - 2 and a dead end 4 - 5: one loop.
    Row(1, "1", "2", 10.0f, 2.0f).BegIsInflow = 1;
    Row(2, "2", "3", 10.0f, 0.0f);
    Row(3, "3", "4", 10.0f, 0.0f);
    Row(4, "4", "2", 10.0f, 0.0f);
    Row(5, "4", "5", 10.0f, 1.0f).EndKFactor = "5.6";
    Copy();
    engine.CheckNetworkTopology();
    ASSERT_EQ(state.CalculationError, 0);
    ASSERT_EQ(engine.tables().NodesEqualPipes, -1);
    Prepare();
    engine.BeginSizing();
    engine.solver().settings.TypeGroupMinDiameter[0] = 1.5;
    EXPECT_EQ(engine.AutoSizePipes(), 1);
    // The given diameters stay whatever the chains find.
    EXPECT_DOUBLE_EQ(Pipe("2", "10000").NominalDiameter, 2.0);
    EXPECT_DOUBLE_EQ(Pipe("4", "5").NominalDiameter, 1.0);
    for (int round = 0; round < 60; ++round) engine.AutoSizePipes();  // the bound ends any alternation
    EXPECT_EQ(engine.AutoSizePipes(), 0);
}

// The sizes a sized tree settles on, kept in a golden file: one line per
// calculation pipe, "begin-end nominal".
TEST(SizedNetwork, GivesAStableSizeSet)
{
    const auto folder = EngineTest::MakeFolder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteTestLibrary(folder);
    Project project;
    ProgramState state;
    MakeTreeProject(project, 3, 5, true);
    QuietMessageSink sink;
    ASSERT_TRUE(WriteProjectFile(project, state, folder / "tree.qlw", sink));

    std::string sets[2];
    for (std::string& set : sets) {
        Project solved;
        const HeadlessResult r = CalculateStoredProject(folder / "tree.qlw", folder, StandInSolve, &solved);
        ASSERT_TRUE(r.read);
        ASSERT_EQ(r.calculationError, 0) << (r.messages.empty() ? "" : r.messages.front());
        std::ostringstream out;
        for (int p = 1; p <= solved.CalcPipeCount; ++p) {
            const CalcPipeRecord& c = solved.CalcPipes[p];
            out << c.BegNode.trimmed() << "-" << c.EndNode.trimmed() << " " << c.NominalDiameter << "\n";
        }
        set = out.str();
    }
    EXPECT_EQ(sets[0], sets[1]);
    std::ifstream golden(std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "sized_tree.txt");
    ASSERT_TRUE(golden) << "golden file missing; the sizes were:\n" << sets[0];
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(sets[0], want.str());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quella::testing

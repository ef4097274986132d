// Networks made by the tree and grid builders calculate as stored projects:
// the source end of the feed pipe marked as inflow, as a user does.
#include "engine/fixture.h"
#include "headless_run.h"
#include "project/builder_samples.h"
#include "project/builders.h"
#include "project/fittings.h"
#include "project/pipelibrary.h"
#include "project/pipetotals.h"
#include "project/projectfile.h"

#include <algorithm>

namespace quella::testing {
namespace {

class BuilderCalcTest : public ::testing::Test {
public:
    BuilderCalcTest()
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteTestLibrary(folder);
        MakeTreeProject(project, 0, 0, false);  // the demand options, a riser we drop
        project.PipeDataRows[1] = PipeDataRow{};
        project.PipeCount = 0;
        project.SystemData.MaximumAreaPerSprinkler = 130;
    }
    ~BuilderCalcTest() override { std::filesystem::remove_all(folder); }

    void Supply(int source)
    {
        CalculationRecord& cd = project.CalculationData;
        cd.DemandMode = 0;
        cd.SupplyMode = -1;
        cd.InflowNodes = {static_cast<std::int16_t>(source), 0, 0};
        cd.InflowResidualPressure = {100, 0, 0};
    }

    // Generates, marks the inflow, stores and calculates; every sprinkler flows.
    void Calculate(const std::function<bool(YesHost&, BuilderServices)>& create, int pipes)
    {
        YesHost host;
        PipeLibrary library;
        ASSERT_TRUE(create(host, {project, state, library})) << ::testing::PrintToString(host.shown);
        ASSERT_EQ(project.PipeCount, pipes);
        project.PipeDataRows[1].BegIsInflow = 1;
        ProgramState saved;
        saved.InputsChanged = -1;
        QuietMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(project, saved, folder / "built.qlw", sink));
        Project solved;
        ProgramState solvedState;
        const HeadlessResult r = CalculateStoredProject(folder / "built.qlw", folder, {}, &solved, &solvedState);
        ASSERT_TRUE(r.read);
        EXPECT_EQ(r.calculationError, 0);
        EXPECT_TRUE(r.messages.empty()) << ::testing::PrintToString(r.messages);
        // What was calculated can be saved.
        const FileResult stored = WriteProjectFile(solved, solvedState, folder / "solved.qlw", sink);
        EXPECT_TRUE(stored.ok) << stored.message;
        int sprinklers = 0;
        for (const NodeRecord& n : solved.NodeTable) {
            if (n.NodeNumber == 0 || n.KFactor == 0) continue;
            ++sprinklers;
            EXPECT_GT(n.SprinklerFlow, 0) << "node " << n.NodeNumber;
        }
        EXPECT_GT(sprinklers, 0);
        EXPECT_EQ(r.results.size(), static_cast<std::size_t>(pipes) + 1);
        // A fitting a generated main counts is named in the fittings text the
        // report prints (its input Fitting Data, its output Fittings).
        int named = 0;
        for (int i = 1; i <= pipes && i < static_cast<int>(solved.CalcPipes.size()); ++i) {
            const CalcPipeRecord& c = solved.CalcPipes[static_cast<std::size_t>(i)];
            const std::string counted = MakeStandardFittingsText(c.FittingCounts);
            EXPECT_EQ(c.StdFittings, counted) << "pipe " << i;
            named += !counted.empty();
        }
        EXPECT_GT(named, 0);
        EXPECT_TRUE(std::any_of(solved.PipeResults.begin(), solved.PipeResults.end(),
                                [](const PipeResultRecord& res) { return res.ResultStdFittings == "T"; }));
    }

    std::filesystem::path folder = EngineTest::MakeFolder();
    Project project;
    ProgramState state;
};

TEST_F(BuilderCalcTest, TheSampleTreeInDemandMode)
{
    Calculate([&](YesHost& h, BuilderServices s) { return RunTreeCreation(h, s, SampleTree()); }, 10);
}

TEST_F(BuilderCalcTest, TheSampleGridInDemandMode)
{
    Calculate([&](YesHost& h, BuilderServices s) { return RunGridCreation(h, s, SampleGrid()); }, 13);
}

TEST_F(BuilderCalcTest, ATreeOf999PipesCalculatesAndSavesOneOf1000IsRefused)
{
    // A tree of 1000 pipes has 1001 nodes, one more than a project holds.
    TreeBuilderInput t = SampleTree();
    t.Items = {1, 10, 0, 390, 10, 115, 115, 5, 5, 10, 10};  // 40 rows of 24 pipes, 39 cross pipes, the feed
    ASSERT_EQ(PlanTree(t).P, 1000);
    YesHost refused;
    PipeLibrary library;
    EXPECT_FALSE(RunTreeCreation(refused, {project, state, library}, t));
    ASSERT_EQ(refused.shown.size(), 1u);
    // 1000 pipes fit; it is the node limit that the tree passes.
    EXPECT_EQ(refused.shown[0], NodeCapacityMessage(1001));
    EXPECT_EQ(project.PipeCount, 0);

    t.Items = {1, 10, 0, 260, 10, 175, 175, 5, 5, 10, 10};  // 27 rows of 36 pipes, 26 cross pipes, the feed
    Supply(10);
    Calculate([&](YesHost& h, BuilderServices s) { return RunTreeCreation(h, s, t); }, 999);
}

TEST_F(BuilderCalcTest, AThousandPipeGridInSupplyMode)
{
    // A grid alone never makes 1000 (B·(H + 3) = 997 is prime): a one-row tree
    // of 7 pipes first, the grid of 993 fed from the tree's last node.
    TreeBuilderInput t = SampleTree();
    t.Items = {1, 10, 0, 0, 10, 25, 25, 5, 5, 10, 10};
    GridBuilderInput g = SampleGrid();
    g.Items = {1, 17, 6, 8, 12, 33, 3, 10, 27, 4};
    Supply(10);
    Calculate(
        [&](YesHost& h, BuilderServices s) {
            return RunTreeCreation(h, s, t) && s.project.PipeCount == 7 && RunGridCreation(h, s, g);
        },
        1000);
}

}  // namespace
}  // namespace quella::testing

/*
 * Checks how typed pipe rows become the calculation's rows, its pipe records and the node table.
 * The tests write rows into the project, run either the copy alone or the copy followed by the
 * build, and then read the project's tables, the engine's own tables and the returned outcome. A
 * changed row reaches the results only through another copy, so the copy is repeated before each
 * further build. Several tests build twice on one engine, to show that nothing left from an
 * earlier run alters the result.
 */
#include "engine/fixture.h"

namespace quella::testing {
namespace {

using TablesTest = EngineTest;

// The default word counts only in its own capitals. Blanks around it are dropped, so " Dflt "
// still gives 5.6, while "dflt" ends at 0 like any text that is no number, without an error.
TEST_F(TablesTest, KFactorTextsBecomeNumbers)
{
    struct Case {
        const char* text;
        float k;
    };
    const Case cases[] = {{"Dflt", 5.6f}, {"dflt", 0.0f},   {"None", 0.0f}, {"Inact", 0.0f},
                          {"8.0", 8.0f},  {"      ", 0.0f}, {"abc", 0.0f},  {" Dflt ", 5.6f}};
    int i = 1;
    for (const Case& c : cases) {
        // Each text gets its own row from node i to node i + 1, so no row has equal ends and a
        // failure points to one text.
        Row(i, std::to_string(i), std::to_string(i + 1)).BegKFactor = c.text;
        ++i;
    }
    Copy();
    // A copied row keeps the index of the row it came from, so the second pass counts from 1 again
    // in the same order.
    i = 1;
    for (const Case& c : cases) EXPECT_FLOAT_EQ(project.CalcPipeRows[i++].BegKFactor, c.k) << c.text;
}

TEST_F(TablesTest, KFactorTextsAreReadWithTheLocalesDecimalCharacter)
{
    Row(1, "1", "2").BegKFactor = "5,6";
    // This has to be set before the copy, because the copy is where the text turns into a number.
    state.DecimalChar = ",";
    engine.CopyActivePipeRowsForCalculation();
    EXPECT_FLOAT_EQ(project.CalcPipeRows[1].BegKFactor, 5.6f);
}

// An inactive row is emptied, not squeezed out. Row 3 stays at index 3, so one index serves both
// the typed and the copied rows.
TEST_F(TablesTest, InactiveRowKeepsItsPlaceWithEmptyNodes)
{
    ThreePipeLine();
    project.PipeDataRows[2].Active = 0;
    Copy();
    EXPECT_TRUE(project.CalcPipeRows[2].BegNode.empty());
    EXPECT_TRUE(project.CalcPipeRows[2].EndNode.empty());
    EXPECT_EQ(project.CalcPipeRows[2].Active, 0);
    EXPECT_EQ(project.CalcPipeRows[3].BegNode, "3");
    EXPECT_EQ(project.CalcPipeRows[3].Active, -1);
}

TEST_F(TablesTest, PipesRunFromLowerToHigherNodeAndNodesAscend)
{
    WriteStandardLibrary();
    // Node 1 is marked as the inflow, so the tables carry it as 10000 and it sorts behind 30.
    Row(1, "1", "20").BegIsInflow = 1;
    Row(2, "20", "10").EndKFactor = "5.6";
    Row(3, "20", "30");
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    ASSERT_EQ(project.NodeCount, 4);
    // Index 0 holds a filler, so a node's position counts from 1 and the vector has one entry more
    // than NodeCount.
    EXPECT_EQ(engine.tables().SortedNodeNumbers, (std::vector<std::int16_t>{0, 10, 20, 30, 10000}));
    ASSERT_EQ(project.CalcPipeCount, 3);
    // Records in ascending order of their lower node; the inflow pipe ends at 10000.
    EXPECT_EQ(project.CalcPipes[1].BegNode.trimmed(), "10");
    EXPECT_EQ(project.CalcPipes[1].EndNode.trimmed(), "20");
    // Records 2 and 3 both start at node 20 and stand in the order of their rows: the one to 10000
    // comes before the one to 30.
    EXPECT_EQ(project.CalcPipes[2].BegNode.trimmed(), "20");
    EXPECT_EQ(project.CalcPipes[2].EndNode.trimmed(), "10000");
    EXPECT_EQ(project.CalcPipes[3].EndNode.trimmed(), "30");
    // The number the user typed is kept here, since the tables show only 10000.
    EXPECT_EQ(project.RealFirstInflowNodeNumber, 1);
    // The first record, 10 to 20, came from row 2, which was typed from 20 to 10. This table leads
    // from a record back to its row.
    EXPECT_EQ(engine.tables().CalcPipeSourceRows[1], 2);
}

TEST_F(TablesTest, OnlyTheFirstRowEndOfTheInflowNodeIsRenumbered)
{
    // The inflow node is given by its number here, not by a mark on a row.
    project.RealFirstInflowNodeNumber = 50;
    for (int i = 1; i <= 9; ++i) Row(i, std::to_string(100 + i), std::to_string(101 + i));
    // Node 50 now ends row 5 and begins row 9, which breaks the chain of rows. The build still
    // succeeds, so it does not ask for a connected network.
    project.PipeDataRows[5].EndNode = "50";
    project.PipeDataRows[9].BegNode = "50";
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    EXPECT_EQ(project.CalcPipeRows[5].EndNode, "10000");
    EXPECT_EQ(project.CalcPipeRows[9].BegNode, "50");
}

// Node 7 ends row 2 and begins row 6 with other values. Row 2 comes first and supplies all of
// them; nothing is added up or overwritten by row 6.
TEST_F(TablesTest, NodeDataComeFromTheFirstRowThatTouchesTheNode)
{
    Row(1, "1", "2").BegIsInflow = 1;
    PipeDataRow& r2 = Row(2, "2", "7");
    r2.EndKFactor = "5.6";
    r2.EndElevation = 12.5f;
    r2.EndAreaGroup = "A";
    Row(3, "2", "8");
    Row(4, "8", "9");
    Row(5, "9", "10");
    PipeDataRow& r6 = Row(6, "7", "11");
    r6.BegKFactor = "8.0";
    r6.BegElevation = 3;
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    const NodeRecord* n7 = Node(7);
    ASSERT_NE(n7, nullptr);
    // The row's number is a single, so the expected value is widened from 5.6f; the double 5.6
    // differs by about 1e-7 and would fail.
    EXPECT_DOUBLE_EQ(n7->KFactor, double(5.6f));
    EXPECT_DOUBLE_EQ(n7->Elevation, 12.5);
    EXPECT_EQ(n7->AreaGroup.trimmed(), "A");
}

TEST_F(TablesTest, DryGivesTheAreaFactorOnlyInItsOwnSpelling)
{
    ThreePipeLine();
    const std::pair<const char*, float> cases[] = {
        {"Dry", 1.3f}, {" Dry ", 1.3f}, {"DRY", 1.0f}, {"dry", 1.0f}, {"WET", 1.0f}};
    // The same engine builds for every word, so the 1.0 cases after the 1.3 ones also show that
    // the factor is set anew each time.
    for (const auto& [word, factor] : cases) {
        project.SystemData.SprinklerSystemType = word;
        ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
        EXPECT_FLOAT_EQ(engine.tables().AreaFactor, factor) << word;
    }
}

TEST_F(TablesTest, DevicesAndLibraryDiameters)
{
    WriteStandardLibrary();
    Row(1, "1", "2").BegIsInflow = 1;
    PipeDataRow& meter = Row(2, "2", "3");
    meter.Material = MaterialMeter;
    meter.MeterLoss = 3.5f;
    Row(3, "3", "4", 10, 2.5f);                  // not a library size
    Row(4, "4", "5", 10, 0).EndKFactor = "5.6";  // to be sized
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    // Records 1 and 2 both start at node 2, since the inflow's 1 became 10000; row order keeps the
    // inflow pipe first.
    const CalcPipeRecord& inflowPipe = project.CalcPipes[1];
    EXPECT_EQ(inflowPipe.EndNode.trimmed(), "10000");
    EXPECT_DOUBLE_EQ(inflowPipe.InsideDiameter, 2.067);
    EXPECT_DOUBLE_EQ(inflowPipe.CValue, 120);
    EXPECT_EQ(inflowPipe.MaterialDescription, "Steel Sch 40");
    const CalcPipeRecord& m = project.CalcPipes[2];
    // A meter's typed loss becomes the record's fixed loss. Its C value is 0 and it has no
    // material text, but it still gets an inside diameter.
    EXPECT_DOUBLE_EQ(m.DeviceLoss, 3.5);
    EXPECT_DOUBLE_EQ(m.InsideDiameter, 2.067);
    EXPECT_DOUBLE_EQ(m.CValue, 0);
    EXPECT_TRUE(m.MaterialDescription.empty());
    // A size the library lacks is used as the inside diameter itself.
    EXPECT_DOUBLE_EQ(project.CalcPipes[3].InsideDiameter, 2.5);
    // A diameter of 0 clears the flag in both the record and the copied row.
    EXPECT_EQ(project.CalcPipes[4].DiameterGiven, 0);
    EXPECT_EQ(project.CalcPipeRows[4].DiameterGiven, 0);
}

TEST_F(TablesTest, EquivalentLengthFollowsTheLibraryFittings)
{
    WriteStandardLibrary();
    ThreePipeLine();
    PipeDataRow& r = project.PipeDataRows[2];
    r.FittingCounts = {0, 2, 0, 0, 0, 0, 0};
    r.NonStdFittingLength = 1.5f;
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    // The two fittings count 5 each and the typed extra is 1.5, so the fittings make 11.5; with
    // the pipe's own 10 the total is 21.5. The total is also written back to the typed row.
    EXPECT_FLOAT_EQ(project.PipeDataRows[2].TotalEquivLength, 21.5f);
    EXPECT_DOUBLE_EQ(project.CalcPipes[2].TotalLength, 21.5);
    EXPECT_DOUBLE_EQ(project.CalcPipes[2].FittingLength, 11.5);
}

TEST_F(TablesTest, SharedDesignAreaIsDividedAmongTheSprinklersOnEveryBuild)
{
    project.SystemData.AreaOfSprinklerOperation = 1500;
    Row(1, "1", "2").BegIsInflow = 1;
    Row(2, "2", "3").EndKFactor = "5.6";
    Row(3, "2", "4").EndKFactor = "5.6";
    Row(4, "2", "5").EndKFactor = "Dflt";
    project.PipeDataRows[4].EndNonSprinklerFlow = 25;
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    // Three sprinklers share the area, the one with the default K-factor included: 1500 / 3 = 500.
    EXPECT_DOUBLE_EQ(Node(3)->Area, 500);
    // A solution in between changes nothing: the same data give the same tables.
    for (int k = 1; k <= project.NodeCount; ++k) project.NodeTable[k].SprinklerFlow = 30;
    // Were this old count taken as the divisor, the next build would give 1500 / 2 = 750.
    engine.tables().FlowingSprinklerCount = 2;
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    EXPECT_DOUBLE_EQ(Node(3)->Area, 500);
    // The flow is read afresh from the row; added to the old one it would be 50. The sprinkler
    // flow of 30 set above is cleared.
    EXPECT_DOUBLE_EQ(Node(5)->NonSprinklerFlow, 25);
    EXPECT_DOUBLE_EQ(Node(3)->SprinklerFlow, 0);
}

TEST_F(TablesTest, AreaRulesByMode)
{
    ThreePipeLine();
    project.CalculationData.MinDesiredDensity = 0.1f;
    // Supply mode: no area anywhere is no fault.
    project.CalculationData.DemandMode = 0;
    // The mode flags are on at -1 and off at 0.
    project.CalculationData.SupplyMode = -1;
    EXPECT_EQ(CopyAndBuild(), BuildOutcome::Built);
    EXPECT_TRUE(fakes.log.messages.empty());
    // Demand mode with a density needs an area.
    project.CalculationData.DemandMode = -1;
    project.CalculationData.SupplyMode = 0;
    EXPECT_EQ(CopyAndBuild(), BuildOutcome::NoSprinklerArea);
    EXPECT_EQ(OnlyMessage(),
              "You need to specify the Maximum Area Per Sprinkler or Area of Sprinkler Operation on the GPD screen.");
    EXPECT_EQ(fakes.log.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(state.CalculationError, 1);
    // A row's own area wins over the maximum area per sprinkler.
    fakes.log.messages.clear();
    project.SystemData.MaximumAreaPerSprinkler = 130;
    project.PipeDataRows[3].EndSprinklerArea = 100;
    // Mode and density are unchanged; the build now succeeds because areas exist. Node 4 ends row
    // 3 and takes its 100, node 3 falls back to 130.
    EXPECT_EQ(CopyAndBuild(), BuildOutcome::Built);
    EXPECT_DOUBLE_EQ(Node(4)->Area, 100);
    EXPECT_DOUBLE_EQ(Node(3)->Area, 130);
}

TEST_F(TablesTest, GuardsLeaveTheTablesAlone)
{
    ThreePipeLine();
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    const int nodes = project.NodeCount;
    Row(5, "4", "5");  // row 4 left blank
    EXPECT_TRUE(HasBlankRowsBetweenPipes(project));
    // The guard stops the build before the node table is touched, so the count of the first build
    // must still stand. Row 5 is not moved up into the gap either.
    EXPECT_EQ(CopyAndBuild(), BuildOutcome::BlankRowsBetweenPipes);
    EXPECT_EQ(project.NodeCount, nodes);
    EXPECT_EQ(project.PipeDataRows[5].BegNode, "4");
    project.PipeDataRows[5] = PipeDataRow{};
    Row(4, " 7", "7 ").Active = 0;  // even an inactive row from a node to itself
    // The blanks are ignored in the comparison, so " 7" and "7 " are one node. The result is the
    // row's index, counted from 1.
    EXPECT_EQ(FirstEqualNodeRow(project), 4);
    EXPECT_EQ(CopyAndBuild(), BuildOutcome::EqualNodeRow);
}

TEST_F(TablesTest, NodeTextsTakeTheirNormalForm)
{
    Row(1, "01", "2.0").BegIsInflow = 1;
    Row(2, "2", "3");
    Row(3, "3", "4");
    project.PipeDataRows[4].BegNode = "5";  // end node blank
    project.PipeDataRows[4].Active = 0;
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    // The normal form is written back into the typed rows, not only into the copies. A blank end
    // in a row that has its other node becomes 0.
    EXPECT_EQ(project.PipeDataRows[1].BegNode, "1");
    EXPECT_EQ(project.PipeDataRows[1].EndNode, "2");
    EXPECT_EQ(project.PipeDataRows[4].EndNode, "0");
    // The inactive, half-filled row 4 is counted as a pipe, yet its nodes 5 and 0 do not enter the
    // node table.
    EXPECT_EQ(engine.tables().CountedPipes, 4);
    EXPECT_EQ(project.NodeCount, 4);  // 2.0 and 2 are one node
}

TEST_F(TablesTest, ThousandPipeTreeHasThousandAndOneNodes)
{
    for (int i = 1; i <= MaxPipes; ++i) Row(i, std::to_string(i), std::to_string(i + 1));
    project.PipeDataRows[1].BegIsInflow = 1;
    project.PipeDataRows[MaxPipes].EndKFactor = "5.6";
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    EXPECT_EQ(project.NodeCount, 1001);
    EXPECT_EQ(project.CalcPipeCount, 1000);
    // With index 0 unused, 1001 nodes need 1002 entries.
    EXPECT_GE(project.NodeTable.size(), 1002u);
    EXPECT_EQ(Node(1001)->KFactor, double(5.6f));
}

TEST_F(TablesTest, FreshAndUsedEnginesBuildTheSameTables)
{
    WriteStandardLibrary();
    // A shared area makes the comparison depend on the sprinkler count, which a second build could
    // get wrong.
    project.SystemData.AreaOfSprinklerOperation = 1000;
    ThreePipeLine();
    Row(4, "3", "5").EndKFactor = "Dflt";
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    ASSERT_EQ(CopyAndBuild(), BuildOutcome::Built);
    const std::vector<NodeRecord> used(project.NodeTable.begin(), project.NodeTable.begin() + project.NodeCount + 1);
    // The copied project brings the used tables along; only the engine is new. Its build must
    // replace them with equal values.
    Project second = project;
    ProgramState state2;
    FakeEngineLinks fakes2;
    Engine fresh(second, state2, fakes2.links(), folder);
    CopyActivePipeRowsForCalculation(second);
    ASSERT_EQ(fresh.BuildNodeAndPipeTables(), BuildOutcome::Built);
    for (int k = 1; k <= project.NodeCount; ++k) {
        EXPECT_EQ(second.NodeTable[k].NodeNumber, used[k].NodeNumber);
        EXPECT_DOUBLE_EQ(second.NodeTable[k].Area, used[k].Area);
        EXPECT_DOUBLE_EQ(second.NodeTable[k].KFactor, used[k].KFactor);
    }
}

}  // namespace
}  // namespace quella::testing

/*
 * Pins down the in-memory project records: array sizes, what a new project resets, how fixed-width
 * text is stored, and how K-factor texts change their decimal character. The reset tests dirty a
 * project first and then call SetNewProjectDefaults, because a freshly built one could pass
 * without any reset. ProgramState picks the path: with LoadingTemplate at -1 the title and chosen
 * defaults stay while the network is cleared; otherwise the records are reset as well.
 */
#include <gtest/gtest.h>

#include "project/records.h"

namespace quella {
namespace {

TEST(ProjectRecords, ArraysCoverZeroToMaxPipesPlusOne)
{
    // Rows in use are numbered from 1, so the two extra slots give index 0 and a spare at MaxPipes
    // + 1.
    Project p;
    EXPECT_EQ(p.PipeDataRows.size(), static_cast<std::size_t>(MaxPipes + 2));
    EXPECT_EQ(p.CalcPipeRows.size(), static_cast<std::size_t>(MaxPipes + 2));
    EXPECT_EQ(p.NodeTable.size(), static_cast<std::size_t>(MaxPipes + 2));
    EXPECT_EQ(p.CalcPipes.size(), static_cast<std::size_t>(MaxPipes + 2));
    EXPECT_EQ(p.PipeResults.size(), static_cast<std::size_t>(MaxPipes + 2));
    // Freshly allocated fixed texts hold characters of code 0.
    EXPECT_EQ(p.PipeDataRows[5].BegKFactor.bytes()[0], '\0');
}

// A new project starts with no network: no counts, no inflow node, no results
// of the project before it.
TEST(ProjectRecords, NewProjectBlanksEveryRowAndTheNetworkCounts)
{
    Project p;
    ProgramState st;
    p.PipeCount = 20;
    p.CalcPipeCount = 7;
    p.NodeCount = 8;
    p.RealFirstInflowNodeNumber = 100;
    p.FinalImbalances[2] = 0.5;
    p.NodeTable[3].NodeNumber = 3;
    p.NodeTable[3].Pressure = 41.97;
    p.CalcPipes[2].FlowRate = 25;
    p.PipeDataRows[3].BegNode = "12";
    p.PipeDataRows[3].DiameterGiven = -1;
    p.PipeDataRows[3].StdFittings = "2E";
    // This row lies past the range the reset blanks, 1 to MaxPipes, so its text must survive.
    p.PipeDataRows[MaxPipes + 1].BegNode = "keep";
    SetNewProjectDefaults(p, st);
    EXPECT_EQ(p.PipeCount, 0);
    EXPECT_EQ(p.CalcPipeCount, 0);
    EXPECT_EQ(p.NodeCount, 0);
    EXPECT_EQ(p.RealFirstInflowNodeNumber, 0);
    EXPECT_EQ(p.FinalImbalances[2], 0);
    EXPECT_EQ(p.NodeTable[3].NodeNumber, 0);
    EXPECT_EQ(p.NodeTable[3].Pressure, 0);
    EXPECT_EQ(p.CalcPipes[2].FlowRate, 0);
    for (int i = 1; i <= MaxPipes; ++i) {
        const auto& r = p.PipeDataRows[i];
        // str() gives all six characters with the padding and trimmed() drops it, so this line
        // also checks the field's width.
        ASSERT_EQ(r.BegKFactor.str(), "None  ") << i;
        ASSERT_EQ(r.EndKFactor.trimmed(), "None") << i;
        ASSERT_EQ(r.Material, 4) << i;
        ASSERT_FLOAT_EQ(r.MeterLoss, -4.0f);
        ASSERT_FLOAT_EQ(r.Diameter, -4.0f);
        ASSERT_TRUE(r.BegNode.empty());
        ASSERT_EQ(r.DiameterGiven, 0);
        ASSERT_TRUE(r.StdFittings.empty());
    }
    EXPECT_EQ(p.PipeDataRows[MaxPipes + 1].BegNode, "keep");
    EXPECT_EQ(p.ProjectHeader.ProgramVersion, 60300);
    EXPECT_EQ(p.SystemData.SprinklerSystemType.trimmed(), "WET");
    EXPECT_EQ(p.SystemData.PrimaryTypeOfDischarge.str(), "Sprinkler");
    EXPECT_FLOAT_EQ(p.SystemData.DefaultKFactor, 0.0f);
    EXPECT_EQ(p.CalculationData.DemandMode, -1);
    EXPECT_EQ(p.CalculationData.SupplyMode, 0);
}

TEST(ProjectRecords, NewProjectCarriesNothingFromThePreviousOne)
{
    Project p;
    ProgramState st;
    // The values set here all differ from what is expected after the reset, so a skipped field
    // shows up as the old project's value.
    p.CalculationData.PumpFlows = {100, 200, 300, 0, 0};
    p.CalculationData.PumpCoefficients[0] = 120;
    p.CalculationData.InflowNodeList[0] = 7;
    p.CalculationData.InflowPressureList[0] = 55;
    p.CalculationData.WarnNonAutosizedFrictionLoss = 1;
    p.CalculationData.NoDiameterIncreaseDownstream = 1;
    p.PipeResults[1].ResultBegNode = 4;
    p.PipeRowUnitNames[0] = "psi";
    SetNewProjectDefaults(p, st);
    EXPECT_FLOAT_EQ(p.CalculationData.PumpFlows[1], 0.0f);
    EXPECT_DOUBLE_EQ(p.CalculationData.PumpCoefficients[0], 0.0);
    EXPECT_EQ(p.CalculationData.InflowNodeList[0], 0);
    EXPECT_DOUBLE_EQ(p.CalculationData.InflowPressureList[0], 0.0);
    EXPECT_EQ(p.CalculationData.WarnNonAutosizedFrictionLoss, 0);
    EXPECT_EQ(p.CalculationData.NoDiameterIncreaseDownstream, 0);
    EXPECT_EQ(p.PipeResults[1].ResultBegNode, 0);
    EXPECT_TRUE(p.PipeRowUnitNames[0].empty());
}

TEST(ProjectRecords, TemplatePathKeepsRecordsAndClearsTheNetwork)
{
    Project p;
    ProgramState st;
    p.ProjectHeader.Title = "Template title";
    // Blank pipe rows take their material from this default: 7 here, against 4 after a full reset.
    p.SystemData.DefaultPipeMaterial = 7;
    p.CalculationData.MinHMDPressure = 7;
    p.TreeBuilder.SourceNode = 3;
    p.PipeCount = 5;
    p.NodeCount = 6;
    p.CalcPipeCount = 4;
    p.PipeDataRows[2].BegNode = "1";
    // Must be set before the call, which reads it to choose the template path.
    st.LoadingTemplate = -1;
    SetNewProjectDefaults(p, st);
    EXPECT_EQ(p.ProjectHeader.Title.trimmed(), "Template title");
    EXPECT_FLOAT_EQ(p.CalculationData.MinHMDPressure, 7.0f);
    EXPECT_EQ(p.TreeBuilder.SourceNode, 3);
    EXPECT_EQ(p.PipeCount, 0);
    EXPECT_EQ(p.NodeCount, 0);
    EXPECT_EQ(p.CalcPipeCount, 0);
    EXPECT_TRUE(p.PipeDataRows[2].BegNode.empty());
    EXPECT_EQ(p.PipeDataRows[2].Material, 7);
}

TEST(ProjectRecords, VersionNumberFromText)
{
    // The number reads like the text with its points dropped: 6.0.219 becomes 60219. New projects
    // store the current one in ProgramVersion.
    EXPECT_EQ(ProgramVersionNumber("6.0.219"), 60219);
    EXPECT_EQ(ProgramVersionNumber(VersionText), 60300);
}

TEST(FixedText, PadsCutsAndConvertsAtTheBoundary)
{
    // The width counts stored bytes: two letters get four blanks, and eight are cut to the first
    // six.
    FixedText<6> t;
    t = "ab";
    EXPECT_EQ(t.str(), "ab    ");
    t = "abcdefgh";
    EXPECT_EQ(t.str(), "abcdef");
    t = "Ä€x";  // both exist in Windows-1252
    // In UTF-8 these two characters take two and three bytes, but the field holds one byte for
    // each, and trimmed() turns them back.
    EXPECT_EQ(static_cast<unsigned char>(t.bytes()[0]), 0xC4);
    EXPECT_EQ(static_cast<unsigned char>(t.bytes()[1]), 0x80);
    EXPECT_EQ(t.trimmed(), "Ä€x");
    t = "Ωx";  // not in the code page
    EXPECT_EQ(t.trimmed(), "?x");
}

TEST(RegionalSettings, KFactorTextsFollowTheDecimalCharacter)
{
    Project p;
    ProgramState st;
    SetNewProjectDefaults(p, st);
    // Row 2 stays blank, and the walk stops at the first row without nodes, so row 3 is out of its
    // reach.
    p.PipeDataRows[1].BegNode = "1";
    p.PipeDataRows[1].EndNode = "2";
    p.PipeDataRows[1].BegKFactor = "5.6";
    p.PipeDataRows[1].EndKFactor = "Dflt";
    p.PipeDataRows[3].BegNode = "3";
    p.PipeDataRows[3].EndNode = "4";
    p.PipeDataRows[3].BegKFactor = "8.0";  // after the first empty row: untouched
    RegionalSettingsAdjustment(p, ",");
    EXPECT_EQ(p.PipeDataRows[1].BegKFactor.trimmed(), "5,6");
    EXPECT_EQ(p.PipeDataRows[1].EndKFactor.trimmed(), "Dflt");
    EXPECT_EQ(p.PipeDataRows[3].BegKFactor.trimmed(), "8.0");
    // The change works in both directions, so switching the decimal character back restores the
    // first text.
    RegionalSettingsAdjustment(p, ".");
    EXPECT_EQ(p.PipeDataRows[1].BegKFactor.trimmed(), "5.6");
}

}  // namespace
}  // namespace quella

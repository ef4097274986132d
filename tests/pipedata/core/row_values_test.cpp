/*
 * Checks the rules behind the values of a pipe row: fitting lengths from the pipe library, solved
 * pressures and diameters, sprinkler area, K-factor texts, and what a box holds once it is left.
 * Most tests fill a small Project or library by hand and compare one function's result with a sum
 * worked out beside it. Where a function takes a decimal separator, it is passed in, so point and
 * comma can both be tried without changing a locale.
 */
#include <gtest/gtest.h>

#include "pipedata/core/network_fixture.h"
#include "pipedata/core/row_rules.h"
#include "pipedata/core/row_values.h"
#include "project/fittings.h"
#include "project/pipetotals.h"

namespace quella::pipedata {
namespace {

using test::SetPipe;

// Gives library entry 4 known equivalent lengths before each test, so that expected sums can be
// worked out from the letters alone.
class FittingLengthTest : public ::testing::Test {
protected:
    PipeLibrary library;
    void SetUp() override
    {
        PipeDiameterEntry& two = library[4].Diameters[3];
        two.NominalDiameter = 2.0f;
        two.FittingEquivLength = {1, 5, 3, 10, 6, 1, 11};  // F E L T B G C
        // At 1 inch only the elbow has a length, 2, which tells a match on this size from one on
        // the 2 inch entry.
        library[4].Diameters[2].NominalDiameter = 1.0f;
        library[4].Diameters[2].FittingEquivLength = {0, 2, 0, 0, 0, 0, 0};
        library[4].Diameters[5].NominalDiameter = 2.0f;  // a second 2 inch: the lower slot counts
    }
};

TEST_F(FittingLengthTest, CountsLettersAndTheLibraryDiameter)
{
    // A count applies to the letter after it, and a letter without one counts once: 2E3TL is 10 +
    // 30 + 3 = 43. In E2 the trailing digit adds nothing, and in 2X3E the unknown X uses up its
    // own 2, leaving 15. An unmatched material or diameter gives 0. The last two rows convert from
    // millimetres: 25.4 mm matches the 1 inch entry, but 25.0 mm is 0.984 inch and must not.
    const struct {
        const char* material;
        double diameter;
        const char* fittings;
        double length;
    } cases[] = {
        {"4", 2, "2E3TL", 2 * 5 + 3 * 10 + 3},
        {"4", 2, "12E", 12 * 5},
        {"4", 2, "E2", 5},
        {"4", 2, "2X3E", 3 * 5},
        {"4", 2, "2e", 0},  // lower-case letters name nothing
        {"4", 2, "99F99E99L99T99B99G99C", 99.0 * (1 + 5 + 3 + 10 + 6 + 1 + 11)},
        {"4", 2, "", 0},
        {"P", 2, "2E", 0},
        {"0", 2, "2E", 0},
        {"51", 2, "2E", 0},
        {"4", 0, "2E", 0},
        {"4", 2.5, "2E", 0},  // no nearest diameter
        {"4", DiameterForLibraryMatch(25.4 / 25.4), "E", 2},
        {"4", DiameterForLibraryMatch(25.0 / 25.4), "E", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FittingLength(library, c.material, c.diameter, c.fittings), c.length)
            << c.material << " " << c.diameter << " " << c.fittings;
}

TEST_F(FittingLengthTest, TheRecordsLengthUsesTheSameLoop)
{
    Project p;
    ProgramState state;
    PipeDataRow& row = SetPipe(p, 1, "1", "2");
    row.Diameter = 2;
    // The counts stand in the library's letter order, so this is two E, one L and three T: 43, and
    // with the pipe and the extra length 54.5.
    row.FittingCounts = {0, 2, 1, 3, 0, 0, 0};
    row.Length = 10;
    row.NonStdFittingLength = 1.5f;
    UpdatePipeEquivalentLength(p, 1, library, state);
    EXPECT_FLOAT_EQ(row.TotalEquivLength, 10 + FittingLength(library, "4", 2, "2EL3T") + 1.5f);
}

TEST(ShippedLibraryTest, Schedule40TwoInchWithTwoElbowsThreeTeesAndALongTurn)
{
    PipeLibrary library;
    // An assert, because the length below means nothing if the library was not read.
    ASSERT_TRUE(ReadPipeLibraryFile(library, QUELLA_SOURCE_DATA_DIR).ok);
    EXPECT_NEAR(10 + FittingLength(library, "4", 2, "2E3TL") + 1.5, 54.5, 1e-4);
}

TEST(CalculatedResultsTest, PressuresByNodeAndTheInflowNode)
{
    Project p;
    p.RealFirstInflowNodeNumber = 1;
    p.NodeCount = 2;
    // The inflow node sits in the table under a special number, so a search for node 1 has to go
    // through RealFirstInflowNodeNumber to find it.
    p.NodeTable[1].NodeNumber = InflowNodeNumber;
    p.NodeTable[1].Pressure = 60;
    p.NodeTable[2].NodeNumber = 12;
    p.NodeTable[2].Pressure = 45.678;
    EXPECT_DOUBLE_EQ(SolvedPressureOfNode(p, "1").value(), 60);
    // Node texts are matched by number, so a leading zero makes no difference.
    EXPECT_DOUBLE_EQ(SolvedPressureOfNode(p, "012").value(), 45.678);
    EXPECT_FALSE(SolvedPressureOfNode(p, "13").has_value());
    EXPECT_FALSE(SolvedPressureOfNode(p, "").has_value());
    EXPECT_EQ(ResultPressureText(45.678, {}, "."), "45.68");
    // The conversion must come before the rounding: 45.678 gives 314.94, whereas the already
    // rounded 45.68 would give 314.95.
    EXPECT_EQ(ResultPressureText(
                  45.678, [](double psi) { return psi * 6.894757; }, "."),
              "314.94");
    EXPECT_EQ(ResultPressureText(45.678, {}, ","), "45,68");
}

TEST(CalculatedResultsTest, DiametersByNodePairInEitherOrder)
{
    Project p;
    SetPipe(p, 1, "10", "5").Diameter = 1.25f;
    SetPipe(p, 2, "7", "8").Diameter = 2;
    // This flag marks the diameter as given, so the result for pipe 2 must not report it as sized.
    p.PipeDataRows[2].DiameterGiven = -1;
    const auto sized = ResultDiameterForRow(p, "5", "10", {}, ".");
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(sized->text, "1.25");
    EXPECT_TRUE(sized->sized);
    const auto given = ResultDiameterForRow(
        p, "7", "8", [](double in) { return in * 25.4; }, ".");
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(given->text, "50.8");
    EXPECT_FALSE(given->sized);
    // Both nodes exist, but on different pipes, so no row joins them.
    EXPECT_FALSE(ResultDiameterForRow(p, "5", "7", {}, ".").has_value());
}

TEST(HelpValueRulesTest, RowGlobalEditAndBuilderKeys)
{
    const HelpValueRule* d = FindHelpValueRule("EEPipeDataPipeDiameter");
    // An assert, since the lines below read through the pointer.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->box, "txtPipeDiameter");
    EXPECT_TRUE(d->whiteBackground);
    EXPECT_TRUE(FindHelpValueRule("EEPipeDataPipeMaterial")->onePumpRule);
    EXPECT_TRUE(FindHelpValueRule("EEPipeDataStandardFitting")->focusWhenEnabled);
    EXPECT_EQ(FindHelpValueRule("GlobalCurrentLength")->target, HelpTarget::GlobalEditBox);
    EXPECT_EQ(FindHelpValueRule("EEPipeDataGridKFactor")->target, HelpTarget::BuilderBox);
    // Keys are matched with their exact case, and an unknown key gives a null pointer.
    EXPECT_EQ(FindHelpValueRule("eepipedatapipediameter"), nullptr);
    EXPECT_EQ(FindHelpValueRule(""), nullptr);
}

TEST(TotalSprinklerAreaTest, EachSprinklerNodeOnceWithTheDesignAreaForZero)
{
    Project p;
    p.SystemData.MaximumAreaPerSprinkler = 130;
    p.SystemData.DefaultKFactor = 5.6f;
    PipeDataRow& a = SetPipe(p, 1, "1", "2");
    a.EndKFactor = "5.6";
    a.EndSprinklerArea = 100;
    PipeDataRow& b = SetPipe(p, 2, "2", "3");
    b.BegKFactor = "5.6";
    b.BegSprinklerArea = 100;  // node 2 counted once
    b.EndKFactor = "Dflt";     // area 0: the design area
    PipeDataRow& c = SetPipe(p, 3, "3", "4", false);
    c.EndKFactor = "8";
    c.EndSprinklerArea = 50;  // inactive pipe: not in the network
    // Node 2 adds 100 once and node 3 adds the design area of 130. Counting node 2 at both pipes
    // would give 330, and taking in the inactive pipe another 50.
    EXPECT_DOUBLE_EQ(TotalSprinklerArea(p, "."), 100 + 130);
    // Node 3 now has a number instead of a word; read with the comma it still marks a sprinkler,
    // so the total stays at 230.
    p.PipeDataRows[2].EndKFactor = "5,6";
    EXPECT_DOUBLE_EQ(TotalSprinklerArea(p, ","), 100 + 130);
}

TEST(KFactorTextTest, WordsAndRoundingToSixCharacters)
{
    EXPECT_EQ(KFactorTextForBox("Dflt", 0, 5.6f, "."), "5.6");
    EXPECT_EQ(KFactorTextForBox("Dflt", 0, 5.6f, ","), "5,6");
    EXPECT_EQ(KFactorTextForBox("None", 0, 5.6f, "."), "0");
    EXPECT_EQ(KFactorTextForBox("Inact", 0, 5.6f, "."), "0");
    EXPECT_EQ(KFactorTextForBox("Value", 0, 5.6f, "."), "0");
    EXPECT_EQ(KFactorTextForBox("8", 8, 5.6f, "."), "8");
    // The six characters include the separator, so a longer whole part leaves fewer decimals. The
    // value is rounded, not cut: 123.456 becomes 123.46.
    EXPECT_EQ(KFactorRecordText(123.456, "."), "123.46");
    EXPECT_EQ(KFactorRecordText(0.123456, "."), "0.1235");
    EXPECT_EQ(KFactorRecordText(80.63468, "."), "80.635");
}

TEST(ChangeRulesTest, FlowOfASprinklerOrInflowEndAndMaterialCodes)
{
    PipeDataRow row;
    row.BegKFactor = "Dflt";
    row.EndKFactor = "0";
    // Dflt stands for the default K-factor passed in, so the beginning end counts as a sprinkler
    // with 5.6 but not with 0. The other end has K-factor 0 and matters only once it is marked as
    // inflow.
    EXPECT_TRUE(LineFlowMustBeZero(row, 1, 5.6f, "."));
    EXPECT_FALSE(LineFlowMustBeZero(row, 1, 0, "."));
    EXPECT_FALSE(LineFlowMustBeZero(row, 2, 5.6f, "."));
    row.EndIsInflow = 1;
    EXPECT_TRUE(LineFlowMustBeZero(row, 2, 5.6f, "."));
    const struct {
        const char* text;
        std::int16_t code;
    } codes[] = {{"M", 51}, {"B", 52}, {"A", 53}, {"S", 53}, {"P", 54}, {"", 4}, {" 12 ", 12}, {"x", 0}};
    // An empty text takes the default code passed in, here 4, spaces around a number are ignored,
    // and an unknown letter gives 0.
    for (const auto& c : codes) EXPECT_EQ(MaterialCodeOfText(c.text, 4, "."), c.code) << c.text;
    EXPECT_TRUE(IsBareFittingsCount("12", "."));
    EXPECT_FALSE(IsBareFittingsCount("2E", "."));
}

TEST(LeavingRulesTest, LimitsAreShownRoundedInwardWithTheirMessage)
{
    // The limits are the minimum, the maximum, the decimals they are rounded to and the format of
    // the text put back.
    LeaveLimits elevation{-3276.5, 9999.9, 1, "##0.0"};
    LeaveOutcome low = LeaveNumberBox("-4000", elevation, ".");
    EXPECT_EQ(low.text.value(), "-3276.5");
    EXPECT_EQ(low.message->text, "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_TRUE(low.keepFocus);
    LeaveOutcome high = LeaveNumberBox("12345", elevation, ".");
    EXPECT_EQ(high.text.value(), "9999.9");
    EXPECT_EQ(high.message->text, "Value is too high.  Entry has been set to maximum allowed value.");
    EXPECT_EQ(LeaveNumberBox("12", elevation, ".").text.value(), "12.0");
    EXPECT_EQ(LeaveNumberBox("", elevation, ".").text.value(), "0.0");
    // No text comes back when the entry already reads as the format would write it, so the box is
    // left alone.
    EXPECT_FALSE(LeaveNumberBox("12.0", elevation, ".").text.has_value());
    // In metres: -3276.5 ft is -998.6772 m, shown and stored as -998.6.
    LeaveLimits metres{-3276.5 * 0.3048, 9999.9 * 0.3048, 1, "##0.0"};
    // Rounding to the nearest decimal would give -998.7, which lies below the minimum.
    EXPECT_EQ(LeaveNumberBox("-1000", metres, ".").text.value(), "-998.6");
    // Without a minimum only the upper limit is checked.
    LeaveLimits length{std::nullopt, 9999.99, 2, "###0.0#"};
    EXPECT_FALSE(LeaveNumberBox("9999.95", length, ".").text.has_value());
    EXPECT_EQ(LeaveNumberBox("10000", length, ".").text.value(), "9999.99");
    EXPECT_DOUBLE_EQ(RoundLimitInward(998.67720, 1, false), 998.6);
    // A limit that already fits its decimals must not lose a step to 3276.4.
    EXPECT_DOUBLE_EQ(RoundLimitInward(3276.5, 1, false), 3276.5);
}

TEST(LeavingRulesTest, NodeNumbersAreaGroupsMaterialAndLoss)
{
    LeaveOutcome same = LeaveNodeNumberBox("20", "20");
    EXPECT_EQ(same.text.value(), "");
    EXPECT_EQ(same.message->text, "Beginning and ending node can not be the same designation");
    // The two ends are compared as numbers, so 12 and 012 are the same node, while two empty boxes
    // are no clash.
    EXPECT_TRUE(LeaveNodeNumberBox("12", "012").message.has_value());
    EXPECT_FALSE(LeaveNodeNumberBox("", "").message.has_value());
    EXPECT_FALSE(LeaveNodeNumberBox("12", "13").text.has_value());
    // A refused entry puts back the node the box had, unless that too is the other end's.
    EXPECT_EQ(LeaveNodeNumberBox("20", "20", "30").text.value(), "30");
    EXPECT_EQ(LeaveNodeNumberBox("20", "20", " 30 ").text.value(), "30");
    // The earlier node 020 is again node 20, the other end, so putting it back would repeat the
    // clash and the box is emptied.
    EXPECT_EQ(LeaveNodeNumberBox("20", "20", "020").text.value(), "");
    EXPECT_EQ(LeaveNodeNumberBox("20", "20", "").text.value(), "");
    EXPECT_FALSE(LeaveNodeNumberBox("21", "20", "30").text.has_value());
    EXPECT_EQ(LeaveAreaGroupBox("ab1").text.value(), "AB1");
    EXPECT_EQ(LeaveMaterialBox("", 4).text.value(), "4");
    EXPECT_FALSE(LeaveMaterialBox("7", 4).text.has_value());
    EXPECT_EQ(LeaveDeviceLossBox("12", ".").text.value(), "12.0");
    EXPECT_EQ(LeaveDeviceLossBox("12", ",").text.value(), "12,0");
    // Words and an empty box stay as they are here, unlike in LeaveNumberBox, which turns an empty
    // entry into 0.0.
    EXPECT_FALSE(LeaveDeviceLossBox("Curve", ".").text.has_value());
    EXPECT_FALSE(LeaveDeviceLossBox("", ".").text.has_value());
}

}  // namespace
}  // namespace quella::pipedata

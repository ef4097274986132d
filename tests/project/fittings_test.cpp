/*
 * Checks how typed fitting text such as "2E3TL" becomes seven counts and is made into text again,
 * which keys its box accepts, and how the counts feed a pipe's equivalent length. The parse cases
 * run from one table against a recording sink, so counts, flags and message titles are compared
 * together. The length tests share a fixture with a small pipe library and one pipe row, which
 * they alter before computing the total again.
 */
#include <gtest/gtest.h>

#include "project/fittings.h"
#include "project_test_support.h"

namespace quella {
namespace {

using testing::RecordingSink;

// Counts in the order F, E, L, T, B, G, C.
using Counts = FittingCountArray;

struct ParseCase {
    const char* text;
    Counts counts;
    bool trailing;
    std::vector<std::string> titles;  // messages shown, in order
    bool calculationError;
};

class FittingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FittingsParse, GivesCountsFlagsAndMessages)
{
    const ParseCase& c = GetParam();
    RecordingSink sink;
    ProgramState state;
    Counts counts;
    counts.fill(5);  // stale counts must go
    std::int16_t trailing = 0;
    ParseStandardFittingsText(c.text, counts, trailing, state, sink);
    EXPECT_EQ(counts, c.counts);
    // The trailing flag uses -1 for true, while CalculationError on the state uses 1.
    EXPECT_EQ(trailing, c.trailing ? -1 : 0);
    std::vector<std::string> titles;
    for (const auto& m : sink.shown) titles.push_back(m.title);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(state.CalculationError, c.calculationError ? 1 : 0);
}

const char* const NoType = "No Fitting Type Entered";
const char* const TooMany = "Too Many Fittings Entered";

// Counts of a repeated letter add up, and a letter without a number counts as one. In "60E60E" the
// sum 120 is cut to 99 with a message; in "60E60E60E2T" the 2T after that is not counted and no
// second message comes, while in "60E60T50E" the 60 for T stands because it was read before the
// limit was passed. An unknown letter takes its number with it, so "2X3T" leaves only 3 for T. One
// leftover digit, as in "2T3", sets the flag, but two, as in "2T35", give the message.
INSTANTIATE_TEST_SUITE_P(Texts, FittingsParse,
                         ::testing::Values(ParseCase{"2E3TL", {0, 2, 1, 3, 0, 0, 0}, false, {}, false},
                                           ParseCase{"E", {0, 1, 0, 0, 0, 0, 0}, false, {}, false},
                                           ParseCase{"EE", {0, 2, 0, 0, 0, 0, 0}, false, {}, false},
                                           ParseCase{"ee", {0, 2, 0, 0, 0, 0, 0}, false, {}, false},
                                           ParseCase{"12T", {0, 0, 0, 12, 0, 0, 0}, false, {}, false},
                                           ParseCase{"FELTBGC", {1, 1, 1, 1, 1, 1, 1}, false, {}, false},
                                           ParseCase{"", {0, 0, 0, 0, 0, 0, 0}, false, {}, false},
                                           ParseCase{"2T3", {0, 0, 0, 2, 0, 0, 0}, true, {}, false},
                                           ParseCase{"7", {0, 0, 0, 0, 0, 0, 0}, false, {NoType}, true},
                                           ParseCase{"42", {0, 0, 0, 0, 0, 0, 0}, false, {NoType}, true},
                                           // Numeric as a whole in scientific form: the message, not the flag.
                                           ParseCase{"2E3", {0, 2, 0, 0, 0, 0, 0}, false, {NoType}, true},
                                           ParseCase{"2T35", {0, 0, 0, 2, 0, 0, 0}, false, {NoType}, true},
                                           ParseCase{"60E60E", {0, 99, 0, 0, 0, 0, 0}, false, {TooMany}, false},
                                           ParseCase{"60E60E60E2T", {0, 99, 0, 0, 0, 0, 0}, false, {TooMany}, false},
                                           ParseCase{"99T", {0, 0, 0, 99, 0, 0, 0}, false, {}, false},
                                           ParseCase{"60E60T50E", {0, 99, 0, 60, 0, 0, 0}, false, {TooMany}, false},
                                           ParseCase{"2X3T", {0, 0, 0, 3, 0, 0, 0}, false, {}, false}));

TEST(FittingsParse, MessagesReadExactly)
{
    RecordingSink sink;
    ProgramState state;
    Counts counts{};
    std::int16_t trailing = 0;
    ParseStandardFittingsText("7", counts, trailing, state, sink);
    ParseStandardFittingsText("60F60F", counts, trailing, state, sink);
    ParseStandardFittingsText("90C10C", counts, trailing, state, sink);
    // Stops the test here if a message is absent, since the lines below index into the list.
    ASSERT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown[0].text,
              "You specified a number of 7 for the fitting quantity but you did not specify a fitting type.  Please "
              "check your fitting count to make sure it is correct.");
    EXPECT_EQ(sink.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(sink.shown[1].text,
              "You specified a combination of quantities of 45 Degree Elbows that exceeds the maximum quantity "
              "possible.  The number of fittings will be set to the maximum quantity of 99 fittings.");
    // 90 + 10 is 100, just one over the limit, and that is enough for the message.
    EXPECT_NE(sink.shown[2].text.find("of Check Valves that"), std::string::npos);
    EXPECT_EQ(sink.shown[2].icon, MessageIcon::Information);
}

TEST(FittingsParse, TrailingFlagIsNeverCleared)
{
    QuietMessageSink quiet;
    ProgramState state;
    Counts counts{};
    // Parsing "2E" leaves no number over, yet the -1 stays: a caller that wants a fresh answer
    // must set the flag to 0 before the call.
    std::int16_t trailing = -1;
    ParseStandardFittingsText("2E", counts, trailing, state, quiet);
    EXPECT_EQ(trailing, -1);
}

// The overload without a ProgramState reports a number that lacks its letter through its return
// value, whether the number stands alone or comes last.
TEST(FittingsParse, SaysWhenACountLacksItsLetterWithoutTheCalculationFlag)
{
    QuietMessageSink quiet;
    Counts counts{};
    std::int16_t trailing = 0;
    EXPECT_TRUE(ParseStandardFittingsText("12", counts, trailing, quiet));
    EXPECT_TRUE(ParseStandardFittingsText("E12", counts, trailing, quiet));
    EXPECT_FALSE(ParseStandardFittingsText("2E3TL", counts, trailing, quiet));
    // The E counted by the call before must be gone; carried over, it would make the second count
    // 3.
    EXPECT_EQ(counts, (Counts{0, 2, 1, 3, 0, 0, 0}));
}

// A zero count is left out and a count of one is written as the bare letter, so 2, 1, 3 for E, L,
// T gives "2E", "L" and "3T".
TEST(FittingsText, IsMadeInFixedLetterOrder)
{
    EXPECT_EQ(MakeStandardFittingsText(Counts{0, 2, 1, 3, 0, 0, 0}), "2EL3T");
    EXPECT_EQ(MakeStandardFittingsText(Counts{0, 0, 0, 0, 0, 0, 0}), "");
    EXPECT_EQ(MakeStandardFittingsText(Counts{1, 1, 1, 1, 1, 1, 1}), "FELTBGC");
    EXPECT_EQ(MakeStandardFittingsText(Counts{99, 0, 0, 0, 0, 0, 10}), "99F10C");

    // Parsing and making again puts any typed order into the fixed one.
    QuietMessageSink quiet;
    ProgramState state;
    PipeDataRow row;
    std::int16_t trailing = 0;
    ParseStandardFittingsText("3TL2E", row.FittingCounts, trailing, state, quiet);
    EXPECT_EQ(MakeStandardFittingsText(row), "2EL3T");
    // The same row is parsed into again: counts kept from the line before would give "4EL3T".
    ParseStandardFittingsText("EE", row.FittingCounts, trailing, state, quiet);
    EXPECT_EQ(MakeStandardFittingsText(row), "2E");
}

// The box text and selection before the key, then the key code and what the filter should leave of
// it; 0 means the key is refused.
struct KeyCase {
    const char* text;
    int selStart;
    int selLength;
    int key;
    int expected;
};

// The length rule counts what the text would become: with ten characters and one selected, 10 - 1
// + 1 is still 10, so the letter is accepted.
TEST(FittingsKeyFilter, AcceptsDigitsBackspaceAndUpperCaseFittingLetters)
{
    const KeyCase cases[] = {
        {"", 0, 0, 'E', 'E'},
        {"", 0, 0, 'C', 'C'},
        {"", 0, 0, 'X', 0},
        {"", 0, 0, 'e', 0},  // lower case is refused
        {"", 0, 0, '-', 0},
        {"", 0, 0, ' ', 0},
        {"", 0, 0, '5', '5'},
        {"2", 1, 0, '3', '3'},
        {"2", 1, 0, 'T', 'T'},
        {"2", 1, 0, 'A', 0},
        {"1234567890", 10, 0, '5', 0},  // would pass 10 characters
        {"1234567890", 10, 0, 8, 8},
        {"1234567890", 0, 1, 'E', 'E'},  // replaces a selected character
        {"2E", 2, 0, 8, 8},
    };
    for (const KeyCase& c : cases) {
        // A new state for each case, or InputsChanged set by one accepted key would show up in the
        // next.
        ProgramState state;
        int key = c.key;
        FilterFittingsKeyPress(key, FittingsBoxState{c.text, c.selStart, c.selLength}, state);
        EXPECT_EQ(key, c.expected) << "text '" << c.text << "' key " << c.key;
        // An accepted key marks the inputs changed, except backspace.
        EXPECT_EQ(state.InputsChanged, (c.expected != 0 && c.expected != 8) ? -1 : 0) << c.text << " " << c.key;
    }
    // Unlike the box filter above, this one lets a lower-case letter through, and it returns the
    // key instead of changing it in place.
    EXPECT_EQ(FilterFittingLetterKey('e'), 'e');
    EXPECT_EQ(FilterFittingLetterKey('7'), '7');
    EXPECT_EQ(FilterFittingLetterKey('x'), 0);
}

class EquivalentLength : public ::testing::Test {
protected:
    void SetUp() override
    {
        PipeMaterialRecord& m = library[4];
        m.Description = "Steel Schedule 40";
        m.CValue = 120;
        // The two diameters differ in most lengths so that a wrong match shows: two E fittings at
        // this entry would total 15.5 instead of 21.5.
        PipeDiameterEntry& one = m.Diameters[1];
        one.NominalDiameter = 1;
        one.FittingEquivLength = {1, 2, 2, 5, 6, 1, 5};
        PipeDiameterEntry& two = m.Diameters[2];
        two.NominalDiameter = 2;
        // Lengths stand in the same F, E, L, T, B, G, C order as the counts they are multiplied
        // by.
        two.FittingEquivLength = {2, 5, 3, 10, 6, 1, 11};

        row().Length = 10;
        row().Diameter = 2;
        row().Material = 4;
        row().NonStdFittingLength = 1.5f;
        row().FittingCounts = {0, 2, 0, 0, 0, 0, 0};
    }
    // The index must agree with the 7 passed in Total(), which computes the row and then reads its
    // result field.
    PipeDataRow& row() { return project.PipeDataRows[7]; }
    float Total()
    {
        UpdatePipeEquivalentLength(project, 7, library, state);
        return row().TotalEquivLength;
    }

    Project project;
    PipeLibrary library;
    ProgramState state;
};

TEST_F(EquivalentLength, AddsFittingsOfTheExactLibraryDiameter)
{
    EXPECT_FLOAT_EQ(Total(), 21.5f);  // 10 + 2 × 5 + 1.5
    row().FittingCounts = {0, 2, 1, 3, 0, 0, 0};
    EXPECT_FLOAT_EQ(Total(), 54.5f);  // 10 + 2×5 + 3 + 3×10 + 1.5
    row().FittingCounts = {0, 0, 0, 12, 0, 0, 1};
    EXPECT_FLOAT_EQ(Total(), 142.5f);  // a two-digit count multiplies whole
    row().FittingCounts = {1, 0, 0, 0, 1, 1, 0};
    EXPECT_FLOAT_EQ(Total(), 20.5f);
}

// Without a match only the fittings drop out; the pipe's own length and the non-standard length
// still give 10 + 1.5.
TEST_F(EquivalentLength, NoFittingLengthWithoutAnExactLibraryMatch)
{
    row().Diameter = 2.004f;
    EXPECT_FLOAT_EQ(Total(), 11.5f);
    // The diameter is put back first, so that the material alone causes the next miss.
    row().Diameter = 2;
    row().Material = MaterialMeter;
    EXPECT_FLOAT_EQ(Total(), 11.5f);
    row().Material = 5;  // an empty library material
    EXPECT_FLOAT_EQ(Total(), 11.5f);
    row().Material = 4;
    row().Diameter = 0;
    EXPECT_FLOAT_EQ(Total(), 11.5f);
}

TEST_F(EquivalentLength, MetricRoundsTheDiameterToTwoDecimalsBeforeMatching)
{
    row().Diameter = 2.004f;
    state.UnitSystem = 1;
    // 2.004 becomes 2.00 and finds the entry that the same diameter missed in the test above.
    EXPECT_FLOAT_EQ(Total(), 21.5f);
    state.UnitSystem = 2;  // neither system: nothing matches a real diameter
    EXPECT_FLOAT_EQ(Total(), 11.5f);
}

TEST_F(EquivalentLength, TotalKeepsThreeDecimals)
{
    // Fittings and the non-standard length are cleared so that the total is the rounded pipe
    // length alone.
    row().FittingCounts = {};
    row().Length = 10.12345f;
    row().NonStdFittingLength = 0;
    EXPECT_FLOAT_EQ(Total(), 10.123f);
}

}  // namespace
}  // namespace quella

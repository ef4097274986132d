/*
 * Checks the text helpers that unit handling builds on: reading a number from the start of a text,
 * writing one with a given decimals text, and comparing names and file names. Most cases sit in
 * tables of input and expected result, run in a loop that names the failing input. The edge cases
 * are the point here: trailing letters, missing digits and numbers out of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "units/unit_text.h"

namespace quella {
namespace {

// No digits at all gives 0, and a number too large for an int stops at 2147483647 instead of
// wrapping around.
TEST(UnitText, LeadingIntegerReadsUpToTheFirstOtherCharacter)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12}, {"12abc", 12}, {"-7", -7},
        {"+3x", 3}, {"abc", 0},    {"", 0},
        {"-", 0},   {"1.9", 1},    {"99999999999", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.expected) << c.text;
}

TEST(UnitText, LeadingRealReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        double expected;
        bool isNumber;
    } cases[] = {
        {"3.2808399", 3.2808399, true},
        {"0.3048,", 0.3048, true},
        {"-1.5e2x", -150.0, true},
        {"1e", 1.0, true},
        {"2.5E-1", 0.25, true},
        {".5", 0.5, true},
        {"5.", 5.0, true},
        {"+4", 4.0, true},
        {"abc", 0.0, false},
        {"", 0.0, false},
        {"-.", 0.0, false},
        {"1e-999", 0.0, true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails.
        bool isNumber = !c.isNumber;
        EXPECT_DOUBLE_EQ(LeadingReal(c.text, &isNumber), c.expected) << c.text;
        EXPECT_EQ(isNumber, c.isNumber) << c.text;
    }
    // Too large a number becomes infinity, while one too small, 1e-999 above, becomes 0 and still
    // counts as a number.
    EXPECT_TRUE(std::isinf(LeadingReal("1e999")));
}

// A decimals text with anything after the digits, such as "2x", is ignored and the general
// six-digit form is used. Decimals are capped at 15, and a tie goes to the even digit: 2.5 with
// "0" gives 2.
TEST(UnitText, FormatFollowsTheDecimalsText)
{
    struct Case {
        double value;
        const char* decimals;
        const char* expected;
    } cases[] = {
        {3.14159, "2", "3.14"},
        {3.14159, "2x", "3.14159"},
        {3.14159, "", "3.14159"},
        {3.14159, "abc", "3.14159"},
        {3.14159, " 3", "3.142"},
        {2.5, "0", "2"},
        {1234567.0, "", "1.23457e+06"},
        {0.0001, "", "0.0001"},
        {0.00001, "", "1e-05"},
        {100.0, "", "100"},
        {1.0, "-2", "1"},
        {1.0, "40", "1.000000000000000"},
        {1.0, "99999999999", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatWithDecimals(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
}

TEST(UnitText, CaseAndNameHelpers)
{
    EXPECT_TRUE(EqualsNoCase("Pressure_drop", "Pressure_Drop"));
    EXPECT_FALSE(EqualsNoCase("ft", "ft2"));
    EXPECT_TRUE(EqualsNoCase("FT²", "ft²"));
    EXPECT_TRUE(StartsWithNoCase("psia", "PSI"));
    EXPECT_EQ(FileNamePart("/a/b/DIMSO.UNT"), "DIMSO.UNT");
    EXPECT_EQ(FileNamePart("C:\\x\\Pipes.unt"), "Pipes.unt");
    EXPECT_EQ(FileNamePart("C:Pipes.unt"), "Pipes.unt");
    EXPECT_EQ(FileNamePart("plain"), "plain");
}

}  // namespace
}  // namespace quella

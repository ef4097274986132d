/*
 * Pins how settings text turns into numbers and flags, and how a Single turns back into text. The
 * tests are tables of input and expected result. Where a value does not fit its type, the expected
 * result is an empty optional, which lets a caller tell it from a real zero.
 */
#include "settings/profile_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace quella {
namespace {

TEST(ProfileNumbers, LeadingNumberScan)
{
    struct Case {
        const char* text;
        double expected;
    };
    // The scan skips blanks, tabs and line ends even inside a number, so "1\t2\n3" is 123, and it
    // stops at the first character that cannot continue the number. An exponent mark without
    // digits is ignored, so "1E" is 1. Eight hex digits are taken as a signed 32-bit value:
    // &H80000005 is 2147483653 - 4294967296 = -2147483643. Nine digits stay positive.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"1 'True", 1},
        {"0 'False", 0},
        {"12abc", 12},
        {"1,5", 1},
        {"2.5", 2.5},
        {" - 3 . 5", -3.5},
        {"1\t2\n3", 123},
        {"+7", 7},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"1E3", 1000},
        {"1e3", 1000},
        {"2E-2", 0.02},
        {"1E", 1},
        {"1E+2x", 100},
        {"--1", 0},
        {".", 0},
        {"-", 0},
        {"&H80FFFF", 8454143},
        {"&h1f", 31},
        {"&O17", 15},
        {"&H", 0},
        {"&H80000005", -2147483643},
        {"&HFFFFFFFFF", 68719476735.0},
        {"&X12", 0},
        {"1E400", HUGE_VAL},
        {"1E-400", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ProfileLeadingNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ProfileNumbers, WholeNumbersRoundHalvesToEvenAndRefuseWhatDoesNotFit)
{
    struct Case {
        const char* text;
        std::optional<std::int16_t> integer;
        std::optional<std::int32_t> longValue;
    };
    // Rounding comes before the range check: 32767.4 rounds to 32767 and fits an Integer, while
    // 32767.5 rounds to 32768 and does not. A comma ends the number, so "1234,5" is 1234.
    const Case cases[] = {
        {"2.5", 2, 2},
        {"3.5", 4, 4},
        {"-2.5", -2, -2},
        {"-3.5", -4, -4},
        {"2.4999", 2, 2},
        {"1235.5", 1236, 1236},
        {"1234,5", 1234, 1234},
        {"32767.4", 32767, 32767},
        {"32767.5", std::nullopt, 32768},
        {"-32768", -32768, -32768},
        {"40000", std::nullopt, 40000},
        {"2147483647", std::nullopt, 2147483647},
        {"2147483648", std::nullopt, std::nullopt},
        {"&H80FFFF", std::nullopt, 8454143},
        {"&HFFFFFFFFF", std::nullopt, std::nullopt},
        {"1E400", std::nullopt, std::nullopt},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileTextToInteger(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(ProfileTextToLong(c.text), c.longValue) << '"' << c.text << '"';
    }
}

TEST(ProfileNumbers, SinglesReadEitherDecimalPoint)
{
    EXPECT_EQ(ProfileTextToSingle("0,75"), 0.75f);
    EXPECT_EQ(ProfileTextToSingle("0.75"), 0.75f);
    // Unlike the whole-number conversions, this one takes the comma as a decimal point, so the
    // fraction is kept.
    EXPECT_EQ(ProfileTextToSingle("1234,5"), 1234.5f);
    EXPECT_EQ(ProfileTextToSingle("1,5,3"), 1.5f);  // only the first comma is a decimal point
    EXPECT_EQ(ProfileTextToSingle("abc"), 0.0f);
    // The largest float is about 3.4E38, so 1E39 of either sign has no Single value.
    EXPECT_EQ(ProfileTextToSingle("1E39"), std::nullopt);
    EXPECT_EQ(ProfileTextToSingle("-1E39"), std::nullopt);
}

TEST(ProfileNumbers, SinglesAreWrittenWithAPointAndReadBackTheSame)
{
    EXPECT_EQ(SingleToProfileText(1234.5f), "1234.5");
    EXPECT_EQ(SingleToProfileText(0.75f), "0.75");
    EXPECT_EQ(SingleToProfileText(-2.0f), "-2");
    EXPECT_EQ(SingleToProfileText(1e15f), "1E+15");
    // The written text must carry enough digits for the same float to come back, hence the exact
    // comparison.
    for (float value : {0.1f, 5.6f, 130.0f, 1.0e-5f, 99999.99f, -0.0625f})
        EXPECT_EQ(ProfileTextToSingle(SingleToProfileText(value)), value) << value;
}

TEST(ProfileNumbers, Flags)
{
    // The word True counts in any case and with spaces around it; other text is judged by its
    // leading number, where non-zero means true. 0.5 is therefore true, so the number is not
    // rounded first.
    for (const char* yes : {"True", "TRUE", " tRuE  ", "1 'True", "-1", "2", "0.5"})
        EXPECT_TRUE(ProfileTextToBoolean(yes)) << '"' << yes << '"';
    // "Truely" is not the whole word and a leading tab is not trimmed as spaces are, so both are
    // judged as numbers and give 0.
    for (const char* no : {"False", "0 'False", "yes", "", "0", "Truely", "\tTrue"})
        EXPECT_FALSE(ProfileTextToBoolean(no)) << '"' << no << '"';
}

}  // namespace
}  // namespace quella

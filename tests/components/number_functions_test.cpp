/*
 * Checks how number text is read under either decimal character, how an angle is taken from y and
 * x over the full circle, how a division that can't be done is answered, and which argument wins a
 * larger or smaller comparison. SmartVal and the division depend on the locale given to the
 * CNumberFunctions object, so those tests build one object per locale; the angle and comparison
 * functions are static. Two tables of cases hold the input next to the expected result.
 */
#include "components/number_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quella {
namespace {

struct SmartValCase {
    const char* text;
    double point;  // result where the decimal character is "."
    double comma;  // result where it is ","
};

TEST(SmartVal, ReadsTextInBothDecimalCharacters)
{
    // Each text is read twice, once per locale. In 2.5E+2 the dot is dropped under a decimal
    // comma, giving 25E+2, or 2500. 1.2.3 becomes 123 there, so groups need not have three digits.
    // &HFFFFFFFF fills 32 bits and is read as signed, hence -1.
    const SmartValCase cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"12abc", 0, 0},
        {" 2.5 ", 2.5, 25},  // "." groups digits
                             // where "," is the
                             // decimal character
        {"2,5", 25, 2.5},
        {"1E3", 1000, 1000},
        {"1e-2", 0.01, 0.01},
        {"2.5E+2", 250, 2500},
        {"4-", -4, -4},
        {"(4)", -4, -4},
        {"-4", -4, -4},
        {"+4", 4, 4},
        {"&H1F", 31, 31},
        {"&h1f", 31, 31},
        {"&O17", 15, 15},
        {"&HFFFFFFFF", -1, -1},
        {"&H100000000", 0, 0},  // more than 32 bits
        {"&O8", 0, 0},
        {"1,234.5", 1234.5, 0},
        {"1.234,5", 0, 1234.5},
        {".5", 0.5, 0},  // a grouping character needs
                         // a digit before it
        {"5.", 5, 5},
        {"1.2.3", 0, 123},
        {"-4-", 0, 0},   // one sign only
        {"(-4)", 0, 0},  // no sign inside parentheses
        {"(4", 0, 0},
        {"1E", 0, 0},
        {"1E400", 0, 0},  // outside the range of a Double
        {"-", 0, 0},
        {"4 5", 0, 0},
        {"\t7\t", 7, 7},
    };
    const CNumberFunctions point('.');
    const CNumberFunctions comma(',');
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(point.SmartVal(c.text), c.point) << '"' << c.text << "\" with \".\"";
        EXPECT_DOUBLE_EQ(comma.SmartVal(c.text), c.comma) << '"' << c.text << "\" with \",\"";
    }
}

TEST(SmartVal, AcceptsTheLocalesCurrencySymbolOnly)
{
    const CNumberFunctions dollars(NumberLocale::fromDecimalChar('.', "$"));
    EXPECT_DOUBLE_EQ(dollars.SmartVal("$1,250.50"), 1250.5);
    EXPECT_DOUBLE_EQ(dollars.SmartVal("($3)"), -3);
    EXPECT_DOUBLE_EQ(dollars.SmartVal("-$3"), -3);
    EXPECT_DOUBLE_EQ(dollars.SmartVal("3$"), 3);
    // The symbol may stand before or after the number, but once; a second one makes the whole text
    // unreadable and gives 0.
    EXPECT_DOUBLE_EQ(dollars.SmartVal("$$3"), 0);
    const CNumberFunctions none('.');
    EXPECT_DOUBLE_EQ(none.SmartVal("$3"), 0);
}

struct AngleCase {
    float y, x;
    float expected;
};

TEST(ArcTangentEx, CoversTheFullCircle)
{
    // An x of 0 is replaced by -1e-9, so (0, 0) comes out as pi and not 0. In the last row x
    // becomes 1e-9, and the ratio 1e-12 / 1e-9 gives 0.001.
    const AngleCase cases[] = {
        {1, 0, 1.570796f}, {-1, 0, 4.712389f}, {0, 0, 3.141593f},  {0, -1, 3.141593f},  {-1, 1, 5.497787f},
        {0, 1, 0.0f},      {1, 1, 0.785398f},  {1, -1, 2.356194f}, {-1, -1, 3.926991f}, {1e-12f, 1e-12f, 0.001f},
    };
    for (const auto& c : cases) {
        // Copies, because the function can write to its arguments.
        float y = c.y, x = c.x;
        EXPECT_NEAR(CNumberFunctions::ArcTangentEx(y, x), c.expected, 2e-6) << c.y << ", " << c.x;
        EXPECT_EQ(y, c.y);
    }
}

TEST(ArcTangentEx, WritesTheSubstitutedXBack)
{
    float y = 1, x = 0;
    EXPECT_NEAR(CNumberFunctions::ArcTangentEx(y, x), 1.570796f, 1e-6);
    // Zero goes to the negative side; a tiny x that has a sign keeps it, as the next two cases
    // show.
    EXPECT_EQ(x, -1e-09f);

    float y2 = 1, x2 = 1e-12f;
    CNumberFunctions::ArcTangentEx(y2, x2);
    EXPECT_EQ(x2, 1e-09f);

    float y3 = 1, x3 = -1e-12f;
    CNumberFunctions::ArcTangentEx(y3, x3);
    EXPECT_EQ(x3, -1e-09f);

    float y4 = 1, x4 = 2e-9f;  // far enough from the axis: untouched
    CNumberFunctions::ArcTangentEx(y4, x4);
    EXPECT_EQ(x4, 2e-9f);
}

TEST(ArcTangentEx, NeverReachesTwoPi)
{
    // Just below the positive X axis the angle is close to, but under, 2 pi.
    float y = -1e-7f, x = 1;
    // A full turn less 1e-7 is about 6.2831852. As a float that becomes 6.2831850, one step below
    // 6.2831855, the float for two pi.
    const float r = CNumberFunctions::ArcTangentEx(y, x);
    EXPECT_LT(r, static_cast<float>(2 * 3.141592654));
    EXPECT_GT(r, 6.28f);
}

TEST(AvoidDivideByZero, GivesIntegerZeroInsteadOfErrors)
{
    const CNumberFunctions f('.');
    // Tests the held type first: a double 0.0 isn't accepted, and std::get would throw on it.
    const auto isIntegerZero = [](const NumberVariant& v) {
        return std::holds_alternative<std::int16_t>(v) && std::get<std::int16_t>(v) == 0;
    };
    EXPECT_TRUE(isIntegerZero(f.AvoidDivideByZeroSoReturnZeroIfDZ(std::int16_t{5}, std::int16_t{0})));
    EXPECT_TRUE(isIntegerZero(f.AvoidDivideByZeroSoReturnZeroIfDZ(std::int16_t{5}, std::monostate{})));
    EXPECT_TRUE(isIntegerZero(f.AvoidDivideByZeroSoReturnZeroIfDZ(5.0, false)));
    // Unreadable text counts as a failed division, though an Empty dividend further down gives a
    // real quotient of 0.0.
    EXPECT_TRUE(isIntegerZero(f.AvoidDivideByZeroSoReturnZeroIfDZ(std::string("abc"), std::int16_t{2})));
    EXPECT_TRUE(isIntegerZero(f.AvoidDivideByZeroSoReturnZeroIfDZ(5.0, std::string("0"))));
    EXPECT_TRUE(isIntegerZero(f.AvoidDivideByZeroSoReturnZeroIfDZ(1e308, 1e-308)));  // overflow

    const auto q = f.AvoidDivideByZeroSoReturnZeroIfDZ(std::int16_t{1}, std::int32_t{4});
    ASSERT_TRUE(std::holds_alternative<double>(q));
    EXPECT_DOUBLE_EQ(std::get<double>(q), 0.25);
    EXPECT_DOUBLE_EQ(std::get<double>(f.AvoidDivideByZeroSoReturnZeroIfDZ(std::string("2.5"), 2.0f)), 1.25);
    EXPECT_DOUBLE_EQ(std::get<double>(f.AvoidDivideByZeroSoReturnZeroIfDZ(std::monostate{}, 4.0)), 0.0);
    // True counts as -1, so 3 / -1 gives -3.
    EXPECT_DOUBLE_EQ(std::get<double>(f.AvoidDivideByZeroSoReturnZeroIfDZ(3.0, true)), -3.0);

    EXPECT_TRUE(std::holds_alternative<VariantNull>(f.AvoidDivideByZeroSoReturnZeroIfDZ(VariantNull{}, 2.0)));
    EXPECT_TRUE(std::holds_alternative<VariantNull>(f.AvoidDivideByZeroSoReturnZeroIfDZ(2.0, VariantNull{})));

    const CNumberFunctions comma(',');
    EXPECT_DOUBLE_EQ(std::get<double>(comma.AvoidDivideByZeroSoReturnZeroIfDZ(std::string("2,5"), 2.0)), 1.25);
}

TEST(LargerSmaller, EqualArgumentsGiveX)
{
    EXPECT_EQ(CNumberFunctions::Single_Larger(2, 3), 3);
    EXPECT_EQ(CNumberFunctions::Single_Larger(3, 2), 3);
    EXPECT_EQ(CNumberFunctions::Single_Smaller(3, 2), 2);
    EXPECT_EQ(CNumberFunctions::Long_Larger(-5, -7), -5);
    EXPECT_EQ(CNumberFunctions::Long_Smaller(-5, -7), -7);
    EXPECT_EQ(CNumberFunctions::Integer_Larger(-32768, 32767), 32767);
    EXPECT_EQ(CNumberFunctions::Integer_Smaller(-32768, 32767), -32768);
    // Signed zeros tell X from Y on a tie.
    EXPECT_TRUE(std::signbit(CNumberFunctions::Single_Larger(-0.0f, 0.0f)));
    // EXPECT_EQ can't be used for this, as -0.0f equals 0.0f.
    EXPECT_FALSE(std::signbit(CNumberFunctions::Single_Smaller(0.0f, -0.0f)));
    // NaN compares false, so X comes back.
    EXPECT_EQ(CNumberFunctions::Single_Larger(1.0f, NAN), 1.0f);
}

}  // namespace
}  // namespace quella

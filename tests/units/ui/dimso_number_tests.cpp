// Number reading and writing of the selector and the edit control, and the text
// of the valid range box.

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <optional>
#include <string>

#include "installed_dependency.h"
#include "units/ui/dimso_number.h"

using namespace quella::dimso;

namespace {

// One row for FormatEditNumber, with its arguments in the order of the call. Minus 1 for decimals
// or exponent switches that setting off; with both off, six significant digits are shown.
struct FormatCase {
    double value;
    int decimals, exponent;
    bool trim;
    const char* expected;
};

// Trimming removes zeros after the decimal point and then the point itself, never digits before
// it: 12.000 becomes 12, but 1250.00 becomes 1250 and not 125. Minus 3.25 is exactly halfway and
// rounds to the even -3.2.
TEST(DimsoNumberTest, EditControlFormats)
{
    const FormatCase cases[] = {
        {2.5e6, 2, 4, true, "2.5e+06"},  // the exponent form wins
        {123.456, 2, 4, true, "123.46"},      {12, 3, -1, true, "12"},
        {12, 3, -1, false, "12.000"},         {12.5, 3, -1, true, "12.5"},
        {1250, 2, -1, true, "1250"},          {1234.5, -1, -1, true, "1234.5"},
        {0.00001234, 2, 3, true, "1.23e-05"}, {0.5, 0, -1, true, "0"},  // printf rounds half to even
        {175, 2, -1, false, "175.00"},        {-3.25, 1, -1, true, "-3.2"},
        {1e20, -1, -1, true, "1e+20"},        {7, -1, 0, true, "7"},  // precision 0 counts as 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEditNumber(c.value, c.decimals, c.exponent, c.trim), c.expected)
            << c.value << " " << c.decimals << " " << c.exponent;
}

// The German locale writes a decimal comma, so any dependence on the C locale would show as
// "86,18" or as a failed read.
TEST(DimsoNumberTest, WritingIgnoresTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = old ? old : "C";
    // The condition itself switches the locale; it is not just a question whether the locale
    // exists.
    QUELLA_NEEDS_INSTALLED(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), "no de_DE.UTF-8 locale");
    EXPECT_EQ(FormatFixedOrGeneral(86.184, 2), "86.18");
    EXPECT_EQ(FormatEditNumber(1.5, 1, -1, true), "1.5");
    EXPECT_EQ(ParseEditNumber("1.5"), 1.5);
    // The locale belongs to the whole process and would reach later tests. The checks above are
    // not fatal, so this line runs even after one of them fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DimsoNumberTest, SelectorFormats)
{
    EXPECT_EQ(FormatFixedOrGeneral(86.18448, 2), "86.18");
    EXPECT_EQ(FormatFixedOrGeneral(304.8, -1), "304.8");
    EXPECT_EQ(FormatFixedOrGeneral(1234567.0, -1), "1.23457e+06");
    EXPECT_EQ(FormatFixedOrGeneral(2.0, 0), "2");
    // With two decimals 1e300 is written out in full, 301 digits before the point, so the output
    // needs far more room than usual values. The first four digits are enough to tell it from the
    // exponent form.
    EXPECT_EQ(FormatFixedOrGeneral(1e300, 2).substr(0, 4), "1000");
}

// The whole text must be one number: a trailing blank, a comma or an unfinished exponent gives no
// value. The letter d works as an exponent sign like e. Numbers too large or too small for a
// double, such as 1e999 and 1e-999, are refused instead of becoming infinity or zero.
TEST(DimsoNumberTest, EditControlReadsWholeNumbersOnly)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.5d3", 1500.0}, {"1.5D3", 1500.0}, {"1.5e3", 1500.0}, {"-2", -2.0}, {"+.5", 0.5}, {"5.", 5.0},
        {"1e-2", 0.01},    {"1,5", {}},       {"abc", {}},       {"", {}},     {"-", {}},    {"1e", {}},
        {"1e5x", {}},      {"1e999", {}},     {"1e-999", {}},    {"12 ", {}},  {".", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseEditNumber(text), expected) << text;
}

// Looser than ParseEditNumber: "1e-" and "-" pass here although they have no value yet, because
// more typing can complete them. "1-" fails since nothing added at the end can repair it. The
// second argument allows blanks around the text.
TEST(DimsoNumberTest, TypingSyntaxAcceptsWhatCanStillBecomeANumber)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {"-", true},     {".", true},     {"1e", true},     {"1e-", true},    {"e5", true},
        {"  12  ", true}, {"1.5d3", true}, {"1-", false},   {"1.2.3", false}, {"1e5.2", false}, {"--1", false},
        {"1,5", false},   {"1 2", false},  {"1e5e", false}, {"+-", false},    {"abc", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(IsNumberSyntax(text, true), expected) << text;
    EXPECT_FALSE(IsNumberSyntax(" 1", false));
}

// Unlike ParseEditNumber this reads as far as the text makes sense and ignores the rest. In "7e"
// the exponent has no digits, so the number is 7. The found flag separates a text without a number
// from one that reads as zero.
TEST(DimsoNumberTest, LeadingNumberAsTheSelectorReadsIt)
{
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(" 12.5 psi").value, 12.5);
    EXPECT_TRUE(ReadLeadingNumber("-3e2x").found);
    EXPECT_DOUBLE_EQ(ReadLeadingNumber("-3e2x").value, -300.0);
    EXPECT_DOUBLE_EQ(ReadLeadingNumber("7e").value, 7.0);
    EXPECT_FALSE(ReadLeadingNumber("Dflt").found);
    EXPECT_FALSE(ReadLeadingNumber("inf").found);
    EXPECT_FALSE(ReadLeadingNumber("").found);
    EXPECT_TRUE(ReadLeadingNumber("1e400").rangeError);
    EXPECT_EQ(ReadLeadingInteger("2abc"), 2);
    EXPECT_EQ(ReadLeadingInteger("abc"), std::nullopt);
    // Too many digits for an integer give no value, not the nearest limit.
    EXPECT_EQ(ReadLeadingInteger("99999999999999999999"), std::nullopt);
}

// A missing limit is passed as nullopt and written in words. The unit is dropped when both limits
// are missing, but stays when one is given.
TEST(DimsoNumberTest, ValidRangeMessages)
{
    EXPECT_EQ(ValidRangeText("0", "175", "psi"), "The valid range is:  0 < value < 175 psi.");
    EXPECT_EQ(ValidRangeText("5", std::nullopt, "psi"), "The valid range is:  5 < value < no maximum psi.");
    EXPECT_EQ(ValidRangeText(std::nullopt, std::nullopt, "psi"),
              "The valid range is:  no minimum < value < no maximum.");
    EXPECT_EQ(ValidRangeText("1", "2", ""), "The valid range is:  1 < value < 2 .");
}

}  // namespace

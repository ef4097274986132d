/*
 * Pins down how number text is read, rounded and written in both decimal conventions, and how area
 * group letters and file paths are taken apart. The reading tests set whole-text parsing against
 * leading-number parsing, and the writing tests fix masks, significant digits and the change of
 * decimal character. The number checks use literal inputs and share no state; the group letter
 * test eats one string step by step, and the last path test needs a real folder on disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "project/areagroups.h"
#include "project/numbers.h"
#include "project/paths.h"

namespace quella {
namespace {

// The whole text must be a number: "12a" gives 0, where Val would take the 12 in front. Overflow
// is not symmetric: "-1E39" is held at -1e38, "1E39" passes unchanged, and "1e400", too big for a
// double, gives 0.
TEST(TextToDouble, Table)
{
    struct Case {
        const char* text;
        const char* dec;
        double want;
    };
    const Case cases[] = {
        {"", ".", 0},          {"abc", ".", 0},          {"-1E39", ".", -1e38},
        {"1E39", ".", 1e39},   {"1,5", ",", 1.5},        {"1.5", ".", 1.5},
        {" 2.5 ", ".", 2.5},   {"1,234.5", ".", 1234.5}, {"1.234,5", ",", 1234.5},
        {"-3", ".", -3},       {"+4", ".", 4},           {"&H1F", ".", 31},
        {"1e400", ".", 0},     {"12a", ".", 0},          {"007", ".", 7},
        {" 9999 ", ".", 9999}, {".5", ".", 0.5},         {",5", ",", 0.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToDouble(c.text, c.dec), c.want) << c.text << " " << c.dec;
}

// Masks are written with a period and commas whatever the output's decimal character; 0 forces a
// digit, # drops it when not needed. Halves go away from zero as decimals: 2.675, stored slightly
// below that, still gives 2.68. A value that rounds to zero loses its sign, as -0.01 does.
TEST(NumberFormat, MasksInBothDecimalCharacters)
{
    struct Case {
        double v;
        const char* mask;
        const char* dot;
        const char* comma;
    };
    const Case cases[] = {
        {2, "##0.0##", "2.0", "2,0"},
        {0.12345, "##0.0##", "0.123", "0,123"},
        {1234.5678, "##0.0##", "1234.568", "1234,568"},
        {1234.5, "#,###,##0.00", "1,234.50", "1.234,50"},
        {1234567.891, "#,###,##0.00", "1,234,567.89", "1.234.567,89"},
        {0.5, "##0.0#", "0.5", "0,5"},
        {2.675, "0.00", "2.68", "2,68"},
        {-1.25, "0.0", "-1.3", "-1,3"},
        {-0.01, "0.0", "0.0", "0,0"},
        {5.6, "###0", "6", "6"},
        {0, "###0", "0", "0"},
        {12.0, "0.0##", "12.0", "12,0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.v, c.mask, "."), c.dot) << c.v << " " << c.mask;
        // With a comma as the decimal character the grouping mark turns into a period, so 1234.5
        // becomes 1.234,50.
        EXPECT_EQ(FormatNumber(c.v, c.mask, ","), c.comma) << c.v << " " << c.mask;
    }
}

TEST(NumberFormat, GeneralTextOfSingleAndDouble)
{
    EXPECT_EQ(SingleToText(5.6f), "5.6");
    EXPECT_EQ(SingleToText(0.1f), "0.1");
    // Singles show at most seven significant digits, so the eighth is rounded away.
    EXPECT_EQ(SingleToText(12345678.0f), "1.234568E+07");
    EXPECT_EQ(SingleToText(0.0001f), "0.0001");
    EXPECT_EQ(SingleToText(0.00001f), "1E-05");
    EXPECT_EQ(SingleToText(-2.5f, ","), "-2,5");
    EXPECT_EQ(DoubleToText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(DoubleToText(123456789012345.0), "123456789012345");
    // Doubles show at most 15 digits; 1e15 would need 16 and takes an exponent.
    EXPECT_EQ(DoubleToText(1e15), "1E+15");
    EXPECT_EQ(DoubleToText(0), "0");
}

TEST(Numbers, LeadingNumberAndWholeNumberConversion)
{
    EXPECT_DOUBLE_EQ(Val(""), 0);
    EXPECT_DOUBLE_EQ(Val("abc"), 0);
    // Blanks inside the number are skipped, and reading stops at the first character that cannot
    // belong to it.
    EXPECT_DOUBLE_EQ(Val(" 12 34x"), 1234);
    EXPECT_DOUBLE_EQ(Val("1.2.3"), 1.2);
    EXPECT_DOUBLE_EQ(Val("-7.5psi"), -7.5);
    EXPECT_DOUBLE_EQ(Val("&H80FFFF"), 8454143);
    EXPECT_DOUBLE_EQ(Val("1e3"), 1000);
    // Halves go to the even neighbour here, unlike in RoundToDecimals, which takes 2.25 to 2.3.
    EXPECT_EQ(ToInteger(2.5).value(), 2);
    EXPECT_EQ(ToInteger(3.5).value(), 4);
    EXPECT_EQ(ToInteger(-2.5).value(), -2);
    // This rounds to 32768, one past the 16-bit range, so there is no value instead of a wrapped
    // one.
    EXPECT_FALSE(ToInteger(32767.6).has_value());
    EXPECT_EQ(ToInteger(-32768).value(), -32768);
    EXPECT_TRUE(IsNumeric("1,5", ","));
    EXPECT_FALSE(IsNumeric("1,5x", ","));
    EXPECT_FALSE(IsNumeric("", "."));
}

TEST(Numbers, RoundToDecimalsIsSymmetricAndExactOnDecimalHalves)
{
    EXPECT_DOUBLE_EQ(RoundToDecimals(-1.26, 1), -1.3);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.26, 1), 1.3);
    // The double nearest 1.005 lies just below it; plain scaling and rounding could give 1.00.
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.25, 1), 2.3);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.24, 1), 2.2);
    EXPECT_DOUBLE_EQ(RoundToDecimals(9.995, 2), 10.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.0004, 3), 0.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(123.456, 0), 123.0);
}

TEST(Numbers, SmallHelpers)
{
    EXPECT_DOUBLE_EQ(SafeDivide(5, 0), 0);
    EXPECT_DOUBLE_EQ(SafeDivide(5, 2), 2.5);
    EXPECT_EQ(MaxOfIntegers(3, 3), 3);
    EXPECT_EQ(MinOfIntegers(2, 5), 2);
    // This counts the characters before the period, while FindLastChar gives a position counted
    // from 1; both return 0 when it is absent.
    EXPECT_EQ(IndexBeforeFirstChar("abc.def", "."), 3);
    EXPECT_EQ(IndexBeforeFirstChar("abc", "."), 0);
    EXPECT_EQ(FindLastChar("a.b.c", "."), 4);
    EXPECT_EQ(FindLastChar("abc", "."), 0);
    EXPECT_EQ(RemoveAllPeriods("6.0.121"), "60121");
    // Negative numbers and those above 32767 both become "0".
    EXPECT_EQ(FormatIntegerText("-3"), "0");
    EXPECT_EQ(FormatIntegerText("40000"), "0");
    EXPECT_EQ(FormatIntegerText("007"), "7");
    EXPECT_EQ(FormatIntegerText("5.6"), "6");
    EXPECT_EQ(FormatIntegerText(""), "0");
}

TEST(DecimalCharacter, BetweenRegionalAndPeriodConventions)
{
    EXPECT_EQ(ChangeToRegionalDeciChar("5.6", ","), "5,6");
    // Only the last separator is changed; grouping marks stay, so this text ends up with two
    // commas.
    EXPECT_EQ(ChangeToRegionalDeciChar("1,234.5", ","), "1,234,5");
    EXPECT_EQ(ChangeToRegionalDeciChar("1.234,5", ","), "1.234,5");
    EXPECT_EQ(ChangeToRegionalDeciChar("1.5.2", ","), "1.5,2");
    EXPECT_EQ(ChangeToRegionalDeciChar("5,6", "."), "5.6");
    EXPECT_EQ(ChangeToRegionalDeciChar("", ","), "");
    EXPECT_EQ(ChangeToPeriodDeciChar("2"), "2");
    EXPECT_EQ(ChangeToPeriodDeciChar("2.5"), "2.5");
    // Several periods and no comma: the periods are dropped, except one that starts the text, as
    // in ".5.5".
    EXPECT_EQ(ChangeToPeriodDeciChar("2..5"), "25");
    EXPECT_EQ(ChangeToPeriodDeciChar("1.2.3"), "123");
    EXPECT_EQ(ChangeToPeriodDeciChar(".5.5"), ".55");
    EXPECT_EQ(ChangeToPeriodDeciChar("1,5"), "1.5");
    EXPECT_EQ(ChangeToPeriodDeciChar("1,2,3"), "1,2.3");
    EXPECT_EQ(ChangeToPeriodDeciChar("1.234,5"), "1.234.5");
    EXPECT_EQ(ChangeToPeriodDeciChar("1,234.5"), "1,234.5");
}

TEST(AreaGroups, LettersOneByOne)
{
    std::string t = "AB1";
    // The call shortens its argument, and the digit goes as well: only the letters at the start
    // count, so "1A" yields nothing.
    EXPECT_EQ(PopGroupLetter(t), "A");
    EXPECT_EQ(t, "B");
    EXPECT_EQ(PopGroupLetter(t), "B");
    EXPECT_EQ(PopGroupLetter(t), "");
    t = "ab";
    EXPECT_EQ(PopGroupLetter(t), "a");
    EXPECT_EQ(t, "b");
    t = "1A";
    EXPECT_EQ(PopGroupLetter(t), "");
    EXPECT_EQ(t, "");
    t = "";
    EXPECT_EQ(PopGroupLetter(t), "");
    EXPECT_FALSE(HasGroupLetter("   "));
    EXPECT_FALSE(HasGroupLetter("\xC3\x84"));  // Ä
    EXPECT_TRUE(HasGroupLetter("c"));
}

TEST(Paths, NamesAndFolders)
{
    EXPECT_EQ(GetFileBaseName("/p/Plant.qlw"), "Plant");
    // The base name ends at the first period, not the last.
    EXPECT_EQ(GetFileBaseName("/p/Plant.tmp.qlw"), "Plant");
    EXPECT_EQ(GetFileBaseName("/p.q/Plant"), "");
    EXPECT_EQ(GetFileBaseName("/p/Plant"), "Plant");
    EXPECT_EQ(GetFolderPart("/p/Plant.qlw"), "/p");
    EXPECT_EQ(GetFolderPart(""), "");
    EXPECT_EQ(GetFileNamePart("/p/Plant.qlw"), "Plant.qlw");
    EXPECT_EQ(AddTrailingBackslash("/p"), "/p/");
    EXPECT_EQ(AddTrailingBackslash("/p/"), "/p/");
    EXPECT_EQ(GetPathWithoutExtension("/p/Plant.qlw"), "/p/Plant");
}

TEST(Paths, FilesFoundWithoutRegardToCase)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quella-paths-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "Pipe.Dat") << "x";
    // A match returns the spelling on disk; without one the requested name comes back joined to
    // the folder.
    EXPECT_EQ(FindFileNoCase(dir.string(), "PIPE.DAT"), (dir / "Pipe.Dat").string());
    EXPECT_EQ(FindFileNoCase(dir.string(), "Pump.dat"), (dir / "Pump.dat").string());
    EXPECT_TRUE(FileExists((dir / "Pipe.Dat").string()));
    EXPECT_FALSE(FileExists(dir.string()));
    EXPECT_TRUE(FolderExists(dir.string() + "/"));
    KillFileIfExists((dir / "Pipe.Dat").string());
    EXPECT_FALSE(FileExists((dir / "Pipe.Dat").string()));
    // Removing a file that is already gone must do nothing.
    KillFileIfExists((dir / "Pipe.Dat").string());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quella

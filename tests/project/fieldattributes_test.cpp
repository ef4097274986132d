#include <gtest/gtest.h>

#include <string>

#include "project/fieldattributes.h"

namespace quella {
namespace {

class FieldFilters : public ::testing::Test {
protected:
    void SetUp() override { InitFieldAttributes(table); }
    FieldAttributes table;
};

struct NumericCase {
    const char* what;
    NumberField field;
    const char* text;
    int selStart;
    int selLength;
    int key;
    bool accepted;
};

TEST_F(FieldFilters, NumericFilterTable)
{
    FieldAttribute twoDecimals{0, 0, 0, 9999, 2};
    table[NumberField::HoseAllowance] = twoDecimals;  // 0..9999, 2 decimals
    const NumericCase cases[] = {
        {"third decimal at the end", NumberField::HoseAllowance, "12.34", 5, 0, '5', false},
        {"digit at the start", NumberField::HoseAllowance, "12.34", 0, 0, '5', true},
        {"beyond the maximum", NumberField::HoseAllowance, "9999", 4, 0, '9', false},
        {"typed decimals count, not the value", NumberField::HoseAllowance, "1.50", 4, 0, '0', false},
        {"digit into an empty box", NumberField::HoseAllowance, "", 0, 0, '7', true},
        {"separator in the middle leaves 3 decimals", NumberField::HoseAllowance, "1234", 1, 0, '.', false},
        {"separator before the last two", NumberField::HoseAllowance, "1234", 2, 0, '.', true},
        {"second separator", NumberField::HoseAllowance, "1.2", 3, 0, '.', false},
        {"the other separator is refused", NumberField::HoseAllowance, "12", 2, 0, ',', false},
        {"letter", NumberField::HoseAllowance, "12", 2, 0, 'a', false},
        {"exponent form takes no digits", NumberField::HoseAllowance, "1E+03", 5, 0, '1', false},
        {"minus at the start of an elevation", NumberField::ElevationBegin, "12", 0, 0, '-', true},
        {"minus inside an elevation", NumberField::ElevationBegin, "12", 1, 0, '-', false},
        {"second minus", NumberField::ElevationBegin, "-12", 0, 0, '-', false},
        {"minus replacing a selected minus", NumberField::ElevationBegin, "-12", 0, 1, '-', true},
        {"minus in a length", NumberField::Length, "12", 0, 0, '-', false},
        {"no-decimal box refuses a separator", NumberField::NodeNumberBegin, "12", 2, 0, '.', false},
        {"no-decimal box takes it over the whole text", NumberField::NodeNumberBegin, "12", 0, 2, '.', true},
        {"maximum of a K-factor can be typed", NumberField::KFactorBegin, "326.9", 5, 0, '9', true},
        {"just over the K-factor maximum", NumberField::KFactorBegin, "327.0", 5, 0, '1', false},
        {"backspace behind the separator making 15 > 10", NumberField::PipeTypeGroup, "1.5", 2, 0, 8, false},
        {"backspace at the end", NumberField::HoseAllowance, "1.5", 3, 0, 8, true},
        {"backspace over a selection", NumberField::HoseAllowance, "99.99", 0, 5, 8, true},
    };
    table[NumberField::PipeTypeGroup] = FieldAttribute{0, 0, 0, 10, 1};  // a box limited to 10
    for (const auto& c : cases) {
        int key = c.key;
        FilterNumericKeyPress(key, KeyBox{c.text, c.selStart, c.selLength}, table[c.field]);
        EXPECT_EQ(key != 0, c.accepted) << c.what;
    }
}

TEST_F(FieldFilters, OnlyTheDecimalCharacterIsASeparator)
{
    int key = ',';
    FilterNumericKeyPress(key, KeyBox{"12", 2, 0}, table[NumberField::Length], ",");
    EXPECT_EQ(key, ',');
    key = '.';
    FilterNumericKeyPress(key, KeyBox{"12", 2, 0}, table[NumberField::Length], ",");
    EXPECT_EQ(key, 0);
    key = '5';  // "12,3" + "5" has two decimals in a ","-locale
    FilterNumericKeyPress(key, KeyBox{"12,3", 4, 0}, table[NumberField::Length], ",");
    EXPECT_EQ(key, '5');
    key = '5';
    FilterNumericKeyPress(key, KeyBox{"12,34", 5, 0}, table[NumberField::Length], ",");
    EXPECT_EQ(key, 0);
}

// The separator of the other convention, as a German keyboard's "," under a
// "." decimal character types it (or the locale's thousands mark): refused
// wherever it stands, so "1,250" goes in as 1250 and "950,5" never as 950.5.
// The decimal character itself and every other key are the filter's own business.
TEST_F(FieldFilters, TheOtherSeparatorIsRefusedEverywhere)
{
    const struct {
        const char* what;
        const char* text;  // "#" stands for the decimal character
        int selStart, selLength, decimals;
    } cases[] = {
        {"after digits", "950", 3, 0, 2},
        {"into an empty box", "", 0, 0, 2},
        {"over the whole text", "950#5", 0, 5, 2},
        {"over the separator standing", "950#5", 3, 1, 2},
        {"beside a separator standing", "950#5", 5, 0, 2},
        {"into a whole-number box", "12", 2, 0, 0},
    };
    for (const std::string dec : {".", ","}) {
        const int other = dec == "." ? ',' : '.';
        EXPECT_TRUE(IsOtherSeparator(other, dec));
        EXPECT_FALSE(IsOtherSeparator(dec[0], dec));
        EXPECT_FALSE(IsOtherSeparator('7', dec));
        for (const auto& c : cases) {
            std::string text = c.text;
            if (const auto at = text.find('#'); at != std::string::npos) text.replace(at, 1, dec);
            const KeyBox box{text, c.selStart, c.selLength};
            SCOPED_TRACE(std::string(c.what) + " with " + dec);
            const FieldAttribute a{0, 0, 0, 9999, static_cast<std::int16_t>(c.decimals)};
            int key = other;
            FilterNumericKeyPress(key, box, a, dec);
            EXPECT_EQ(key, 0);
            // Where the decimal character would go in, it still does.
            int own = dec[0];
            FilterNumericKeyPress(own, box, a, dec);
            if (c.decimals > 0 && std::string(c.text).find('#') == std::string::npos) {
                EXPECT_EQ(own, dec[0]);
            }
        }
    }
}

// The words of a refused other separator name the decimal character the box
// takes, or that it takes whole numbers.
TEST_F(FieldFilters, TheRefusedSeparatorsWordsNameTheDecimalTaken)
{
    EXPECT_EQ(OtherSeparatorRefusedWords(".", true), "Use '.' for the decimal point here; ',' is not taken.");
    EXPECT_EQ(OtherSeparatorRefusedWords(",", true), "Use ',' for the decimal point here; '.' is not taken.");
    EXPECT_EQ(OtherSeparatorRefusedWords(".", false), "Whole numbers only here; ',' is not taken.");
    EXPECT_EQ(OtherSeparatorRefusedWords(",", false), "Whole numbers only here; '.' is not taken.");
    // Any separator a box of whole numbers refuses is named; a box of decimals
    // tells only the other one, and no other key has words.
    struct Case {
        int key;
        const char* dec;
        bool decimals;
        const char* words;  // nullptr: none
    } cases[] = {
        {'.', ".", false, "Whole numbers only here; '.' is not taken."},
        {',', ",", false, "Whole numbers only here; ',' is not taken."},
        {',', ".", false, "Whole numbers only here; ',' is not taken."},
        {',', ".", true, "Use '.' for the decimal point here; ',' is not taken."},
        {'.', ",", true, "Use ',' for the decimal point here; '.' is not taken."},
        {'.', ".", true, nullptr},
        {'a', ".", false, nullptr},
        {'-', ",", true, nullptr},
    };
    for (const Case& c : cases) {
        const auto words = SeparatorRefusedWords(c.key, c.dec, c.decimals);
        EXPECT_EQ(words.value_or("<none>"), c.words ? c.words : "<none>") << char(c.key) << " under " << c.dec;
    }
}

// A limit rounded inward to the decimals shown: one already on them stays
// (every limit of the table, though a Single holds it inexactly), and one
// between them goes inward, however large it is.
TEST_F(FieldFilters, LimitsRoundInwardOnlyWhenBetweenTheDecimals)
{
    for (const FieldAttribute& a : table.number) {
        EXPECT_EQ(static_cast<float>(RoundLimitInward(a.Min, a.Decimals, true)), a.Min) << a.Min;
        EXPECT_EQ(static_cast<float>(RoundLimitInward(a.Max, a.Decimals, false)), a.Max) << a.Max;
    }
    const struct {
        double value;
        int decimals;
        bool isMinimum;
        double rounded;
    } cases[] = {
        {-9999 * 6.894757293168, 2, true, -68940.67},  // the pump curve's minimum in kPa
        {9999 * 6.894757293168, 2, false, 68940.67},
        {-3276.5 * 0.3048, 2, true, -998.67},
        {99999.99f * 6.894757293168, 2, false, 689475.67},  // the Single 99999.9921875
        {1e7 + 0.004, 2, false, 1e7},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RoundLimitInward(c.value, c.decimals, c.isMinimum), c.rounded, 1e-9) << c.value;
}

TEST_F(FieldFilters, TextFilterCountsCharactersAfterTheKey)
{
    const TextFieldAttribute six = table[TextField::AreaGroupBegin];
    int key = 'x';
    FilterTextKeyPress(key, KeyBox{"abcdef", 6, 0}, six);
    EXPECT_EQ(key, 0);
    key = 'x';
    FilterTextKeyPress(key, KeyBox{"abcdef", 2, 1}, six);  // replaces one
    EXPECT_EQ(key, 'x');
    key = 8;
    FilterTextKeyPress(key, KeyBox{"abcdefg", 7, 0}, six);
    EXPECT_EQ(key, 8);
    key = 0xE9;  // é is one character, two bytes
    FilterTextKeyPress(key, KeyBox{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, 0}, six);
    EXPECT_EQ(key, 0xE9);
}

TEST_F(FieldFilters, PipeMaterialFilter)
{
    struct Case {
        const char* text;
        int s, l, key, expected;
    } cases[] = {
        {"", 0, 0, 'm', 'M'},                         // device letter into an empty box
        {"12", 0, 2, 'b', 'B'},                       // replacing the whole text
        {"12", 2, 0, 'm', 0},                         // a letter cannot extend a number
        {"12", 2, 0, '3', 0},                         // 123 exceeds 50
        {"4", 1, 0, '9', '9'},                        // 49
        {"", 0, 0, '0', 0},                           // no leading zero
        {"5", 1, 0, '0', '0'},                        // 50
        {"", 0, 0, 'x', 0},                           // not a device letter
        {"", 0, 0, '-', 0},     {"M", 1, 0, '1', 0},  // digits only extend a number
        {"12", 2, 0, 8, 8},
    };
    for (const auto& c : cases) {
        int key = c.key;
        std::int16_t changed = 0;
        FilterPipeMaterialKeyPress(key, KeyBox{c.text, c.s, c.l}, table, changed);
        EXPECT_EQ(key, c.expected) << c.text << " + " << static_cast<char>(c.key);
        EXPECT_EQ(changed, c.expected ? -1 : 0) << c.text;
    }
}

TEST_F(FieldFilters, LimitAndDigitFilters)
{
    EXPECT_EQ(LimitKeyPressToMaxValue('6', KeyBox{"5", 1, 0}, 50), 0);     // 56
    EXPECT_EQ(LimitKeyPressToMaxValue('6', KeyBox{" 5", 0, 0}, 70), '6');  // 65: typed in front of the trimmed text
    EXPECT_EQ(LimitKeyPressToMaxValue('9', KeyBox{"12", 0, 2}, 50), '9');
    EXPECT_EQ(LimitKeyPressToMaxValue(8, KeyBox{"99", 2, 0}, 1), 8);
    EXPECT_EQ(FilterDigitKey('7'), '7');
    EXPECT_EQ(FilterDigitKey('-'), '-');
    EXPECT_EQ(FilterDigitKey('.'), 0);
}

TEST_F(FieldFilters, RangeHints)
{
    EXPECT_EQ(NumericRangeHint(FieldAttribute{0, 0, 0, 9999, 2}), "Range: 0.00 to 9,999.00");
    EXPECT_EQ(TextLengthHint(table[TextField::ProjectText]), "Range: Up to 40 characters");
    EXPECT_EQ(NumericRangeHint(table[NumberField::ElevationBegin]), "Range: -3,276.5 to 3,276.5");
    EXPECT_EQ(NumericRangeHint(table[NumberField::KFactorBegin]), "Range: 0.00 to 326.99");
    EXPECT_EQ(NumericRangeHint(table[NumberField::MaximumIterations]), "Range: 1 to 1,000,000");
    EXPECT_EQ(NumericRangeHint(table[NumberField::PressureImbalance]), "Range: 0.0000001 to 1.0000000");
    EXPECT_EQ(NumericRangeHint(FieldAttribute{0, 0, 0, 9999, 2}, ","), "Range: 0,00 to 9.999,00");
    EXPECT_EQ(NumericRangeText(FieldAttribute{1 | 4, 0, 0, 99, 0}), "1% to 100%");
}

// A bound that falls between the decimals shown (a limit in another unit) is
// rounded inward, so the hint names values the box takes.
TEST_F(FieldFilters, RangeHintsRoundConvertedBoundsInward)
{
    const struct {
        float min, max;
        int decimals;
        const char* hint;
    } cases[] = {
        {0.09290304f, 9290.2117f, 2, "Range: 0.10 to 9,290.21"},    // 1 to 99999 ft² in m²
        {0.09290304f, 9290.2117f, 3, "Range: 0.093 to 9,290.212"},  // the float the maximum is held in
        {-998.6772f, 998.6772f, 1, "Range: -998.6 to 998.6"},       // ±3276.5 ft in m
        {0.68947573f, 3447.3787f, 0, "Range: 1 to 3,447"},          // 0.1 to 500 psi in kPa
        {-2.5f, 2.5f, 1, "Range: -2.5 to 2.5"},                     // already on the decimals
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumericRangeHint(FieldAttribute{0, 0, c.min, c.max, static_cast<std::int16_t>(c.decimals)}), c.hint)
            << c.min << " to " << c.max;
}

TEST_F(FieldFilters, TableHoldsEqualRecordsForBothEndsOfARow)
{
    for (auto [b, e] : {std::pair{NumberField::KFactorBegin, NumberField::KFactorEnd},
                        {NumberField::ElevationBegin, NumberField::ElevationEnd},
                        {NumberField::NodeNumberBegin, NumberField::NodeNumberEnd}}) {
        EXPECT_EQ(table[b].Min, table[e].Min);
        EXPECT_EQ(table[b].Max, table[e].Max);
        EXPECT_EQ(table[b].Decimals, table[e].Decimals);
    }
    EXPECT_EQ(table[NumberField::MeterLoss].Max, 99999.99f);
    EXPECT_EQ(table[TextField::Comment].MaxLength, 200);
}

TEST(FieldHelpers, DoubleAmpersandsAndComboSearch)
{
    EXPECT_EQ(DoubleAmpersands("A&B&&C"), "A&&B&&&&C");
    const std::vector<std::string> items{"Wet ", "Dry", "Wet"};
    EXPECT_EQ(FindComboItemIndex(items, " Wet"), 0);  // a match at 0 is a match
    EXPECT_EQ(FindComboItemIndex(items, "Dry"), 1);
    EXPECT_EQ(FindComboItemIndex(items, "Deluge"), std::nullopt);
}

}  // namespace
}  // namespace quella

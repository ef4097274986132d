/*
 * Checks which keys, deletions and pastes a pipe-row box accepts. A RowKeyContext says what kind
 * of field the box is, its limits, the decimal character and the row's material; a BoxText gives
 * the text, caret and selection. FilterRowKey turns these and one key into a verdict with the new
 * text and caret, and a table runs it one row per test. Deletion and pasting have their own
 * functions and tests, built on the same contexts.
 */
#include <gtest/gtest.h>

#include "project/row_keys.h"

namespace quella::pipedata {
namespace {

// The limits go in as minimum, maximum and decimals. The kind set here takes digits without asking
// for a material, so the material text is left at its default.
RowKeyContext number(float min, float max, int decimals, const char* dec = ".")
{
    RowKeyContext c;
    c.kind = RowFieldKind::NodeValue;
    c.limits = {min, max, decimals};
    c.decimalChar = dec;
    return c;
}

// Built on number(), so the decimal character is the point. The material defaults to 7 because a
// diameter or length refuses digits while the row has no material, which would hide the rule a
// case is about.
RowKeyContext ofKind(RowFieldKind kind, float min, float max, int decimals, const char* material = "7")
{
    RowKeyContext c = number(min, max, decimals);
    c.kind = kind;
    c.materialText = material;
    return c;
}

// The negative minimum is what lets a minus sign in at the front; a number field starting from 0
// refuses it.
const RowKeyContext elevation = number(-3276.5f, 3276.5f, 1);
const RowKeyContext diameter = ofKind(RowFieldKind::Diameter, 0, 32, 3);
const RowKeyContext length = ofKind(RowFieldKind::Length, 0, 9999.99f, 2, "12");
const RowKeyContext kfactor = ofKind(RowFieldKind::KFactor, 0, 326.99f, 2);

struct KeyCase {
    const char* name;
    RowKeyContext context;
    // Text, then caret, then the length of the selection from the caret on: 12.5 with 2 and 1 has
    // its point selected.
    BoxText box;
    int key;
    // Told and NeedsMaterial do not take the key either, but they come with a message for the
    // user.
    KeyVerdict verdict;
    const char* text;  // the box's text after an accepted key
    // Counted in characters from the front. Rows whose key is not taken put 0 here, and it is not
    // compared.
    int caret;
};

class RowKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RowKeyTable, Outcome)
{
    const KeyCase& c = GetParam();
    const KeyOutcome out = FilterRowKey(c.context, c.box, c.key);
    // A wrong verdict ends the test here, since text and caret are compared just for a key that
    // changes the box.
    ASSERT_EQ(out.verdict, c.verdict);
    if (c.verdict == KeyVerdict::Accepted || c.verdict == KeyVerdict::KFactorWord) {
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.caret, c.caret);
    }
}

// A second point replaces the first: at the end of 12.5 it gives "125.", while 3276.5 would become
// 32765, over the maximum. At 1 in 1234.5 it would give 1.2345, too many decimals, yet at the
// front of 12 it goes in although .12 has two. Backspace at 5 in 3276.5 removes the point and
// fails on 32765 too. In a diameter 12.5 refuses a point at the front, as 125 without it is over
// 32, while 1.5, at 15, gives .15. An area group ends at six letters, fittings at ten characters.
const KeyCase keyCases[] = {
    {"SeparatorMovesToTheCaret", elevation, {"12.5", 4, 0}, '.', KeyVerdict::Accepted, "125.", 4},
    {"SeparatorOverMaximum", elevation, {"3276.5", 6, 0}, '.', KeyVerdict::Refused, "", 0},
    {"SeparatorTooManyDecimals", elevation, {"1234.5", 1, 0}, '.', KeyVerdict::Refused, "", 0},
    {"SeparatorAtTheFrontAlwaysGoesIn", elevation, {"12", 0, 0}, '.', KeyVerdict::Accepted, ".12", 1},
    {"SeparatorIntoEmptyBox", elevation, {"", 0, 0}, '.', KeyVerdict::Accepted, ".", 1},
    // Only the locale's decimal character: the other convention's separator is refused.
    {"WrongSeparator", elevation, {"12", 2, 0}, ',', KeyVerdict::Refused, "", 0},
    {"CommaLocaleRefusesPeriod", number(0, 3250, 1, ","), {"12", 2, 0}, '.', KeyVerdict::Refused, "", 0},
    {"OtherSeparatorBesideOneStanding", elevation, {"12.5", 4, 0}, ',', KeyVerdict::Refused, "", 0},
    {"OtherSeparatorOverTheOneStanding", elevation, {"12.5", 2, 1}, ',', KeyVerdict::Refused, "", 0},
    {"OtherSeparatorIntoAnEmptyBox", elevation, {"", 0, 0}, ',', KeyVerdict::Refused, "", 0},
    {"OtherSeparatorInALength", length, {"3", 1, 0}, ',', KeyVerdict::Refused, "", 0},
    {"CommaLocaleTakesComma", number(0, 3250, 1, ","), {"12", 2, 0}, ',', KeyVerdict::Accepted, "12,", 3},
    {"BackspaceOverMaximum", elevation, {"3276.5", 5, 0}, 8, KeyVerdict::Refused, "", 0},
    {"BackspaceSelection", elevation, {"3276.5", 0, 6}, 8, KeyVerdict::Accepted, "", 0},
    {"MinusAtTheFront", elevation, {"12", 0, 0}, '-', KeyVerdict::Accepted, "-12", 1},
    {"MinusNotAtTheFront", elevation, {"12", 1, 0}, '-', KeyVerdict::Refused, "", 0},
    {"MinusWhereMinimumIsZero", number(0, 3276.5f, 2), {"", 0, 0}, '-', KeyVerdict::Refused, "", 0},
    {"DigitOverMaximum", number(0, 3250, 1), {"325", 3, 0}, '1', KeyVerdict::Refused, "", 0},
    {"DigitAtMaximum", number(0, 3250, 1), {"325", 3, 0}, '0', KeyVerdict::Accepted, "3250", 4},
    {"DigitTooManyDecimals", elevation, {"1.5", 3, 0}, '2', KeyVerdict::Refused, "", 0},
    {"Letter", elevation, {"1", 1, 0}, 'A', KeyVerdict::Refused, "", 0},
    {"DiameterDigitInTheMiddle", diameter, {"1.5", 1, 0}, '2', KeyVerdict::Accepted, "12.5", 2},
    {"DiameterDigitAtTheEnd", diameter, {"1.5", 3, 0}, '2', KeyVerdict::Accepted, "1.52", 4},
    {"DiameterSeparatorSecondTestAtEnd", diameter, {"12.5", 4, 0}, '.', KeyVerdict::Refused, "", 0},
    {"DiameterSeparatorSecondTestAtStart", diameter, {"12.5", 0, 0}, '.', KeyVerdict::Refused, "", 0},
    {"DiameterSeparatorAtStart", diameter, {"1.5", 0, 0}, '.', KeyVerdict::Accepted, ".15", 1},
    {"DiameterBackspace", diameter, {"2.5", 1, 0}, 8, KeyVerdict::Accepted, ".5", 0},
    {"DiameterWholeSelectedLetter", diameter, {"2.5", 0, 3}, 'A', KeyVerdict::Refused, "", 0},
    {"DiameterWholeSelectedDigit", diameter, {"2.5", 0, 3}, '7', KeyVerdict::Accepted, "7", 1},
    {"DiameterMaterialAbove50",
     ofKind(RowFieldKind::Diameter, 0, 32, 3, "60"),
     {"", 0, 0},
     '1',
     KeyVerdict::Refused,
     "",
     0},
    {"DiameterNoMaterial",
     ofKind(RowFieldKind::Diameter, 0, 32, 3, ""),
     {"", 0, 0},
     '1',
     KeyVerdict::NeedsMaterial,
     "",
     0},
    {"DiameterNoMaterialBackspace",
     ofKind(RowFieldKind::Diameter, 0, 32, 3, ""),
     {"2", 1, 0},
     8,
     KeyVerdict::Refused,
     "",
     0},
    {"DiameterDeviceRow",
     ofKind(RowFieldKind::Diameter, 0, 32, 3, "M"),
     {"", 0, 0},
     '1',
     KeyVerdict::NeedsMaterial,
     "",
     0},
    {"LengthSeparator", length, {"12.34", 4, 0}, '.', KeyVerdict::Accepted, "123.4", 4},
    {"LengthNoMaterial",
     ofKind(RowFieldKind::Length, 0, 9999.99f, 2, ""),
     {"", 0, 0},
     '5',
     KeyVerdict::NeedsMaterial,
     "",
     0},
    {"LengthMaterialZero",
     ofKind(RowFieldKind::Length, 0, 9999.99f, 2, "0"),
     {"", 0, 0},
     '5',
     KeyVerdict::NeedsMaterial,
     "",
     0},
    {"LengthPumpRow",
     ofKind(RowFieldKind::Length, 0, 9999.99f, 2, "P"),
     {"", 0, 0},
     '5',
     KeyVerdict::NeedsMaterial,
     "",
     0},
    {"LengthNoMaterialBackspace",
     ofKind(RowFieldKind::Length, 0, 9999.99f, 2, ""),
     {"12", 2, 0},
     8,
     KeyVerdict::Accepted,
     "1",
     1},
    {"KFactorDefault", kfactor, {"5.6", 1, 0}, 'D', KeyVerdict::KFactorWord, "Dflt", 4},
    {"KFactorInactive", kfactor, {"5.6", 3, 0}, 'I', KeyVerdict::KFactorWord, "Inact", 5},
    {"KFactorNone", kfactor, {"", 0, 0}, 'N', KeyVerdict::KFactorWord, "None", 4},
    {"KFactorOtherLetter", kfactor, {"5.6", 3, 0}, 'X', KeyVerdict::Refused, "", 0},
    {"KFactorMaximumItself", kfactor, {"326.9", 5, 0}, '9', KeyVerdict::Accepted, "326.99", 6},
    // The locale's separator is told, so the digits typed next do not run on; the other is a grouping mark.
    {"NodeNumberSeparator", ofKind(RowFieldKind::NodeNumber, 0, 9999, 0), {"21", 2, 0}, '.', KeyVerdict::Told, "", 0},
    {"NodeNumberOtherSeparator",
     ofKind(RowFieldKind::NodeNumber, 0, 9999, 0),
     {"21", 2, 0},
     ',',
     KeyVerdict::Refused,
     "",
     0},
    {"NodeNumberDigit",
     ofKind(RowFieldKind::NodeNumber, 0, 9999, 0),
     {"12", 2, 0},
     '0',
     KeyVerdict::Accepted,
     "120",
     3},
    {"NodeNumberOver9999",
     ofKind(RowFieldKind::NodeNumber, 0, 9999, 0),
     {"9999", 4, 0},
     '0',
     KeyVerdict::Refused,
     "",
     0},
    {"AreaGroupDigit", ofKind(RowFieldKind::AreaGroup, 0, 0, 0), {"A", 1, 0}, '1', KeyVerdict::Refused, "", 0},
    {"AreaGroupLowerCase", ofKind(RowFieldKind::AreaGroup, 0, 0, 0), {"A", 1, 0}, 'b', KeyVerdict::Accepted, "AB", 2},
    {"AreaGroupSeventh", ofKind(RowFieldKind::AreaGroup, 0, 0, 0), {"ABCDEF", 6, 0}, 'G', KeyVerdict::Refused, "", 0},
    {"MaterialPumpIntoEmpty", ofKind(RowFieldKind::Material, 1, 50, 0), {"", 0, 0}, 'P', KeyVerdict::Accepted, "P", 1},
    {"MaterialPumpBehindDigit", ofKind(RowFieldKind::Material, 1, 50, 0), {"1", 1, 0}, 'P', KeyVerdict::Refused, "", 0},
    {"MaterialLeadingZero", ofKind(RowFieldKind::Material, 1, 50, 0), {"", 0, 0}, '0', KeyVerdict::Refused, "", 0},
    {"MaterialOver50", ofKind(RowFieldKind::Material, 1, 50, 0), {"5", 1, 0}, '5', KeyVerdict::Refused, "", 0},
    // A material number is whole: its separator is told, as a node number's is.
    {"MaterialSeparator", ofKind(RowFieldKind::Material, 1, 50, 0), {"2", 1, 0}, '.', KeyVerdict::Told, "", 0},
    {"MaterialLowerCaseLetter",
     ofKind(RowFieldKind::Material, 1, 50, 0),
     {"", 0, 0},
     'm',
     KeyVerdict::Accepted,
     "M",
     1},
    {"PipeTypeMinus", ofKind(RowFieldKind::PipeType, 0, 10, 0), {"", 0, 0}, '-', KeyVerdict::Refused, "", 0},
    {"PipeTypeSeparator", ofKind(RowFieldKind::PipeType, 0, 10, 0), {"1", 1, 0}, '.', KeyVerdict::Refused, "", 0},
    {"PipeTypeTen", ofKind(RowFieldKind::PipeType, 0, 10, 0), {"1", 1, 0}, '0', KeyVerdict::Accepted, "10", 2},
    {"PipeTypeEleven", ofKind(RowFieldKind::PipeType, 0, 10, 0), {"1", 1, 0}, '1', KeyVerdict::Refused, "", 0},
    {"FittingsUnknownLetter",
     ofKind(RowFieldKind::StandardFittings, 0, 0, 0),
     {"2E", 2, 0},
     'X',
     KeyVerdict::Refused,
     "",
     0},
    {"FittingsEleventh",
     ofKind(RowFieldKind::StandardFittings, 0, 0, 0),
     {"2E3T4L5B6G", 10, 0},
     'C',
     KeyVerdict::Refused,
     "",
     0},
    {"FittingsLetter",
     ofKind(RowFieldKind::StandardFittings, 0, 0, 0),
     {"2E", 2, 0},
     'T',
     KeyVerdict::Accepted,
     "2ET",
     3},
};

// GoogleTest builds test names from these and wants them unique and free of blanks, so a new row
// needs a name of letters and digits that no other row has.
INSTANTIATE_TEST_SUITE_P(RowFields, RowKeyTable, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(RowKeyTest, MaterialMessagesAndTheWhiteDiameter)
{
    EXPECT_EQ(FilterRowKey(ofKind(RowFieldKind::Length, 0, 9999.99f, 2, ""), {"", 0, 0}, '5').message,
              "Select pipe material before entering pipe length.");
    EXPECT_EQ(FilterRowKey(ofKind(RowFieldKind::Diameter, 0, 32, 3, ""), {"", 0, 0}, '5').message,
              "A pipe material must be chosen for this pipe before a diameter can be entered.");
    // Backspace leaves 1.2 and the digit after it makes 1.25; both results ask for the white box.
    // A point typed behind 1 does not.
    EXPECT_TRUE(FilterRowKey(diameter, {"1.25", 4, 0}, 8).whiten);
    EXPECT_TRUE(FilterRowKey(diameter, {"1.2", 3, 0}, '5').whiten);
    EXPECT_FALSE(FilterRowKey(diameter, {"1", 1, 0}, '.').whiten);
    // The range in the message repeats the context's limits, with a thousands separator in 9,999.
    EXPECT_EQ(FilterRowKey(ofKind(RowFieldKind::NodeNumber, 0, 9999, 0), {"21", 2, 0}, '.').message,
              "This entry takes whole numbers only.  Range: 0 to 9,999");
}

TEST(RowKeyTest, DeleteHoldsTheRestAgainstTheMaximum)
{
    // Delete takes the character behind the caret, or the selection if there is one. Here that is
    // the point, and the joined digits are over the maximum.
    EXPECT_FALSE(DeleteKeyAllowed(elevation, {"3276.5", 4, 0}));  // 32765
    EXPECT_TRUE(DeleteKeyAllowed(elevation, {"12.5", 2, 0}));     // 125
    EXPECT_TRUE(DeleteKeyAllowed(elevation, {"-3276.5", 5, 0}));  // below the minimum is left to leaving
    EXPECT_TRUE(DeleteKeyAllowed(elevation, {"3276.5", 4, 2}));   // 3276
    EXPECT_FALSE(DeleteKeyAllowed(kfactor, {"326.99", 3, 2}));    // 3269
    // Without its D the word is no number, so there is nothing to hold against the maximum.
    EXPECT_TRUE(DeleteKeyAllowed(kfactor, {"Dflt", 0, 1}));
    // The caret is at the end, so nothing would be removed and the key is let through.
    EXPECT_TRUE(DeleteKeyAllowed(elevation, {"99", 2, 0}));
    EXPECT_TRUE(DeleteKeyAllowed(ofKind(RowFieldKind::NodeNumber, 0, 9999, 0), {"12", 0, 0}));
}

TEST(RowKeyTest, PasteIsAllOrNothing)
{
    const RowKeyContext flow = number(0, 3250, 1);
    // 4, 40 and 400 would each fit, but 4000 is over 3250, and no shorter part is kept.
    EXPECT_FALSE(TryPaste(flow, {"", 0, 0}, "4000").has_value());
    const auto ok = TryPaste(flow, {"", 0, 0}, "3250");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->text, "3250");
    EXPECT_EQ(ok->caret, 4);
    // One digit spoils the whole text: the letters before it are not kept, though alone they go in
    // as capitals.
    EXPECT_FALSE(TryPaste(ofKind(RowFieldKind::AreaGroup, 0, 0, 0), {"", 0, 0}, "ab1").has_value());
    const auto group = TryPaste(ofKind(RowFieldKind::AreaGroup, 0, 0, 0), {"", 0, 0}, "ab");
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->text, "AB");
    // The selection is replaced by the pasted text.
    const auto over = TryPaste(flow, {"1234", 1, 2}, "0");
    ASSERT_TRUE(over.has_value());
    // The selection takes 23 out of 1234, and the 0 goes in between 1 and 4.
    EXPECT_EQ(over->text, "104");
    // Typing D writes this word, but as pasted text it is refused.
    EXPECT_FALSE(TryPaste(kfactor, {"", 0, 0}, "Dflt").has_value());
    // A typed point gets a message in this field; a pasted 12.5 is refused whole, not cut to 12.
    EXPECT_FALSE(TryPaste(ofKind(RowFieldKind::NodeNumber, 0, 9999, 0), {"", 0, 0}, "12.5").has_value());
    // Empty text gives no result rather than the box as it was.
    EXPECT_FALSE(TryPaste(flow, {"", 0, 0}, "").has_value());
    // Both checks below use the same limits, so the difference comes from the kind alone: a device
    // loss takes the word Curve, a node value does not.
    RowKeyContext loss = number(0, 99999.99f, 2);
    loss.kind = RowFieldKind::DeviceLoss;
    ASSERT_TRUE(TryPaste(loss, {"", 0, 0}, "Curve").has_value());
    EXPECT_FALSE(TryPaste(number(0, 99999.99f, 2), {"", 0, 0}, "Curve").has_value());
}

}  // namespace
}  // namespace quella::pipedata

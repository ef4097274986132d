/*
 * Checks the rules behind the boxes of the project data window without opening a window. A number
 * goes out through FormatGpdValue and comes back through the key filter, then GpdValueToStore,
 * then SetGpdValue, and each stage may refuse it. GpdField describes a box, and its limits member
 * picks the row of the attribute table that the filters compare with. The remaining tests cover
 * what surrounds the boxes: the default material copied into free pipe slots, the Enter and arrow
 * order, help keys and the discharge captions.
 */
#include "projectdata/core/projectdatafields.h"

#include <gtest/gtest.h>

#include <set>

#include "project/dischargewording.h"
#include "project/numbers.h"

namespace quella {
namespace {

// Returns a freshly filled attribute table by value, so no test sees changes made by another.
FieldAttributes Table()
{
    FieldAttributes t;
    InitFieldAttributes(t);
    return t;
}

TEST(GpdFieldsTest, DisplayFormatsShowWholeNumbersWithoutDecimals)
{
    struct Case {
        GpdNumber field;
        double shown;
        const char* dec;
        const char* text;
    } cases[] = {
        {GpdNumber::InsideHoseAllowance, 250, ".", "250"},
        {GpdNumber::InsideHoseAllowance, 250.5, ".", "250.5"},
        {GpdNumber::InsideHoseAllowance, 250.126, ".", "250.13"},
        {GpdNumber::AreaOfOperation, 1500, ".", "1500"},
        {GpdNumber::MinimumDensity, 0.123456, ".", "0.1235"},
        {GpdNumber::MinimumDensity, 0.15, ".", "0.15"},
        {GpdNumber::MinimumDensity, 1, ".", "1"},
        {GpdNumber::CalculatedPressure, 45, ".", "45.0"},
        {GpdNumber::CalculatedPressure, 64.2876, ".", "64.29"},
        {GpdNumber::CalculatedPressure, 64.2876, ",", "64,29"},
        {GpdNumber::HydrantElevation, 12.5, ",", "12,5"},
        {GpdNumber::AreaOfOperation, 12, ",", "12"},
        {GpdNumber::TestStatic1, 0, ".", "0"},
        {GpdNumber::ExteriorHoseFlow, 1892.705, ".", "1893"},
        {GpdNumber::TemperatureRating, 68.333, ".", "68"},
        {GpdNumber::LaborRate, 12.5f, ",", "12,5"},
        {GpdNumber::DefaultPipeMaterial, 7, ".", "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGpdValue(GpdField(c.field), c.shown, c.dec), c.text) << static_cast<int>(c.field);
}

// The text is parsed, converted by toBase and then tested; no value means the record keeps what it
// had. Worked through for the temperature: (68.4 + 17.7777777777778) * 1.8 = 155.12, stored as
// 155. An empty text means 0 for some fields and no change for others, and the calculated flow
// takes nothing from an edit.
TEST(GpdFieldsTest, WhatAnEditStores)
{
    const auto same = [](double v) { return v; };
    const auto metres = [](double m2) { return m2 * 10.7639104167097; };
    struct Case {
        GpdNumber field;
        const char* text;
        std::function<double(double)> toBase;
        std::optional<double> stored;
    } cases[] = {
        {GpdNumber::AreaOfOperation, "2500", same, 2500.0},
        {GpdNumber::AreaOfOperation, "100", metres, 1076.39104167097},
        // An empty or too small area keeps the member: nothing calculates with 0.
        {GpdNumber::AreaOfOperation, "", same, std::nullopt},
        {GpdNumber::AreaOfOperation, "0", same, std::nullopt},
        {GpdNumber::MaxAreaPerSprinkler, "0.5", same, std::nullopt},
        {GpdNumber::InRackAllowance, "", same, 0.0},
        {GpdNumber::MinimumDensity, "", same, 0.0},
        {GpdNumber::TestStatic1, "45.5", same, 45.5},
        // Temperature: whole degrees Fahrenheit, 0 to 999 only.
        {GpdNumber::TemperatureRating, "68.4", [](double c) { return (c + 17.7777777777778) * 1.8; }, 155.0},
        {GpdNumber::TemperatureRating, "1000", same, std::nullopt},
        {GpdNumber::TemperatureRating, "", same, 0.0},
        {GpdNumber::ExteriorHoseFlow, "", same, 0.0},
        {GpdNumber::ExteriorHoseFlow, "750", same, 750.0},
        {GpdNumber::DefaultPipeMaterial, "7", same, 7.0},
        {GpdNumber::DefaultPipeMaterial, "", same, std::nullopt},
        {GpdNumber::CalculatedFlow, "12", same, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = GpdValueToStore(GpdField(c.field), c.text, ".", c.toBase);
        // Stops the test when only one side holds a value, so both can be read below.
        ASSERT_EQ(v.has_value(), c.stored.has_value()) << c.text;
        if (v) {
            EXPECT_NEAR(*v, *c.stored, 1e-6) << c.text;
        }
    }
}

// SetGpdValue writes through to members of different types. An indexed field must reach its own
// array element alone, and a number the member cannot hold leaves it unchanged instead of wrapping
// round.
TEST(GpdFieldsTest, MembersKeepTheirTypes)
{
    SystemDataRecord s;
    SetGpdValue(s, GpdNumber::TestStatic1, 45.5);
    EXPECT_FLOAT_EQ(s.TestStaticPressure[1], 45.5f);
    EXPECT_FLOAT_EQ(s.TestStaticPressure[0], 0.0f);
    SetGpdValue(s, GpdNumber::TemperatureRating, 154.5);  // half to even
    EXPECT_EQ(s.TemperatureRating, 154);
    SetGpdValue(s, GpdNumber::ExteriorHoseFlow, 40000);  // beyond an Integer: kept
    EXPECT_EQ(s.ExteriorHoseFlow, 0);
    // 3 fits float and integer members exactly, so one value can make the round trip through each
    // field and show a getter and setter that disagree.
    for (const auto& f : GpdNumberFields()) {
        SetGpdValue(s, f.id, 3);
        EXPECT_DOUBLE_EQ(GetGpdValue(s, f.id), 3) << f.box;
    }
}

// The third argument is true for a lower limit, which rounds up, and false for an upper one.
// Rounded to nearest, 0.0929 would be hinted as 0.09, a number below the limit itself; rounding up
// gives 0.1, or 0.093 with three decimals.
TEST(GpdFieldsTest, ShownLimitsRoundInward)
{
    const auto& area = GpdField(GpdNumber::AreaOfOperation);
    EXPECT_DOUBLE_EQ(ShownLimit(area, 1.0, true), 1.0);
    EXPECT_DOUBLE_EQ(ShownLimit(area, 0.09290304, true), 0.1);
    EXPECT_DOUBLE_EQ(ShownLimit(area, 9290.3, false), 9290.3);
    EXPECT_DOUBLE_EQ(ShownLimit(GpdField(GpdNumber::HydrantElevation), -998.63, true), -998.63);
    // In another unit a box keeps, shows and limits to the decimals of its range:
    // 1 ft² is 0.093 m², hinted, set on leaving and shown again as that.
    const auto& maxArea = GpdField(GpdNumber::MaxAreaPerSprinkler);
    EXPECT_DOUBLE_EQ(ShownLimit(maxArea, 0.09290304, true), 0.1);
    EXPECT_DOUBLE_EQ(ShownLimit(maxArea, 0.09290304, true, 3), 0.093);
    EXPECT_EQ(FormatGpdValue(maxArea, 0.09290304, ".", 3), "0.093");
    EXPECT_EQ(FormatGpdValue(maxArea, 0.093, ",", 3), "0,093");
    EXPECT_EQ(FormatGpdValue(maxArea, 0.09290304, "."), "0.09") << "in the record's unit, the display as it is";
    EXPECT_EQ(FormatGpdValue(GpdField(GpdNumber::TemperatureRating), 68.3, ".", 3), "68") << "a whole-number display";
}

// Types a text key by key through the field's filter, as a user would.
std::string Typed(GpdNumber id, const std::string& keys, const std::string& dec = ".", std::string start = "")
{
    const FieldAttributes t = Table();
    const auto& f = GpdField(id);
    KeyBox box{std::move(start), 0, 0};
    // The caret starts behind the given text, where a user would go on typing.
    box.selStart = static_cast<int>(box.text.size());
    for (char ch : keys) {
        int key = static_cast<unsigned char>(ch);
        FilterGpdKeyPress(f, key, box, t[f.limits], t[f.limits], dec);
        // The filter refuses a key by setting it to 0. The key is then skipped and typing goes on
        // with the next one, so a refused separator lets the digits around it run together.
        if (key == 0) continue;
        box.text = TextAfterKey(box, key);
        box.selStart += 1;
    }
    return box.text;
}

// Each key is judged by the text it would produce. In 12.345 the 5 would be a third decimal; in
// 99999 the last 9 would pass the upper limit; in 999.01 the 1 is refused while 999.0 still
// stands. Whole-number fields drop the separator, so 12.5 becomes 125.
TEST(GpdFieldsTest, KeyFiltersOfTheFields)
{
    EXPECT_EQ(Typed(GpdNumber::InsideHoseAllowance, "12.345"), "12.34");
    EXPECT_EQ(Typed(GpdNumber::InsideHoseAllowance, "99999"), "9999");
    // The other convention's separator is refused: "1,250" is 1250, never 1.25.
    EXPECT_EQ(Typed(GpdNumber::InsideHoseAllowance, "1,250"), "1250");
    EXPECT_EQ(Typed(GpdNumber::InsideHoseAllowance, "1.250", ","), "1250");
    EXPECT_EQ(Typed(GpdNumber::InsideHoseAllowance, "1,5", ","), "1,5");
    // The default K-factor's separator goes through the filter too.
    EXPECT_EQ(Typed(GpdNumber::DefaultKFactor, "5.6."), "5.6");
    EXPECT_EQ(Typed(GpdNumber::AreaOfOperation, "12.5"), "125");
    EXPECT_EQ(Typed(GpdNumber::TemperatureRating, "-40"), "40");
    EXPECT_EQ(Typed(GpdNumber::ExteriorHoseFlow, "7.5"), "75");
    EXPECT_EQ(Typed(GpdNumber::OtherMaterialCosts, "999.01"), "999.0");
    EXPECT_EQ(Typed(GpdNumber::OtherLaborHours, "999.99"), "999.99");
    // The material: no leading zero, nothing above 50, digits only.
    EXPECT_EQ(Typed(GpdNumber::DefaultPipeMaterial, "0"), "");
    EXPECT_EQ(Typed(GpdNumber::DefaultPipeMaterial, "51"), "5");
    EXPECT_EQ(Typed(GpdNumber::DefaultPipeMaterial, "a-.,4"), "4");
    EXPECT_EQ(Typed(GpdNumber::DefaultPipeMaterial, "50"), "50");
    EXPECT_EQ(Typed(GpdNumber::CalculatedPressure, "5"), "");
}

TEST(GpdFieldsTest, KFactorSeparatorCannotLeadThreeDecimals)
{
    const FieldAttributes t = Table();
    const auto& f = GpdField(GpdNumber::DefaultKFactor);
    int key = '.';
    // The caret is in front of 326, so the point would make .326 out of it, with more decimals
    // than the field takes.
    FilterGpdKeyPress(f, key, {"326", 0, 0}, t[f.limits], t[f.limits], ".");
    EXPECT_EQ(key, 0);
}

TEST(GpdFieldsTest, DeleteAndBackspaceGuards)
{
    const FieldAttributes t = Table();
    // Asks whether Delete may go ahead for a given text, caret and selection length.
    const auto allowed = [&](GpdNumber id, KeyBox box) {
        const auto& f = GpdField(id);
        return GpdDeleteAllowed(f, box, t[f.limits], t[f.limits], ".");
    };
    // Removing the point joins the digits on both sides, so the value can jump past the limit
    // although the text gets shorter. A selection of one character and an empty selection with the
    // caret before the point both remove that point.
    EXPECT_FALSE(allowed(GpdNumber::DefaultKFactor, {"326.99", 3, 1}));  // 32699 > 326.99
    EXPECT_FALSE(allowed(GpdNumber::DefaultKFactor, {"326.99", 3, 0}));
    EXPECT_FALSE(allowed(GpdNumber::InRackAllowance, {"999.99", 3, 0}));
    EXPECT_TRUE(allowed(GpdNumber::MaxAreaPerSprinkler, {"1.5", 0, 3}));  // the empty remainder
    // The area looks at the text without the one character after the caret.
    EXPECT_TRUE(allowed(GpdNumber::AreaOfOperation, {"150", 0, 3}));
    EXPECT_TRUE(allowed(GpdNumber::HydrantElevation, {"99999", 0, 0}));

    const auto& k = GpdField(GpdNumber::DefaultKFactor);
    // 8 is Backspace. With the caret at 4 it would remove the point of 326.99, the same jump to
    // 32699, so it comes back as 0.
    int back = 8;
    FilterGpdKeyPress(k, back, {"326.99", 4, 0}, t[k.limits], t[k.limits], ".");
    EXPECT_EQ(back, 0);
    EXPECT_FALSE(GpdKeyMarksInputs(GpdField(GpdNumber::ExteriorHoseFlow), true));
    EXPECT_TRUE(GpdKeyMarksInputs(GpdField(GpdNumber::HydrantElevation), true));
}

// A paste runs through the same key filter, but one refused character discards the whole text.
// Typed, 12.5 would leave 125 in the area box; pasted, it must leave the box as it was, as a
// silently altered number would be worse than none.
TEST(GpdFieldsTest, PasteIsAllOrNothing)
{
    const FieldAttributes t = Table();
    const auto paste = [&](GpdNumber id, KeyBox box, const std::string& text, const std::string& dec = ".") {
        const auto& f = GpdField(id);
        return TypeAllOrNothing(
            box, text, [&](int& key, const KeyBox& b) { FilterGpdKeyPress(f, key, b, t[f.limits], t[f.limits], dec); });
    };
    EXPECT_FALSE(paste(GpdNumber::AreaOfOperation, {"1500", 0, 4}, "12.5"));
    EXPECT_FALSE(paste(GpdNumber::AreaOfOperation, {"", 0, 0}, "100000"));
    EXPECT_FALSE(paste(GpdNumber::AreaOfOperation, {"", 0, 0}, "abc"));
    const auto ok = paste(GpdNumber::AreaOfOperation, {"1500", 0, 4}, "2500");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text, "2500");
    EXPECT_EQ(ok->selStart, 4);
    const auto comma = paste(GpdNumber::MinimumDensity, {"", 0, 0}, "0,15", ",");
    ASSERT_TRUE(comma);
    EXPECT_EQ(comma->text, "0,15");
    // 15 with the caret at 1 becomes 12.5 by way of 125, so the text after the caret counts in
    // each step, and the caret ends behind the point at 3.
    const auto inserted = paste(GpdNumber::InRackAllowance, {"15", 1, 0}, "2.");
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->text, "12.5");
    EXPECT_EQ(inserted->selStart, 3);
}

TEST(GpdFieldsTest, DefaultMaterialGoesIntoTheFreeSlotsOnly)
{
    Project p;
    for (int slot = 1; slot <= 12; ++slot) {
        p.PipeDataRows[slot].BegNode = std::to_string(slot);
        p.PipeDataRows[slot].EndNode = std::to_string(slot + 1);
        p.PipeDataRows[slot].Material = 3;
    }
    p.PipeCount = 0;  // as after File Open, before anything counted
    p.SystemData.DefaultPipeMaterial = 7;
    // The true asks for the pipes to be counted first. With the stale count of 0, slots 1 to 12
    // would pass for free and lose their material 3.
    CopyDefaultMaterialToFreeSlots(p, true);
    EXPECT_EQ(p.PipeCount, 12);
    for (int slot = 1; slot <= 12; ++slot) EXPECT_EQ(p.PipeDataRows[slot].Material, 3);
    for (int slot = 13; slot <= MaxPipes; ++slot) ASSERT_EQ(p.PipeDataRows[slot].Material, 7);
    // The copy must stop at MaxPipes; the row behind it exists but is not a slot to fill.
    EXPECT_EQ(p.PipeDataRows[MaxPipes + 1].Material, 0);

    p.SystemData.DefaultPipeMaterial = 60;  // outside the library: nothing copied
    CopyDefaultMaterialToFreeSlots(p, false);
    EXPECT_EQ(p.PipeDataRows[13].Material, 7);
}

TEST(GpdFieldsTest, RememberedUnitRule)
{
    // The third flag, a refresh by the window itself, keeps a unit from being remembered unless
    // one of the first two is set.
    EXPECT_TRUE(RememberUnitAfterChange(false, false, false));  // the user picked it
    EXPECT_FALSE(RememberUnitAfterChange(false, false, true));  // the window refreshes itself
    EXPECT_TRUE(RememberUnitAfterChange(false, true, true));    // the unit system switch
    EXPECT_TRUE(RememberUnitAfterChange(true, false, true));    // a save
}

TEST(GpdFieldsTest, NeighbourTableWalksEveryPage)
{
    // Enter from the first box of page 4 visits its thirty boxes once and returns.
    std::set<std::pair<std::string, int>> seen;
    GpdBoxRef at{"txtInRackSprinklerAllowance"};
    // Thirty different boxes in thirty steps, ending at the start, prove one closed ring. A
    // shorter loop would leave fewer entries in the set. Name and index are stored together
    // because the boxes of an array share a name.
    for (int i = 0; i < 30; ++i) {
        const GpdNeighbourRow* row = FindGpdNeighbours(4, at.name, at.index);
        ASSERT_NE(row, nullptr) << at.name;
        seen.insert({at.name, at.index});
        at = row->enter;
    }
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(std::string(at.name), "txtInRackSprinklerAllowance");
    // Every target is a box of the same page; Left and Right pair up in two-box rows.
    for (const auto& row : GpdNeighbourTable())
        for (const GpdBoxRef& r : {row.left, row.right, row.up, row.down, row.enter})
            EXPECT_NE(FindGpdNeighbours(row.page, r.name, r.index), nullptr) << r.name;
    EXPECT_EQ(FindGpdNeighbours(4, "txtCalculatedFlowRate", -1), nullptr);
    const GpdNeighbourRow* comment = FindGpdNeighbours(0, "txtProjectComment", -1);
    ASSERT_NE(comment, nullptr);
    // The first page closes its ring at the comment: Enter leads on to the title, and Up from the
    // title leads back.
    EXPECT_EQ(std::string(comment->enter.name), "txtProjectTitle");
    EXPECT_EQ(std::string(FindGpdNeighbours(0, "txtProjectTitle", -1)->up.name), "txtProjectComment");
}

TEST(GpdFieldsTest, PagesHelpAndWording)
{
    // Pages 0 to 3 have their own help number, 11 plus the page; page 4 and page 7 both give 15.
    EXPECT_EQ(GpdHelpContext(0), 11);
    EXPECT_EQ(GpdHelpContext(3), 14);
    EXPECT_EQ(GpdHelpContext(4), 15);
    EXPECT_EQ(GpdHelpContext(7), 15);
    EXPECT_EQ(GpdDateText(2026, 3, 5), "March 05, 2026");
    EXPECT_STREQ(GpdHelpPickTarget("GPDMaxAreaPerSpinkler"), "txtMaximumAreaPerSprinkler");
    EXPECT_EQ(GpdHelpPickTarget("GPDlaborRate"), nullptr);
    int pipe = 0, calc = 0, own = 0;
    // Each comparison adds 0 or 1, so one pass counts the captions of all three windows.
    for (const auto& c : DischargeCaptions()) {
        pipe += c.window == DischargeWindow::PipeData;
        calc += c.window == DischargeWindow::Calculation;
        own += c.window == DischargeWindow::ProjectData;
    }
    EXPECT_EQ(own, 6);
    EXPECT_EQ(pipe, 10);
    EXPECT_EQ(calc, 5);
    // The comparison is case-sensitive, so a differently written type is not recognised.
    EXPECT_TRUE(IsDischargeType("Hose"));
    EXPECT_FALSE(IsDischargeType("hose"));
}

}  // namespace
}  // namespace quella

/*
 * Checks how a pipe record travels through the text boxes that edit it: Draw turns one diameter
 * slot into texts, Edit takes a typed text with its value, StoreInto writes back what was changed,
 * and SaveRefusal tells whether a save may go on. The tests drive a Rig, whose units can be
 * switched to metric between the steps, and mostly start from the record Awkward. Slot 1 is the
 * one diameter that record fills, and slot 0 stands for no diameter shown. Drawing comes before
 * editing throughout, since what a box writes depends on what it was last given.
 */
#include "library/core/library_boxes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "project/pipelibrary.h"

namespace quella {
namespace {

// Five selectors with a unit each; every unit a factor onto the record's unit.
class FakeUnits final : public LibraryUnits {
public:
    // The index is the selector, so the order has to agree with the selector constants Rig uses:
    // diameter, cost per length, weight per length, fitting length, fitting weight.
    std::array<std::string, 5> shown{"inch", "/ft", "lb/ft", "ft", "lb"};
    void Metric() { shown = {"mm", "/m", "kg/m", "m", "kg"}; }

    // Takes 0 to 4 only and does not check it. The -1 of the boxes without a unit would become a
    // huge index, so such boxes must not ask for a unit.
    std::string SelectorUnit(int selector) const override { return shown[static_cast<std::size_t>(selector)]; }
    double FromUnit(int selector, const std::string& unit, double value) const override
    {
        // Goes from the named unit to the one shown: with mm shown, 2.5 inch gives 2.5 * 1 / (1 /
        // 25.4) = 63.5.
        return value * Factor(unit) / Factor(SelectorUnit(selector));
    }
    double ToUnit(int selector, const std::string& unit, double value) const override
    {
        // The inverse of FromUnit: 63.5 typed with mm shown gives 63.5 / 25.4 = 2.5 inch.
        return value * Factor(SelectorUnit(selector)) / Factor(unit);
    }

private:
    static double Factor(const std::string& unit)
    {
        // A factor is the size of one unit in the record's unit of the same kind. A price per
        // metre shrinks where a length in metres grows: 1 per m is 0.3048 per ft, but 1 m is
        // 3.2808 ft. Factors of different kinds must not be mixed, and at() throws for a unit not
        // listed.
        static const std::map<std::string, double> factors{{"inch", 1},  {"mm", 1 / 25.4},
                                                           {"ft", 1},    {"m", 1 / 0.3048},
                                                           {"lb", 1},    {"kg", 1 / 0.45359237},
                                                           {"/ft", 1},   {"/m", 0.3048},
                                                           {"lb/ft", 1}, {"kg/m", 0.3048 / 0.45359237}};
        return factors.at(unit);
    }
};

// The boxes in the window's order: the C value, the five pipe values, then
// per fitting its equivalent length, cost, labour and weight.
enum Box { CValue, Inner, Outer, MaterialCost, Labor, Weight, FitBase };
// Four boxes per fitting, with fittings counted from 0: EqLen(2) is 6 + 8 = 14, and the cost,
// labour and weight of that fitting follow at 15, 16 and 17.
int EqLen(int fitting) { return FitBase + 4 * fitting; }
int FitCost(int fitting) { return FitBase + 4 * fitting + 1; }
int FitWeight(int fitting) { return FitBase + 4 * fitting + 3; }

// The order of the members matters: values is built from units and decimal, so both must be
// declared before it. It goes on asking the same units object, which is why a test can change
// rig.units later and see the boxes follow.
struct Rig {
    explicit Rig(std::string dec = ".") : decimal(std::move(dec))
    {
        // The order of the Add calls gives each box its index, so it must match the Box enum and
        // the EqLen, FitCost and FitWeight formulas. Selector -1 with an empty unit marks a box
        // whose number is never converted.
        values.Add({true, LibraryValue::Inner, 0, -1, ""});
        values.Add({false, LibraryValue::Inner, 0, LibraryDiameterSelector, "inch"});
        values.Add({false, LibraryValue::Outer, 0, LibraryDiameterSelector, "inch"});
        values.Add({false, LibraryValue::MaterialCost, 0, LibraryCostPerLengthSelector, "/ft"});
        // Labour is hours per length, so it shares the selector of the material cost and turns
        // with it from /ft to /m.
        values.Add({false, LibraryValue::LaborHours, 0, LibraryCostPerLengthSelector, "/ft"});
        values.Add({false, LibraryValue::Weight, 0, LibraryWeightPerLengthSelector, "lb/ft"});
        for (int n = 0; n < FittingKinds; ++n) {
            values.Add({false, LibraryValue::FitEquivLength, n, LibraryFitEqLenSelector, "ft"});
            values.Add({false, LibraryValue::FitCost, n, -1, ""});
            values.Add({false, LibraryValue::FitLabor, n, -1, ""});
            values.Add({false, LibraryValue::FitWeight, n, LibraryFitWeightSelector, "lb"});
        }
    }
    FakeUnits units;
    std::string decimal;
    LibraryBoxValues values{units, decimal};
};

// Values no short decimal text gives back exactly.
PipeMaterialRecord Awkward()
{
    // Only slot 1 is filled, and the tests draw that slot. The lengths differ by fitting (about
    // 2.265, 3.265 and so on), so a value written to the wrong fitting shows up.
    PipeMaterialRecord r;
    r.CValue = 120;
    PipeDiameterEntry& e = r.Diameters[1];
    e.NominalDiameter = 1;
    e.InnerDiameter = 1.0490001f;
    e.OuterDiameter = 1.3150001f;
    e.MaterialCost = 1.2345678f;
    e.LaborHours = 0.1234567f;
    e.Weight = 1.6789012f;
    for (std::size_t i = 0; i < FittingKinds; ++i) {
        e.FittingEquivLength[i] = 2.2649999f + static_cast<float>(i);
        e.FittingCost[i] = 10.123456f;
        e.FittingLabor[i] = 1.5f;
        e.FittingWeight[i] = 0.3333333f;
    }
    return r;
}

// Comparing the encoded records catches a changed bit in any field that is encoded, where a
// comparison within a tolerance would let a small rounding pass.
std::string Bytes(const PipeMaterialRecord& r) { return EncodePipeMaterialRecord(r); }

// Drawn, left alone or given its own text again, no box writes a bit: in
// either unit system and decimal character.
TEST(LibraryBoxValuesTest, ABoxGivenBackItsOwnTextWritesNothing)
{
    struct Case {
        bool metric;
        const char* dec;
    };
    for (const Case c : {Case{false, "."}, Case{true, "."}, Case{false, ","}, Case{true, ","}}) {
        SCOPED_TRACE(std::string(c.metric ? "SI " : "US ") + c.dec);
        Rig rig(c.dec);
        if (c.metric) rig.units.Metric();
        PipeMaterialRecord record = Awkward();
        const std::string before = Bytes(record);
        rig.values.Draw(record, 1);
        // Nothing was typed, so the store must not go through the texts: 1.0490001 is shown as
        // 1.049, and reading that back would lose the last digits.
        rig.values.StoreInto(record, 1);
        EXPECT_EQ(Bytes(record), before) << "untouched";
        // Edit marks a box as typed even when the text is the one already there, as AnyTyped
        // confirms. The store therefore has to notice that the text is unchanged and leave the
        // record's finer value in place.
        for (int i = 0; i < rig.values.Count(); ++i) rig.values.Edit(i, rig.values.Text(i));
        EXPECT_TRUE(rig.values.AnyTyped());
        rig.values.StoreInto(record, 1);
        EXPECT_EQ(Bytes(record), before) << "retyped";
    }
}

// A typed text is converted once, when it is typed, through the unit shown
// then, and stored with the rounding of its value.
TEST(LibraryBoxValuesTest, ATypedTextIsStoredInTheRecordsUnit)
{
    struct Case {
        int box;
        bool metric;
        const char* dec;
        const char* typed;
        float stored;
    };
    // The stored values come from the typed number, the unit and the decimals of that kind. 1 mm
    // is 1 / 25.4 = 0.0393700787 inch, kept as 0.03937008; 1 m is 3.2808 ft, kept as 3.281; 1 kg
    // is 2.20462262 lb.
    const Case cases[] = {
        {Inner, false, ".", "2.5", 2.5f},        {Inner, true, ".", "63.5", 2.5f},
        {Inner, true, ",", "63,5", 2.5f},        {Outer, true, ".", "1", 0.03937008f},  // 8 decimals of inch
        {EqLen(2), true, ".", "1", 3.281f},                                             // 3 decimals of ft
        {EqLen(0), false, ".", "2.26", 2.26f},   {FitWeight(6), true, ".", "1", 2.20462262f},
        {MaterialCost, true, ".", "1", 0.3048f},  // $ per m into $ per ft
        {FitCost(3), true, ".", "12.5", 12.5f},   // no unit
        {Weight, false, ".", "", 0.0f},           // a blank box stores 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("box ") + std::to_string(c.box) + ", typed " + c.typed);
        Rig rig(c.dec);
        if (c.metric) rig.units.Metric();
        PipeMaterialRecord record = Awkward();
        rig.values.Draw(record, 1);
        rig.values.Edit(c.box, c.typed);
        // The unit changes afterwards: the value was taken when it was typed.
        rig.units.shown = FakeUnits().shown;
        PipeMaterialRecord expected = Awkward();
        // The box's own description leads to the member it stands for, so expected differs from a
        // fresh Awkward in that member alone.
        const LibraryBox& b = rig.values.Box(c.box);
        LibraryMember(expected.Diameters[1], b.kind, b.fitting) = c.stored;
        rig.values.StoreInto(record, 1);
        // EXPECT_FLOAT_EQ allows a few units in the last place. The member is then overwritten
        // with the expected number, so the byte comparison after it judges only the other fields.
        EXPECT_FLOAT_EQ(LibraryMember(record.Diameters[1], b.kind, b.fitting), c.stored);
        // Nothing else moved.
        LibraryMember(record.Diameters[1], b.kind, b.fitting) = c.stored;
        EXPECT_EQ(Bytes(record), Bytes(expected));
    }
}

TEST(LibraryBoxValuesTest, TheCValueIsStoredWholeAndNeverBelowOne)
{
    struct Case {
        const char* typed;
        std::int16_t stored;
    };
    // A half goes to the even neighbour: 120.5 gives 120 and 121.5 gives 122. Values that round to
    // 0, and a blank box, are not stored, so the 120 of the record stays.
    const Case cases[] = {{"130", 130}, {"120.5", 120}, {"121.5", 122}, {"0", 120}, {"0.4", 120}, {"", 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Rig rig;
        PipeMaterialRecord record = Awkward();
        rig.values.Draw(record, 1);
        rig.values.Edit(CValue, c.typed);
        rig.values.StoreInto(record, 0);  // with no diameter shown, too
        EXPECT_EQ(record.CValue, c.stored);
        EXPECT_EQ(record.Diameters[1], Awkward().Diameters[1]);
    }
}

// With no diameter shown the diameter boxes are blank and a store writes only
// the C value.
TEST(LibraryBoxValuesTest, NoDiameterShownMeansBlankBoxesAndNoDiameterWrite)
{
    Rig rig;
    PipeMaterialRecord record = Awkward();
    // Draw returns the texts in box order, so the Box values index the result directly. The C
    // value belongs to the pipe type and not to a diameter, which is why it is shown even for slot
    // 0.
    const std::vector<std::string> texts = rig.values.Draw(record, 0);
    EXPECT_EQ(texts[CValue], "120");
    for (int i = Inner; i < rig.values.Count(); ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)], "") << i;
    // The edit is accepted but has no diameter to go to, so the store must drop it and not fall
    // back on slot 1.
    rig.values.Edit(Inner, "3");
    rig.values.StoreInto(record, 0);
    EXPECT_EQ(Bytes(record), Bytes(Awkward()));
}

// After a store the boxes keep their texts, and Save's checks read them.
TEST(LibraryBoxValuesTest, AStoreForgetsTheEditsAndKeepsTheTexts)
{
    Rig rig;
    PipeMaterialRecord record = Awkward();
    rig.values.Draw(record, 1);
    rig.values.Edit(EqLen(1), "0.04");
    rig.values.StoreInto(record, 1);
    // Stored has to come after StoreInto: it clears the typed marks, and StoreInto needs them to
    // know what to write.
    rig.values.Stored(record, 1);
    EXPECT_FALSE(rig.values.AnyTyped());
    EXPECT_EQ(rig.values.Text(EqLen(1)), "0.04");
    EXPECT_FLOAT_EQ(record.Diameters[1].FittingEquivLength[1], 0.04f);
    // The arguments are whether a diameter is being added, whether one is shown, and whether the
    // list is empty. The check reads the text 0.04, which is above zero, so the save passes.
    EXPECT_EQ(rig.values.SaveRefusal(false, true, false), LibrarySaveRefusal::None);
    // Drawn again, 0.04 ft shows as 0.0: Save reads what is shown.
    rig.values.Draw(record, 1);
    EXPECT_EQ(rig.values.Text(EqLen(1)), "0.0");
    EXPECT_EQ(rig.values.SaveRefusal(false, true, false), LibrarySaveRefusal::FittingLengths);
}

TEST(LibraryBoxValuesTest, SaveChecksInTheirOrder)
{
    // Each row breaks one or two rules, and where two are broken the refusal names the check that
    // comes first. Typed holds box and text pairs laid over the drawn texts.
    struct Case {
        const char* what;
        bool adding;
        // Passed to Draw, and also turned into SaveRefusal's second argument: 0 leaves the
        // diameter boxes blank and tells the check that none is shown.
        int slot;
        bool listEmpty;
        std::vector<std::pair<int, const char*>> typed;
        const char* nominal;
        LibrarySaveRefusal refusal;
    };
    using R = LibrarySaveRefusal;
    const Case cases[] = {
        {"as drawn", false, 1, false, {}, "", R::None},
        {"an equivalent length blank", false, 1, false, {{EqLen(4), ""}}, "", R::FittingLengths},
        {"an equivalent length 0", false, 1, false, {{EqLen(6), "0.0"}}, "", R::FittingLengths},
        {"lengths before the inner diameter", false, 1, false, {{EqLen(0), "0"}, {Inner, "0"}}, "", R::FittingLengths},
        {"the inner diameter 0", false, 1, false, {{Inner, "0"}}, "", R::InnerDiameter},
        {"the inner diameter blank", false, 1, false, {{Inner, " "}}, "", R::InnerDiameter},
        {"no diameter listed", false, 0, true, {}, "", R::NoDiameter},
        {"no diameter shown, a blank length passes", false, 0, false, {{Inner, "1"}}, "", R::None},
        {"adding, nothing typed", true, 1, false, {}, "", R::NoNewDiameter},
        {"adding, lengths checked once typed", true, 1, false, {{EqLen(3), ""}}, "3", R::FittingLengths},
        {"adding, not a number", true, 1, false, {}, "3x", R::NewDiameterNotNumeric},
        {"adding, 0", true, 1, false, {}, "0", R::NewDiameterNotAboveZero},
        {"adding to an empty list", true, 0, true, {{Inner, "1"}, {EqLen(0), "1"}}, " 2 ", R::FittingLengths},
        {"adding, all there", true, 1, false, {}, "2.5", R::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.values.Draw(Awkward(), c.slot);
        for (const auto& [box, text] : c.typed) rig.values.Edit(box, text);
        // Nominal is used only by the rows that add. An empty one must still lead to
        // NoNewDiameter, which is reported before the lengths are looked at.
        if (c.adding) rig.values.EditNominal(c.nominal);
        EXPECT_EQ(rig.values.SaveRefusal(c.adding, c.slot >= 1, c.listEmpty), c.refusal);
    }
    EXPECT_EQ(LibrarySaveMessage(R::FittingLengths),
              "All Fitting Equivalent Lengths Should Be Given For the Current Diameter.");
    EXPECT_TRUE(IsLibraryInputDataError(R::InnerDiameter));
    EXPECT_FALSE(IsLibraryInputDataError(R::NewDiameterNotAboveZero));
    EXPECT_EQ(LibrarySaveMessage(R::None), "");
}

// While a diameter is added, a unit change shows every box again in the new
// unit from the value it holds; the new diameter takes what was typed as
// typed and what was shown from the diameter shown, to the bit.
TEST(LibraryBoxValuesTest, TheNewDiameterKeepsItsValuesThroughUnitChanges)
{
    Rig rig;
    const PipeMaterialRecord record = Awkward();
    rig.values.Draw(record, 1);
    rig.values.EditNominal("3");
    rig.values.Edit(Inner, "2.75");
    rig.values.Edit(EqLen(0), "10");
    rig.units.Metric();
    std::map<int, std::string> rewritten;
    // Every selector is converted in turn, since each call returns only the boxes rewritten for
    // its own unit. Boxes with selector -1 belong to none of them and must stay out of the map.
    for (int s = 0; s < 5; ++s)
        for (const auto& [i, text] : rig.values.ConvertWhileAdding(s, record, 1)) rewritten[i] = text;
    // 2.75 inch is 69.85 mm, and 10 ft is 3.048 m, shown with one decimal as 3.0.
    EXPECT_EQ(rewritten.at(Inner), "69.85");
    EXPECT_EQ(rewritten.at(EqLen(0)), "3.0");
    EXPECT_EQ(rewritten.count(CValue), 0u);
    EXPECT_EQ(rewritten.count(FitCost(0)), 0u) << "no unit, nothing to show again";
    EXPECT_EQ(rig.values.NominalTyped(), "76.2");
    // And back: the values held, not the texts shown, are converted.
    rig.units = FakeUnits();
    // Converting the shown 3.0 m would give 9.8 ft. Only the held 10 ft brings back 10.0, so
    // repeated unit changes do not wear a value down.
    for (int s = 0; s < 5; ++s) rig.values.ConvertWhileAdding(s, record, 1);
    EXPECT_EQ(rig.values.Text(EqLen(0)), "10.0");
    EXPECT_EQ(rig.values.NominalTyped(), "3");
    // The typed boxes supply 2.75 and 10, and the others are copied from the entry passed in, not
    // read from their texts. The copy keeps that entry's nominal of 1; the typed 3 comes
    // separately from NewNominalInch.
    const PipeDiameterEntry entry = rig.values.NewDiameter(record.Diameters[1], 1);
    EXPECT_EQ(rig.values.NewNominalInch(), 3.0f);
    PipeDiameterEntry expected = record.Diameters[1];
    expected.InnerDiameter = 2.75f;
    expected.FittingEquivLength[0] = 10.0f;
    EXPECT_EQ(entry, expected);
}

// With no diameter shown before the add, every box goes into the new
// diameter, a blank one as 0.
TEST(LibraryBoxValuesTest, ANewDiameterFromBlankBoxesTakesEveryBox)
{
    Rig rig;
    rig.units.Metric();
    rig.values.Draw(Awkward(), 0);
    rig.values.Edit(Inner, "25.4");
    rig.values.Edit(FitCost(2), "5");
    // Slot 0 means there is no shown diameter to copy from, so the boxes alone fill the entry:
    // 25.4 mm becomes 1 inch, the cost of 5 has no unit, and the blanks become 0.
    const PipeDiameterEntry entry = rig.values.NewDiameter(PipeDiameterEntry{}, 0);
    PipeDiameterEntry expected{};
    expected.InnerDiameter = 1.0f;
    expected.FittingCost[2] = 5.0f;
    EXPECT_EQ(entry, expected);
}

TEST(LibraryBoxValuesTest, ATypedValueFinerThanTheBoxIsRoundedOnLeavingInAnotherUnitOnly)
{
    struct Case {
        bool metric;
        bool typed;
        const char* text;
        std::optional<std::string> rounded;
    };
    // Rounding needs three things together: a typed text, a unit other than the record's, and more
    // decimals than the 3 asked for. If one is lacking the result is empty and the text stays as
    // it is.
    const Case cases[] = {
        {true, true, "12.3456", "12.346"},
        {true, true, "12.345", std::nullopt},
        {false, true, "1.2345", std::nullopt},   // the record's own unit: the keys kept it short
        {true, false, "12.3456", std::nullopt},  // drawn, not typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig;
        if (c.metric) rig.units.Metric();
        rig.values.Draw(Awkward(), 1);
        rig.values.Edit(Inner, c.text);
        // Clears the typed mark but leaves the text, so this row differs from the first only in
        // that mark.
        if (!c.typed) rig.values.ForgetEdits();
        EXPECT_EQ(rig.values.RoundedOnLeaving(Inner, 3), c.rounded);
    }
}

TEST(LibraryBoxValuesTest, ShownTextsFollowTheUnitAndFormatOfEachBox)
{
    struct Case {
        int box;
        bool metric;
        const char* text;
    };
    // Decimals depend on the kind of box and on the unit: 1.0490001 inch is 26.6446 mm, shown as
    // 26.645, and 2.265 ft is 0.690 m, shown as 0.7. A fitting weight keeps seven digits in lb but
    // one decimal in kg, so 0.151 kg reads 0.2.
    const Case cases[] = {
        {CValue, true, "120"},          {Inner, false, "1.049"},
        {Inner, true, "26.645"},        {MaterialCost, false, "1.2346"},
        {EqLen(0), false, "2.3"},       {EqLen(0), true, "0.7"},
        {FitCost(0), true, "10.12346"}, {FitWeight(0), false, "0.3333333"},
        {FitWeight(0), true, "0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Rig rig;
        if (c.metric) rig.units.Metric();
        EXPECT_EQ(rig.values.Draw(Awkward(), 1)[static_cast<std::size_t>(c.box)], c.text);
    }
    Rig rig;
    // A nominal diameter is given in inches and shown in the current unit: 2 inch is 50.8 mm and
    // 0.5 inch is 12.7 mm.
    EXPECT_EQ(rig.values.NominalText(2.5f), "2.5");
    rig.units.Metric();
    EXPECT_EQ(rig.values.NominalText(2.0f), "50.8");
    EXPECT_EQ(rig.values.NominalText(0.5f), "12.7");
}

}  // namespace
}  // namespace quella

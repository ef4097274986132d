/*
 * Checks conversion, text matching, group selection and formatting on quantities built in memory.
 * Simple quantities have one list of units; composite ones chain such lists with symbol lists like
 * the slash. A unit object refers to a quantity and keeps one selected unit number per component,
 * and conversions go from one choice of units to another by way of the base units. Several tests
 * work on a Copy, whose selection is its own, and the last ones check that a copy outlives the
 * data object and copes with a quantity that grows.
 */
#include <gtest/gtest.h>

#include "units/dimso.h"
#include "units/dimso_server.h"

namespace quella {
namespace {

// Length {ft, m, ft2}, Time {s, min}, Temperature {F, C}, Velocity = Length / Time,
// Flux = Temperature / Time, built through the object interface.
class UnitObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = server->NewData();
        length = data->CreateUnit("Length", "Length", 1);
        auto lengths = length->GetDimsoList(0);
        // The arguments are symbol, description, decimals text, factor and offset. A value becomes
        // (value + offset) * factor in the base unit: 1 m is 3.2808399 ft, and 100 C is (100 +
        // 17.7777778) * 1.8 = 212 F.
        lengths->AddUnit("ft", "feet", "2", 1.0, 0.0);
        lengths->AddUnit("m", "meters", "3", 3.2808399, 0.0);
        lengths->AddUnit("ft2", "feet squared?", "", 5.0, 0.0);
        // The group number comes first, then the unit index: group 0 means ft and group 1 means m.
        lengths->SetGroupUnit(0, 0);
        lengths->SetGroupUnit(1, 1);

        time = data->CreateUnit("Time", "Time", 2);
        auto times = time->GetDimsoList(0);
        times->AddUnit("s", "seconds", "", 1.0, 0.0);
        times->AddUnit("min", "minutes", "", 60.0, 0.0);
        // Appends an entry instead of setting one by number, so the two calls make groups 0 and 1,
        // both meaning seconds.
        times->AddGroupUnit(0);
        times->AddGroupUnit(0);

        temperature = data->CreateUnit("Temperature", "Temperature", 4);
        auto temperatures = temperature->GetDimsoList(0);
        temperatures->AddUnit("F", "Fahrenheit", "1", 1.0, 0.0);
        temperatures->AddUnit("C", "Celsius", "1", 1.8, 17.7777778);
        // Only group 1 is set; the skipped group 0 gets unit 0, which is F.
        temperatures->SetGroupUnit(1, 1);

        velocity = data->CreateMultiUnit("Velocity", "Velocity", 3);
        // Components are found by name in any letter case and appended in call order. The order
        // matters, because what follows the slash is converted as a denominator.
        ASSERT_TRUE(data->AddMultiUnit(velocity, "length"));
        ASSERT_TRUE(data->AddMultiUnit(velocity, "/"));
        ASSERT_TRUE(data->AddMultiUnit(velocity, "TIME"));

        flux = data->CreateMultiUnit("Flux", "Flux", 5);
        // Temperature goes on both sides of the slash, which puts units with an offset in the
        // numerator and in the denominator.
        data->AddMultiUnit(flux, "Temperature");
        data->AddMultiUnit(flux, "/");
        data->AddMultiUnit(flux, "Temperature");
    }

    // An independent copy of a file unit, as clients hold them.
    std::shared_ptr<CDimsoUnit> Copy(const std::shared_ptr<CDimsoUnit>& unit)
    {
        auto copy = server->NewUnit();
        // SetEqual ties the new object to the same quantity and takes over its selection; later
        // selections on the copy leave the original as it was.
        copy->SetEqual(unit);
        return copy;
    }

    std::shared_ptr<DimsoServer> server = DimsoServer::Create("/nonexistent-server-folder");
    std::shared_ptr<CDimsoData> data;
    std::shared_ptr<CDimsoUnit> length, time, temperature, velocity, flux;
};

TEST_F(UnitObjects, DataMembers)
{
    EXPECT_EQ(data->GetUnitCount(), 5);
    EXPECT_EQ(data->Lists().size(), 6u);  // "/", "*", "-", then one per simple quantity
    EXPECT_EQ(data->Lists()[0]->Name(), "/");
    EXPECT_EQ(data->Lists()[1]->UnitDisplay(0), "");
    EXPECT_EQ(data->Lists()[2]->ListType(), CDimsoList::Dash);
    EXPECT_EQ(data->FindUnitId(3), velocity);
    EXPECT_EQ(data->FindUnitId(99), nullptr);
    EXPECT_EQ(data->FindUnitName("VELOCITY"), velocity);
    EXPECT_EQ(data->FindUnitName("Speed"), nullptr);
    EXPECT_EQ(data->GetUnit(5), nullptr);
    EXPECT_EQ(data->GetUnit(-1), nullptr);
    EXPECT_EQ(data->GetUnitName(9), "");
    // Three refusals: a name that matches no list, a null unit, and a unit not bound to a
    // quantity.
    EXPECT_FALSE(data->AddMultiUnit(velocity, "Mass"));
    EXPECT_FALSE(data->AddMultiUnit(nullptr, "Length"));
    EXPECT_FALSE(data->AddMultiUnit(server->NewUnit(), "Length"));

    // Switches the quantities of this data object together. Time has seconds in both groups, hence
    // m/s and not m/min.
    data->SetGroup(1);
    EXPECT_EQ(length->UnitDisplay(), "m");
    EXPECT_EQ(velocity->UnitDisplay(), "m/s");
    EXPECT_EQ(temperature->UnitDisplay(), "C");
}

TEST_F(UnitObjects, ListMembers)
{
    auto lengths = length->GetDimsoList(0);
    EXPECT_EQ(lengths->FindUnit("M"), 1);
    EXPECT_EQ(lengths->FindUnit("yd"), -1);
    EXPECT_EQ(lengths->FindUnit(""), -1);
    EXPECT_FALSE(lengths->IsSymbol());
    EXPECT_TRUE(velocity->GetDimsoList(1)->IsSymbol());
    EXPECT_EQ(lengths->UnitDisplay(3), "");
    EXPECT_EQ(lengths->UnitDescription(-1), "");
    EXPECT_EQ(lengths->GetGroupUnit(2), -1);
    EXPECT_EQ(lengths->GetGroupUnit(-1), -1);
    // Setting group 4 grows the table from two entries to five, and the skipped group 3 reads 0,
    // which is ft. AddGroupUnit then returns the number of the entry it appends, 5.
    lengths->SetGroupUnit(4, 2);
    EXPECT_EQ(lengths->GetGroupCount(), 5);
    EXPECT_EQ(lengths->GetGroupUnit(3), 0);
    EXPECT_EQ(lengths->AddGroupUnit(1), 5);
    lengths->SetName("Len");
    EXPECT_EQ(data->FindList("len"), lengths);
}

TEST_F(UnitObjects, ExampleConversions)
{
    // 1 ft is 1 / 3.2808399 = 0.3048 m, and the step from seconds to minutes in the denominator
    // multiplies by 60: 18.288.
    EXPECT_NEAR(velocity->Convert("ft/s", "m/min", 1.0), 18.288, 1e-6);
    // 100 C is 212 F in the base unit.
    EXPECT_NEAR(temperature->Convert("C", "F", 100.0), 212.0, 1e-6);
    EXPECT_NEAR(temperature->Convert("F", "C", 212.0), 100.0, 1e-6);
    // The same text on both sides gives the value exactly, offsets or not.
    EXPECT_EQ(temperature->Convert("C", "C", 37.3), 37.3);
    EXPECT_EQ(velocity->Convert("m/min", "m/min", 0.1), 0.1);
    // No conversion when a text does not match.
    EXPECT_EQ(velocity->Convert("ft/s", "yd/s", 3.0), 3.0);
    EXPECT_EQ(velocity->Convert("ft s", "m/s", 3.0), 3.0);
}

TEST_F(UnitObjects, DenominatorIgnoresOffsets)
{
    // F/C to F/F: only the denominator changes, by its factor alone.
    EXPECT_NEAR(flux->Convert("F/C", "F/F", 1.0), 1.0 / 1.8, 1e-12);
    // In the numerator the offset does count: 0 C is (0 + 17.7777778) * 1.8 = 32 F.
    EXPECT_NEAR(flux->Convert("C/F", "F/F", 0.0), 17.7777778 * 1.8, 1e-6);
}

TEST_F(UnitObjects, ConvertByGroupNoInvertsAfterTheSlash)
{
    auto v = Copy(velocity);
    ASSERT_TRUE(v->SetUnitDisplay("ft/min"));
    // Group 1 is m for Length and s for Time: 1 m/s in ft/min.
    EXPECT_NEAR(v->ConvertByGroupNo(1, 1.0, false), 196.850394, 1e-6);
    // The factor is 3.2808399 ft per metre times 60 seconds per minute. With true the value runs
    // from the selected ft/min back to the group's m/s.
    EXPECT_NEAR(v->ConvertByGroupNo(1, 196.850394, true), 1.0, 1e-8);
    EXPECT_EQ(v->ConvertByGroupNo(-1, 5.0, false), 5.0);
    EXPECT_EQ(v->UnitDisplay(), "ft/min");  // conversions leave the selection
}

TEST_F(UnitObjects, ConversionsByUnitObjectAndGroups)
{
    auto v = Copy(velocity);
    v->SetUnitDisplay("m/min");
    EXPECT_NEAR(v->ConvertByUnit("ft/s", 1.0, false), 18.288, 1e-6);
    EXPECT_NEAR(v->ConvertByUnit("ft/s", 18.288, true), 1.0, 1e-6);
    EXPECT_EQ(v->ConvertByUnit("yd/s", 2.0, false), 2.0);

    auto w = Copy(velocity);  // ft/s
    // With false the value goes from w's units to v's, with true from v's to w's.
    EXPECT_NEAR(v->ConvertByObject(w, 1.0, false), 18.288, 1e-6);
    EXPECT_NEAR(v->ConvertByObject(w, 18.288, true), 1.0, 1e-6);
    // A different quantity gives 0 and not the input, unlike the null object on the next line.
    EXPECT_EQ(v->ConvertByObject(Copy(length), 1.0, false), 0.0);  // another quantity
    EXPECT_EQ(v->ConvertByObject(nullptr, 4.0, false), 4.0);

    auto t = Copy(temperature);
    EXPECT_NEAR(t->ConvertGroups(1, 0, 100.0), 212.0, 1e-6);
    EXPECT_NEAR(t->ConvertGroups(0, 1, 212.0), 100.0, 1e-6);
    EXPECT_EQ(t->ConvertGroups(-1, 0, 7.0), 7.0);
    EXPECT_EQ(t->ConvertGroups(0, -2, 7.0), 7.0);
    // A group beyond the table uses the selected unit.
    EXPECT_EQ(t->ConvertGroups(0, 7, 7.0), 7.0);

    // Group 1 is C. With false the value goes from the named unit to the group's unit, 212 F to
    // 100 C; with true it goes back.
    EXPECT_NEAR(t->ConvertGroupUnit(1, "F", 212.0, false), 100.0, 1e-6);
    EXPECT_NEAR(t->ConvertGroupUnit(1, "F", 100.0, true), 212.0, 1e-6);
    EXPECT_EQ(t->ConvertGroupUnit(-1, "F", 3.0, false), 3.0);
    EXPECT_EQ(t->ConvertGroupUnit(1, "", 3.0, false), 3.0);
    EXPECT_EQ(t->ConvertGroupUnit(1, "K", 3.0, false), 3.0);
}

TEST_F(UnitObjects, UnitTextMatching)
{
    auto v = Copy(velocity);
    EXPECT_TRUE(v->SetUnitDisplay("M/S"));
    EXPECT_EQ(v->UnitDisplay(), "m/s");
    EXPECT_FALSE(v->SetUnitDisplay("m s"));
    EXPECT_FALSE(v->SetUnitDisplay("m/"));  // nothing left for Time
    EXPECT_FALSE(v->SetUnitDisplay(""));
    EXPECT_EQ(v->UnitDisplay(), "m/s");  // failed matches change nothing
    EXPECT_TRUE(v->SetUnitDisplay("m/minute"));
    EXPECT_EQ(v->UnitDisplay(), "m/min");  // min wins over m; the rest is ignored

    auto l = Copy(length);
    EXPECT_TRUE(l->SetUnitDisplay("ftxyz"));
    EXPECT_EQ(l->UnitDisplay(), "ft");
    // ft is also a prefix of this text. Since leftover text is ignored, accepting ft first would
    // succeed with the wrong unit.
    EXPECT_TRUE(l->SetUnitDisplay("ft2"));
    EXPECT_EQ(l->UnitNumber(0), 2);  // the longest symbol wins
    EXPECT_FALSE(l->SetUnitDisplay("yd"));
    EXPECT_EQ(l->UnitDisplay(), "ft2");

    // "*" has an empty symbol, so no text matches a quantity that holds it.
    auto product = data->CreateMultiUnit("Product", "", -1);
    data->AddMultiUnit(product, "Length");
    data->AddMultiUnit(product, "*");
    EXPECT_FALSE(product->SetUnitDisplay("ft"));
    EXPECT_FALSE(product->SetUnitDisplay("ftft"));
}

TEST_F(UnitObjects, EnumerationIsMixedRadix)
{
    auto v = Copy(velocity);
    // Three lengths times two times; the slash adds no choice. The last component varies fastest,
    // so index i picks Length i / 2 and Time i % 2: index 3 gives 1 and 1, which is m/min.
    ASSERT_EQ(v->GetEnumDisplayCount(), 6);
    const char* expected[] = {"ft/s", "ft/min", "m/s", "m/min", "ft2/s", "ft2/min"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v->GetEnumDisplay(i), expected[i]) << i;
    EXPECT_EQ(v->GetEnumDisplay(6), "");
    EXPECT_EQ(v->GetEnumDisplay(-1), "");

    auto slashOnly = data->CreateMultiUnit("Slash", "", -1);
    data->AddMultiUnit(slashOnly, "/");
    // A symbol alone offers nothing to choose from, so it counts as no entries and not as one.
    EXPECT_EQ(slashOnly->GetEnumDisplayCount(), 0);
    auto empty = data->CreateUnit("Empty", "", -1);
    EXPECT_EQ(empty->GetEnumDisplayCount(), 0);

    // A long composite: the product of its lists' counts is far beyond any
    // whole number, yet every entry shown is one of its own texts.
    auto longOne = data->CreateMultiUnit("Long", "", -1);
    for (int k = 0; k < 80; ++k) data->AddMultiUnit(longOne, "Length");
    // The product would be 3 to the power 80, so the count stops at 32767, the largest signed
    // 16-bit value. Valid indexes therefore end at 32766.
    ASSERT_EQ(longOne->GetEnumDisplayCount(), 32767);
    std::string first;
    for (int k = 0; k < 80; ++k) first += "ft";
    EXPECT_EQ(longOne->GetEnumDisplay(0), first);
    EXPECT_FALSE(longOne->GetEnumDisplay(32766).empty());
    EXPECT_EQ(longOne->GetEnumDisplay(32767), "");
}

TEST_F(UnitObjects, SetGroupAndEquality)
{
    auto a = Copy(velocity);
    auto b = Copy(velocity);
    EXPECT_TRUE(a->IsEqual(b));
    // The result tells whether a selection changed. Here Length goes from ft to m, while Time
    // stays at seconds.
    EXPECT_TRUE(a->SetGroup(1));
    EXPECT_FALSE(a->IsEqual(b));
    EXPECT_EQ(a->UnitDisplay(), "m/s");
    EXPECT_FALSE(a->SetGroup(1));  // nothing changes the second time
    EXPECT_FALSE(a->SetGroup(9));  // no list has group 9
    EXPECT_FALSE(a->SetGroup(-1));
    EXPECT_EQ(a->UnitDisplay(), "m/s");
    // Equality covers the selection as well as the quantity, so going back to group 0 makes a and
    // b equal again.
    EXPECT_TRUE(a->SetGroup(0));
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_FALSE(a->IsEqual(nullptr));
    EXPECT_FALSE(a->IsEqual(Copy(length)));

    // Equal names are not the same quantity.
    auto other = server->NewData();
    auto otherVelocity = other->CreateMultiUnit("Velocity", "Velocity", 3);
    EXPECT_FALSE(a->IsEqual(otherVelocity));
}

TEST_F(UnitObjects, TextsAndFormatting)
{
    auto v = Copy(velocity);
    v->SetUnitDisplay("m/min");
    EXPECT_EQ(v->Name(), "Velocity");
    EXPECT_EQ(v->Title(), "Velocity");
    EXPECT_EQ(v->UnitId(), 3);
    EXPECT_EQ(v->UnitCount(), 3);
    EXPECT_EQ(v->UnitDescription(), "meters/minutes");
    // The text comes from m in the Length component; min has none.
    EXPECT_EQ(v->UnitDecimalString(), "3");
    EXPECT_EQ(v->FormatValue(3.14159), "3.142");
    // The named unit supplies only the decimals and the value is not converted: ft asks for 2,
    // hence 3.14. Without a match or a decimals text the value keeps its digits.
    EXPECT_EQ(v->FormatUnitValue(3.14159, "FT/s"), "3.14");
    EXPECT_EQ(v->FormatUnitValue(3.14159, "ft2/s"), "3.14159");  // ft2 has no decimals text
    EXPECT_EQ(v->FormatUnitValue(3.14159, "yd"), "3.14159");
    EXPECT_EQ(v->FormatUnitValue(3.14159, ""), "3.14159");
    EXPECT_EQ(v->GetGroupDisplay(0), "ft/s");
    EXPECT_EQ(v->GetGroupDisplay(5), "m/min");  // no entry: the selected units
    EXPECT_EQ(v->GetGroupDecimalString(1), "3");
    EXPECT_EQ(v->GetGroupDecimalString(2), "");
    EXPECT_EQ(v->GetGroupDecimalString(-1), "");
    EXPECT_EQ(v->GetDimsoList(3), nullptr);
    EXPECT_EQ(v->GetDimsoList(2)->Name(), "Time");
    EXPECT_FALSE(v->IsUnitSymbol(0));
    EXPECT_FALSE(v->IsUnitSymbol(7));

    EXPECT_EQ(v->UnitNumber(2), 1);
    EXPECT_EQ(v->UnitNumber(3), -1);
    v->SetUnitNumber(2, 0);
    v->SetUnitNumber(9, 0);  // ignored
    EXPECT_EQ(v->UnitDisplay(), "m/s");
    // An index out of range is stored and shows as no text and no conversion.
    v->SetUnitNumber(0, 7);
    EXPECT_EQ(v->UnitDisplay(), "/s");
    // 1 m/s is 3.2808399 in the base unit and stays there, because component 0 has no valid unit
    // to convert to.
    EXPECT_NEAR(v->ConvertByUnit("m/s", 1.0, false), 3.2808399, 1e-12);
}

TEST_F(UnitObjects, UnboundUnitIsNeutral)
{
    // Without SetEqual there is no quantity behind the object, so calls have to fall back on
    // neutral answers: the value itself, -1, 0, an empty text, null or false.
    auto u = server->NewUnit();
    EXPECT_EQ(u->Convert("ft", "m", 2.5), 2.5);
    EXPECT_EQ(u->ConvertByUnit("ft", 2.5, true), 2.5);
    EXPECT_EQ(u->ConvertByGroupNo(1, 2.5, false), 2.5);
    EXPECT_EQ(u->ConvertGroups(0, 1, 2.5), 2.5);
    EXPECT_EQ(u->ConvertGroupUnit(1, "ft", 2.5, false), 2.5);
    // A non-null unit gives 0 here, as it does for a different quantity; only null returns the
    // value.
    EXPECT_EQ(u->ConvertByObject(length, 2.5, false), 0.0);
    EXPECT_EQ(u->ConvertByObject(nullptr, 2.5, false), 2.5);
    EXPECT_EQ(u->UnitId(), -1);
    EXPECT_EQ(u->UnitNumber(0), -1);
    EXPECT_EQ(u->UnitCount(), 0);
    EXPECT_EQ(u->UnitDisplay(), "");
    EXPECT_EQ(u->UnitDescription(), "");
    EXPECT_EQ(u->Name(), "");
    EXPECT_EQ(u->GetEnumDisplay(0), "");
    EXPECT_EQ(u->GetEnumDisplayCount(), 0);
    EXPECT_EQ(u->GetGroupDisplay(0), "");
    EXPECT_EQ(u->GetDimsoList(0), nullptr);
    EXPECT_FALSE(u->SetUnitDisplay("ft"));
    EXPECT_FALSE(u->SetGroup(0));
    EXPECT_FALSE(u->IsEqual(server->NewUnit()));
    EXPECT_EQ(u->FormatValue(3.14159), "3.14159");
    EXPECT_EQ(u->FormatUnitValue(3.14159, "ft"), "3.14159");
}

TEST_F(UnitObjects, HeldObjectsOutliveTheData)
{
    auto v = Copy(velocity);
    v->SetUnitDisplay("m/min");
    data->ClearData();
    EXPECT_EQ(data->GetUnitCount(), 0);
    EXPECT_EQ(data->Lists().size(), 3u);
    // With the fixture's pointers dropped, the copy has to keep the quantity and its lists alive
    // by itself for the conversion below.
    data.reset();
    length.reset();
    time.reset();
    temperature.reset();
    velocity.reset();
    flux.reset();
    EXPECT_NEAR(v->ConvertByUnit("ft/s", 1.0, false), 18.288, 1e-6);
    EXPECT_EQ(v->GetEnumDisplay(3), "m/min");
}

TEST_F(UnitObjects, CopyKeepsItsComponentsWhenTheQuantityGrows)
{
    // A copy made before a component was added has fewer selections than the
    // quantity has lists and still converts by its own components.
    auto before = Copy(velocity);
    // The quantity now has four components while the copy still has three selections, so a walk
    // over the quantity's lists must not index the copy's selections past the third.
    data->AddMultiUnit(velocity, "Length");
    EXPECT_EQ(velocity->UnitCount(), 4);
    EXPECT_EQ(before->UnitCount(), 3);
    EXPECT_NEAR(before->Convert("ft/s", "m/min", 1.0), 18.288, 1e-6);
    EXPECT_FALSE(before->IsEqual(velocity));
}

}  // namespace
}  // namespace quella

/*
 * Checks which unit a pipe row's columns show, how K-factors are rounded in a metric unit, and
 * which unit names are remembered under a key. The first two tests build converters over the unit
 * data of a UnitsFixture; a typed value goes through ToBase for storing and FromBase for showing.
 * The calls in the first and last tests build on the state left by earlier ones, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "pipedata/core/builder_units.h"
#include "pipedata/core/units_fixture.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "project/records.h"

#include <optional>
#include <string>

namespace quella::pipedata {
namespace {

TEST(PipeRowUnitsTest, ShownUnitRuleAndRememberRule)
{
    testing::UnitsFixture f;
    PipeRowUnits units(f.data);
    std::array<std::string, UnitColumnCount> remembered{};
    units.ApplyShownUnitRule(1, remembered);
    const char* group1[] = {"mm", "m", "m", "m", "m²", "L/min", "m", "Km", "kPa", "kPa"};
    for (int i = 0; i < UnitColumnCount; ++i) EXPECT_EQ(units.Shown(static_cast<UnitColumn>(i)), group1[i]) << i;

    // Under rule 1 a remembered name wins over the metric default, column by column: Elevation has
    // none and stays in m.
    remembered[static_cast<int>(UnitColumn::Diameter)] = "inch";
    remembered[static_cast<int>(UnitColumn::Length)] = "ft";
    units.ApplyShownUnitRule(1, remembered);
    EXPECT_EQ(units.Shown(UnitColumn::Diameter), "inch") << "SI keeps a remembered base unit";
    EXPECT_EQ(units.Shown(UnitColumn::Length), "ft");
    EXPECT_EQ(units.Shown(UnitColumn::Elevation), "m");

    // Rule 0 must undo the metric choice as well: Elevation goes from m back to ft.
    units.ApplyShownUnitRule(0, remembered);
    const char* base[] = {"inch", "ft", "ft", "ft", "ft²", "gpm", "ft", "K", "psi", "psi"};
    for (int i = 0; i < UnitColumnCount; ++i) EXPECT_EQ(units.Shown(static_cast<UnitColumn>(i)), base[i]) << i;

    // A refused change returns false and must leave the shown unit as it was, here ft.
    EXPECT_FALSE(units.SetShown(UnitColumn::Elevation, "kPa")) << "a unit of another quantity";
    EXPECT_EQ(units.Shown(UnitColumn::Elevation), "ft");
    ASSERT_TRUE(units.SetShown(UnitColumn::Elevation, "m"));
    // A foot is 0.3048 m, so 3.5 m is 3.5 / 0.3048 = 11.48294 ft.
    EXPECT_NEAR(units.ToBase(UnitColumn::Elevation, 3.5), 11.48294, 1e-5);
    EXPECT_NEAR(units.FromBase(UnitColumn::Elevation, 11.48294), 3.5, 1e-6);

    Project project;
    PipeRowUnits::Remember(project, UnitColumn::Diameter, "mm");
    EXPECT_EQ(project.PipeRowUnitNames[0], "mm");
}

// A K-factor in a finer unit keeps the decimals its record's 6 characters
// hold at its size, and its maximum as those keep it.
TEST(KFactorShownTest, AK_FactorKeepsTheDecimalsItsRecordHoldsAtItsSize)
{
    testing::UnitsFixture f;
    const double max = f.si.FromBase(UnitColumn::KFactor, 326.99);  // 4713.98 Km
    // The size is given in K, and one K is about 14.416 Km. The last decimal the record holds,
    // turned into Km, decides: 0.0014 is finer than 0.01, so two decimals survive, while 0.014
    // leaves one and 0.14 leaves none.
    EXPECT_EQ(KFactorDecimalsAt(f.si, 5.6, 2), 2) << "5.6 K: four decimals of K, 0.0014 Km";
    EXPECT_EQ(KFactorDecimalsAt(f.si, 11.2, 2), 1) << "11.2 K: three decimals, 0.014 Km";
    EXPECT_EQ(KFactorDecimalsAt(f.si, 120.97, 2), 0) << "from 100 K two decimals, 0.14 Km";
    EXPECT_EQ(KFactorDecimalsAt(f.us, 120.97, 2), 2) << "in K the field's own";
    // Rounding 4713.98 to the nearest whole number would give 4714, which is above the maximum.
    EXPECT_DOUBLE_EQ(KFactorAsShown(f.si, max, 2, max), 4713) << "the maximum rounded inward";
    struct Case {
        const char* typed;
        std::optional<std::string> shown;
    };
    // An empty optional means the box keeps its text. 1744.7 Km is about 121 K, so no decimals
    // remain and it becomes 1745; 161.46 Km is about 11.2 K and keeps one.
    const Case km[] = {
        {"4713.9", "4713"},  {"4713.98", "4713"},     {"1744.7", "1745"},     {"1744", std::nullopt},
        {"161.46", "161.5"}, {"80.73", std::nullopt}, {"Dflt", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : km) EXPECT_EQ(KFactorTextOnLeaving(f.si, c.typed, 2, max, "0.0#", "."), c.shown) << c.typed;
    EXPECT_EQ(KFactorTextOnLeaving(f.si, "161,46", 2, max, "0.0#", ","), "161,5");
    EXPECT_EQ(KFactorTextOnLeaving(f.us, "326.984", 2, 326.99, "##0.0#", "."), std::nullopt)
        << "a box in K keeps its text";

    // Every value a box in Km takes, at every size: what it shows once left is
    // what is stored, and what a fill shows again.
    for (int i = 0; i <= 471398; i += 7) {
        // Steps of 0.07 Km, up to 4713.94.
        const std::string typed = FormatNumber(i / 100.0, "0.00");
        const std::string left = KFactorTextOnLeaving(f.si, typed, 2, max, "0.0#", ".").value_or(typed);
        const std::string stored = KFactorRecordText(f.si.ToBase(UnitColumn::KFactor, TextToDouble(left)), ".");
        ASSERT_LE(TextToDouble(stored), 326.99) << typed;
        const std::string again =
            KFactorShownText(f.si, f.si.FromBase(UnitColumn::KFactor, TextToDouble(stored)), 2, max, "0.0#", ".");
        // Compared as numbers, since the typed text and the fill may differ in trailing zeros.
        ASSERT_EQ(TextToDouble(again), TextToDouble(left)) << typed << " left as " << left << ", stored " << stored;
    }
}

TEST(BuilderUnitNamesTest, RefreshesOutsideASaveOrSwitchAreNotRemembered)
{
    BuilderUnitNames names;
    EXPECT_TRUE(names.Remember("dimsocrossdiameter", "mm", {}));
    // The third flag alone blocks the change, so mm must survive; with either of the first two
    // also set, the name is taken.
    EXPECT_FALSE(names.Remember("dimsocrossdiameter", "inch", {false, false, true}));
    EXPECT_EQ(names.Find("dimsocrossdiameter"), "mm");
    EXPECT_TRUE(names.Remember("dimsocrossdiameter", "inch", {true, false, true}));
    EXPECT_TRUE(names.Remember("dimsoTreeElevation", "m", {false, true, true}));
    EXPECT_EQ(names.Find("dimsocrossdiameter"), "inch");
    EXPECT_EQ(names.Find("dimsoTreeElevation"), "m");
    EXPECT_EQ(names.Find("dimsoGridElevation"), "");
}

}  // namespace
}  // namespace quella::pipedata

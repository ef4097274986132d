#include <gtest/gtest.h>

#include "pipedata/core/builder_units.h"
#include "pipedata/core/units_fixture.h"
#include "project/records.h"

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

    remembered[static_cast<int>(UnitColumn::Diameter)] = "inch";
    remembered[static_cast<int>(UnitColumn::Length)] = "ft";
    units.ApplyShownUnitRule(1, remembered);
    EXPECT_EQ(units.Shown(UnitColumn::Diameter), "inch") << "SI keeps a remembered base unit";
    EXPECT_EQ(units.Shown(UnitColumn::Length), "ft");
    EXPECT_EQ(units.Shown(UnitColumn::Elevation), "m");

    units.ApplyShownUnitRule(0, remembered);
    const char* base[] = {"inch", "ft", "ft", "ft", "ft²", "gpm", "ft", "K", "psi", "psi"};
    for (int i = 0; i < UnitColumnCount; ++i) EXPECT_EQ(units.Shown(static_cast<UnitColumn>(i)), base[i]) << i;

    EXPECT_FALSE(units.SetShown(UnitColumn::Elevation, "kPa")) << "a unit of another quantity";
    EXPECT_EQ(units.Shown(UnitColumn::Elevation), "ft");
    ASSERT_TRUE(units.SetShown(UnitColumn::Elevation, "m"));
    EXPECT_NEAR(units.ToBase(UnitColumn::Elevation, 3.5), 11.48294, 1e-5);
    EXPECT_NEAR(units.FromBase(UnitColumn::Elevation, 11.48294), 3.5, 1e-6);

    Project project;
    PipeRowUnits::Remember(project, UnitColumn::Diameter, "mm");
    EXPECT_EQ(project.PipeRowUnitNames[0], "mm");
}

TEST(BuilderUnitNamesTest, RefreshesOutsideASaveOrSwitchAreNotRemembered)
{
    BuilderUnitNames names;
    EXPECT_TRUE(names.Remember("dimsocrossdiameter", "mm", {}));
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

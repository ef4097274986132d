/*
 * Loads the units file that ships with the program and checks its contents through the ordinary
 * server interface. The fixture opens the file once per test through a server connection, and the
 * tests ask the resulting data for quantities by name. Where a test switches the unit in use, it
 * works on a unit object of its own, filled from the data by Quantity. The tables pin conversion
 * factors, the US and SI display texts and the decimals shown, so an edit to the shipped file that
 * alters one of these values fails here.
 */
#include <gtest/gtest.h>

#include "units/dimso_server.h"
#include "units_test_support.h"

namespace quella {
namespace {

using quella::testing::ReadFile;
using quella::testing::ShippedUnitsFile;
using quella::testing::TempFolder;

// The fixture has the same name as the helper function that returns the file's path. Inside the
// class and the tests derived from it the bare name means the class, so the function has to be
// called with its full namespace.
class ShippedUnitsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = server->NewConnection()->FindDimsoData(quella::testing::ShippedUnitsFile().string(), true);
        ASSERT_TRUE(data);
    }
    // Makes a new unit on the server and sets it equal to the named quantity, so a test can change
    // its display unit. The count check is not fatal: the unit is returned even when it fails, and
    // the quantity's name is in the message.
    std::shared_ptr<CDimsoUnit> Quantity(const std::string& name)
    {
        auto unit = server->NewUnit();
        unit->SetEqual(data->FindUnitName(name));
        EXPECT_EQ(unit->UnitCount(), 1) << name;
        return unit;
    }

    // Members are destroyed in reverse order of declaration, so the data goes before the server it
    // came from.
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    std::shared_ptr<CDimsoData> data;
};

// A first line reading DEBUG makes loading write DIMSO.log beside the loaded file. The test
// therefore loads a copy in a temporary folder, which keeps the log away from the shipped file.
// The log must name the copy and report zero messages.
TEST_F(ShippedUnitsFile, LoadsWithoutDebugMessages)
{
    TempFolder folder;
    const auto copy = folder.Write("DIMSO.UNT", "DEBUG\n" + ReadFile(quella::testing::ShippedUnitsFile()));
    auto checked = server->NewData();
    ASSERT_EQ(checked->LoadFile(copy.string()), 0);
    EXPECT_EQ(ReadFile(folder / "DIMSO.log"), "Filename: " + copy.string() + "\n0 debug messages.\n");
    // Equal counts show that the added DEBUG line changes nothing in what is loaded.
    EXPECT_EQ(checked->GetUnitCount(), data->GetUnitCount());
}

// Group 0 is the US system and group 1 the SI one. Each pair is converted by unit text in both
// directions and then by group number. Temperature needs an offset as well as a factor: 155 F is
// (155 - 32) / 1.8 = 68.3333 C.
TEST_F(ShippedUnitsFile, ConvertsBetweenTheUnitSystems)
{
    struct Case {
        const char* quantity;
        const char* us;
        const char* si;
        double usValue;
        double siValue;
        // The tolerance follows the digits given in the expected value: 80.73 for K_Factor has two
        // decimals, hence 0.005, while the exact factor 0.3048 allows 1e-12.
        double tolerance;
    } cases[] = {
        {"Pressure_Drop", "psi", "kPa", 1.0, 6.894757, 1e-6},
        {"Volumetric_Flow", "gpm", "L/min", 1.0, 3.785412, 1e-6},
        {"Fine_Length", "inch", "mm", 1.0, 25.4, 1e-9},
        {"K_Factor", "K", "Km", 5.6, 80.73, 0.005},
        {"Flow_Density", "gpm/ft²", "L/min/m²", 0.1, 4.0746, 5e-5},
        {"Temperature", "F", "C", 155.0, 68.333333, 1e-6},
        {"Length", "ft", "m", 1.0, 0.3048, 1e-12},
        {"Area", "ft²", "m²", 1.0, 0.09290304, 1e-12},
        {"Velocity", "ft/sec", "m/sec", 1.0, 0.3048, 1e-12},
        {"Pressure_Rate", "psi/ft", "kPa/m", 1.0, 22.620595, 1e-6},
        {"Volume", "gal", "L", 1.0, 3.785411784, 1e-9},
        {"Density", "lb/ft³", "kg/m³", 1.0, 16.018463, 1e-6},
        {"Cost_Per_Length", "/ft", "/m", 1.0, 3.2808399, 1e-7},
        {"Weight_Per_Length", "lb/ft", "kg/m", 1.0, 1.488164, 1e-6},
        {"Weight", "lb", "kg", 1.0, 0.45359237, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        auto unit = Quantity(c.quantity);
        EXPECT_EQ(unit->GetGroupDisplay(0), c.us);
        EXPECT_EQ(unit->GetGroupDisplay(1), c.si);
        EXPECT_NEAR(unit->Convert(c.us, c.si, c.usValue), c.siValue, c.tolerance);
        EXPECT_NEAR(unit->Convert(c.si, c.us, c.siValue), c.usValue, c.tolerance);
        // The base unit is the US one, and the group conversion agrees with the texts.
        EXPECT_EQ(unit->UnitDisplay(), c.us);
        EXPECT_NEAR(unit->ConvertGroups(0, 1, c.usValue), c.siValue, c.tolerance);
        // The round trip starts from an SI value of 7.25 and does not depend on the rounded table
        // values, so it can be held to 1e-12 for every quantity.
        EXPECT_NEAR(unit->Convert(c.us, c.si, unit->Convert(c.si, c.us, 7.25)), 7.25, 1e-12);
    }
}

// Covers units outside the two display groups and pairs where neither side is the base unit: 1000
// mm to m is asked of Length, whose base is ft. Minus 40 is the point where the two temperature
// scales meet, so a missing offset would show.
TEST_F(ShippedUnitsFile, OtherUnitsAndNames)
{
    struct Case {
        const char* quantity;
        const char* from;
        const char* to;
        double value;
        double expected;
    } cases[] = {
        {"Length", "inch", "ft", 12.0, 1.0},
        {"Length", "mm", "m", 1000.0, 1.0},
        {"Fine_Length", "ft", "inch", 1.0, 12.0},
        {"Fine_Length", "m", "mm", 1.0, 1000.0},
        {"Pressure_Drop", "bar", "kPa", 1.0, 100.0},
        {"Flow_Density", "mm/min", "L/min/m²", 3.0, 3.0},
        {"Velocity", "ft/s", "m/s", 1.0, 0.3048},
        {"Velocity", "m/sec", "m/s", 2.0, 2.0},
        {"Dynamic_Viscosity", "lb/ft-h", "cP", 1.0, 0.413378873},
        {"Pressure_drop", "psia", "kPa", 1.0, 6.894757},  // any case; psia reads as psi
        {"Temperature", "C", "F", 100.0, 212.0},
        {"Temperature", "C", "F", -40.0, -40.0},
    };
    for (const auto& c : cases) {
        auto unit = data->FindUnitName(c.quantity);
        ASSERT_TRUE(unit) << c.quantity;
        EXPECT_NEAR(unit->Convert(c.from, c.to, c.value), c.expected, 1e-6) << c.quantity << " " << c.from;
    }
    // The display unit is changed below, so this part works on a unit from Quantity instead of the
    // one held by the loaded data.
    auto viscosity = Quantity("Dynamic_Viscosity");
    viscosity->SetUnitDisplay("lb/ft-h");
    EXPECT_FALSE(viscosity->SetGroup(1));  // no SI unit: the one in use stays
    EXPECT_EQ(viscosity->UnitDisplay(), "lb/ft-h");
}

// The number of decimals belongs to the unit, not to the quantity: the same 3.14159265 shows as
// 3.14 in ft but 3.142 in m. A value with many digits makes the count visible whatever it is.
TEST_F(ShippedUnitsFile, DecimalsShowSensibly)
{
    struct Case {
        const char* quantity;
        const char* unit;
        const char* expected;
    } cases[] = {
        {"Length", "ft", "3.14"},
        {"Length", "m", "3.142"},
        {"Fine_Length", "inch", "3.142"},
        {"Fine_Length", "mm", "3.1"},
        {"Volumetric_Flow", "gpm", "3.14"},
        {"Volumetric_Flow", "L/min", "3.1"},
        {"Pressure_Drop", "psi", "3.14"},
        {"Pressure_Drop", "kPa", "3.1"},
        {"K_Factor", "K", "3.1"},
        {"K_Factor", "Km", "3.1"},
        {"Flow_Density", "gpm/ft²", "3.1416"},
    };
    for (const auto& c : cases) {
        auto unit = Quantity(c.quantity);
        // Fatal on purpose: after a refused unit the formatted text would belong to the unit still
        // in use and the next checks would mislead.
        ASSERT_TRUE(unit->SetUnitDisplay(c.unit)) << c.unit;
        EXPECT_EQ(unit->UnitDisplay(), c.unit);
        EXPECT_EQ(unit->FormatValue(3.14159265), c.expected) << c.quantity << " " << c.unit;
    }
}

// Compares the strings byte for byte, so a change of case or encoding in the file is caught.
TEST_F(ShippedUnitsFile, SiTextsAreExact)
{
    auto si = [&](const char* name) { return data->FindUnitName(name)->GetGroupDisplay(1); };
    EXPECT_EQ(si("Fine_Length"), "mm");
    EXPECT_EQ(si("Length"), "m");
    EXPECT_EQ(si("K_Factor"), "Km");
    // The squared sign is spelled out as its two UTF-8 bytes, which makes the check independent of
    // how this source is encoded.
    EXPECT_EQ(si("Area"), "m\xC2\xB2");
}

}  // namespace
}  // namespace quella

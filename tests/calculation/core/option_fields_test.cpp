/*
 * Checks how option and result numbers become text and how they reach the calculation record. The
 * display tests give a field, a value and a decimal character and compare the exact string, since
 * the boxes differ in decimals, in the leading zero and in how they show zero. The last test
 * covers the way back: record members, rounding on storing, and finding a field by its box name.
 */
#include <gtest/gtest.h>

#include "calculation/core/option_fields.h"

namespace quella::calc {
namespace {

// One value and the exact text its box must show.
struct DisplayCase {
    int field;
    double value;
    const char* decimalChar;
    const char* shown;
};

TEST(OptionFieldsTest, DisplayPrecisionFollowsEachBoxsFormat)
{
    // Decimals belong to the field: the density keeps five, so 0.1234567 gives 0.12346, while a
    // type group keeps two, so 2.067 gives 2.07. Trailing zeros are dropped.
    const DisplayCase cases[] = {
        {field::MinHMDPressure, 12.001, ".", "12"},  // 12.0 is written once more as a whole number
        {field::MinHMDPressure, 12.345, ".", "12.35"},
        {field::MinHMDPressure, 12.5, ",", "12,5"},
        {field::MinHMDPressure, 7, ".", "7"},
        {field::MinimumDesiredDensity, 0.1234567, ".", "0.12346"},
        {field::TypeGroupMax(4), 2.067, ".", "2.07"},
        {field::TypeGroupMin(0), 2, ".", "2"},
        {field::TypeGroupMin(0), 2.5, ".", "2.5"},
        {field::InflowResidualPressure1, 0, ".", ""},  // zero shown empty
        {field::InflowResidualPressure2, 0, ".", "0"},
        {field::AverageImbalance, 0, ".", ""},
        {field::AverageImbalance, 0.0005, ".", "0.0005"},
        {field::AverageImbalance, 0.0005, ",", "0,0005"},
        {field::MinimumDampingFactor, 0.5, ".", ".5"},
        {field::InitialDampingFactor, 0.5, ".", "0.5"},
        {field::InitialDampingFactor, 5, ".", "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayPrecisionText(c.field, c.value, c.decimalChar), c.shown)
            << Field(c.field).box << " " << c.value;
}

TEST(OptionFieldsTest, FullPrecisionGroupsWholeValues)
{
    // The full-precision text puts a separator between thousands.
    EXPECT_EQ(FullPrecisionText(field::InflowResidualPressure1, 1500, "."), "1,500");
    EXPECT_EQ(FullPrecisionText(field::MinHMDPressure, 7.25, "."), "7.25");
    EXPECT_EQ(FullPrecisionText(field::MaximumImbalance, 0.0005, "."), "0.0005");
}

TEST(OptionFieldsTest, ResultBoxesAfterACalculationAndAtDisplayPrecision)
{
    EXPECT_EQ(ResultTextAfterCalculation(result::HMDActualResidualPressure, 7, "."), "7.000");
    EXPECT_EQ(ResultTextAfterCalculation(result::NonSprinklerFlow, 12.3456, "."), "12.3456");
    // At display precision this box shows up to three decimals and drops trailing zeros; right
    // after a calculation it shows all four of 12.3456.
    EXPECT_EQ(ResultTextAtDisplayPrecision(result::NonSprinklerFlow, 12, "."), "12");
    EXPECT_EQ(ResultTextAtDisplayPrecision(result::NonSprinklerFlow, 12.5, "."), "12.5");
    EXPECT_EQ(ResultTextAtDisplayPrecision(result::NonSprinklerFlow, 12.3456, "."), "12.346");
    EXPECT_EQ(ResultTextAtDisplayPrecision(result::DemandFlowAtSystemInflowNode, 29.994, ","), "29,994");
}

TEST(OptionFieldsTest, MembersAndStoredEditValues)
{
    CalculationRecord cd;
    // Each field gets its own number, and all are written before any is read, so two fields
    // sharing one member would fail.
    for (int f = 0; f < field::Count; ++f) SetMemberValue(cd, f, 1 + f);
    for (int f = 0; f < field::Count; ++f) EXPECT_EQ(MemberValue(cd, f), 1 + f) << Field(f).box;
    EXPECT_EQ(cd.MaxDiameterForTypeGroup[10], field::TypeGroupMax(10) + 1);
    EXPECT_EQ(cd.InflowResidualPressure[2], field::InflowResidualPressure3 + 1);
    // Damping factors are whole numbers; single members hold single precision.
    EXPECT_EQ(StoredEditValue(field::InitialDampingFactor, 2.5), 2);
    // 0.1 has no exact single form, so the expected value must pass through float too.
    EXPECT_EQ(StoredEditValue(field::MinimumDesiredDensity, 0.1), static_cast<double>(0.1f));
    EXPECT_EQ(StoredEditValue(field::AverageImbalance, 0.1), 0.1);
    EXPECT_EQ(FieldOfBox("txtSizingTypeGroupMax", 7), field::TypeGroupMax(7));
    // -1 goes in as the index of a box outside an array, and comes back when the box is no number
    // field.
    EXPECT_EQ(FieldOfBox("txtCalculationComment", -1), -1);
    // The decimal character switch covers exactly the 29 boxes.
    EXPECT_EQ(DecimalSwitchFields().size(), 29u);
}

}  // namespace
}  // namespace quella::calc

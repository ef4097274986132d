#pragma once
// The numeric option boxes of the calculation window as one table: the box, its
// units selector, the unit its member is stored in, its limits, its member of
// CalculationData and its formats. The window's handlers read the table; what
// differs between boxes is the row's kind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/fieldattributes.h"
#include "project/records.h"

namespace quella::calc {

// The eight units selectors of the options, in the order of
// Project::CalculationUnitNames.
enum class OptionSelector : int {
    MinPressureAtHMDNode,
    MinimumDesiredDensity,
    InflowResidualPressure1,
    MaximumNodePressureImbalance,
    AverageNodalPressure,
    SizingMaximumAllowableWaterVelocity,
    SizingMiximumAllowableFrictionalLoss,
    Diameter,
    Count,
    None = -1,
};

// The selector control's name ("dimsoDiameter").
const char* SelectorName(OptionSelector s);
// Its quantity in the units definition file and the unit the window stores with it
// (empty: the quantity's default).
const char* SelectorQuantity(OptionSelector s);
const char* SelectorDesignUnit(OptionSelector s);

// How a box's handlers differ from the common pattern.
enum class FieldKind {
    Pressure,        // HMD pressure, the two imbalances: the pattern
    InflowResidual,  // residual pressure 1: no maximum test, no separator test, no minimum test
    HiddenResidual,  // residual pressures 2 and 3: hidden, take no keys
    Damping,         // whole numbers, no unit
    Density,         // a help window may set it
    SizingLimit,     // velocity and frictional loss: below the minimum also sets the member
    TypeGroup,       // the 22 diameters: a help window may set them
};

// Field numbers, in the order of the display-precision pass.
namespace field {
inline constexpr int MinHMDPressure = 0;
inline constexpr int MinimumDesiredDensity = 1;
inline constexpr int InflowResidualPressure1 = 2;
inline constexpr int InflowResidualPressure2 = 3;
inline constexpr int InflowResidualPressure3 = 4;
inline constexpr int InitialDampingFactor = 5;
inline constexpr int MinimumDampingFactor = 6;
inline constexpr int MaximumImbalance = 7;
inline constexpr int AverageImbalance = 8;
inline constexpr int MaximumVelocity = 9;
inline constexpr int MaximumFrictionLoss = 10;
inline constexpr int TypeGroupFirst = 11;  // Min(0), Max(0), Min(1), ... Max(10)
inline constexpr int Count = TypeGroupFirst + 22;
constexpr int TypeGroupMin(int group) { return TypeGroupFirst + 2 * group; }
constexpr int TypeGroupMax(int group) { return TypeGroupFirst + 2 * group + 1; }
}  // namespace field

struct OptionField {
    const char* box;  // control (array) name
    int index;        // element of the control array, -1 for a single box
    OptionSelector selector;
    const char* baseUnit;  // unit of the member and of the attribute record; "" for none
    NumberField attribute;
    FieldKind kind;
    const char* displayFraction;  // display precision, for a value with a fraction
    bool zeroShownEmpty;
    const char* fullFirst;           // full precision, first pass
    const char* fullSecondFraction;  // full precision, second pass, for a value with a fraction
    bool singleMember;               // the member is a Single: values are held in single precision
};

const std::vector<OptionField>& OptionFields();
const OptionField& Field(int f);
// The field of a box, -1 when the name and index are no option box.
int FieldOfBox(std::string_view box, int index);

// The member of CalculationData a field stores, in its base unit.
double MemberValue(const CalculationRecord& cd, int f);
void SetMemberValue(CalculationRecord& cd, int f, double value);

// The value an edit stores, from the number the box shows (already converted
// into the base unit): held as a Single for single members, rounded to a whole
// number for the damping factors.
double StoredEditValue(int f, double baseValue);

// A value in the unit shown, written at display precision: a whole value
// "########0", else the row's fraction format; a text ending in the decimal
// character and "0" once more "########0"; "0" empty where the row says so.
std::string DisplayPrecisionText(int f, double shown, std::string_view decimalChar);
// The two passes of full precision (the second grouping whole values).
std::string FullPrecisionText(int f, double shown, std::string_view decimalChar);

// The 29 boxes whose decimal character the window switches, in their order:
// HMD pressure, density, residual 1, the two imbalances, velocity, friction,
// Min(0..10), Max(0..10).
const std::vector<int>& DecimalSwitchFields();

// The result boxes of the Solution tab.
namespace result {
inline constexpr int MaximumFlowVelocity = 0;
inline constexpr int SprinklerFlow = 1;
inline constexpr int NonSprinklerFlow = 2;
inline constexpr int HMDActualResidualPressure = 3;
inline constexpr int HMDActualGPM = 4;
inline constexpr int MinReqdResidPressAtSysInflowNode = 5;
inline constexpr int DemandFlowAtSystemInflowNode = 6;
inline constexpr int Count = 7;
}  // namespace result

struct ResultBox {
    const char* box;
    const char* selector;
    const char* quantity;
    const char* baseUnit;
};
const std::vector<ResultBox>& ResultBoxes();
double ResultValue(const CalculationRecord& cd, int r);
// After a calculation: "###0.000", the non-sprinkler flow as its plain number text.
std::string ResultTextAfterCalculation(int r, double shown, std::string_view decimalChar);
// At display precision: "0.000", the non-sprinkler flow "0.0##" (then "12.0" gives "12").
std::string ResultTextAtDisplayPrecision(int r, double shown, std::string_view decimalChar);

}  // namespace quella::calc

/*
 * Keeps the numeric option boxes and the result boxes in two tables and answers questions about
 * them by number. A row's position in the vector is its field number, so the push order, the
 * constants in namespace field and the switches over them must stay in step. To show a value,
 * MemberValue reads it in its base unit and a text function writes it once it is in the shown
 * unit. An edit goes the other way, through StoredEditValue to settle precision and SetMemberValue
 * to write the record. The tables are built on first use and not changed afterwards.
 */
#include "calculation/core/option_fields.h"

#include <cmath>
#include <stdexcept>

#include "project/numbers.h"

namespace quella::calc {

namespace {

struct SelectorRow {
    const char* name;
    const char* quantity;
    const char* unit;
};

// Indexed by the integer value of OptionSelector, so the rows must keep the enum's order: Diameter
// is 7 and has to be the eighth row.
constexpr SelectorRow kSelectors[] = {
    {"dimsoMinPressureAtHMDNode", "Pressure_Drop", "psi"},
    {"dimsoMinimumDesiredDensity", "Flow_Density", "gpm/ft²"},
    {"dimsoInflowResidualPressure1", "Pressure_Drop", "psi"},
    {"dimsoMaximumNodePressureImbalance", "Pressure_Drop", "psi"},
    {"dimsoAverageNodalPressure", "Pressure_Drop", "psi"},
    {"dimsoSizingMaximumAllowableWaterVelocity", "Velocity", "ft/sec"},
    {"dimsoSizingMiximumAllowableFrictionalLoss", "Pressure_Drop", "psi"},
    {"dimsoDiameter", "Fine_Length", "inch"},
};

// The push order gives the field numbers: the eleven single boxes take 0 to 10, the loop takes 11
// to 32. A row put in between shifts those after it, so the field constants must move with it.
std::vector<OptionField> MakeFields()
{
    using S = OptionSelector;
    using K = FieldKind;
    using N = NumberField;
    std::vector<OptionField> f;
    f.push_back({"txtMinPressureAtHMDNode", -1, S::MinPressureAtHMDNode, "psi", N::MinimumPressure, K::Pressure, "0.0#",
                 false, "0.0###", "0.0###", true});
    f.push_back({"txtMinimumDesiredDensity", -1, S::MinimumDesiredDensity, "gpm/ft²", N::MinimumDensity, K::Density,
                 "0.0####", false, "0.0###", "0.0###", true});
    f.push_back({"txtInflowResidualPressure1", -1, S::InflowResidualPressure1, "psi", N::InflowResidualPressure,
                 K::InflowResidual, "0.0#", true, "0.0###", "0.0###", false});
    // Residual pressures 2 and 3 name the selector of the first one, so the three boxes share one
    // unit.
    f.push_back({"txtInflowResidualPressure2", -1, S::InflowResidualPressure1, "psi", N::InflowResidualPressure,
                 K::HiddenResidual, "0.0#", false, "0.0###", "0.0###", false});
    f.push_back({"txtInflowResidualPressure3", -1, S::InflowResidualPressure1, "psi", N::InflowResidualPressure,
                 K::HiddenResidual, "0.0#", false, "0.0###", "0.0###", false});
    f.push_back({"txtInitialOscillationDampingFactor", -1, S::None, "", N::DampingFactor, K::Damping, "0.0#", false,
                 "###,###,##0", "0.0###", false});
    f.push_back({"txtMinimumOscillationDampingFactor", -1, S::None, "", N::DampingFactor, K::Damping, "#.0#", false,
                 "###,###,##0", "0.0####", false});
    f.push_back({"txtMaximumNodePressureImbalance", -1, S::MaximumNodePressureImbalance, "psi", N::PressureImbalance,
                 K::Pressure, "0.0######", true, "0.0######", "0.0######", false});
    f.push_back({"txtAverageNodalPressure", -1, S::AverageNodalPressure, "psi", N::PressureImbalance, K::Pressure,
                 "0.0######", true, "0.0######", "0.0######", false});
    f.push_back({"txtSizingMaximumAllowableWaterVelocity", -1, S::SizingMaximumAllowableWaterVelocity, "ft/sec",
                 N::SizingLimit, K::SizingLimit, "0.0#", false, "0.0###", "0.0###", false});
    f.push_back({"txtSizingMiximumAllowableFrictionalLoss", -1, S::SizingMiximumAllowableFrictionalLoss, "psi",
                 N::SizingLimit, K::SizingLimit, "0.0#", false, "0.0###", "0.0###", false});
    // Min and Max of a group are pushed as a pair, which TypeGroupMin and TypeGroupMax rely on:
    // group 3 lands at 11 + 6 = 17 and 18.
    for (int g = 0; g <= 10; ++g) {
        f.push_back({"txtSizingTypeGroupMin", g, S::Diameter, "inch", N::TypeGroupDiameter, K::TypeGroup, "0.0#", false,
                     "0.0###", "0.0###", false});
        f.push_back({"txtSizingTypeGroupMax", g, S::Diameter, "inch", N::TypeGroupDiameter, K::TypeGroup, "0.0#", false,
                     "0.0###", "0.0###", false});
    }
    return f;
}

// Comparing with the floor also works below zero: -2.5 has the floor -3 and is not whole, -2.0 is.
bool IsWhole(double v) { return v == std::floor(v); }

// "12.0" (with the decimal character) is written once more as a whole number.
std::string DropTrailingZeroFraction(const std::string& text, double value, std::string_view decimalChar)
{
    // Only the decimal character directly followed by a final "0" counts, so "12.50" stays as it
    // is. A value that was merely rounded to such a text is shortened too: 12.004 written as
    // "12.0" becomes "12".
    const std::string tail = std::string(decimalChar) + "0";
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        return FormatNumber(value, "########0", decimalChar);
    return text;
}

}  // namespace

// None is -1 and would index before the table, so these three lookups test it first and give an
// empty text. Count has no row and must not be passed.
const char* SelectorName(OptionSelector s) { return s == OptionSelector::None ? "" : kSelectors[int(s)].name; }
const char* SelectorQuantity(OptionSelector s) { return s == OptionSelector::None ? "" : kSelectors[int(s)].quantity; }
const char* SelectorDesignUnit(OptionSelector s) { return s == OptionSelector::None ? "" : kSelectors[int(s)].unit; }

const std::vector<OptionField>& OptionFields()
{
    // Built on the first call and kept until the program ends, so references handed out here and
    // by Field stay valid.
    static const std::vector<OptionField> fields = MakeFields();
    return fields;
}

// Throws std::out_of_range for a number outside the table. A negative number is caught as well,
// because the cast turns it into a huge index.
const OptionField& Field(int f) { return OptionFields().at(static_cast<std::size_t>(f)); }

// A row with index -1 matches whatever index the caller passes; an array row needs the exact one.
// "txtSizingTypeGroupMax" with index 2 gives 11 + 5 = 16, and with index 11 it gives -1.
int FieldOfBox(std::string_view box, int index)
{
    const auto& fields = OptionFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (box == fields[i].box && (fields[i].index < 0 || fields[i].index == index)) return static_cast<int>(i);
    return -1;
}

double MemberValue(const CalculationRecord& cd, int f)
{
    using namespace field;
    if (f >= TypeGroupFirst && f < Count) {
        // Undoes the pairing of the table: field 16 has offset 5, so the group is 5 / 2 = 2 and
        // the odd remainder picks the maximum.
        const int g = (f - TypeGroupFirst) / 2;
        return (f - TypeGroupFirst) % 2 == 0 ? cd.MinDiameterForTypeGroup[g] : cd.MaxDiameterForTypeGroup[g];
    }
    switch (f) {
    case MinHMDPressure: return cd.MinHMDPressure;
    case MinimumDesiredDensity: return cd.MinDesiredDensity;
    case InflowResidualPressure1: return cd.InflowResidualPressure[0];
    case InflowResidualPressure2: return cd.InflowResidualPressure[1];
    case InflowResidualPressure3: return cd.InflowResidualPressure[2];
    case InitialDampingFactor: return cd.InitialDampingFactor;
    case MinimumDampingFactor: return cd.MinimumDampingFactor;
    case MaximumImbalance: return cd.MaxNodePressureImbalance;
    case AverageImbalance: return cd.AverageNodePressureImbalance;
    case MaximumVelocity: return cd.MaxAllowableWaterVelocity;
    case MaximumFrictionLoss: return cd.MaxAllowableFrictionLoss;
    default: throw std::out_of_range("no option field " + std::to_string(f));
    }
}

// Writes what MemberValue reads. The two switches and the type-group arithmetic must be changed
// together, or a box would load from one member and store to another.
void SetMemberValue(CalculationRecord& cd, int f, double v)
{
    using namespace field;
    // Halves go to the even neighbour, so 2.5 is stored as 2 and 3.5 as 4. Where ToInteger gives
    // no result, 0 is stored.
    auto whole = [](double x) { return ToInteger(RoundHalfEven(x)).value_or(0); };
    if (f >= TypeGroupFirst && f < Count) {
        // The diameters are stored as given, without narrowing; an edit has already passed through
        // single precision in StoredEditValue.
        const int g = (f - TypeGroupFirst) / 2;
        ((f - TypeGroupFirst) % 2 == 0 ? cd.MinDiameterForTypeGroup[g] : cd.MaxDiameterForTypeGroup[g]) = v;
        return;
    }
    switch (f) {
    // Narrowing to Single changes most fractions slightly: 0.1 reads back through MemberValue as
    // about 0.1000000015. Comparisons with the typed value must allow for that.
    case MinHMDPressure: cd.MinHMDPressure = static_cast<float>(v); return;
    case MinimumDesiredDensity: cd.MinDesiredDensity = static_cast<float>(v); return;
    case InflowResidualPressure1: cd.InflowResidualPressure[0] = v; return;
    case InflowResidualPressure2: cd.InflowResidualPressure[1] = v; return;
    case InflowResidualPressure3: cd.InflowResidualPressure[2] = v; return;
    case InitialDampingFactor: cd.InitialDampingFactor = whole(v); return;
    case MinimumDampingFactor: cd.MinimumDampingFactor = whole(v); return;
    case MaximumImbalance: cd.MaxNodePressureImbalance = v; return;
    case AverageImbalance: cd.AverageNodePressureImbalance = v; return;
    case MaximumVelocity: cd.MaxAllowableWaterVelocity = v; return;
    case MaximumFrictionLoss: cd.MaxAllowableFrictionLoss = v; return;
    default: throw std::out_of_range("no option field " + std::to_string(f));
    }
}

double StoredEditValue(int f, double baseValue)
{
    const OptionField& d = Field(f);
    // Same rounding as SetMemberValue, so the value kept for the box equals the one the record
    // will hold.
    if (d.kind == FieldKind::Damping) return ToInteger(RoundHalfEven(baseValue)).value_or(0);
    // The density and diameter boxes hold the converted number as a Single, also
    // for their Double members.
    if (d.singleMember || d.kind == FieldKind::TypeGroup || d.kind == FieldKind::SizingLimit)
        return static_cast<double>(static_cast<float>(baseValue));
    // What remains are the three inflow residual pressures and the two imbalances, which keep full
    // double precision.
    return baseValue;
}

std::string DisplayPrecisionText(int f, double shown, std::string_view decimalChar)
{
    const OptionField& d = Field(f);
    // The whole-number test looks at the value before rounding, so a value such as 12.004 still
    // takes the fraction format and is shortened by the next step.
    std::string text = IsWhole(shown) ? FormatNumber(shown, "########0", decimalChar)
                                      : FormatNumber(shown, d.displayFraction, decimalChar);
    text = DropTrailingZeroFraction(text, shown, decimalChar);
    // Has to follow the shortening, because the comparison is with "0" and not "0.0". A residual
    // pressure of 0.001 is written "0.0", shortened to "0" and then shown empty.
    if (d.zeroShownEmpty && text == "0") text.clear();
    return text;
}

std::string FullPrecisionText(int f, double shown, std::string_view decimalChar)
{
    const OptionField& d = Field(f);
    // The first pass writes the value, the second reformats what the first wrote.
    const std::string first = FormatNumber(shown, d.fullFirst, decimalChar);
    // Reading the first text back makes the whole-number test see the rounded value: 12.00001
    // under "0.0###" is written "12.0", reads as 12 and ends up as "12". For the damping factors
    // the first format already has no fraction.
    const double v = TextToDouble(first, decimalChar);
    return IsWhole(v) ? FormatNumber(v, "###,###,##0", decimalChar)
                      : FormatNumber(v, d.fullSecondFraction, decimalChar);
}

const std::vector<int>& DecimalSwitchFields()
{
    static const std::vector<int> list = [] {
        using namespace field;
        // Residual pressures 2 and 3 and the damping factors are left out.
        std::vector<int> l{MinHMDPressure,   MinimumDesiredDensity, InflowResidualPressure1, MaximumImbalance,
                           AverageImbalance, MaximumVelocity,       MaximumFrictionLoss};
        // Two separate loops put the eleven minima before the eleven maxima, unlike the field
        // table, which alternates them. A position in this list is therefore not a field number.
        for (int g = 0; g <= 10; ++g) l.push_back(TypeGroupMin(g));
        for (int g = 0; g <= 10; ++g) l.push_back(TypeGroupMax(g));
        return l;
    }();
    return list;
}

const std::vector<ResultBox>& ResultBoxes()
{
    // The rows must keep the order of the constants in namespace result, since ResultValue and the
    // text functions take the same numbers.
    static const std::vector<ResultBox> boxes = {
        {"txtMaximumFlowVelocity", "dimsoMaximumFlowVelocity", "Velocity", "ft/sec"},
        {"txtSprinklerFlow", "dimsoSprinklerFlow", "Volumetric_Flow", "gpm"},
        {"txtNonSprinklerFlow", "dimsoNonSprinklerFlow", "Volumetric_Flow", "gpm"},
        {"txtHMDActualResidualPressure", "dimsoHMDActualResidualPressure", "Pressure_Drop", "psi"},
        {"txtHMDActualGPM", "dimsoHMDActualGPM", "Volumetric_Flow", "gpm"},
        {"txtMinReqdResidPressAtSysInflowNode", "dimsoMinReqdResidPressAtSysInflowNode", "Pressure_Drop", "psi"},
        {"txtDemandFlowAtSystemInflowNode", "dimsoDemandFlowAtSystemInflowNode", "Volumetric_Flow", "gpm"},
    };
    return boxes;
}

double ResultValue(const CalculationRecord& cd, int r)
{
    // A number outside 0 to 6 throws, as an unknown field does in MemberValue.
    switch (r) {
    case result::MaximumFlowVelocity: return cd.MaxVelocity;
    case result::SprinklerFlow: return cd.SprinklerFlow;
    case result::NonSprinklerFlow: return cd.NonSprinklerFlow;
    case result::HMDActualResidualPressure: return cd.HMDResidualPressure;
    case result::HMDActualGPM: return cd.HMDFlow;
    case result::MinReqdResidPressAtSysInflowNode: return cd.RequiredResidualPressure;
    case result::DemandFlowAtSystemInflowNode: return cd.DemandFlow;
    default: throw std::out_of_range("no result box " + std::to_string(r));
    }
}

std::string ResultTextAfterCalculation(int r, double shown, std::string_view decimalChar)
{
    // The non-sprinkler flow gets no fixed number of decimals: 12.5 stays "12.5" where the other
    // boxes show "12.500".
    if (r == result::NonSprinklerFlow) return DoubleToText(shown, decimalChar);
    return FormatNumber(shown, "###0.000", decimalChar);
}

std::string ResultTextAtDisplayPrecision(int r, double shown, std::string_view decimalChar)
{
    // Here 12 is written "12.0" and shortened to "12", while 12.25 stays "12.25". The other
    // results keep their three decimals, also for whole values.
    if (r == result::NonSprinklerFlow)
        return DropTrailingZeroFraction(FormatNumber(shown, "0.0##", decimalChar), shown, decimalChar);
    return FormatNumber(shown, "0.000", decimalChar);
}

}  // namespace quella::calc

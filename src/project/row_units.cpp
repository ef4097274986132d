/*
 * Keeps, for each unit column, the unit shown and its factor to the base unit, and works out how a
 * K factor reads in a unit other than its base. SetShown is the one place after construction that
 * changes a unit, and it sets name and factor together so they cannot disagree; ApplyShownUnitRule
 * goes through it for every column. The K factor functions build on each other: the decimals a
 * value can bear, the rounded value, its text, and the text a box gets when it is left.
 */
#include "project/row_units.h"

#include <algorithm>
#include <cmath>

#include "project/fieldattributes.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "project/records.h"
#include "project/trim.h"
#include "units/dimso.h"

namespace quella::pipedata {

namespace {
// Indexed by the UnitColumn value, so the rows must stay in the order of that enum.
const std::array<UnitColumnInfo, UnitColumnCount> kInfo = {{
    {"dimsoPipeDiameter", "Fine_Length", "inch"},
    {"dimsoPipeLength", "Length", "ft"},
    {"dimsoElevation", "Length", "ft"},
    {"dimsoNonStandardFitLength", "Length", "ft"},
    {"dimsoSprinklerArea", "Area", "ft²"},
    {"dimsoNonSprinklerFlow", "Volumetric_Flow", "gpm"},
    {"dimsoEquivLength", "Length", "ft"},
    {"dimsoKFactor", "K_Factor", "K"},
    {"dimsoMeterLoss", "Pressure_Drop", "psi"},
    {"dimsoPressEstimate", "Pressure_Drop", "psi"},
}};
}  // namespace

const UnitColumnInfo& ColumnInfo(UnitColumn c) { return kInfo[static_cast<std::size_t>(c)]; }

PipeRowUnits::PipeRowUnits(std::shared_ptr<CDimsoData> data) : data_(std::move(data))
{
    // Every column starts at its base unit with factor 1, a valid state even when data is null.
    for (int i = 0; i < UnitColumnCount; ++i) {
        shown_[i] = kInfo[i].baseUnit;
        factor_[i] = 1.0;
    }
}

PipeRowUnits::~PipeRowUnits() = default;
PipeRowUnits::PipeRowUnits(const PipeRowUnits&) = default;
PipeRowUnits& PipeRowUnits::operator=(const PipeRowUnits&) = default;

// Null without unit data, so callers must test the result.
std::shared_ptr<CDimsoUnit> PipeRowUnits::UnitObject(UnitColumn c) const
{
    return data_ ? data_->FindUnitName(ColumnInfo(c).quantity) : nullptr;
}

bool PipeRowUnits::SetShown(UnitColumn c, const std::string& unit)
{
    const int s = Slot(c);
    const std::string base = ColumnInfo(c).baseUnit;
    // The base unit needs no lookup, so it can be set even when there is no unit data.
    if (unit == base) {
        shown_[s] = base;
        factor_[s] = 1.0;
        return true;
    }
    auto object = UnitObject(c);
    if (!object) return false;
    bool listed = false;
    for (int i = 0, n = object->GetEnumDisplayCount(); i < n && !listed; ++i)
        listed = object->GetEnumDisplay(i) == unit;
    if (!listed) return false;
    const double factor = object->Convert(unit, base, 1.0);
    // Written as a negation so that NaN is refused along with zero and negative factors. Nothing
    // has been stored yet, so a refusal leaves the column as it was.
    if (!(factor > 0)) return false;
    shown_[s] = unit;
    factor_[s] = factor;
    return true;
}

// Group 0 is the base unit, which is also the answer when the group has no unit to offer.
std::string PipeRowUnits::GroupUnit(UnitColumn c, int group) const
{
    if (group == 0) return ColumnInfo(c).baseUnit;
    auto object = UnitObject(c);
    if (!object) return ColumnInfo(c).baseUnit;
    std::string text = object->GetGroupDisplay(group);
    return text.empty() ? std::string(ColumnInfo(c).baseUnit) : text;
}

void PipeRowUnits::ApplyShownUnitRule(int unitSystem, const std::array<std::string, UnitColumnCount>& remembered)
{
    for (int i = 0; i < UnitColumnCount; ++i) {
        const auto c = static_cast<UnitColumn>(i);
        if (unitSystem == 0) {
            SetShown(c, ColumnInfo(c).baseUnit);
            continue;
        }
        // A remembered unit counts only if SetShown accepts it; an empty or unlisted one falls
        // back to the unit of group 1. Unit system 0 ignores what was remembered.
        if (!remembered[i].empty() && SetShown(c, remembered[i])) continue;
        SetShown(c, GroupUnit(c, 1));
    }
}

void PipeRowUnits::Remember(Project& project, UnitColumn c, const std::string& unit)
{
    project.PipeRowUnitNames[static_cast<std::size_t>(c)] = unit;
}

// The decimals worth showing for a K factor, from the digits its record text holds in K. A record
// text of "5.6" has one whole digit, so four decimals count and the step is 0.0001 K; if that is
// 0.00144 in the unit shown, -log10 gives 2.84 and two decimals remain. decimals is the upper
// bound and must not be negative.
int KFactorDecimalsAt(const PipeRowUnits& units, double kInK, int decimals)
{
    if (units.ShowsBase(UnitColumn::KFactor)) return decimals;
    const std::string text = KFactorRecordText(std::fabs(kInK), ".");
    const std::size_t point = text.find('.');
    const int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
    const int heldInK = std::max(0, 5 - whole);
    const double step = std::fabs(units.FromBase(UnitColumn::KFactor, std::pow(10.0, -heldInK)));
    // The small addition keeps a step that is an exact power of ten from falling one decimal short
    // when its logarithm comes out a hair low.
    const int d = static_cast<int>(std::floor(-std::log10(step) + 1e-9));
    return std::clamp(d, 0, decimals);
}

double KFactorAsShown(const PipeRowUnits& units, double shown, int decimals, double maximumShown)
{
    int d = KFactorDecimalsAt(units, units.ToBase(UnitColumn::KFactor, shown), decimals);
    double s = RoundToDecimals(shown, d);
    // Rounded up into the next size, the value keeps that size's decimals.
    if (const int next = KFactorDecimalsAt(units, units.ToBase(UnitColumn::KFactor, s), decimals); next < d) {
        d = next;
        // Rounds the original value again, not s, because rounding twice can drift: 2.46 to 2.5 to
        // 3, where 2.46 alone gives 2.
        s = RoundToDecimals(shown, d);
    }
    return std::min(s, RoundLimitInward(maximumShown, d, false));
}

std::string KFactorShownText(const PipeRowUnits& units, double shown, int decimals, double maximumShown,
                             std::string_view picture, std::string_view decimalChar)
{
    const double s = KFactorAsShown(units, shown, decimals, maximumShown);
    // Asked again for the final value, which rounding or the maximum may have moved to a size with
    // no decimals; the picture is then a plain "0".
    const bool whole = KFactorDecimalsAt(units, units.ToBase(UnitColumn::KFactor, s), decimals) == 0;
    return FormatNumber(s, whole ? std::string_view("0") : picture, decimalChar);
}

std::optional<std::string> KFactorTextOnLeaving(const PipeRowUnits& units, std::string_view text, int decimals,
                                                double maximumShown, std::string_view picture,
                                                std::string_view decimalChar)
{
    const std::string t = Trim(text);
    // nullopt tells the caller to leave the box alone, as for the base unit, an empty box or text
    // that is no number.
    if (units.ShowsBase(UnitColumn::KFactor) || t.empty() || !IsNumeric(t, decimalChar)) return std::nullopt;
    const std::string shown =
        KFactorShownText(units, TextToDouble(t, decimalChar), decimals, maximumShown, picture, decimalChar);
    // Compared as numbers, so "80.60" is not rewritten merely because it would be formatted as
    // "80.6".
    if (TextToDouble(shown, decimalChar) == TextToDouble(t, decimalChar)) return std::nullopt;
    return shown;
}

}  // namespace quella::pipedata

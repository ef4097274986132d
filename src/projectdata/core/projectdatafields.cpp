/*
 * Ties input boxes of five project data pages to members of the project through static tables, and
 * holds the rules for showing, typing and storing their numbers. A number goes out through
 * GetGpdValue and FormatGpdValue. Typing is screened by FilterGpdKeyPress and GpdDeleteAllowed,
 * and the finished text goes through GpdValueToStore, whose result is meant for SetGpdValue. The
 * GpdKeys value in a field's row picks the branch in the typing and storing functions. The tables
 * are joined by position (selector index, GpdNumber, page) or by control name, so moving or
 * renaming a row alone breaks the link.
 */
#include "projectdata/core/projectdatafields.h"

#include <algorithm>
#include <cmath>

#include "project/dischargewording.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/pipetotals.h"
#include "project/textcodec.h"

namespace quella {

namespace {

using N = GpdNumber;
using U = GpdUnitSlot;
using K = GpdKeys;

// Text that is no number counts as 0, so an empty or half typed box does not exceed a limit of 0
// or more.
double typedValueOf(const std::string& text, std::string_view dec)
{
    const auto v = ParseLocaleNumber(text, dec);
    return v ? *v : 0.0;
}

// Compares in float because the limit is one. A typed 0.7 is slightly more than 0.7f as a double
// and would be refused at a limit of 0.7; narrowed first, the two are equal.
bool aboveMax(double v, float max) { return static_cast<float>(v) > max; }

// The text Backspace would leave: the one character before the caret gone (any
// selection not looked at); empty with the caret at the start.
std::string textAfterBackspace(const KeyBox& box)
{
    // Counts characters, not bytes, since the caret position is in characters and the text is
    // UTF-8. A caret beyond the end is taken as at the end.
    const std::size_t n = Utf8Length(box.text);
    const std::size_t c = static_cast<std::size_t>(std::clamp(box.selStart, 0, static_cast<int>(n)));
    if (c == 0) return {};
    // Joins what stands before the removed character to what follows the caret: "12.5" with the
    // caret at 3 gives "12" + "5" = "125". Losing the decimal point is how a deletion can make a
    // number larger.
    return Utf8Left(box.text, c - 1) + box.text.substr(Utf8Left(box.text, c).size());
}

// The text Delete would leave: n characters after the caret gone (the
// selection, or one); empty when fewer stand there.
std::string textAfterDelete(const KeyBox& box, bool selectionCounts)
{
    // With selectionCounts false a selection is ignored and one character is taken away, whatever
    // selLength says.
    const std::size_t len = Utf8Length(box.text);
    const std::size_t c = static_cast<std::size_t>(std::clamp(box.selStart, 0, static_cast<int>(len)));
    const std::size_t n = selectionCounts && box.selLength > 0 ? static_cast<std::size_t>(box.selLength) : 1;
    // Too few characters after the caret, as with Delete at the very end. With selectionCounts the
    // result is empty and reads as 0; without it the text is judged unchanged. So "150" with the
    // caret at the end passes a limit of 100 in the first case and fails it in the second.
    if (len < c + n) return selectionCounts ? std::string() : box.text;
    return Utf8Left(box.text, c) + box.text.substr(Utf8Left(box.text, c + n).size());
}

// Decimals a number format has room for, counted as the characters after its point: "0.0#" gives 4
// - 1 - 1 = 2, "0.0###" gives 4, "0" gives 0. An empty format gives -1, which callers must tell
// apart from 0: it means there is no format at all, not that the number is whole.
int decimalsOfFormat(const char* format)
{
    const std::string f(format);
    const auto p = f.find('.');
    if (f.empty()) return -1;
    if (p == std::string::npos) return 0;
    return static_cast<int>(f.size() - p - 1);
}

}  // namespace

// The position of a row is its identity: FindGpdSelector returns it, and the fourth column of
// GpdNumberFields refers to it (12 there is dimsoKFactor). Add rows at the end or renumber that
// column as well. The array's size is fixed, so a row too few compiles and leaves a blank one at
// the end.
const std::array<GpdSelector, GpdSelectorCount>& GpdSelectors()
{
    static const std::array<GpdSelector, GpdSelectorCount> t{{
        {"dimsoInRackSprinklerAllowance", "Volumetric_Flow", "gpm", 4, U::InRackAllowance},
        {"dimsoInsideHoseStreamAllowance", "Volumetric_Flow", "gpm", 4, U::InsideHoseAllowance},
        {"dimsoOutsideHoseStreamAllowance", "Volumetric_Flow", "gpm", 4, U::OutsideHoseAllowance},
        {"dimsoMinimumDesiredDensity", "Flow_Density", "gpm/ft²", 6, U::MinimumDensity},
        {"dimsoAreaOfSprinklerOperation", "Area", "ft²", 4, U::AreaOfOperation},
        {"dimsoMaximumAreaPerSprinkler", "Area", "ft²", 4, U::MaxAreaPerSprinkler},
        {"dimsoHydrantElevation", "Length", "ft", 4, U::HydrantElevation},
        {"dimsoTestStaticPressure", "Pressure_Drop", "psi", 4, U::TestStaticPressure},
        {"dimsoTestResidualPressure", "Pressure_Drop", "psi", 4, U::TestResidualPressure},
        {"dimsoTestFlowRate", "Volumetric_Flow", "gpm", 4, U::TestFlowRate},
        {"dimsoCalculatedResidualPressure", "Pressure_Drop", "psi", 4, U::None},
        {"dimsoCalculatedFlowRate", "Volumetric_Flow", "gpm", 4, U::None},
        {"dimsoKFactor", "K_Factor", "K", 4, U::DefaultKFactor},
        {"dimsoTemperatureRating", "Temperature", "F", 0, U::TemperatureRating},
        {"dimsoTestGPM", "Volumetric_Flow", "gpm", 0, U::ExteriorHoseFlow},
        {"dimsoNorOri", "Fine_Length", "inch", 4, U::None},
    }};
    return t;
}

// Looks for the exact name, case included, and gives its row number in GpdSelectors, or -1 when
// there is none. Test for -1 before using it as an index.
int FindGpdSelector(std::string_view name)
{
    const auto& t = GpdSelectors();
    for (int i = 0; i < GpdSelectorCount; ++i)
        if (name == t[static_cast<std::size_t>(i)].name) return i;
    return -1;
}

// Rows must stand in the order of the GpdNumber enum, because GpdField uses the id as the index.
// The third column tells apart boxes that share a name: the two test columns are 0 and 1, and a
// box that stands alone has -1. In the fourth column -1 means that no unit selector belongs to the
// field, as with the costs and the pipe material. An empty format makes FormatGpdValue write the
// number without a picture.
const std::array<GpdNumberField, GpdNumberCount>& GpdNumberFields()
{
    using F = NumberField;
    static const std::array<GpdNumberField, GpdNumberCount> t{{
        {N::InRackAllowance, "txtInRackSprinklerAllowance", -1, 0, "gpm", F::HoseAllowance, "0.0#", true, K::Allowance,
         false},
        {N::InsideHoseAllowance, "txtInsideHoseStreamAllowance", -1, 1, "gpm", F::HoseAllowance, "0.0#", true,
         K::Allowance, false},
        {N::OutsideHoseAllowance, "txtOutsideHoseStreamAllowance", -1, 2, "gpm", F::HoseAllowance, "0.0#", true,
         K::Allowance, false},
        {N::DefaultKFactor, "txtDefaultKFactor", -1, 12, "K", F::KFactor, "0.0#", true, K::Allowance, true},
        {N::MinimumDensity, "txtMinimumDesiredDensity", -1, 3, "gpm/ft²", F::MinimumDensity, "0.0###", true, K::Density,
         true},
        {N::AreaOfOperation, "txtAreaOfSprinklerOperation", -1, 4, "ft²", F::AreaOfOperation, "0.0#", true, K::Area,
         true},
        {N::MaxAreaPerSprinkler, "txtMaximumAreaPerSprinkler", -1, 5, "ft²", F::MaxAreaPerSprinkler, "0.0#", true,
         K::Density, true},
        {N::HydrantElevation, "txtHydrantElevation", -1, 6, "ft", F::HydrantElevation, "0.0#", true, K::Elevation,
         false},
        {N::TestStatic0, "txtTestStaticPressure", 0, 7, "psi", F::HydrantPressure, "0.0#", true, K::Allowance, true},
        {N::TestStatic1, "txtTestStaticPressure", 1, 7, "psi", F::HydrantPressure, "0.0#", true, K::Allowance, true},
        {N::TestResidual0, "txtTestResidualPressure", 0, 8, "psi", F::HydrantPressure, "0.0#", true, K::Allowance,
         true},
        {N::TestResidual1, "txtTestResidualPressure", 1, 8, "psi", F::HydrantPressure, "0.0#", true, K::Allowance,
         true},
        {N::TestFlow0, "txtTestFlowRate", 0, 9, "gpm", F::HydrantFlow, "0.0#", true, K::Allowance, true},
        {N::TestFlow1, "txtTestFlowRate", 1, 9, "gpm", F::HydrantFlow, "0.0#", true, K::Allowance, true},
        {N::CalculatedPressure, "txtCalculatedResidualPressure", -1, 10, "psi", F::HydrantPressure, "0.0#", false,
         K::Locked, false},
        {N::CalculatedFlow, "txtCalculatedFlowRate", -1, 11, "gpm", F::HydrantFlow, "0.0#", false, K::Locked, false},
        {N::TemperatureRating, "txtTemperatureRating", -1, 13, "F", F::TemperatureRating, "0", false, K::Temperature,
         false},
        {N::ExteriorHoseFlow, "txtTestGPM", -1, 14, "gpm", F::ExteriorHoseFlow, "#####0", false, K::ExteriorHose, true},
        {N::LaborRate, "txtLaborRate", -1, -1, "", F::LabourRate, "", false, K::Cost, false},
        {N::OtherLaborHours, "txtOtherLaborHours", -1, -1, "", F::OtherLabourHours, "", false, K::Cost, false},
        {N::OtherMaterialCosts, "txtOtherMaterialCosts", -1, -1, "", F::OtherMaterialCosts, "", false, K::Cost, false},
        {N::DefaultPipeMaterial, "txtPipeMaterialDescription", -1, -1, "", F::MaterialNumber, "0", false, K::Material,
         true},
    }};
    return t;
}

// Indexes without a bounds check, so the id must be one that has a row; Count has none.
const GpdNumberField& GpdField(GpdNumber id) { return GpdNumberFields()[static_cast<std::size_t>(id)]; }

// Reads the member as it is stored, without converting units. Count, which stands for no field,
// gives 0. A new GpdNumber needs a case here and in SetGpdValue as well as its table row.
double GetGpdValue(const SystemDataRecord& s, GpdNumber id)
{
    switch (id) {
    case N::InRackAllowance: return s.InRackSprinklerAllowance;
    case N::InsideHoseAllowance: return s.InsideHoseStreamAllowance;
    case N::OutsideHoseAllowance: return s.OutsideHoseStreamAllowance;
    case N::DefaultKFactor: return s.DefaultKFactor;
    case N::MinimumDensity: return s.MinimumDesiredDensity;
    case N::AreaOfOperation: return s.AreaOfSprinklerOperation;
    case N::MaxAreaPerSprinkler: return s.MaximumAreaPerSprinkler;
    case N::HydrantElevation: return s.HydrantElevation;
    case N::TestStatic0: return s.TestStaticPressure[0];
    case N::TestStatic1: return s.TestStaticPressure[1];
    case N::TestResidual0: return s.TestResidualPressure[0];
    case N::TestResidual1: return s.TestResidualPressure[1];
    case N::TestFlow0: return s.TestFlowRate[0];
    case N::TestFlow1: return s.TestFlowRate[1];
    case N::CalculatedPressure: return s.CalculatedResidualPressure;
    case N::CalculatedFlow: return s.CalculatedFlowRate;
    case N::TemperatureRating: return s.TemperatureRating;
    case N::ExteriorHoseFlow: return s.ExteriorHoseFlow;
    case N::LaborRate: return s.LaborRate;
    case N::OtherLaborHours: return s.OtherLaborHours;
    case N::OtherMaterialCosts: return s.OtherMaterialCosts;
    case N::DefaultPipeMaterial: return s.DefaultPipeMaterial;
    case N::Count: break;
    }
    return 0;
}

void SetGpdValue(SystemDataRecord& s, GpdNumber id, double v)
{
    const float f = static_cast<float>(v);
    // For the 16-bit members: rounds halves to the even neighbour (2.5 to 2, 3.5 to 4). When
    // ToInteger gives no result the member keeps its old value.
    const auto whole = [v](std::int16_t& m) {
        if (auto i = ToInteger(RoundHalfEven(v))) m = *i;
    };
    switch (id) {
    case N::InRackAllowance: s.InRackSprinklerAllowance = f; break;
    case N::InsideHoseAllowance: s.InsideHoseStreamAllowance = f; break;
    case N::OutsideHoseAllowance: s.OutsideHoseStreamAllowance = f; break;
    case N::DefaultKFactor: s.DefaultKFactor = f; break;
    case N::MinimumDensity: s.MinimumDesiredDensity = f; break;
    case N::AreaOfOperation: s.AreaOfSprinklerOperation = f; break;
    case N::MaxAreaPerSprinkler: s.MaximumAreaPerSprinkler = f; break;
    case N::HydrantElevation: s.HydrantElevation = f; break;
    case N::TestStatic0: s.TestStaticPressure[0] = f; break;
    case N::TestStatic1: s.TestStaticPressure[1] = f; break;
    case N::TestResidual0: s.TestResidualPressure[0] = f; break;
    case N::TestResidual1: s.TestResidualPressure[1] = f; break;
    case N::TestFlow0: s.TestFlowRate[0] = f; break;
    case N::TestFlow1: s.TestFlowRate[1] = f; break;
    case N::CalculatedPressure: s.CalculatedResidualPressure = f; break;
    case N::CalculatedFlow: s.CalculatedFlowRate = f; break;
    case N::TemperatureRating: whole(s.TemperatureRating); break;
    case N::ExteriorHoseFlow: whole(s.ExteriorHoseFlow); break;
    case N::LaborRate: s.LaborRate = f; break;
    case N::OtherLaborHours: s.OtherLaborHours = f; break;
    case N::OtherMaterialCosts: s.OtherMaterialCosts = f; break;
    case N::DefaultPipeMaterial: whole(s.DefaultPipeMaterial); break;
    case N::Count: break;
    }
}

// Turns a value, already in the unit on display, into the text of its box, with dec as the decimal
// separator. decimalsKept matters only for formats that have decimals; a whole number format such
// as "0" is used as it stands.
std::string FormatGpdValue(const GpdNumberField& f, double shown, std::string_view dec, int decimalsKept)
{
    if (f.format[0] == '\0') return SingleToText(static_cast<float>(shown), dec);
    const std::string format =
        GpdFormatShowsDecimals(f) ? PictureHoldingDecimals(f.format, decimalsKept) : std::string(f.format);
    std::string s = FormatNumber(shown, format, dec);
    // The ending looked for is built with the caller's separator, so that a comma locale finds
    // ",0" as well.
    const std::string zero = std::string(dec) + "0";
    // Drops a lone zero decimal by formatting again: 25 comes out of "0.0#" as "25.0" and becomes
    // "25", while 25.5 stays. Only the separator followed by a single 0 matches, so "25.00" would
    // be left alone. The size test comes first because the subtraction of sizes would wrap on a
    // shorter text.
    if (f.wholeWithoutDecimals && s.size() >= zero.size() && s.compare(s.size() - zero.size(), zero.size(), zero) == 0)
        s = FormatNumber(shown, "########0", dec);
    // A small negative number can round to zero and keep its sign; the box shows a plain 0.
    if (s == "-0") s = "0";
    return s;
}

// Turns the text of a box into the value to store, in the base unit where the field has one. An
// empty result means nothing is to be stored, which is not the same as 0: some fields take an
// empty box as 0, others refuse it. The branches below differ mainly in that.
std::optional<double> GpdValueToStore(const GpdNumberField& f, std::string_view text, std::string_view dec,
                                      const std::function<double(double)>& toBase)
{
    const std::string t = Trim(text);
    const auto number = ParseLocaleNumber(t, dec);
    // Calling an empty std::function throws, so without a conversion the number is taken as it is.
    const auto base = [&](double v) { return toBase ? toBase(v) : v; };
    switch (f.keys) {
    case K::Locked: return std::nullopt;
    // Empty or unreadable text clears these fields to 0. No range is checked here.
    case K::Allowance:
    case K::Elevation: return number ? base(*number) : 0.0;
    case K::Density:
    case K::Area:
        // The minimum density shares the Density key rules with the maximum area per sprinkler,
        // but unlike the areas it may be 0, so it is told apart by its id.
        if (f.id == N::MinimumDensity) return number ? base(*number) : 0.0;
        // An empty or too small area is not stored: nothing may calculate with 0.
        if (!number) return std::nullopt;
        {
            // The limit of 1 applies after conversion to the base unit. With 10.764 ft² to the m²,
            // a typed 0.09 becomes 0.969 and is refused, while 0.1 becomes 1.076 and is stored.
            const double v = base(*number);
            if (static_cast<float>(v) < 1.0f) return std::nullopt;
            return v;
        }
    // Empty and unreadable text both give 0. Rounding comes before the range test: 999.4 becomes
    // 999 and is stored, 999.5 goes to the even 1000 and is refused.
    case K::Temperature: {
        if (t.empty() || !number) return 0.0;
        const double v = RoundHalfEven(base(*number));
        if (v < 0 || v > 999) return std::nullopt;
        return v;
    }
    // Differs from the temperature in that unreadable text is refused; only an empty box means 0.
    case K::ExteriorHose: {
        if (t.empty()) return 0.0;
        if (!number) return std::nullopt;
        const double v = RoundHalfEven(base(*number));
        // 32767 is the most the 16-bit member can hold.
        if (v < 0 || v > 32767) return std::nullopt;
        return v;
    }
    // Costs and hours have no unit selector, so toBase is not applied.
    case K::Cost: {
        if (!number) return 0.0;
        return *number;
    }
    // A material number from 1 to 50, never converted. An empty box is refused, not taken as 0,
    // since 0 is outside the range. Rounding comes first here too: 0.5 goes to 0 and is refused,
    // 50.5 goes to 50 and is stored.
    case K::Material: {
        if (!number) return std::nullopt;
        const double v = RoundHalfEven(*number);
        if (v < 1 || v > 50) return std::nullopt;
        return v;
    }
    }
    // Reached only if keys holds a value that none of the cases names; nothing is stored then.
    return std::nullopt;
}

// False for whole number formats (0 decimals) and also for an empty format (-1).
bool GpdFormatShowsDecimals(const GpdNumberField& f) { return decimalsOfFormat(f.format) > 0; }

// Rounds a limit to the decimals the box can show, so that the limit and the number shown have the
// same precision. With "0.0#" and decimalsKept 3 it uses 3 decimals, with decimalsKept 1 it uses
// 2; with "0" it uses 0 whatever decimalsKept is. Without a format the limit is returned
// untouched.
double ShownLimit(const GpdNumberField& f, double shownLimit, bool minimum, int decimalsKept)
{
    const int d = decimalsOfFormat(f.format);
    if (d < 0) return shownLimit;
    return RoundLimitInward(shownLimit, d > 0 ? std::max(d, decimalsKept) : d, minimum);
}

// Screens a key for the material box, which may hold text that is not a number. The key is changed
// in place, and 0 means it is swallowed. Each step sees what the one before it left, so their
// order matters.
void FilterDefaultMaterialKeyPress(int& key, const KeyBox& box, const FieldAttribute& material, std::string_view dec)
{
    const std::string d(dec);
    const int len = static_cast<int>(Utf8Length(box.text));
    // Also true for an empty box, where both lengths are 0. That is what lets the first digit
    // through below, since empty text need not count as numeric.
    const bool wholeSelected = box.selStart == 0 && box.selLength == len;
    const bool digit = key >= '0' && key <= '9';
    if (digit) FilterNumericKeyPress(key, box, material, d);
    // A material number cannot begin with 0, whether the box is empty or the 0 would replace all
    // of its text. In "1" a 0 may still follow, giving 10.
    if (key == '0' && len == 0) key = 0;
    if (key == '0' && wholeSelected) key = 0;
    // Unless the whole text is selected, a digit is taken only where the text is already a number:
    // with a description in the box, digits are swallowed until all of it is selected. Backspace
    // (8) passes in either case.
    if (key != 0 && key != 8 && !wholeSelected && !(IsNumeric(box.text, dec) && key >= '0' && key <= '9')) key = 0;
    key = FilterDigitKey(key);
    // Runs last among the digit checks because it judges the number the key would produce, and so
    // needs to know whether the key survived.
    key = LimitKeyPressToMaxValue(key, box, material.Max, d);
    if (key == '-') key = 0;
}

// Screens a key press before the box changes; setting key to 0 swallows it. `shown` has the limits
// in the unit on display, `own` those of the field itself. Which of the two applies depends on the
// key rule.
void FilterGpdKeyPress(const GpdNumberField& f, int& key, const KeyBox& box, const FieldAttribute& shown,
                       const FieldAttribute& own, std::string_view dec)
{
    const std::string d(dec);
    // Refuses a Backspace that would push the number over the limit. With "12.5", the caret behind
    // the point and a limit of 100, the result would be 125, so the key is swallowed. It looks at
    // one character only, even when there is a selection.
    const auto backspaceGuard = [&](float max) {
        if (key == 8 && aboveMax(typedValueOf(textAfterBackspace(box), dec), max)) key = 0;
    };
    switch (f.keys) {
    case K::Locked: key = 0; return;
    case K::Material: FilterDefaultMaterialKeyPress(key, box, own, dec); return;
    // No Backspace guard for these two; the numeric filter alone decides.
    case K::Elevation:
    case K::ExteriorHose: FilterNumericKeyPress(key, box, shown, d); return;
    case K::Area:
        backspaceGuard(shown.Max);
        // A key the guard has swallowed must not reach the filter, which expects a real key.
        if (key) FilterNumericKeyPress(key, box, shown, d);
        return;
    case K::Allowance:
    case K::Density:
        backspaceGuard(shown.Max);
        if (key) FilterNumericKeyPress(key, box, shown, d);
        return;
    // Uses both sets of limits: the field's own maximum for Backspace, and those of the unit on
    // display for typing.
    case K::Temperature: {
        backspaceGuard(own.Max);
        // A copy, since the caller's limits must stay as they are. Only a negative minimum
        // changes: -17.8 becomes 0, while a minimum of 50 stays 50.
        FieldAttribute noMinus = shown;
        noMinus.Min = std::max(0.0f, noMinus.Min);
        if (key) FilterNumericKeyPress(key, box, noMinus, d);
        return;
    }
    // These amounts are not converted between units, so the field's own limits are the ones that
    // fit the typed number.
    case K::Cost:
        backspaceGuard(own.Max);
        if (key) FilterNumericKeyPress(key, box, own, d);
        return;
    }
}

// The Delete key's counterpart of the Backspace guard: true when the key may act. "12.5" with the
// caret before the point would become 125, so at a limit of 100 the answer is false. It judges the
// maximum only, which is why fields without that check, Locked among them, give true.
bool GpdDeleteAllowed(const GpdNumberField& f, const KeyBox& box, const FieldAttribute& shown,
                      const FieldAttribute& own, std::string_view dec)
{
    switch (f.keys) {
    case K::Elevation:
    case K::ExteriorHose:
    case K::Material:
    case K::Locked: return true;
    // The area ignores a selection and is judged as if one character went; the cases below count
    // the whole selection.
    case K::Area: return !aboveMax(typedValueOf(textAfterDelete(box, false), dec), shown.Max);
    case K::Allowance:
    case K::Density: return !aboveMax(typedValueOf(textAfterDelete(box, true), dec), shown.Max);
    case K::Temperature:
    case K::Cost: return !aboveMax(typedValueOf(textAfterDelete(box, true), dec), own.Max);
    }
    return true;
}

// A locked field gives false for every key. For the exterior hose flow an ordinary key gives true
// but Delete gives false; all other fields give true for both.
bool GpdKeyMarksInputs(const GpdNumberField& f, bool isDelete)
{
    if (f.keys == K::Locked) return false;
    if (isDelete && f.keys == K::ExteriorHose) return false;
    return true;
}

// Writes the default material into the pipe rows after the last used one and leaves the used rows
// alone. Pipes are numbered from 1, so slot 0 is never touched. A default outside the pipe
// library's range changes nothing, and then no recount is made either.
void CopyDefaultMaterialToFreeSlots(Project& project, bool recount)
{
    const std::int16_t m = project.SystemData.DefaultPipeMaterial;
    if (m < 1 || m > PipeLibraryMaterials) return;
    // Must come before the loop, which takes the first free slot from PipeCount.
    if (recount) GetTotalNumOfPipes(project);
    // Bounded by both the pipe limit and the rows that exist. With no rows at all this is -1 and
    // the loop does not run.
    const int last = std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
    // With PipeCount 12 and 101 rows (0 to 100), and MaxPipes at least 100, slots 13 to 100 are
    // filled. A negative count is treated as 0.
    for (int slot = std::max<int>(project.PipeCount, 0) + 1; slot <= last; ++slot)
        project.PipeDataRows[static_cast<std::size_t>(slot)].Material = m;
}

// ---- text fields

std::string ShownText(std::string_view member)
{
    // Trims blanks and NUL characters from both ends, in any mixture, and keeps those inside the
    // text. Text made only of them lets b run up to e and gives an empty string.
    std::size_t b = 0, e = member.size();
    while (b < e && (member[b] == ' ' || member[b] == '\0')) ++b;
    while (e > b && (member[e - 1] == ' ' || member[e - 1] == '\0')) --e;
    return std::string(member.substr(b, e - b));
}

// Expands to two lambdas separated by a comma, so one use fills the last two places of a row: the
// reader and the writer of the same member. Both trim through ShownText, so blanks at the ends are
// lost on storing too. Neither checks the length given in the row.
#define GPD_TEXT(rec, member)                                       \
    [](const Project& p) { return ShownText(p.rec.member.str()); }, \
        [](Project& p, std::string_view t) { p.rec.member = ShownText(t); }

// The first column is the page, the same number that indexes GpdPages. Control names must be
// spelled as in GpdNeighbourTable, which is searched by name. The table is built on the first call
// and lives until the program ends, so references to its rows stay good.
const std::vector<GpdTextField>& GpdTextFields()
{
    using T = TextField;
    static const std::vector<GpdTextField> t{
        {0, "txtProjectTitle", 40, T::ProjectText, false, false, false, GPD_TEXT(ProjectHeader, Title)},
        {0, "txtProjectDesignedBy", 40, T::ProjectText, false, false, false, GPD_TEXT(ProjectHeader, DesignedBy)},
        {0, "txtProjectDate", 40, T::ProjectText, false, false, false, GPD_TEXT(ProjectHeader, Date)},
        {0, "txtProjectCodeReference", 40, T::ProjectText, false, false, false, GPD_TEXT(ProjectHeader, CodeReference)},
        {0, "txtProjectApprovingAgency", 40, T::ProjectText, false, false, false,
         GPD_TEXT(ProjectHeader, ApprovingAgency)},
        {0, "txtProjectComment", 200, T::Comment, true, false, false, GPD_TEXT(ProjectHeader, Comment)},
        {1, "txtClientName", 40, T::ProjectText, false, false, false, GPD_TEXT(ClientInfo, Name)},
        {1, "txtClientAddress", 40, T::ProjectText, false, false, false, GPD_TEXT(ClientInfo, Address)},
        {1, "txtClientCityStateZip", 40, T::ProjectText, false, false, false, GPD_TEXT(ClientInfo, CityStateZip)},
        {1, "txtClientPhone", 40, T::ProjectText, false, false, false, GPD_TEXT(ClientInfo, Phone)},
        {1, "txtClientFax", 40, T::ProjectText, false, false, false, GPD_TEXT(ClientInfo, Fax)},
        {1, "txtClientComment", 200, T::Comment, true, false, false, GPD_TEXT(ClientInfo, Comment)},
        {2, "txtCompanyName", 40, T::ProjectText, false, false, false, GPD_TEXT(CompanyInfo, Name)},
        {2, "txtCompanyRepresentative", 40, T::ProjectText, false, false, false, GPD_TEXT(CompanyInfo, Representative)},
        {2, "txtCompanyAddress", 40, T::ProjectText, false, false, false, GPD_TEXT(CompanyInfo, Address)},
        {2, "txtCompanyCityStateZip", 40, T::ProjectText, false, false, false, GPD_TEXT(CompanyInfo, CityStateZip)},
        {2, "txtCompanyPhone", 40, T::ProjectText, false, false, false, GPD_TEXT(CompanyInfo, Phone)},
        {2, "txtCompanyFax", 40, T::ProjectText, false, false, false, GPD_TEXT(CompanyInfo, Fax)},
        {2, "txtCompanyComment", 200, T::Comment, true, false, false, GPD_TEXT(CompanyInfo, Comment)},
        {3, "txtBuildingName", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, Name)},
        {3, "txtBuildingOwner", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, Owner)},
        {3, "txtBuildingContact", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, Contact)},
        {3, "txtBuildingAddress", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, Address)},
        {3, "txtBuildingCityStateZip", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, CityStateZip)},
        {3, "txtBuildingPhone", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, Phone)},
        {3, "txtBuildingFax", 40, T::ProjectText, false, false, false, GPD_TEXT(BuildingInfo, Fax)},
        {3, "txtBuildingComment", 200, T::Comment, true, false, false, GPD_TEXT(BuildingInfo, Comment)},
        {4, "txtSprinklerModel", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, SprinklerModel)},
        {4, "txtSprinklerMake", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, SprinklerMake)},
        {4, "txtSprinklerSize", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, SprinklerSize)},
        {4, "txtSystemComment", 200, T::Comment, true, false, true, GPD_TEXT(SystemData, SystemComment)},
        {4, "txtHazardDescription", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, HazardDescription)},
        {4, "txtHydrantTestDate", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, HydrantTestDate)},
        {4, "txtSourceOfInformation", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, SourceOfInformation)},
        {4, "txtTestHydrantID", 40, T::ProjectText, false, true, true, GPD_TEXT(SystemData, HydrantID)},
    };
    return t;
}

#undef GPD_TEXT

// Each accessor returns a reference into the project passed in, so one function serves for reading
// and writing. The reference must not outlive that project.
const std::array<GpdCheckField, 5>& GpdCheckFields()
{
    static const std::array<GpdCheckField, 5> t{{
        {0, "chkProjectPrintComment", "&Include this comment on reports",
         [](Project& p) -> std::int16_t& { return p.ProjectHeader.PrintComment; }},
        {1, "chkClientPrintComment", "I&nclude this comment on reports",
         [](Project& p) -> std::int16_t& { return p.ClientInfo.PrintComment; }},
        {2, "chkCompanyPrintComment", "Inc&lude this comment on reports",
         [](Project& p) -> std::int16_t& { return p.CompanyInfo.PrintComment; }},
        {3, "chkBuildingPrintComment", "Inc&lude this comment on reports",
         [](Project& p) -> std::int16_t& { return p.BuildingInfo.PrintComment; }},
        {4, "chkSystemPrintComment", "Inc&lude this comment on reports",
         [](Project& p) -> std::int16_t& { return p.SystemData.SystemPrintComment; }},
    }};
    return t;
}

// Gives text such as "March 05, 2024", with English month names whatever the locale. A month
// outside 1 to 12 leaves the name empty, so the text then begins with a blank; day and year are
// not checked.
std::string GpdDateText(int year, int month, int day)
{
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    const char* m = month >= 1 && month <= 12 ? months[month - 1] : "";
    std::string d = std::to_string(day);
    if (d.size() < 2) d = "0" + d;
    return std::string(m) + " " + d + ", " + std::to_string(year);
}

// ---- keyboard navigation

bool GpdBoxRef::operator==(const GpdBoxRef& o) const
{
    // Compares names by their characters, since the same name may sit at different addresses. The
    // null tests come first because a string_view cannot be made from a null pointer; as a result
    // a box without a name equals nothing, not even itself.
    return index == o.index && name && o.name && std::string_view(name) == o.name;
}

// Built once by the lambda and then only read. A row has the page, the box and five boxes to move
// to. The names are string literals, so the pointers in the rows stay good after the lists inside
// the lambda are gone.
const std::vector<GpdNeighbourRow>& GpdNeighbourTable()
{
    static const std::vector<GpdNeighbourRow> table = [] {
        std::vector<GpdNeighbourRow> t;
        // Pages 0 to 3: one ring a page, top to bottom.
        const std::vector<std::vector<const char*>> rings{
            {"txtProjectTitle", "txtProjectDesignedBy", "txtProjectDate", "txtProjectCodeReference",
             "txtProjectApprovingAgency", "txtProjectComment"},
            {"txtClientName", "txtClientAddress", "txtClientCityStateZip", "txtClientPhone", "txtClientFax",
             "txtClientComment"},
            {"txtCompanyName", "txtCompanyRepresentative", "txtCompanyAddress", "txtCompanyCityStateZip",
             "txtCompanyPhone", "txtCompanyFax", "txtCompanyComment"},
            {"txtBuildingName", "txtBuildingOwner", "txtBuildingContact", "txtBuildingAddress",
             "txtBuildingCityStateZip", "txtBuildingPhone", "txtBuildingFax", "txtBuildingComment"},
        };
        for (int page = 0; page < 4; ++page) {
            const auto& r = rings[static_cast<std::size_t>(page)];
            const std::size_t n = r.size();
            for (std::size_t i = 0; i < n; ++i) {
                // Wraps at both ends: on page 0 with 6 boxes, the one before box 0 is (0 + 6 - 1)
                // % 6 = 5, the comment, and the one after box 5 is box 0. Adding n first keeps the
                // unsigned index from going below zero.
                const GpdBoxRef prev{r[(i + n - 1) % n]}, next{r[(i + 1) % n]};
                t.push_back({page, {r[i]}, prev, next, prev, next, next});
            }
        }
        // Page 4: two columns and the water supply test block.
        const GpdBoxRef inRack{"txtInRackSprinklerAllowance"}, inside{"txtInsideHoseStreamAllowance"},
            outside{"txtOutsideHoseStreamAllowance"}, material{"txtPipeMaterialDescription"},
            kFactor{"txtDefaultKFactor"}, model{"txtSprinklerModel"}, make{"txtSprinklerMake"},
            temperature{"txtTemperatureRating"}, size{"txtSprinklerSize"}, labor{"txtLaborRate"},
            hours{"txtOtherLaborHours"}, costs{"txtOtherMaterialCosts"}, disch{"txtPrimDisch"},
            comment{"txtSystemComment"}, hazard{"txtHazardDescription"}, density{"txtMinimumDesiredDensity"},
            systemType{"txtSprinklerSystemType"}, area{"txtAreaOfSprinklerOperation"},
            maxArea{"txtMaximumAreaPerSprinkler"}, testDate{"txtHydrantTestDate"}, source{"txtSourceOfInformation"},
            hydrantId{"txtTestHydrantID"}, elevation{"txtHydrantElevation"}, gpm{"txtTestGPM"},
            static1{"txtTestStaticPressure", 1}, static0{"txtTestStaticPressure", 0},
            residual1{"txtTestResidualPressure", 1}, residual0{"txtTestResidualPressure", 0},
            flow1{"txtTestFlowRate", 1}, flow0{"txtTestFlowRate", 0};
        // The first two targets lead sideways, the third back and the fourth onward within a
        // column. The last column is one closed ring through all 30 boxes, from inRack down to
        // comment, on to hazard and at last from flow0 back to inRack. A box added here has to be
        // linked into its neighbours' rows as well, or the ring passes it by.
        const std::vector<GpdNeighbourRow> p4{
            {4, inRack, hazard, hazard, comment, inside, inside},
            {4, inside, density, density, inRack, outside, outside},
            {4, outside, systemType, systemType, inside, material, material},
            {4, material, area, area, outside, kFactor, kFactor},
            {4, kFactor, maxArea, maxArea, material, model, model},
            {4, model, testDate, testDate, kFactor, make, make},
            {4, make, source, source, model, temperature, temperature},
            {4, temperature, hydrantId, hydrantId, make, size, size},
            {4, size, elevation, elevation, temperature, labor, labor},
            {4, labor, gpm, gpm, size, hours, hours},
            {4, hours, static0, static1, labor, costs, costs},
            {4, costs, residual0, residual1, hours, disch, disch},
            {4, disch, flow0, flow1, costs, comment, comment},
            {4, comment, flow0, flow1, disch, inRack, hazard},
            {4, hazard, inRack, inRack, flow0, density, density},
            {4, density, inside, inside, hazard, systemType, systemType},
            {4, systemType, outside, outside, density, area, area},
            {4, area, material, material, systemType, maxArea, maxArea},
            {4, maxArea, kFactor, kFactor, area, testDate, testDate},
            {4, testDate, model, model, maxArea, source, source},
            {4, source, make, make, testDate, hydrantId, hydrantId},
            {4, hydrantId, temperature, temperature, source, elevation, elevation},
            {4, elevation, size, size, hydrantId, static0, gpm},
            {4, gpm, labor, labor, elevation, static1, static1},
            {4, static1, hours, static0, gpm, residual1, static0},
            {4, static0, static1, hours, elevation, residual0, residual1},
            {4, residual1, costs, residual0, static1, flow1, residual0},
            {4, residual0, residual1, costs, static0, flow0, flow1},
            {4, flow1, disch, flow0, residual1, hazard, flow0},
            {4, flow0, flow1, disch, residual0, hazard, inRack},
        };
        t.insert(t.end(), p4.begin(), p4.end());
        return t;
    }();
    return table;
}

// Page, name and index must all match, as the two test columns share their names. Gives null for a
// box without a row, such as the two calculated ones, so check before use. The pointer leads into
// the static table and stays good.
const GpdNeighbourRow* FindGpdNeighbours(int page, std::string_view box, int index)
{
    for (const auto& row : GpdNeighbourTable())
        if (row.page == page && row.box.index == index && box == row.box.name) return &row;
    return nullptr;
}

// Indexed by page number. The numbers 11 to 15 are repeated as arithmetic in GpdHelpContext, so
// change both together. The last column names the first box of each page.
const std::array<GpdPage, 5>& GpdPages()
{
    static const std::array<GpdPage, 5> t{{
        {"Pr&oject Data", 11, "txtProjectTitle"},
        {"&Client Data", 12, "txtClientName"},
        {"Comp&any Data", 13, "txtCompanyName"},
        {"&Building Data", 14, "txtBuildingName"},
        {"&System Data", 15, "txtInRackSprinklerAllowance"},
    }};
    return t;
}

// Page 2 gives 13. Page 4 and any number out of range give 15.
int GpdHelpContext(int page) { return page >= 0 && page <= 3 ? 11 + page : 15; }

// ---- help buttons

const std::array<GpdHelpButton, 28>& GpdHelpButtons()
{
    // The last column is true for the seven buttons that GpdHelpPickTarget answers for. Keys are
    // matched letter by letter, so keep even the odd spellings unless every user of the key
    // changes too. For the paired test boxes the row names index 0.
    static const std::array<GpdHelpButton, 28> t{{
        {"cmdDefaultPipeMaterial", "txtPipeMaterialDescription", -1, "GPDDefaultPipeMaterial", true},
        {"cmdDefaultKFactor", "txtDefaultKFactor", -1, "GPDDefaultKFactor", true},
        {"cmdSprinklerSystemType", "txtSprinklerSystemType", -1, "GPDSprinklerSystemType", true},
        {"cmdHazardDescription", "txtHazardDescription", -1, "GPDHazardDescription", true},
        {"cmdMinDesiredDensity", "txtMinimumDesiredDensity", -1, "GPDMinDesiredDensity", true},
        {"cmdMaxAreaPerSprinkler", "txtMaximumAreaPerSprinkler", -1, "GPDMaxAreaPerSpinkler", true},
        {"cmdPrimDisch", "txtPrimDisch", -1, "PrimaryTypeOfDischarge", true},
        {"cmdInRackSprinklerAllow", "txtInRackSprinklerAllowance", -1, "GPDInRackSprinklerAllow", false},
        {"cmdInsideHoseStreamAllow", "txtInsideHoseStreamAllowance", -1, "GPDInsideHoseStreamAllowance", false},
        {"cmdOutsideHoseStreamAllow", "txtOutsideHoseStreamAllowance", -1, "GPDOutsideHoseStreamAllow", false},
        {"cmdSprinklerMake", "txtSprinklerMake", -1, "GPDSprinklerMake", false},
        {"cmdSprinklerModel", "txtSprinklerModel", -1, "GPDSprinklerModel", false},
        {"cmdTemperatureRating", "txtTemperatureRating", -1, "GPDTemperatureRating", false},
        {"cmdSprinklerSize", "txtSprinklerSize", -1, "GPDSprinklerSize", false},
        {"cmdLaborRate", "txtLaborRate", -1, "GPDlaborRate", false},
        {"cmdOtherLaborHours", "txtOtherLaborHours", -1, "GPDOtherLaborHours", false},
        {"cmdOtherMaterialCosts", "txtOtherMaterialCosts", -1, "GPDOtherMaterialCost", false},
        {"cmdAreaOfSprinklerOperation", "txtAreaOfSprinklerOperation", -1, "GPDAreaOfSprinklerOperation", false},
        {"cmdHydrantTestData", "txtHydrantTestDate", -1, "GPDHydrantTestDate", false},
        {"cmdSourceOfInformation", "txtSourceOfInformation", -1, "GPDSourceOfInformation", false},
        {"cmdHydrantID", "txtTestHydrantID", -1, "GPDHydrantID", false},
        {"cmdHydrantElevation", "txtHydrantElevation", -1, "GPDHydrantElevation", false},
        {"cmdTestExteriorHose", "txtTestGPM", -1, "GPDTestExteriorHose", false},
        {"cmdTestStaticPressure", "txtTestStaticPressure", 0, "GPDTestStaticPressure", false},
        {"cmdTestResidualPressure", "txtTestResidualPressure", 0, "GPDTestResidualPressure", false},
        {"cmdTestFlowRate", "txtTestFlowRate", 0, "GPDTestFlowRate", false},
        {"cmdCalcDemandResPressure", "txtCalculatedResidualPressure", -1, "GPDCalcDemandResPressure", false},
        {"cmdCalcDamandFlowRate", "txtCalculatedFlowRate", -1, "GPDCalcDemandFlowRate", false},
    }};
    return t;
}

// Gives the box that belongs to a help key, but only for rows marked withList; a key that is in
// the table without that mark gives null, just like an unknown one. The index is not returned,
// which loses nothing as the marked rows all have -1.
const char* GpdHelpPickTarget(std::string_view key)
{
    for (const auto& b : GpdHelpButtons())
        if (b.withList && key == b.key) return b.field;
    return nullptr;
}

}  // namespace quella

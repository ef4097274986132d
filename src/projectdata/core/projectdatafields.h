#pragma once
// The fields of the project data window as data: what each box binds (record
// member, base unit, selector, display format, limits, key rule), the text
// boxes, the selectors, the keyboard neighbours and the help buttons, with the
// pure rules the window applies to them. The record holds the value in its US
// unit; a box shows it converted into the unit of its selector, and an edit is
// converted back and stored at once.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/fieldattributes.h"
#include "project/records.h"

namespace quella {

// The thirteen remembered units, in Project::ProjectDataUnitNames order.
enum class GpdUnitSlot : int {
    InRackAllowance,
    InsideHoseAllowance,
    OutsideHoseAllowance,
    DefaultKFactor,
    MinimumDensity,
    AreaOfOperation,
    MaxAreaPerSprinkler,
    HydrantElevation,
    TestStaticPressure,
    TestResidualPressure,
    TestFlowRate,
    TemperatureRating,
    ExteriorHoseFlow,
    None = -1
};

struct GpdSelector {
    const char* name;      // "dimsoAreaOfSprinklerOperation"
    const char* quantity;  // "Area"
    const char* baseUnit;  // "ft²"
    int decimals;
    GpdUnitSlot unitSlot;
};
// The sixteen selectors in attach order; the last is the hidden dimsoNorOri.
inline constexpr int GpdSelectorCount = 16;
const std::array<GpdSelector, GpdSelectorCount>& GpdSelectors();
int FindGpdSelector(std::string_view name);  // -1 when none

enum class GpdNumber : int {
    InRackAllowance,
    InsideHoseAllowance,
    OutsideHoseAllowance,
    DefaultKFactor,
    MinimumDensity,
    AreaOfOperation,
    MaxAreaPerSprinkler,
    HydrantElevation,
    TestStatic0,
    TestStatic1,
    TestResidual0,
    TestResidual1,
    TestFlow0,
    TestFlow1,
    CalculatedPressure,
    CalculatedFlow,
    TemperatureRating,
    ExteriorHoseFlow,
    LaborRate,
    OtherLaborHours,
    OtherMaterialCosts,
    DefaultPipeMaterial,
    Count
};
inline constexpr int GpdNumberCount = static_cast<int>(GpdNumber::Count);

// How a box takes its keys.
enum class GpdKeys {
    Allowance,     // allowances, default K-factor, test values: Backspace and Delete guards, regional separator only
    Area,          // area of operation: Delete tests the text without the character after the caret
    Density,       // density, area per sprinkler: as Allowance
    Elevation,     // filter only
    ExteriorHose,  // filter only, no Delete handling
    Temperature,   // converted range without a minus sign; guards against 999 unconverted
    Cost,          // labour rate, hours, material costs: own limits, unconverted
    Material,      // the default pipe material chain
    Locked,        // calculated boxes
};

struct GpdNumberField {
    GpdNumber id;
    const char* box;  // control name
    int index;        // element of a control array, -1 for a single box
    int selector;     // into GpdSelectors(), -1 without one
    const char* baseUnit;
    NumberField limits;
    const char* format;         // display format: a mask, or "" for the general text of a Single
    bool wholeWithoutDecimals;  // a value that shows "...<dec>0" shows as a whole number
    GpdKeys keys;
    bool raiseToMinimum;  // leaving it below its minimum gives the message and sets the minimum
};
const std::array<GpdNumberField, GpdNumberCount>& GpdNumberFields();
const GpdNumberField& GpdField(GpdNumber id);

// The member of a field, in its base unit.
double GetGpdValue(const SystemDataRecord& s, GpdNumber id);
// Stores into the member with the rounding of its type (whole numbers half to even).
void SetGpdValue(SystemDataRecord& s, GpdNumber id, double value);

// The box text of a value given in the unit shown; a box in another unit than
// its record's shows as many decimals as it keeps (`decimalsKept`), when its
// display shows decimals at all, so that what it shows is what it stored.
std::string FormatGpdValue(const GpdNumberField& f, double shown, std::string_view dec, int decimalsKept = 0);

// What an edit of the box stores: the base-unit value, or nullopt when the
// member keeps its value. `toBase` converts a number in the unit shown.
std::optional<double> GpdValueToStore(const GpdNumberField& f, std::string_view text, std::string_view dec,
                                      const std::function<double(double)>& toBase);

// Whether the box's display format shows decimals ("0.0#"; not "0" or "#####0").
bool GpdFormatShowsDecimals(const GpdNumberField& f);

// A limit of the field converted into the unit shown and rounded inward to the
// decimals the box shows (a minimum up, a maximum down), `decimalsKept` as
// FormatGpdValue takes them.
double ShownLimit(const GpdNumberField& f, double shownLimit, bool minimum, int decimalsKept = 0);

// KeyPress of a numeric box: sets key to 0 to refuse. `shown` holds the limits
// in the unit shown, `own` the field's own (base-unit) limits.
void FilterGpdKeyPress(const GpdNumberField& f, int& key, const KeyBox& box, const FieldAttribute& shown,
                       const FieldAttribute& own, std::string_view dec);
// Whether Delete (KeyDown 46) may go on.
bool GpdDeleteAllowed(const GpdNumberField& f, const KeyBox& box, const FieldAttribute& shown,
                      const FieldAttribute& own, std::string_view dec);
// Whether a key the field lets through marks InputsChanged (Delete included for
// the fields with a KeyDown handler).
bool GpdKeyMarksInputs(const GpdNumberField& f, bool isDelete);

// The default pipe material box's key chain: digits and Backspace, no leading
// zero, no number above 50.
void FilterDefaultMaterialKeyPress(int& key, const KeyBox& box, const FieldAttribute& material, std::string_view dec);

// A selector's AfterChange remembers the unit unless the window only refreshes itself.
inline bool RememberUnitAfterChange(bool savingProject, bool unitSwitchInProgress, bool unitsRefreshing)
{
    return savingProject || unitSwitchInProgress || !unitsRefreshing;
}

// DefaultPipeMaterial into the Material of every slot after PipeCount (recounted
// first when `recount`); nothing for a material outside 1..50.
void CopyDefaultMaterialToFreeSlots(Project& project, bool recount);

// ---- text fields

// A member's text as a box shows it: without the blanks (and the zero bytes of
// a record never written) around it.
std::string ShownText(std::string_view member);

struct GpdTextField {
    int page;
    const char* box;
    int maxLength;  // the box's own limit
    TextField attribute;
    bool multiLine;
    bool marksInputs;    // a let-through key (and Delete) sets InputsChanged
    bool filtersLength;  // KeyPress runs the length filter
    std::string (*get)(const Project&);
    void (*set)(Project&, std::string_view);
};
const std::vector<GpdTextField>& GpdTextFields();

struct GpdCheckField {
    int page;
    const char* box;
    const char* caption;
    std::int16_t& (*member)(Project&);
};
const std::array<GpdCheckField, 5>& GpdCheckFields();

// Today's date as a blank project date shows it: "mmmm dd, yyyy".
std::string GpdDateText(int year, int month, int day);

// ---- keyboard navigation

struct GpdBoxRef {
    const char* name = nullptr;
    int index = -1;
    bool operator==(const GpdBoxRef& o) const;
};
struct GpdNeighbourRow {
    int page;
    GpdBoxRef box, left, right, up, down, enter;
};
const std::vector<GpdNeighbourRow>& GpdNeighbourTable();
const GpdNeighbourRow* FindGpdNeighbours(int page, std::string_view box, int index);

struct GpdPage {
    const char* caption;
    int helpContext;
    const char* firstField;
};
const std::array<GpdPage, 5>& GpdPages();
// The help context of a page; 15 for a page outside 0..4.
int GpdHelpContext(int page);

// ---- help buttons

struct GpdHelpButton {
    const char* button;
    const char* field;
    int index;
    const char* key;
    bool withList;
};
const std::array<GpdHelpButton, 28>& GpdHelpButtons();
// The box a picked value of a list key goes into; nullptr for another key.
const char* GpdHelpPickTarget(std::string_view key);

}  // namespace quella

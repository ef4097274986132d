#pragma once
// Field attributes and input filters: what each kind of entry box accepts, the
// range hints shown when a box gets the focus, and the key filters the boxes'
// KeyPress handlers call. The filters are pure functions of the box's text and
// selection, so they are tested without a window; the forms side hands them the
// box's state (formhelpers/fieldfilters.h).
//
// Every filter takes the character code in and out: unchanged to accept the
// key, 0 to refuse it. Backspace is 8.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quella {

struct TextFieldAttribute {
    std::int16_t Flags = 0;
    std::int16_t MaxLength = 0;
};

// Limits of a number box, in US units. A window that shows other units
// converts a copy before it uses it.
struct FieldAttribute {
    std::int16_t Flags = 0;  // bit 1: hint shows bounds + 1; bit 4: hint puts "%" behind each
    std::int16_t MaxLength = 0;
    float Min = 0;
    float Max = 0;
    std::int16_t Decimals = 0;
};

// The kinds of text boxes.
enum class TextField : int {
    ProjectText,              // titles, names, addresses, phone numbers, sprinkler make ... (40)
    Comment,                  // project, client, company, building and system comments (200)
    DefaultPipeMaterial,      // 2
    SprinklerSystemType,      // 3
    CalculationComment,       // 50
    AreaGroupBegin,           // pipe row beginning node (6)
    AreaGroupEnd,             // pipe row end node (6)
    AreaGroup,                // nodal editor, builders, global edit area group and type group (6)
    StandardFittings,         // pipe rows, branch line calculator, help list default (10)
    DeviceName,               // name of the device of material 53 (30)
    DeviceLongAbbreviation,   // 10
    DeviceShortAbbreviation,  // 4
    PipeLibraryDescription,   // 30
    Count
};

// The kinds of number boxes. Pipe row roles have a record for each end.
enum class NumberField : int {
    HoseAllowance,  // in-rack, inside and outside hose stream allowances
    KFactorBegin,
    KFactorEnd,
    KFactor,  // default, nodal editor, builders, global edit, calculators
    TemperatureRating,
    LabourRate,
    OtherLabourHours,
    OtherMaterialCosts,
    AreaOfOperation,
    MinimumDensity,  // project data and calculation windows
    MaxAreaPerSprinkler,
    HydrantElevation,
    HydrantPressure,  // static, residual, calculated residual
    HydrantFlow,      // test flow, calculated flow
    ExteriorHoseFlow,
    CValue,           // pipe library, fitting calculator
    LibraryDiameter,  // nominal, inner, outer
    LibraryPerFoot,   // material cost, labour hours, weight per ft
    FittingLengthF,
    FittingLengthE,
    FittingLengthL,
    FittingLengthT,
    FittingLengthB,
    FittingLengthG,
    FittingLengthC,
    FittingLabourF,
    FittingLabourE,
    FittingLabourL,
    FittingLabourT,
    FittingLabourB,
    FittingLabourG,
    FittingLabourC,
    NodeNumberBegin,
    NodeNumberEnd,
    NodeNumber,  // global edit ranges, builder node items
    ElevationBegin,
    ElevationEnd,
    Elevation,  // global edit, builders, nodal editor
    PressureEstimateBegin,
    PressureEstimateEnd,
    PressureEstimate,  // nodal editor
    SprinklerAreaBegin,
    SprinklerAreaEnd,
    SprinklerArea,  // global edit, builders, nodal editor
    NonSprinklerFlowBegin,
    NonSprinklerFlowEnd,
    NonSprinklerFlow,  // nodal editor
    MaterialNumber,    // pipe rows, builders, global edit, branch line calculator, default material
    MeterLoss,         // also the limit of a calculated pump pressure boost
    Diameter,
    Length,
    NonStandardFittingLength,
    PipeTypeGroup,
    CalculatorPressure,
    CalculatorFlow,
    FittingDensity,
    FittingViscosity,
    FittingRoughness,
    PumpCurve,
    MinimumPressure,  // at the most demanding node
    InflowResidualPressure,
    PressureImbalance,  // maximum and average
    DampingFactor,      // initial and minimum
    SizingLimit,        // maximum velocity, maximum friction loss
    TypeGroupDiameter,  // minimum and maximum
    MaximumIterations,
    Count
};

struct FieldAttributes {
    std::array<TextFieldAttribute, static_cast<std::size_t>(TextField::Count)> text{};
    std::array<FieldAttribute, static_cast<std::size_t>(NumberField::Count)> number{};

    const TextFieldAttribute& operator[](TextField f) const { return text[static_cast<std::size_t>(f)]; }
    TextFieldAttribute& operator[](TextField f) { return text[static_cast<std::size_t>(f)]; }
    const FieldAttribute& operator[](NumberField f) const { return number[static_cast<std::size_t>(f)]; }
    FieldAttribute& operator[](NumberField f) { return number[static_cast<std::size_t>(f)]; }
};

// Fills the table once at start-up.
void InitFieldAttributes(FieldAttributes& table);

// Colours of the focus treatment (red + 256*green + 65536*blue).
struct FieldColors {
    std::int32_t FieldNormalBackColor = 0xFFFFFF;
    std::int32_t FieldNormalForeColor = 0;
    std::int32_t FieldFocusBackColor = 0xFFFFFF;
    std::int32_t FieldFocusForeColor = 0;
    std::int32_t PumpWindowBackColor = 0xC0C0C0;
};
void InitDefaultColors(FieldColors& colors);

// The state of the box a key is typed into. Positions count characters from 0.
struct KeyBox {
    std::string text;
    int selStart = 0;
    int selLength = 0;
};

// The text the box would hold after the character: the selection replaced by it.
std::string TextAfterKey(const KeyBox& box, int charCode);

// Paste is all or nothing: the pasted text is typed into a copy of the box,
// character by character through the field's key filter (which may replace a
// character, as the decimal character); the box as it would read after it, or
// nullopt when the filter refused any character. Line breaks end a single-line paste.
using KeyFilter = std::function<void(int& key, const KeyBox& box)>;
std::optional<KeyBox> TypeAllOrNothing(KeyBox box, std::string_view text, const KeyFilter& filter);

// The texts shown in the status bar range panel ("Range: " + ...).
std::string TextLengthHint(const TextFieldAttribute& a);  // "Range: Up to 40 characters"
// What a whole-number box says when the decimal separator is typed into it:
// "This entry takes whole numbers only.  Range: 0 to 9999".
std::string WholeNumberMessage(const FieldAttribute& a, const std::string& decimalChar);
// Whether the key is the locale's decimal separator and the box takes no decimals.
bool IsDecimalInWholeNumber(int key, const FieldAttribute& a, const std::string& decimalChar);
// The decimals a number box needs in a shown unit so that its last decimal is
// never coarser than the field's last decimal in its base unit, where one base
// unit is `shownPerBaseUnit` shown units (0.3048 for feet shown in metres: a
// tenth of a foot takes hundredths of a metre). A unit as fine as the base or
// finer keeps the field's own decimals.
std::int16_t DecimalsHoldingBasePrecision(std::int16_t baseDecimals, double shownPerBaseUnit);
// A display picture ("0.0#") with optional digits added until it shows that
// many decimals, so a box shown in a finer unit shows every decimal it keeps:
// what it shows on filling is what it kept on leaving.
std::string PictureHoldingDecimals(std::string_view picture, int decimals);
// The one rule of a box that shows another unit than its record's: it takes
// the keys of a value typed with up to this many decimals more than it keeps
// and rounds the value on leaving to the decimals it keeps (never cutting it).
inline constexpr std::int16_t DecimalsTypedBeyondKept = 3;
// The decimals a box's keys take: those it keeps, and in another unit than its
// record's as many more as the rule above allows.
std::int16_t DecimalsTakenByKeys(std::int16_t kept, bool otherUnit);
// A limit in the shown unit, rounded inward to the shown decimals (a minimum
// up, a maximum down), so that it is a value the box shows and takes:
// -3276.5 ft in metres with one decimal is -998.6.
double RoundLimitInward(double value, int decimals, bool isMinimum);

// "Range: 0.00 to 9,999.00": the bounds on the attribute's decimals, each
// rounded inward (the minimum up, the maximum down), so both are values the box takes.
std::string NumericRangeHint(const FieldAttribute& a, const std::string& decimalChar = ".");
// The part after "Range: ".
std::string NumericRangeText(const FieldAttribute& a, const std::string& decimalChar = ".");

void FilterTextKeyPress(int& key, const KeyBox& box, const TextFieldAttribute& a);
// The separator of the other convention: "," where the decimal character is
// ".", "." where it is "," (the main keyboard of another country types it, or
// the thousands mark of the locale). Every number box refuses it, so that
// "1,250" never becomes 1.25 and "950,5" never 9505.
bool IsOtherSeparator(int key, const std::string& decimalChar);
// What the status bar says when a box refuses the other separator: the decimal
// character the box takes, or that it takes whole numbers only.
std::string OtherSeparatorRefusedWords(const std::string& decimalChar, bool takesDecimals);
// The words of a refused "." or ",": a box of whole numbers names the one
// typed, a box of decimals the other separator; nothing for any other key, nor
// for the decimal character a box of decimals refuses for another reason.
std::optional<std::string> SeparatorRefusedWords(int key, const std::string& decimalChar, bool takesDecimals);
// An accepted "." or "," becomes the decimal character, so what the box shows
// always reads back as a number; the other separator is refused.
void FilterNumericKeyPress(int& key, const KeyBox& box, const FieldAttribute& a, const std::string& decimalChar = ".");
int LimitKeyPressToMaxValue(int key, const KeyBox& box, float maximum, const std::string& decimalChar = ".");
inline int PassKeyPress(int key) { return key; }
int FilterDigitKey(int key);
// Sets inputsChanged to -1 when it lets a key through.
void FilterPipeMaterialKeyPress(int& key, const KeyBox& box, const FieldAttributes& table, std::int16_t& inputsChanged,
                                const std::string& decimalChar = ".");

// Every "&" doubled, so a label shows ampersands as they are.
std::string DoubleAmpersands(const std::string& text);

// Index of the first item whose trimmed text equals the trimmed text; nullopt
// when none does (a match at index 0 is index 0).
std::optional<int> FindComboItemIndex(const std::vector<std::string>& items, const std::string& text);

}  // namespace quella

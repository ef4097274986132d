/*
 * Sets the limits of the entry boxes and judges each key against them. InitFieldAttributes fills
 * the table; the key filters work out the text a box would hold after the key and refuse the key
 * by making it 0, so the box itself is not changed here. The range hints are built from the same
 * limits, rounded inward so that they name values the filters accept. Texts are UTF-8 and the
 * selection counts characters, so positions pass through selection() before a text is cut. The
 * caller passes the user's decimal character.
 */
#include "project/fieldattributes.h"

#include "project/textcodec.h"

#include <algorithm>
#include <cmath>

#include "project/numbers.h"

namespace quella {

namespace {

std::size_t idx(TextField f) { return static_cast<std::size_t>(f); }
std::size_t idx(NumberField f) { return static_cast<std::size_t>(f); }

// Texts are UTF-8; box positions count characters.
std::vector<std::string> chars(const std::string& s) { return Utf8Chars(s); }

std::string join(const std::vector<std::string>& cs, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < cs.size(); ++i) out += cs[i];
    return out;
}

std::string charText(int code) { return CodePointToUtf8(static_cast<char32_t>(code)); }

// A box's text cut into characters, with the selection's start s and length l. selection()
// guarantees that s + l does not pass the end, and the cutting code below relies on it.
struct Sel {
    std::vector<std::string> cs;
    std::size_t s, l;
};

Sel selection(const KeyBox& box)
{
    // Bounds whatever the box reports: with four characters, a start of 3 and a length of 5 become
    // 3 and 1, and negative values become 0.
    Sel r{chars(box.text), 0, 0};
    r.s = static_cast<std::size_t>(std::max(0, box.selStart));
    if (r.s > r.cs.size()) r.s = r.cs.size();
    r.l = static_cast<std::size_t>(std::max(0, box.selLength));
    if (r.s + r.l > r.cs.size()) r.l = r.cs.size() - r.s;
    return r;
}

// Only a plain number counts in a number box: blanks, a sign, digits and one
// decimal character. Exponent and other forms are not numbers here.
bool isPlainNumber(const std::string& text, const std::string& dec)
{
    const std::string t = Trim(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (!point && t.compare(i, dec.size(), dec) == 0) {
            point = true;
            // The loop adds the last step itself, so a decimal character of several bytes is
            // passed over whole.
            i += dec.size() - 1;
        } else
            return false;
    }
    // A sign or a decimal character alone is no number yet; at least one digit is needed.
    return digits;
}

// The value a typed text stands for: 0 when it is no plain number.
double typedValue(const std::string& text, const std::string& dec)
{
    return isPlainNumber(text, dec) ? TextToDouble(text, dec) : 0.0;
}

// Limits are Singles: compare in single precision so the maximum itself can be typed.
bool exceeds(double value, float maximum) { return static_cast<float>(value) > maximum; }

bool holds(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// 1-based position of the first occurrence, 0 when absent, counted in characters.
std::size_t charPos(const std::vector<std::string>& cs, const std::string& what)
{
    for (std::size_t i = 0; i < cs.size(); ++i)
        if (cs[i] == what) return i + 1;
    return 0;
}

bool isDigit(int k) { return k >= '0' && k <= '9'; }

// The code point of one character as chars() cuts them.
int codePointOf(const std::string& c)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(c[i]); };
    // Each branch strips the length bits of the first byte and joins six bits from each further
    // one: C3 A9 gives (3 << 6) | 29 hex, which is E9. A length outside 1 to 4 gives 0.
    if (c.size() == 1) return b(0);
    if (c.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (c.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (c.size() == 4) return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return 0;
}

// A limit on the decimals shown, rounded inward (a minimum up, a maximum down)
// so that the bound a hint names is one the box takes: the boxes compare what
// is typed with their limits as floats, so the nearest bound is kept when it
// passes that test.
double inwardBound(float limit, int decimals, bool isMinimum)
{
    const double scale = std::pow(10.0, std::max(decimals, 0));
    const double nearest = std::round(static_cast<double>(limit) * scale) / scale;
    const float asTyped = static_cast<float>(nearest);
    // With one decimal, a minimum of 1.24 is nearest to 1.2, which the box would refuse, so
    // ceil(12.4) / 10 gives 1.3. A maximum of 1.26 is nearest to 1.3 and becomes 1.2 in the same
    // way.
    if (isMinimum ? asTyped >= limit : asTyped <= limit) return nearest;
    const double x = static_cast<double>(limit) * scale;
    return (isMinimum ? std::ceil(x) : std::floor(x)) / scale;
}

std::string boundText(float v, const FieldAttribute& a, const std::string& dec, bool isMinimum)
{
    double value = inwardBound(v, a.Decimals, isMinimum);
    // Flag 1 shows the bound one higher than it is stored, and flag 4 below adds a percent sign.
    // Both change only the text, not the limit the filters use.
    if (a.Flags & 1) value += 1;
    std::string mask = "#,###,###,###,##0";
    if (a.Decimals > 0) mask += "." + std::string(static_cast<std::size_t>(a.Decimals), '0');
    std::string out = Trim(FormatNumber(value, mask, dec));
    if (a.Flags & 4) out += "%";
    return out;
}

}  // namespace

void InitFieldAttributes(FieldAttributes& t)
{
    // Starts from an empty table, so that a second call leaves nothing behind from changes made in
    // between.
    t = FieldAttributes{};
    auto text = [&](TextField f, int n) { t.text[idx(f)] = TextFieldAttribute{0, static_cast<std::int16_t>(n)}; };
    auto num = [&](NumberField f, float mn, float mx, int d) {
        t.number[idx(f)] = FieldAttribute{0, 0, mn, mx, static_cast<std::int16_t>(d)};
    };
    text(TextField::ProjectText, 40);
    text(TextField::Comment, 200);
    text(TextField::DefaultPipeMaterial, 2);
    text(TextField::SprinklerSystemType, 3);
    text(TextField::CalculationComment, 50);
    text(TextField::AreaGroupBegin, 6);
    text(TextField::AreaGroupEnd, 6);
    text(TextField::AreaGroup, 6);
    text(TextField::StandardFittings, 10);
    text(TextField::DeviceName, 30);
    text(TextField::DeviceLongAbbreviation, 10);
    text(TextField::DeviceShortAbbreviation, 4);
    text(TextField::PipeLibraryDescription, 30);

    using N = NumberField;
    num(N::HoseAllowance, 0, 9999, 2);
    for (N f : {N::KFactorBegin, N::KFactorEnd, N::KFactor}) num(f, 0, 326.99f, 2);
    num(N::TemperatureRating, 0, 999, 0);
    num(N::LabourRate, 0, 99.9999f, 4);
    num(N::OtherLabourHours, 0, 999.99f, 2);
    num(N::OtherMaterialCosts, 0, 999, 2);
    num(N::AreaOfOperation, 1, 99999, 0);
    num(N::MinimumDensity, 0, 32.767f, 4);
    num(N::MaxAreaPerSprinkler, 1, 99999, 3);
    num(N::HydrantElevation, 0, 32767, 0);
    num(N::HydrantPressure, 0, 32767, 2);
    num(N::HydrantFlow, 0, 32767, 2);
    num(N::ExteriorHoseFlow, 0, 9999, 0);
    num(N::CValue, 0.01f, 200, 2);
    num(N::LibraryDiameter, 0, 32, 3);
    num(N::LibraryPerFoot, 0, 99.99f, 2);
    for (N f : {N::FittingLengthF, N::FittingLengthE, N::FittingLengthL, N::FittingLengthT, N::FittingLengthB,
                N::FittingLengthG, N::FittingLengthC})
        num(f, 0, 999.99f, 2);
    for (N f : {N::FittingLabourF, N::FittingLabourE, N::FittingLabourL, N::FittingLabourT, N::FittingLabourB,
                N::FittingLabourG, N::FittingLabourC})
        num(f, 0, 1000, 0);
    for (N f : {N::NodeNumberBegin, N::NodeNumberEnd, N::NodeNumber}) num(f, 0, 9999, 0);
    // Apart from the pump curve below, the elevations are the only fields with a minimum under 0,
    // and that is what makes FilterNumericKeyPress take a minus sign.
    for (N f : {N::ElevationBegin, N::ElevationEnd, N::Elevation}) num(f, -3276.5f, 3276.5f, 1);
    for (N f : {N::PressureEstimateBegin, N::PressureEstimateEnd, N::PressureEstimate}) num(f, 0, 3276.5f, 2);
    for (N f : {N::SprinklerAreaBegin, N::SprinklerAreaEnd, N::SprinklerArea}) num(f, 0, 3276.5f, 1);
    for (N f : {N::NonSprinklerFlowBegin, N::NonSprinklerFlowEnd, N::NonSprinklerFlow}) num(f, 0, 3250, 1);
    num(N::MaterialNumber, 1, 50, 0);
    num(N::MeterLoss, 0, 99999.99f, 2);
    num(N::Diameter, 0, 32, 3);
    num(N::Length, 0, 9999.99f, 2);
    num(N::NonStandardFittingLength, 0, 999.9f, 1);
    num(N::PipeTypeGroup, 0, 10, 0);
    num(N::CalculatorPressure, 0, 500, 2);
    num(N::CalculatorFlow, 0, 9999.99f, 2);
    num(N::FittingDensity, 0, 99.9999f, 4);
    num(N::FittingViscosity, 0, 9.9999f, 4);
    num(N::FittingRoughness, 0, 0.01f, 4);
    num(N::PumpCurve, -9999, 9999, 2);
    num(N::MinimumPressure, 0, 999.99f, 2);
    num(N::InflowResidualPressure, 0, 10000, 0);
    // Seven decimals are the fewest that can show the minimum of 0.0000001.
    num(N::PressureImbalance, 0.0000001f, 1, 7);
    num(N::DampingFactor, 1, 100, 0);
    num(N::SizingLimit, 0, 999.99f, 2);
    num(N::TypeGroupDiameter, 0, 99.99f, 2);
    num(N::MaximumIterations, 1, 1000000, 0);
}

void InitDefaultColors(FieldColors& c) { c = FieldColors{}; }

// The key replaces the selection, or goes in at the caret when nothing is selected: "12.5" with
// "2." selected and the key 7 gives "175". Backspace has no special meaning here, so the filters
// deal with code 8 themselves.
std::string TextAfterKey(const KeyBox& box, int charCode)
{
    const Sel x = selection(box);
    return join(x.cs, 0, x.s) + charText(charCode) + join(x.cs, x.s + x.l, x.cs.size());
}

// Plays the text into a copy of the box, one character at a time, as if it were typed. The first
// refused character drops the whole attempt, and the caller's box is untouched since only the copy
// changed.
std::optional<KeyBox> TypeAllOrNothing(KeyBox box, std::string_view text, const KeyFilter& filter)
{
    const std::string pasted(text);
    for (const std::string& c : chars(pasted)) {
        // Carriage returns are skipped and the first line feed ends the text, so only one line
        // goes in. Other control characters are passed over below without a refusal.
        if (c == "\r") continue;
        if (c == "\n") break;
        int key = codePointOf(c);
        if (key < 32) continue;
        // The filter may also exchange the key, for instance a typed point for the user's decimal
        // character, so what goes in is the key it leaves behind. It sees the box with the earlier
        // characters already in place.
        if (filter) filter(key, box);
        if (key == 0) return std::nullopt;
        const Sel x = selection(box);
        box.text = TextAfterKey(box, key);
        // The caret moves behind the new character with nothing selected; otherwise the next one
        // would overwrite it or land in front.
        box.selStart = static_cast<int>(x.s) + 1;
        box.selLength = 0;
    }
    return box;
}

std::string TextLengthHint(const TextFieldAttribute& a)
{
    return "Range: Up to " + std::to_string(a.MaxLength) + " characters";
}

std::string NumericRangeText(const FieldAttribute& a, const std::string& decimalChar)
{
    return boundText(a.Min, a, decimalChar, true) + " to " + boundText(a.Max, a, decimalChar, false);
}

std::string NumericRangeHint(const FieldAttribute& a, const std::string& decimalChar)
{
    return "Range: " + NumericRangeText(a, decimalChar);
}

std::string WholeNumberMessage(const FieldAttribute& a, const std::string& decimalChar)
{
    return "This entry takes whole numbers only.  " + NumericRangeHint(a, decimalChar);
}

bool IsDecimalInWholeNumber(int key, const FieldAttribute& a, const std::string& decimalChar)
{
    // The test for a key above 0 comes before the conversion, so a key that was already refused
    // does not count as a decimal character.
    return a.Decimals == 0 && key > 0 && CodePointToUtf8(static_cast<char32_t>(key)) == decimalChar;
}

std::int16_t DecimalsHoldingBasePrecision(std::int16_t baseDecimals, double shownPerBaseUnit)
{
    // The last base decimal in the shown unit, then tenfold until it reaches a whole shown unit.
    double step = std::fabs(shownPerBaseUnit) * std::pow(10.0, -baseDecimals);
    std::int16_t d = 0;
    while (step > 0 && step < 1 - 1e-9 && d < 8) {
        step *= 10;
        ++d;
    }
    return std::max(baseDecimals, d);
}

std::string PictureHoldingDecimals(std::string_view picture, int decimals)
{
    std::string m(picture);
    // The picture's own point is a "." whatever the user's decimal character. "0.0" asked for 3
    // decimals becomes "0.0##" and "0" asked for 2 becomes "0.##"; a picture that already has
    // enough is returned unchanged.
    const std::size_t point = m.find('.');
    int shown = point == std::string::npos ? 0 : static_cast<int>(m.size() - point - 1);
    if (shown < decimals && point == std::string::npos) m += '.';
    for (; shown < decimals; ++shown) m += '#';
    return m;
}

std::int16_t DecimalsTakenByKeys(std::int16_t kept, bool otherUnit)
{
    return otherUnit ? static_cast<std::int16_t>(kept + DecimalsTypedBeyondKept) : kept;
}

double RoundLimitInward(double value, int decimals, bool isMinimum)
{
    const double scale = std::pow(10.0, decimals);
    // A hair of tolerance, so a limit that is already on the decimals stays
    // (a Single's 32.767 is 32.766998…); never more than a twentieth of the
    // last decimal, or a large limit is pulled outward: -68940.6755 is -68940.67
    // as a minimum, not -68940.68.
    const double scaled = value * scale;
    const double r = std::round(scaled);
    // For -68940.6755 with 2 decimals, scaled is -6894067.55 and lies 0.45 from the whole number
    // below. The relative part alone would allow about 0.69 and accept it; the cap of 0.05 sends
    // it on to ceil, which gives -68940.67 for a minimum.
    if (std::fabs(scaled - r) < std::min(1e-7 * std::max(1.0, std::fabs(scaled)), 0.05)) return r / scale;
    return (isMinimum ? std::ceil(scaled) : std::floor(scaled)) / scale;
}

void FilterTextKeyPress(int& key, const KeyBox& box, const TextFieldAttribute& a)
{
    // Backspace passes even when the text is already too long, so that such a text can still be
    // shortened.
    if (key == 8) return;
    if (static_cast<int>(chars(TextAfterKey(box, key)).size()) > a.MaxLength) key = 0;
}

bool IsOtherSeparator(int key, const std::string& dec)
{
    // With a decimal comma the point is the other separator; with anything else it is the comma.
    // FilterNumericKeyPress asks this first, so a grouping character is refused and not turned
    // into a decimal one.
    return (key == ',' && dec != ",") || (key == '.' && dec == ",");
}

std::string OtherSeparatorRefusedWords(const std::string& dec, bool takesDecimals)
{
    const std::string own = dec.empty() ? "." : dec;
    const std::string other = own == "," ? "." : ",";
    if (!takesDecimals) return "Whole numbers only here; '" + other + "' is not taken.";
    return "Use '" + own + "' for the decimal point here; '" + other + "' is not taken.";
}

std::optional<std::string> SeparatorRefusedWords(int key, const std::string& dec, bool takesDecimals)
{
    // No words for a key that is no separator, nor for the user's own decimal character in a box
    // that takes decimals. In a whole number box both separators are refused, so the message names
    // the one typed.
    if (key != '.' && key != ',') return std::nullopt;
    if (!takesDecimals)
        return "Whole numbers only here; '" + std::string(1, static_cast<char>(key)) + "' is not taken.";
    if (IsOtherSeparator(key, dec)) return OtherSeparatorRefusedWords(dec, true);
    return std::nullopt;
}

void FilterNumericKeyPress(int& key, const KeyBox& box, const FieldAttribute& a, const std::string& dec)
{
    if (IsOtherSeparator(key, dec)) {
        key = 0;
        return;
    }
    const Sel x = selection(box);
    const std::size_t len = x.cs.size();
    // What stays of the old text once the selection is replaced. A decimal character or minus sign
    // inside the selection does not count against a new one.
    const std::string outside = join(x.cs, 0, x.s) + join(x.cs, x.s + x.l, len);
    const int d = a.Decimals;

    if (isDigit(key)) {
        if (len == 0) {
            if (exceeds(key - '0', a.Max)) key = 0;
            return;
        }
        const std::string after = TextAfterKey(box, key);
        // A text in exponent or another non-plain form takes no more digits.
        if (!isPlainNumber(after, dec)) {
            key = 0;
            return;
        }
        // Only the maximum is tested while typing, because a text on its way to a valid number can
        // lie below the minimum, as the first "0" of 0.05 does where the minimum is 0.01.
        if (exceeds(typedValue(after, dec), a.Max)) {
            key = 0;
            return;
        }
        // The decimals are counted on the characters as typed ("1.50" + "0" has three).
        const auto afterChars = chars(after);
        const std::size_t pos = charPos(afterChars, dec);
        // pos counts from 1, so the size less pos is the number of decimals. For "1.500" with 2
        // allowed, pos is 2 and 5 - 2 is 3, so the key is refused.
        if (pos > 0 && static_cast<long>(pos) < static_cast<long>(afterChars.size()) - d) key = 0;
        return;
    }
    if (key == '.' || key == ',') {
        const bool wholeSelected = len == 0 || (x.s == 0 && x.l == len);
        if (!wholeSelected) {
            if (d == 0 || holds(outside, dec)) {
                key = 0;
                return;
            }
        }
        // The characters behind the caret would become decimals. In "1234" with the caret after
        // the 1 and 2 decimals allowed, 1 is less than 4 - 2 and the key is refused, since "1.234"
        // has three.
        if (static_cast<long>(x.s + x.l) < static_cast<long>(len) - d) {
            key = 0;
            return;
        }
        // Hands back the user's decimal character in place of the key, with a point standing in
        // when none is set.
        key = static_cast<unsigned char>(dec.empty() ? '.' : dec[0]);
        return;
    }
    if (key == '-') {
        // A minus goes only in front, only where the minimum is below 0, and only if none would
        // remain beside it.
        if (!(a.Min < 0 && x.s == 0 && !holds(outside, "-"))) key = 0;
        return;
    }
    if (key == 8) {
        std::string after;
        if (x.l > 0)
            after = outside;
        else if (x.s > 0)
            after = join(x.cs, 0, x.s - 1) + join(x.cs, x.s, len);
        else
            after = box.text;
        // Deleting can raise the value: taking the point out of "12.5" leaves "125", which a
        // maximum of 100 refuses. A rest that is no plain number, such as an empty text, counts as
        // 0 and may stay.
        if (exceeds(typedValue(after, dec), a.Max)) key = 0;
        return;
    }
    key = 0;
}

// Returns the key or 0 and judges nothing but the maximum: a candidate that is no plain number
// counts as 0 and passes, so other characters must be filtered by the caller.
int LimitKeyPressToMaxValue(int key, const KeyBox& box, float maximum, const std::string& dec)
{
    if (key == 8) return key;
    const Sel x = selection(box);
    const std::size_t len = x.cs.size();
    const std::string c = charText(key);
    std::string candidate;
    // An empty box comes here too, since start, length and size are all 0. With the caret in front
    // of "3", the key 5 is judged as "53" in the next branch.
    if (x.s == 0 && x.l == len)
        candidate = c;
    else if (x.s == 0 && x.l == 0)
        candidate = c + Trim(box.text);
    else if (x.s == len)
        candidate = Trim(box.text) + c;
    else
        candidate = TextAfterKey(box, key);
    if (key == 0 || exceeds(typedValue(candidate, dec), maximum)) return 0;
    return key;
}

int FilterDigitKey(int key) { return isDigit(key) || key == 8 || key == 45 ? key : 0; }

// Takes a number from 1 to 50 or one of the letters A, B, M and P, which are put in upper case.
// The numeric rules run first on digits, so "5" followed by 1 is refused as 51.
void FilterPipeMaterialKeyPress(int& key, const KeyBox& box, const FieldAttributes& table, std::int16_t& inputsChanged,
                                const std::string& dec)
{
    const Sel x = selection(box);
    const std::size_t len = x.cs.size();
    const bool wholeSelected = x.s == 0 && x.l == len;
    if (isDigit(key)) {
        FilterNumericKeyPress(key, box, table[NumberField::MaterialNumber], dec);
        if (key == 0) return;
    }
    // No material number starts with 0, so a zero is refused as the first character but still
    // taken in "10".
    if (key == '0' && (len == 0 || wholeSelected)) {
        key = 0;
        return;
    }
    // When some text stays, only a digit may join it, and only if that text is numeric. A letter
    // therefore needs an empty or fully selected box, and it takes no second character.
    if (key != 8 && !wholeSelected && (!IsNumeric(box.text, dec) || !isDigit(key))) {
        key = 0;
        return;
    }
    switch (key) {
    case 'a':
    case 'A': key = 'A'; break;
    case 'b':
    case 'B': key = 'B'; break;
    case 'm':
    case 'M': key = 'M'; break;
    case 'p':
    case 'P': key = 'P'; break;
    default:
        key = FilterDigitKey(key);
        key = LimitKeyPressToMaxValue(key, box, 50, dec);
        break;
    }
    // FilterDigitKey lets the minus sign through, so it is dropped here.
    if (key == '-') key = 0;
    // Reached only by keys that were not refused earlier, and a 0 left by the limit does not
    // count, so a refused key does not mark the inputs as changed. Backspace does.
    if (key != 0) inputsChanged = -1;
}

// "A&B" becomes "A&&B", for labels that read a single ampersand as the mark of an access key and a
// double one as the character.
std::string DoubleAmpersands(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Both sides are trimmed and compared with case. Of equal items the first wins, and nullopt tells
// no match apart from index 0.
std::optional<int> FindComboItemIndex(const std::vector<std::string>& items, const std::string& text)
{
    const std::string wanted = Trim(text);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Trim(items[i]) == wanted) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace quella

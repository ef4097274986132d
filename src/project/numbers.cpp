/*
 * Converts between text and numbers, with the decimal character passed in by the caller.
 * ParseLocaleNumber is the strict reader, taking the whole text or nothing, and IsNumeric,
 * TextToDouble and FormatIntegerText build on it; Val is the lenient one that stops at the first
 * character it can't use. In the other direction FixedDecimal does the decimal rounding for
 * FormatNumber and RoundToDecimals, while GeneralText writes a value with a fixed number of
 * significant digits.
 */
#include "project/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <system_error>

namespace quella {

std::string DecimalCharFromLocale()
{
    try {
        // The constructor of std::locale throws when the environment names an unknown locale,
        // hence the catch. A decimal point other than a comma counts as a period.
        char c = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
        return c == ',' ? "," : ".";
    } catch (...) {
        return ".";
    }
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::optional<double> ParseHex(std::string_view s, int base)
{
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (IsDigit(c))
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Refuses 8 and 9 in octal texts.
        if (d >= base) return std::nullopt;
        v = v * base + d;
        // Checked after each digit, so v is at most 32 bits wide before the next multiplication
        // and cannot overflow its 64.
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal texts are read as 16- or 32-bit two's complement numbers.
    if (s.size() <= 4 && base == 16 && v > 0x7FFF) return static_cast<double>(static_cast<std::int16_t>(v));
    // "&HFFFFFFFF" gives -1. The 16-bit rule above goes by the number of digits: "&HFFFF" is -1,
    // but "&H0FFFF" is 65535.
    if (v > 0x7FFFFFFF) return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return static_cast<double>(v);
}

double StrToDouble(const std::string& s, bool& ok)
{
    double v = 0;
    // from_chars ignores the locale and takes neither blanks nor a leading plus, so callers strip
    // both first. The end pointer is checked because it would otherwise accept a text with
    // leftovers.
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    ok = res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(v);
    return v;
}

// The digits of |value| rounded half away from zero to n decimals, judged on the
// shortest decimal text of the value, as fixed-point text with ".".
std::string FixedDecimal(double a, int n)
{
    // The value must be finite: the text of an infinity or NaN has no exponent, and std::stoi
    // would throw. Both callers see to that.
    if (n < 0) n = 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mant)
        if (IsDigit(c)) digits += c;
    // value = 0.d1d2d3... × 10^(exp10 + 1)
    int intLen = exp10 + 1;
    // Number of digits kept, counted from the first significant one. For 2.675 and n = 2 it is 1 +
    // 2 = 3: the digits 2675 are cut to 267, the dropped 5 rounds up, and the result is 2.68,
    // although the binary value lies slightly below 2.675.
    int keep = intLen + n;
    // The first digit lies more than one place beyond the last decimal, so it cannot round up:
    // 0.001 to one decimal is "0.0".
    if (keep < 0) return n > 0 ? "0." + std::string(n, '0') : "0";
    bool roundUp = false;
    if (keep < static_cast<int>(digits.size())) {
        roundUp = digits[keep] >= '5';
        digits.resize(keep);
    } else {
        digits.append(keep - digits.size(), '0');
    }
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0)
            ++digits[i];
        else {
            // Every kept digit was a 9, or none was kept. 9.96 to one decimal turns 99 into 100
            // and moves the point, giving "10.0"; 0.06 keeps no digit and becomes "0.1".
            digits.insert(digits.begin(), '1');
            ++intLen;
        }
    }
    std::string whole, frac;
    if (intLen <= 0) {
        whole = "0";
        // Restores the zeros between the point and the first digit: 0.05 has intLen -1, so one
        // zero precedes the 5.
        frac = std::string(-intLen, '0') + digits;
    } else {
        whole = digits.substr(0, intLen);
        frac = digits.substr(intLen);
    }
    frac.resize(n, '0');
    auto nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    return n > 0 ? whole + "." + frac : whole;
}

std::string GeneralText(double v, int precision, std::string_view decimalChar)
{
    if (v == 0 || !std::isfinite(v)) return "0";
    char buf[64];
    // One digit stands before the point, so precision - 1 decimals give precision significant
    // digits. Only the digits are picked out below, so the point written by the C library's locale
    // does no harm.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    std::string s(buf);
    auto epos = s.find('e');
    std::string mant = s.substr(0, epos);
    int exp10 = std::stoi(s.substr(epos + 1));
    bool neg = mant[0] == '-';
    std::string digits;
    for (char c : mant)
        if (IsDigit(c)) digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = neg ? "-" : "";
    // Scientific form starts where the digits no longer reach the units place, or below 0.0001.
    // With 7 digits 1234567 stays plain and 10000000 becomes "1E+07"; 0.00001 becomes "1E-05".
    if (exp10 >= precision || exp10 < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += std::string(decimalChar) + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += e;
        return out;
    }
    if (exp10 < 0) {
        out += "0" + std::string(decimalChar) + std::string(-exp10 - 1, '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exp10 + 1) {
        // Fills the places up to the units that trailing-zero removal took away: 1200 has digits
        // "12" and exponent 3, so two zeros return.
        out += digits + std::string(exp10 + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, exp10 + 1) + std::string(decimalChar) + digits.substr(exp10 + 1);
    }
    return out;
}

}  // namespace

std::optional<double> ParseLocaleNumber(std::string_view text, std::string_view decimalChar)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return std::nullopt;
    // Node numbers are read in the engine's table walks: plain digits take a short road.
    if (s.size() <= 9) {
        // Nine digits make at most 999999999, which fits 32 bits. Any other character abandons
        // this value and the full reading starts over.
        std::int32_t whole = 0;
        std::size_t k = 0;
        while (k < s.size() && IsDigit(s[k])) whole = whole * 10 + (s[k++] - '0');
        if (k == s.size()) return static_cast<double>(whole);
    }
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) return ParseHex(s.substr(2), 16);
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'O' || s[1] == 'o')) return ParseHex(s.substr(2), 8);

    const char dec = decimalChar.empty() ? '.' : decimalChar[0];
    // The grouping character is whichever of comma and period is not the decimal one. It is
    // skipped after a digit and before the point, without a check of the group size, so "1,2,3"
    // reads as 123.
    const char group = dec == ',' ? '.' : ',';
    std::string norm;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') norm += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            norm += c;
            digits = true;
        } else if (c == dec && !point) {
            norm += '.';
            point = true;
        } else if (c == group && !point && digits) { /* digit grouping */
        } else
            break;
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // D is accepted as an exponent letter like E, but from_chars knows only e.
        std::string ex = "e";
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ex += s[i++];
        bool expDigits = false;
        while (i < s.size() && IsDigit(s[i])) {
            ex += s[i++];
            expDigits = true;
        }
        // "2E" is no number; the fittings parser relies on this to tell a count from its letter.
        if (!expDigits) return std::nullopt;
        norm += ex;
    }
    // Leftover characters make the whole text unreadable, so "12abc" gives no value, where Val
    // gives 12.
    if (i != s.size()) return std::nullopt;
    if (norm[0] == '+') norm.erase(0, 1);
    bool ok = false;
    double v = StrToDouble(norm, ok);
    if (!ok) return std::nullopt;
    return v;
}

double TextToDouble(std::string_view text, std::string_view decimalChar)
{
    auto v = ParseLocaleNumber(text, decimalChar);
    // Unreadable text and "0" both give 0; IsNumeric tells them apart. Only the negative side is
    // limited, to -1e38.
    if (!v) return 0;
    return *v < -1e38 ? -1e38 : *v;
}

bool IsNumeric(std::string_view text, std::string_view decimalChar)
{
    return ParseLocaleNumber(text, decimalChar).has_value();
}

double Val(std::string_view text)
{
    // Blanks go wherever they stand, so "1 2" is read as 12.
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    if (s.size() > 1 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        // Takes the longest run of fitting digits and ignores the rest. An empty run or a value
        // beyond 32 bits gives 0.
        std::size_t j = 2;
        while (j < s.size() && (IsDigit(s[j]) || (base == 16 && std::isxdigit(static_cast<unsigned char>(s[j]))))) ++j;
        auto v = ParseHex(s.substr(2, j - 2), base);
        return v ? *v : 0;
    }
    std::string norm;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            norm += s[i];
            digits = true;
        } else if (s[i] == '.' && !point) {
            norm += '.';
            point = true;
        } else
            break;
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string ex = "e";
        // A separate index, because the exponent is optional: in "5E+" no digit follows and the
        // value stays 5.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        bool expDigits = false;
        while (j < s.size() && IsDigit(s[j])) {
            ex += s[j++];
            expDigits = true;
        }
        if (expDigits) norm += ex;
    }
    if (norm[0] == '+') norm.erase(0, 1);
    if (norm.back() == '.') norm.pop_back();
    bool ok = false;
    double v = StrToDouble(norm, ok);
    return ok ? v : 0;
}

// Follows the current floating-point rounding mode, which by default sends ties to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. FixedDecimal sends ties away from zero instead.
double RoundHalfEven(double value) { return std::nearbyint(value); }

std::optional<std::int16_t> ToInteger(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    double r = RoundHalfEven(value);
    // Tested after rounding and before the cast, which is undefined out of range: 32767.4 passes
    // as 32767, 32767.5 rounds to 32768 and gives no value.
    if (r < -32768 || r > 32767) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::string FormatNumber(double value, std::string_view mask, std::string_view decimalChar)
{
    // Split the mask into literal prefix, number part and literal suffix.
    auto isPlace = [](char c) { return c == '0' || c == '#' || c == ',' || c == '.'; };
    std::size_t b = 0;
    while (b < mask.size() && !isPlace(mask[b])) ++b;
    std::size_t e = b;
    while (e < mask.size() && isPlace(mask[e])) ++e;
    std::string_view prefix = mask.substr(0, b), number = mask.substr(b, e - b), suffix = mask.substr(e);

    auto dot = number.find('.');
    std::string_view wholeMask = number.substr(0, dot);
    std::string_view fracMask = dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
    // One comma anywhere in the whole part switches on grouping by threes; its position does not
    // matter.
    bool grouping = wholeMask.find(',') != std::string_view::npos;
    int minWhole = 0;
    for (char c : wholeMask)
        if (c == '0') ++minWhole;
    int maxFrac = 0, minFrac = 0;
    for (char c : fracMask) {
        if (c == '0' || c == '#') ++maxFrac;
    }
    // Only the zeros before the first # are compulsory: "0.0##" allows three decimals and always
    // shows one.
    for (char c : fracMask) {
        if (c == '0')
            ++minFrac;
        else if (c == '#')
            break;
    }

    if (!std::isfinite(value)) value = 0;
    std::string fixed = FixedDecimal(std::fabs(value), maxFrac);
    auto p = fixed.find('.');
    std::string whole = fixed.substr(0, p);
    std::string frac = p == std::string::npos ? "" : fixed.substr(p + 1);
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0') frac.pop_back();
    // Judged on the rounded digits, so that -0.001 under "0.00" gives "0.00" with no minus sign.
    bool isZero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    // A lone zero shows only if the mask asks for it: 0.5 is ".5" under "#.##" and "0.5" under
    // "0.0#".
    if (whole == "0") whole.clear();
    if (static_cast<int>(whole.size()) < minWhole) whole.insert(0, minWhole - whole.size(), '0');
    if (grouping && whole.size() > 3) {
        const char sep = (decimalChar == ",") ? '.' : ',';
        std::string g;
        int n = 0;
        for (auto it = whole.rbegin(); it != whole.rend(); ++it) {
            // Works from the right and puts a separator in front of every third digit once another
            // follows: 1234567 becomes "1,234,567".
            if (n && n % 3 == 0) g.insert(g.begin(), sep);
            g.insert(g.begin(), *it);
            ++n;
        }
        whole = g;
    }
    std::string out(prefix);
    if (value < 0 && !isZero) out += '-';
    out += whole;
    // The decimal character goes with the decimals, so 5 under "0.##" is "5", not "5.".
    if (!frac.empty()) out += std::string(decimalChar) + frac;
    out += suffix;
    return out;
}

std::string FormatScientific(double value, std::string_view decimalChar)
{
    if (!std::isfinite(value)) value = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2E", value);
    std::string s(buf);
    // The C library writes the decimal point of its locale: the character after the first digit.
    const std::size_t p = s[0] == '-' ? 2 : 1;
    if (p < s.size()) s.replace(p, 1, decimalChar);
    return s;
}

std::string SingleToText(float value, std::string_view decimalChar)
{
    // Seven digits hide the noise of widening: 0.1 in single precision is about 0.10000000149 as a
    // double, yet prints as "0.1".
    return GeneralText(static_cast<double>(value), 7, decimalChar);
}

std::string DoubleToText(double value, std::string_view decimalChar) { return GeneralText(value, 15, decimalChar); }

double RoundToDecimals(double value, int n)
{
    if (!std::isfinite(value)) return value;
    if (n < 0) n = 0;
    // Goes through decimal text so that ties are judged as FormatNumber judges them: 2.675 to two
    // decimals is 2.68. The sign is put back afterwards, so -2.5 to none is -3.
    std::string fixed = FixedDecimal(std::fabs(value), n);
    bool ok = false;
    double r = StrToDouble(fixed, ok);
    return value < 0 ? -r : r;
}

double SafeDivide(double a, double b)
{
    if (b == 0) return 0;
    double r = a / b;
    // Also turns an overflowing quotient or a NaN operand into 0.
    return std::isfinite(r) ? r : 0;
}

int IndexBeforeFirstChar(std::string_view text, std::string_view chars)
{
    if (chars.empty()) return 0;
    auto p = text.find(chars[0]);
    // The zero-based position equals the number of characters before it. 0 therefore means either
    // absent or first; only the first character of chars is sought.
    return p == std::string_view::npos ? 0 : static_cast<int>(p);
}

int FindLastChar(std::string_view text, std::string_view chars)
{
    if (chars.empty()) return 0;
    auto p = text.rfind(chars[0]);
    // Counts from 1, so 0 can only mean absent: the last period of "1.2.3" gives 4.
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string RemoveAllPeriods(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '.') out += c;
    return out;
}

std::string FormatIntegerText(std::string_view text, std::string_view decimalChar)
{
    auto v = ParseLocaleNumber(text, decimalChar);
    if (!v) return "0";
    // Serves as the range test: values that round below 0 or above 32767 give "0". The text is
    // made from the value itself.
    auto i = ToInteger(*v);
    if (!i || *i < 0) return "0";
    return FormatNumber(*v, "###0", decimalChar);
}

std::string ChangeToRegionalDeciChar(std::string_view text, std::string_view decimalChar)
{
    const char dec = decimalChar.empty() ? '.' : decimalChar[0];
    const char other = dec == '.' ? ',' : '.';
    auto r = text.find(dec);
    auto o = text.find(other);
    // Positions count from 1 with 0 for absent, so one comparison covers the missing cases. For a
    // period, "12,5" has 3 against 0 and becomes "12.5"; "1,234.5" has 2 against 6 and stays.
    std::size_t rpos = r == std::string_view::npos ? 0 : r + 1;
    std::size_t opos = o == std::string_view::npos ? 0 : o + 1;
    std::string out(text);
    if (opos <= rpos) return out;
    out[out.rfind(other)] = dec;
    return out;
}

std::string ChangeToPeriodDeciChar(std::string_view text)
{
    std::string t(text);
    auto first = t.find('.');
    if (first != std::string::npos && t.find('.', first + 1) != std::string::npos) {
        // Two or more periods: every period from the second character on goes,
        // the first one included (1.2.3 becomes 123, .5.5 becomes .55).
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] != '.' || i == 0) out += t[i];
        t = out;
    }
    auto c = t.find(',');
    auto p = t.find('.');
    std::size_t cpos = c == std::string::npos ? 0 : c + 1;
    std::size_t ppos = p == std::string::npos ? 0 : p + 1;
    // A comma is changed only if the first one stands after the first period, or if there is no
    // period: "1.2.3,4" has become "123,4" by now and ends as "123.4".
    if (cpos <= ppos) return t;
    t[t.rfind(',')] = '.';
    return t;
}

}  // namespace quella

/*
 * Reads and writes numbers as text with a point as the decimal sign, whatever the locale. The
 * strict readers share ScanNumber, which turns the input into a canonical text that FromChars then
 * converts; the formatters all end in ToChars. IsNumberSyntax stands apart: it judges text still
 * being typed and accepts unfinished numbers that ParseEditNumber refuses.
 */
#include "units/ui/dimso_number.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace quella::dimso {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a double from a canonical text (no '+', exponent marker 'e').
bool FromChars(const std::string& canonical, double& value, bool& rangeError)
{
    rangeError = false;
    double v = 0.0;
    const auto r = std::from_chars(canonical.data(), canonical.data() + canonical.size(), v);
    // Tells a well-formed number that no double can hold, such as "1e999", from text that is not a
    // number.
    if (r.ec == std::errc::result_out_of_range) {
        rangeError = true;
        return false;
    }
    if (r.ec != std::errc() || r.ptr != canonical.data() + canonical.size()) return false;
    value = v;
    return true;
}

// Scans sign, mantissa and exponent from `p`; returns the canonical text and the
// end of what was read, or nothing when no digit was found.
struct Scan {
    std::string canonical;
    std::size_t end = 0;
    bool digits = false;
};

// With allowD, "+1.5D+3" gives "1.5e3" and end 7: plus signs are dropped and the marker becomes
// 'e'. Without it the scan stops at the D, giving "1.5" and end 4.
Scan ScanNumber(std::string_view t, std::size_t p, bool allowD)
{
    Scan s;
    std::size_t i = p;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') s.canonical += '-';
        ++i;
    }
    bool mantissaDigits = false;
    while (i < t.size() && IsDigit(t[i])) {
        s.canonical += t[i++];
        mantissaDigits = true;
    }
    if (i < t.size() && t[i] == '.') {
        std::size_t j = i + 1;
        std::string frac;
        while (j < t.size() && IsDigit(t[j])) frac += t[j++];
        // A point counts only with a digit on at least one side: ".5" becomes "0.5" and "5."
        // becomes "5.0", while a lone "." is no number.
        if (mantissaDigits || !frac.empty()) {
            if (!mantissaDigits) s.canonical += '0';
            s.canonical += '.';
            s.canonical += frac.empty() ? "0" : frac;
            mantissaDigits = true;
            i = j;
        }
    }
    if (!mantissaDigits) return s;
    s.digits = true;
    s.end = i;
    if (i < t.size()) {
        const char m = t[i];
        const bool marker = m == 'e' || m == 'E' || (allowD && (m == 'd' || m == 'D'));
        if (marker) {
            // The exponent is gathered apart and added only once a digit is seen, so "3e" reads as
            // "3" with the end before the 'e'.
            std::size_t j = i + 1;
            std::string exp = "e";
            if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
                if (t[j] == '-') exp += '-';
                ++j;
            }
            bool expDigits = false;
            while (j < t.size() && IsDigit(t[j])) {
                exp += t[j++];
                expDigits = true;
            }
            // An exponent marker without digits is not part of the number.
            if (expDigits) {
                s.canonical += exp;
                s.end = j;
            }
        }
    }
    return s;
}

std::string ToChars(double value, std::chars_format format, int precision)
{
    // The largest double has 309 integer digits; with a sign and a point, 89 decimals still fit.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (r.ec != std::errc()) {
        // Only a fixed form of a huge value with many decimals can overflow the buffer.
        std::string big(4096, '\0');
        const auto r2 = std::to_chars(big.data(), big.data() + big.size(), value, format, precision);
        if (r2.ec == std::errc()) {
            big.resize(static_cast<std::size_t>(r2.ptr - big.data()));
            return big;
        }
        // Beyond any sensible length: the general form keeps the value readable.
        const auto r3 = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
        return std::string(buffer, r3.ptr);
    }
    return std::string(buffer, r.ptr);
}

}  // namespace

LeadingNumber ReadLeadingNumber(std::string_view text)
{
    LeadingNumber out;
    std::size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    // Text after the number is ignored, and D is no exponent marker here: "12abc" gives 12 and
    // "1D3" gives 1.
    const Scan s = ScanNumber(text, p, false);
    if (!s.digits) return out;
    out.found = true;
    double v = 0.0;
    bool range = false;
    if (FromChars(s.canonical, v, range))
        out.value = v;
    else
        out.rangeError = range;
    return out;
}

std::optional<long> ReadLeadingInteger(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    bool negative = false;
    // The sign is stepped over here because from_chars accepts no plus; the digits are read as a
    // positive number and negated at the end.
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    std::size_t q = p;
    while (q < text.size() && IsDigit(text[q])) ++q;
    if (q == p) return std::nullopt;
    long value = 0;
    const auto r = std::from_chars(text.data() + p, text.data() + q, value);
    if (r.ec != std::errc()) {
        // LONG_MIN has no positive counterpart; strtol accepts it.
        if (negative && text.substr(p, q - p) == std::to_string(static_cast<unsigned long>(LONG_MAX) + 1))
            return LONG_MIN;
        // Too large for a long: no value is returned, rather than a clamped one.
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string FormatFixedOrGeneral(double value, int decimals)
{
    if (decimals < 0) return FormatGeneral(value, 6);
    return ToChars(value, std::chars_format::fixed, decimals);
}

std::string FormatGeneral(double value, int precision)
{
    if (precision < 1) precision = 1;
    return ToChars(value, std::chars_format::general, precision);
}

std::string FormatEditNumber(double value, int decimals, int exponent, bool trimZeros)
{
    std::string text;
    // exponent is the precision of the general form, which decides whether exponent notation is
    // used. With 6, 1234567 becomes "1.23457e+06" and is kept, as the next test finds an 'e'.
    if (exponent >= 0) text = FormatGeneral(value, exponent);
    if (decimals >= 0 && text.find('e') == std::string::npos) {
        // Replaces the general form when it has no exponent: 1234.5 with two decimals gives
        // "1234.50", then "1234.5" once trimmed.
        text = ToChars(value, std::chars_format::fixed, decimals);
        if (trimZeros) {
            const auto point = text.find('.');
            // Without a point the zeros belong to the integer, so "100" stays whole.
            if (point != std::string::npos) {
                std::size_t end = text.size();
                while (end > point + 1 && text[end - 1] == '0') --end;
                // When every decimal was zero the point goes too: "2.00" becomes "2".
                if (end == point + 1) end = point;
                text.resize(end);
            }
        }
    }
    // Reached when neither an exponent precision nor decimals are set.
    if (text.empty()) text = FormatGeneral(value, 6);
    return text;
}

std::optional<double> ParseEditNumber(std::string_view text)
{
    const Scan s = ScanNumber(text, 0, true);
    // The whole text must be a number, so "12 m" and even a trailing blank are refused; callers
    // trim first.
    if (!s.digits || s.end != text.size()) return std::nullopt;
    double v = 0.0;
    bool range = false;
    if (!FromChars(s.canonical, v, range)) return std::nullopt;
    return v;
}

bool IsNumberSyntax(std::string_view text, bool blankOK)
{
    std::size_t i = 0;
    if (blankOK)
        while (i < text.size() && text[i] == ' ') ++i;
    bool signAllowed = true;  // nothing of the mantissa yet, or right after the marker
    bool pointSeen = false;
    bool exponentSeen = false;
    bool trailing = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (trailing) {
            if (c != ' ') return false;
            continue;
        }
        if (IsDigit(c)) {
            signAllowed = false;
        } else if (c == '+' || c == '-') {
            if (!signAllowed) return false;
            signAllowed = false;
        } else if (c == '.') {
            // The exponent takes no point, so "1e2.5" is refused.
            if (pointSeen || exponentSeen) return false;
            pointSeen = true;
            signAllowed = false;
        } else if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
            if (exponentSeen) return false;
            exponentSeen = true;
            // A sign may follow the marker, as in "1e-3".
            signAllowed = true;
        } else if (c == ' ' && blankOK) {
            // After the first blank only blanks may follow: "12 " passes and "1 2" does not.
            trailing = true;
        } else {
            return false;
        }
    }
    // No digit is required, so "", "-" and "1e" all pass; they may be the start of a number.
    return true;
}

std::string ValidRangeText(const std::optional<std::string>& minimum, const std::optional<std::string>& maximum,
                           const std::string& unitText)
{
    std::string text = "The valid range is:  ";
    text += minimum ? *minimum : std::string("no minimum");
    text += " < value < ";
    text += maximum ? *maximum : std::string("no maximum");
    // The unit is added if at least one limit exists: a minimum of 0 in m ends in "0 < value < no
    // maximum m."
    if (minimum || maximum) text += " " + unitText;
    text += ".";
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Compares byte by byte, so equal lengths are needed; the casts below are there because
    // tolower is undefined for negative char values.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace quella::dimso

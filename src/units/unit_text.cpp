/*
 * Locale-independent parsing, formatting and comparing of short texts. The two integer readers and
 * the real reader walk the text by index, skipping blanks and taking one sign before the digits;
 * they differ in how they treat leftovers and large values. Formatting goes through ToChars, and
 * FormatWithDecimals uses the strict integer reader to choose between fixed and general notation.
 * The case-blind comparisons rest on AsciiUpper.
 */
#include "units/unit_text.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace quella {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole-text decimal integer as the decimals field needs it; false for anything else.
bool WholeInteger(std::string_view text, long long& out)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digits = 0;
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX must pass, because "-2147483648" is valid and its sign is applied
        // later. Stopping here also keeps a long run of digits from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    // Anything after the digits fails, even a blank: " 2" is accepted, "2 " and "2.0" are not. out
    // is left untouched on failure.
    if (digits == 0 || i != text.size()) return false;
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = value;
    return true;
}

std::string ToChars(double value, std::chars_format format, int precision)
{
    // The longest text asked for is a fixed one with 15 places: a sign, 309 digits, the point and
    // 15 decimals make 326 characters, so 400 are enough.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

}  // namespace

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

// With equal lengths, a prefix match covers the whole text.
bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiUpper(text[i]) != AsciiUpper(prefix[i])) return false;
    return true;
}

int LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Value is held at the cap while the remaining digits are read, so "99999999999" ends as
        // 2147483648 and is clamped below to INT_MAX, or to INT_MIN after a minus sign.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

double LeadingReal(std::string_view text, bool* isNumber)
{
    if (isNumber) *isNumber = false;
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The sign stays outside the range given to from_chars, which does not accept a leading plus.
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // Catches a lone sign or point, and also words such as "inf" and "nan", which from_chars would
    // otherwise read as numbers.
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent counts only when a digit follows it; "12e+x" is read as 12 and the rest is
        // left over.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0.0;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + i;
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Like the C run time: overflow gives infinity, underflow gives zero.
        const std::string_view number(first, static_cast<std::size_t>(last - first));
        const auto e = number.find_first_of("eE");
        const bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = underflow ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    if (isNumber) *isNumber = true;
    return negative ? -value : value;
}

// Large values switch to exponent form: 1234567 gives "1.23457e+06".
std::string FormatGeneral(double value) { return ToChars(value, std::chars_format::general, 6); }

std::string FormatWithDecimals(double value, std::string_view decimals)
{
    long long places = 0;
    // For 3.14159, "2" gives "3.14" and "20" gives 15 places, while "two" or an empty text gives
    // "3.14159".
    if (decimals.empty() || !WholeInteger(decimals, places)) return FormatGeneral(value);
    if (places < 0) places = 0;
    if (places > 15) places = 15;
    return ToChars(value, std::chars_format::fixed, static_cast<int>(places));
}

std::string_view FileNamePart(std::string_view fileName)
{
    const auto cut = fileName.find_last_of("/\\:");
    return cut == std::string_view::npos ? fileName : fileName.substr(cut + 1);
}

}  // namespace quella

/*
 * Parses stored setting texts into numbers and Booleans, and formats Singles back to text, without
 * consulting the locale. ProfileLeadingNumber yields a double for the readers; the whole-number
 * ones round and range-check it in RoundedToType, the Single one swaps a comma for a point
 * beforehand, and the Boolean one tries the word first. Numbers too big to hold travel as
 * infinity, which the range checks refuse but which still counts as True.
 */
#include "settings/profile_numbers.h"

#include "project/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quella {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

double RadixNumber(std::string_view digits, int radix)
{
    std::uint64_t value = 0;
    bool tooBig = false;
    for (char c : digits) {
        const int d = HexValue(c);
        if (d < 0 || d >= radix) break;
        // Tested before the multiplication, because a value above 2^60 - 1 would lose its top bits
        // on taking another hexadecimal digit; the product then wraps, but the flag discards it.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) tooBig = true;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    }
    if (tooBig) return std::numeric_limits<double>::infinity();
    // &H80000005 is 2147483653 unsigned and becomes -2147483643, which fits a Long, while &HFFFF
    // stays 65535 and so does not fit an Integer.
    if (value <= 0xFFFFFFFFull)
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    return static_cast<double>(value);
}

}  // namespace

double ProfileLeadingNumber(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    }
    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h') return RadixNumber(std::string_view(s).substr(2), 16);
        if (s[1] == 'O' || s[1] == 'o') return RadixNumber(std::string_view(s).substr(2), 8);
        return 0.0;
    }

    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" or "."
    // alone gives 0.
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return 0.0;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        // Looks ahead with j and moves i only once a digit is found, so "2E" and "2E+" read as 2.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negativeExponent = s[j] == '-';
            ++j;
        }
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    const std::string number = s.substr(start, i - start);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)ptr;
    // from_chars leaves value untouched when the number is out of range, so the exponent's sign
    // decides: 1E-400 becomes 0, 1E400 infinity.
    if (ec == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    else if (ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

namespace {
// The limits are compared as doubles before the cast, since casting an out-of-range double is
// undefined. "32767.5" rounds to 32768 and gives nullopt for an Integer.
template <typename T>
std::optional<T> RoundedToType(std::string_view text)
{
    const double rounded = RoundHalfEven(ProfileLeadingNumber(text));
    if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(rounded);
}
}  // namespace

std::optional<std::int16_t> ProfileTextToInteger(std::string_view text) { return RoundedToType<std::int16_t>(text); }

std::optional<std::int32_t> ProfileTextToLong(std::string_view text) { return RoundedToType<std::int32_t>(text); }

std::optional<float> ProfileTextToSingle(std::string_view text)
{
    std::string s(text);
    // "1,5" gives 1.5, but "1,234.5" becomes "1.234.5" and reads as 1.234.
    if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
    const double value = ProfileLeadingNumber(s);
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

bool ProfileTextToBoolean(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) {
        const auto trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
        if (trimmed.size() == 4) {
            std::string upper(trimmed);
            for (char& c : upper) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            if (upper == "TRUE") return true;
        }
    }
    return ProfileLeadingNumber(text) != 0.0;
}

std::string SingleToProfileText(float value)
{
    char buffer[64];
    // to_chars writes no terminating NUL, so the text is built from its end pointer.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    // The exponent is written as the settings file has always had it: "1E+15", "1E-05".
    if (const auto e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
}

}  // namespace quella

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quella {

// How stored setting texts become numbers, whatever the user's locale:
// blanks, tabs and line feeds are dropped wherever they stand; then an optional
// sign, digits, at most one "." and an optional exponent ("E" or "e") are taken,
// stopping at the first character that cannot continue the number. "&H" and
// "&O" start a hexadecimal or octal whole number; one of up to 32 bits is read
// as a 32-bit two's-complement value, so "&H80000005" is the system colour it
// was written from. No number gives 0. So "1 'True" gives 1 and "1,5" gives 1.
double ProfileLeadingNumber(std::string_view text);

// The whole number of a stored text, rounded halves to even; nullopt when it
// does not fit the type, so the caller can fall back to its default.
std::optional<std::int16_t> ProfileTextToInteger(std::string_view text);
std::optional<std::int32_t> ProfileTextToLong(std::string_view text);

// A stored Single: "." or "," as the decimal point (the first "," counts as ".").
// nullopt when it does not fit a Single.
std::optional<float> ProfileTextToSingle(std::string_view text);

// "True" in any case with blanks around it, or any number other than 0.
bool ProfileTextToBoolean(std::string_view text);

// A Single as settings text: up to 7 significant digits, "." as the decimal
// point in every locale, so the file reads the same everywhere ("1234.5", "0.75", "1E+15").
std::string SingleToProfileText(float value);

}  // namespace quella

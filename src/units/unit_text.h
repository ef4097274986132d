#pragma once
// Number and text helpers of the conversion server. Numbers always use "." as the
// decimal point, whatever the process locale is.

#include <string>
#include <string_view>

namespace quella {

// ASCII-only case folding: unit texts and quantity names are UTF-8, and their
// non-ASCII bytes ("²", "³") compare exactly.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// True when `text` begins with `prefix`, letters compared in any case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The leading decimal integer of a token (blanks, sign, digits; "12abc" gives 12,
// no digits give 0). Values beyond the int range are clamped.
int LeadingInteger(std::string_view text);

// The leading real number of a token (sign, digits, ".", digits, exponent), read up
// to the first character that does not fit; 0.0 when there is none. `isNumber`, when
// given, tells whether a number was found at all.
double LeadingReal(std::string_view text, bool* isNumber = nullptr);

// The value written with a decimals text: a text that is, as a whole, a decimal
// integer gives that many places in fixed notation (clamped to 0..15); any other
// text gives the six-significant-digit general format.
std::string FormatWithDecimals(double value, std::string_view decimals);
std::string FormatGeneral(double value);

// The part of a file name after its last folder separator ("/", "\" or ":").
std::string_view FileNamePart(std::string_view fileName);

}  // namespace quella

#pragma once
// The number behaviour the windows expect: locale-aware text to number, the
// Format masks, general number texts, leading-number reads, whole-number
// conversion (half to even) and a numeric test. The decimal character is passed
// in ("." or ","); files and the engine always use ".".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/trim.h"

namespace quella {

// The locale's decimal character: the middle character of 1.1 as the C library
// formats it under the user's locale ("." or ",").
std::string DecimalCharFromLocale();

// Locale-aware conversion: blanks around the number, a sign, digits, the other
// separator as digit grouping before the decimal character, an exponent, or
// "&H" hexadecimal. nullopt when the text is not a number or out of range.
std::optional<double> ParseLocaleNumber(std::string_view text, std::string_view decimalChar);

// Text to number as every window reads a typed value: a text that does not
// convert gives 0, a value below -1E38 is raised to -1E38.
double TextToDouble(std::string_view text, std::string_view decimalChar = ".");

// Numeric test: the text converts as a locale number.
bool IsNumeric(std::string_view text, std::string_view decimalChar);

// The leading number of a text, period only, blanks skipped, "&H"/"&O" prefixes;
// stops at the first character that does not fit. "" and "abc" give 0.
double Val(std::string_view text);

// Rounds to a whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double value);

// A whole-number conversion with the range of an Integer; nullopt on overflow.
std::optional<std::int16_t> ToInteger(double value);

// Format with a mask of the kinds the windows use: "##0.0#", "#,###,##0.00",
// "0.0##", "###0", "0.00", "#,##0". '0' is a required digit, '#' an optional one,
// ',' in the whole part turns on digit grouping, '.' marks the decimal character.
// Other characters are copied. Halves round away from zero on the decimal digits.
std::string FormatNumber(double value, std::string_view mask, std::string_view decimalChar = ".");

// The general number text: 7 significant digits for a Single, 15 for a Double,
// no trailing zeros, exponent form ("1.234568E+07", "1E-05") where the plain form
// would need it.
std::string SingleToText(float value, std::string_view decimalChar = ".");
std::string DoubleToText(double value, std::string_view decimalChar = ".");
// The "Scientific" format: one digit, the decimal character, two digits, "E",
// the exponent's sign and at least two digits ("2.50E-07", "1.23E+05").
std::string FormatScientific(double value, std::string_view decimalChar = ".");

// Rounds half away from zero to n decimals, judged on the value's shortest
// decimal text, so 1.005 gives 1.01 and -1.26 with one decimal gives -1.3.
double RoundToDecimals(double value, int n);

// a / b, or 0 when b is 0.
double SafeDivide(double a, double b);

inline std::int16_t MaxOfIntegers(std::int16_t a, std::int16_t b) { return b > a ? b : a; }
inline std::int16_t MinOfIntegers(std::int16_t a, std::int16_t b) { return b < a ? b : a; }
inline float MaxOfSingles(float a, float b) { return b > a ? b : a; }

// Characters in front of the first occurrence of chars[0] in text; 0 when absent.
int IndexBeforeFirstChar(std::string_view text, std::string_view chars);
// Position (from 1) of the last occurrence of chars[0] in text; 0 when absent.
int FindLastChar(std::string_view text, std::string_view chars);
// The text with every "." removed (a version text 6.0.121 becomes 60121).
std::string RemoveAllPeriods(std::string_view text);

// What an integer box shows after it loses the focus: "0" for a negative value or
// a text that is no Integer, else the value rounded with "###0".
std::string FormatIntegerText(std::string_view text, std::string_view decimalChar = ".");

// Decimal character moves between the regional and the period convention.
std::string ChangeToRegionalDeciChar(std::string_view text, std::string_view decimalChar);
std::string ChangeToPeriodDeciChar(std::string_view text);

}  // namespace quella

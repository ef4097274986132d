#pragma once
// Number reading and writing of the unit selector and the numeric edit control.
// Always with "." as the decimal point, whatever the user's locale: the windows
// translate the decimal character themselves.

#include <optional>
#include <string>
#include <string_view>

#include "project/trim.h"

namespace quella::dimso {

// A number read from the start of a text as C's strtod reads a decimal number:
// leading blanks, sign, digits, point, exponent; the rest is ignored.
struct LeadingNumber {
    bool found = false;       // some digits were read
    bool rangeError = false;  // the number overflows or underflows a double
    double value = 0.0;
};
LeadingNumber ReadLeadingNumber(std::string_view text);

// A base-10 integer from the start of a text, as strtol reads it (leading blanks,
// sign, digits). Empty when no digit was read or the value is out of range.
std::optional<long> ReadLeadingInteger(std::string_view text);

// printf's "%.<decimals>lf"; a negative decimals gives "%g".
std::string FormatFixedOrGeneral(double value, int decimals);
// printf's "%.<precision>lg" (precision 0 counts as 1).
std::string FormatGeneral(double value, int precision = 6);

// The edit control's display form: an exponent setting (>= 0) wins when the
// general form chooses exponent notation; otherwise the fixed form with decimals
// (>= 0), trimmed of trailing zeros when asked; with neither, the general form.
std::string FormatEditNumber(double value, int decimals, int exponent, bool trimZeros);

// The whole of `text` read as a number: optional sign, digits with an optional
// point, optional exponent introduced by e, E, d or D. Empty when anything is left
// over, nothing could be read, or the value overflows or underflows.
std::optional<double> ParseEditNumber(std::string_view text);

// Whether `text` can still become a number while it is typed (a lone sign, a lone
// point, 1e, 1e- pass; 1-, 1.2.3, 1,5 fail). With blankOK, leading blanks are
// skipped and trailing blanks allowed.
bool IsNumberSyntax(std::string_view text, bool blankOK);

// The message of the valid range box; an absent bound reads "no minimum" or
// "no maximum", and the unit follows only when some bound is present.
std::string ValidRangeText(const std::optional<std::string>& minimum, const std::optional<std::string>& maximum,
                           const std::string& unitText);

// ASCII comparison ignoring case, as the selector compares unit texts and names.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace quella::dimso

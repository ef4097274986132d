#pragma once
// The one rule of every window for a number left beyond its limit: the limit,
// converted into the unit the box shows, rounded inward to the decimals the
// box shows (a minimum up, a maximum down), is what the box shows and what the
// record stores, and the box says so. Nothing is added to make it read back
// above the limit: rounded inward, it already does.

#include <optional>

namespace quella::formhelpers {

inline constexpr const char* ValueTooLowMessage = "Value is too low.  Entry has been set to minimum allowed value.";
inline constexpr const char* ValueTooHighMessage = "Value is too high.  Entry has been set to maximum allowed value.";

struct LimitSet {
    double shown = 0;  // the limit as the box shows and stores it
    const char* message = nullptr;
    bool isMinimum = true;
};

// `value`, `minimum` and `maximum` in the unit shown; a limit left out is not
// checked; `decimals` below 0: a box in the general number form, the limit as it is. Nothing when the value is within
// its limits. The comparison is made in single precision, as the records hold the values.
std::optional<LimitSet> ValueSetToLimit(double value, std::optional<double> minimum, std::optional<double> maximum,
                                        int decimals);

}  // namespace quella::formhelpers

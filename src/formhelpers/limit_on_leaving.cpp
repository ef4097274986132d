/*
 * Checks a number against its limits and hands back the limit to show with its message, or
 * nothing.
 */
#include "formhelpers/limit_on_leaving.h"

#include "project/fieldattributes.h"

namespace quella::formhelpers {

std::optional<LimitSet> ValueSetToLimit(double value, std::optional<double> minimum, std::optional<double> maximum,
                                        int decimals)
{
    // Both sides are narrowed to float, so a value that equals its limit in single precision
    // passes.
    const auto v = static_cast<float>(value);
    auto inward = [decimals](double limit, bool isMinimum) {
        return decimals < 0 ? limit : RoundLimitInward(limit, decimals, isMinimum);
    };
    // The maximum is tested first. With maximum 10.57 and one decimal, 11 gives 10.5.
    if (maximum && v > static_cast<float>(*maximum))
        return LimitSet{inward(*maximum, false), ValueTooHighMessage, false};
    if (minimum && v < static_cast<float>(*minimum)) return LimitSet{inward(*minimum, true), ValueTooLowMessage, true};
    return std::nullopt;
}

}  // namespace quella::formhelpers

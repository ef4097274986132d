#include "formhelpers/limit_on_leaving.h"

#include "project/fieldattributes.h"

namespace quella::formhelpers {

std::optional<LimitSet> ValueSetToLimit(double value, std::optional<double> minimum, std::optional<double> maximum,
                                        int decimals)
{
    const auto v = static_cast<float>(value);
    if (maximum && v > static_cast<float>(*maximum))
        return LimitSet{RoundLimitInward(*maximum, decimals, false), ValueTooHighMessage, false};
    if (minimum && v < static_cast<float>(*minimum))
        return LimitSet{RoundLimitInward(*minimum, decimals, true), ValueTooLowMessage, true};
    return std::nullopt;
}

}  // namespace quella::formhelpers

#include <gtest/gtest.h>

#include "formhelpers/limit_on_leaving.h"

#include <optional>

namespace quella::formhelpers {
namespace {

// One rule in every window: a value beyond a limit becomes the limit as the
// box shows it, rounded inward to the box's decimals, with nothing added.
TEST(LimitOnLeaving, TheLimitShownIsRoundedInwardAndNothingIsAdded)
{
    const struct {
        double value;
        std::optional<double> min, max;
        int decimals;
        std::optional<double> shown;  // nullopt: within the limits
        const char* message;
    } cases[] = {
        // -3276.5 ft and 9999.9 ft in metres, one decimal.
        {-1200, -998.6772, 3047.9695, 1, -998.6, ValueTooLowMessage},
        {3100, -998.6772, 3047.9695, 1, 3047.9, ValueTooHighMessage},
        {-998.6, -998.6772, 3047.9695, 1, std::nullopt, nullptr},
        // A minimum already on the decimals stays; a whole-number box rounds to units.
        {0, 0.1, std::nullopt, 1, 0.1, ValueTooLowMessage},
        {0, 0.0929, std::nullopt, 0, 1, ValueTooLowMessage},
        // The comparison is the records' single precision: 9999.99 ft typed is no more than its maximum.
        {9999.99, std::nullopt, 9999.99f, 2, std::nullopt, nullptr},
        // A box in the general number form takes the limit as it is.
        {0, 0.0929, std::nullopt, -1, 0.0929, ValueTooLowMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto r = ValueSetToLimit(c.value, c.min, c.max, c.decimals);
        ASSERT_EQ(r.has_value(), c.shown.has_value());
        if (!r) continue;
        EXPECT_DOUBLE_EQ(r->shown, *c.shown);
        EXPECT_STREQ(r->message, c.message);
    }
}

}  // namespace
}  // namespace quella::formhelpers

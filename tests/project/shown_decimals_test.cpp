// The decimals a number box takes in the unit it shows: never coarser than
// the field's last decimal in its base unit.

#include "project/fieldattributes.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

// The expected count is the fewest decimals whose step is no coarser than the base field's last
// step converted to the shown unit. Tenths of a foot are 0.03048 m: a step of 0.1 is too coarse,
// 0.01 fits, so 2.
TEST(ShownDecimals, AShownUnitHoldsTheLastDecimalOfTheBaseUnit)
{
    struct Case {
        const char* what;
        std::int16_t baseDecimals;
        // Only the size of the factor counts: -0.3048 must give the same 2 decimals as 0.3048.
        double shownPerBaseUnit;
        std::int16_t expected;
    };
    // Thousandths of an inch are 0.0254 mm, where 2 decimals would do, yet 3 are expected: the
    // count does not drop below the base unit's.
    const Case cases[] = {
        {"tenths of a foot in metres", 1, 0.3048, 2},
        {"hundredths of a foot in metres", 2, 0.3048, 3},
        {"tenths of a square foot in square metres", 1, 0.09290304, 3},
        {"whole square feet in square metres", 0, 0.09290304, 2},
        {"whole feet in metres", 0, 0.3048, 1},
        {"hundredths of a psi in bar", 2, 0.0689475729, 4},
        {"hundredths of a psi in kilopascals", 2, 6.89475729, 2},
        {"thousandths of an inch in millimetres", 3, 25.4, 3},
        {"tenths of a gpm in litres per minute", 1, 3.785411784, 1},
        {"the base unit itself", 1, 1.0, 1},
        {"a unit whose step is exactly a tenth", 0, 0.1, 1},
        {"Fahrenheit degrees in Celsius", 0, 5.0 / 9.0, 1},
        {"a negative step (a unit counted the other way)", 1, -0.3048, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalsHoldingBasePrecision(c.baseDecimals, c.shownPerBaseUnit), c.expected) << c.what;
}

}  // namespace
}  // namespace quella

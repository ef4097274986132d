/*
 * Checks the centring of dialogs in twips, over a window given in pixels or on the whole screen;
 * only the first is expected to move or shrink a form to stay on the screen.
 */
#include "components/dialog_placement.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

const ScreenMetrics kScreen = ScreenMetrics::fromPixels(1024, 768, 15, 15);  // 15360 x 11520 twips

TEST(DialogPlacement, CentresOverTheWindowAndKeepsOnScreen)
{
    struct Case {
        const char* what;
        PixelRect window;
        FormBounds form;
        FormBounds expected;
    };
    // In the first case the left is 1500 + (6000 - 6390) / 2 = 1305. In the second, centring would
    // give 11235, so the form is pulled back to 15360 - 6390 = 8970.
    const Case cases[] = {
        {"centred, the smaller window truncating toward zero",
         {100, 100, 500, 400},
         {0, 0, 6390, 3960},
         {1305, 1770, 6390, 3960}},
        {"window at the bottom-right: the form ends on the screen's edge",
         {900, 600, 1024, 768},
         {0, 0, 6390, 3960},
         {8970, 7560, 6390, 3960}},
        {"window at the top-left", {-50, -50, 10, 10}, {0, 0, 6750, 4845}, {0, 0, 6750, 4845}},
        {"larger than the screen: shrunk to it", {100, 100, 500, 400}, {0, 0, 20000, 15000}, {0, 0, 15360, 11520}},
        {"a window rectangle of zeros: the top-left corner", {0, 0, 0, 0}, {0, 0, 6615, 7605}, {0, 0, 6615, 7605}},
    };
    for (const auto& c : cases) EXPECT_EQ(CenterFormOverWindow(c.form, c.window, kScreen), c.expected) << c.what;
}

TEST(DialogPlacement, CoordinatesBeyondSixteenBits)
{
    // On a 4000-pixel screen the window sits at 45000 twips, past 32767.
    const ScreenMetrics big = ScreenMetrics::fromPixels(4000, 4000, 15, 15);
    const FormBounds f = CenterFormOverWindow({0, 0, 6390, 3960}, PixelRect{3000, 3000, 3400, 3300}, big);
    EXPECT_EQ(f, (FormBounds{44805, 45270, 6390, 3960}));
}

TEST(DialogPlacement, MiddleOfTheScreen)
{
    // The form's old position of 10, 10 plays no part: (15360 - 8170) / 2 = 3595.
    EXPECT_EQ(CenterFormOnScreen({10, 10, 8170, 6470}, kScreen), (FormBounds{3595, 2525, 8170, 6470}));
    // Halves are kept; nothing is pulled inside.
    EXPECT_EQ(CenterFormOnScreen({0, 0, 6615, 20001}, kScreen), (FormBounds{4372.5, -4240.5, 6615, 20001}));
}

}  // namespace
}  // namespace quella

/*
 * Checks how a dropdown is placed beside its control while keeping clear of the task bar.
 * Rectangles go in as pixels and placements come out in twips, on a screen of 15 twips per pixel
 * unless a test says otherwise. The first tests establish which edge the bar occupies and how
 * thick it is, either from its rectangle or from the area left free. The placement tests then run
 * the same control against a bar on each edge, since the thickness is taken off the room at that
 * edge.
 */
#include "components/combo_position.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

const ScreenMetrics kScreen = ScreenMetrics::fromPixels(1024, 768, 15, 15);  // 15360 x 11520 twips

// The bars overhang the screen by 2 pixels. Only the 30 pixels on the screen count as thickness,
// which gives 30 * 15 = 450 twips.
const PixelRect kBottomBar{-2, 738, 1026, 770};
const PixelRect kTopBar{-2, -2, 1026, 30};
const PixelRect kRightBar{994, -2, 1026, 770};
const PixelRect kLeftBar{-2, -2, 30, 770};

TEST(TaskbarEdge, RecognisesEachEdgeAndItsThickness)
{
    struct Case {
        PixelRect bar;
        TaskbarEdge edge;
        std::int32_t thickness;
    };
    // Thickness is measured from the bar's inner edge to the screen's edge: a bottom bar starting
    // at row 700 gives (768 - 700) * 15 = 1020. The same rule yields 11550 for a top of -2 and
    // 11520 for a top of 0.
    const Case cases[] = {
        {kBottomBar, TaskbarEdge::Bottom, 450},
        {kTopBar, TaskbarEdge::Top, 450},
        {kRightBar, TaskbarEdge::Right, 450},
        {kLeftBar, TaskbarEdge::Left, 450},
        {PixelRect{-2, 700, 1026, 770}, TaskbarEdge::Bottom, 1020},
        {PixelRect{-2, -2, 200, 770}, TaskbarEdge::Left, 3000},
        {PixelRect{-2, -2, 1026, 770}, TaskbarEdge::Bottom, 11550},  // covers everything: bottom rule, 770 rows
        {PixelRect{}, TaskbarEdge::Bottom, 11520},                   // a failed query: all zeros
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTaskbarEdge(c.bar, kScreen), c.edge) << c.bar.left << "," << c.bar.top;
        EXPECT_EQ(GetTaskbarSize(c.bar, kScreen), c.thickness) << c.bar.left << "," << c.bar.top;
    }
}

TEST(TaskbarEdge, DerivedFromTheAvailableArea)
{
    struct Case {
        std::int32_t l, t, w, h;
        TaskbarEdge edge;
        std::int32_t thickness;
    };
    // The bar is taken from the widest strip left uncovered. In the dock case the left strip is 48
    // pixels and the top one 27, so the left wins with 48 * 15 = 720.
    const Case cases[] = {
        {0, 0, 1024, 738, TaskbarEdge::Bottom, 450},  {0, 30, 1024, 738, TaskbarEdge::Top, 450},
        {0, 0, 994, 768, TaskbarEdge::Right, 450},    {30, 0, 994, 768, TaskbarEdge::Left, 450},
        {0, 0, 1024, 768, TaskbarEdge::Bottom, 0},     // no task bar
        {48, 27, 976, 741, TaskbarEdge::Left, 720},    // a top bar and a wider dock at the left
        {0, 30, 1024, 708, TaskbarEdge::Bottom, 450},  // equal bars: the bottom one
    };
    for (const auto& c : cases) {
        const PixelRect bar = TaskbarRectFromAvailableArea(1024, 768, c.l, c.t, c.w, c.h);
        EXPECT_EQ(GetTaskbarEdge(bar, kScreen), c.edge) << c.l << "," << c.t << "," << c.w << "," << c.h;
        EXPECT_EQ(GetTaskbarSize(bar, kScreen), c.thickness) << c.l << "," << c.t << "," << c.w << "," << c.h;
    }
}

// The 20-colour dropdown is 78 pixels wide; its height here is 2000 twips.
constexpr double kFormW = 1170;
// 1170 is 78 * 15, so both sizes hold for 15 twips per pixel only.
constexpr double kFormH = 2000;

struct PlaceCase {
    const char* what;
    PixelRect control;
    double formW, formH;
    // expected left, top, height, for a task bar at the bottom, top, right and left
    std::int32_t left[4];
    // The four entries follow the order of the bars array in the test, so the two must change
    // together.
    std::int32_t top[4];
    double height[4];
};

TEST(PositionDropdown, PlacementTableForEveryTaskbarEdge)
{
    const PixelRect bars[4] = {kBottomBar, kTopBar, kRightBar, kLeftBar};
    // The controls are 21 pixels high, or 315 twips. A margin of 300 twips is kept at the top and
    // bottom, plus the bar's thickness on its edge. In the case shortened below, the control ends
    // at 221 * 15 = 3315, so a bottom bar leaves 11520 - 300 - 450 - 3315 = 7455 and the others
    // 7905. Near the right edge, left becomes 15360 - 1170 - 100 = 14090, less another 450 for a
    // right bar.
    const PlaceCase cases[] = {
        {"fits below: control's bottom-left corner, however much room above",
         {100, 479, 142, 500},
         kFormW,
         kFormH,
         {1500, 1500, 1500, 1500},
         {7500, 7500, 7500, 7500},
         {2000, 2000, 2000, 2000}},
        {"fits below near the top",
         {100, 100, 142, 121},
         kFormW,
         kFormH,
         {1500, 1500, 1500, 1500},
         {1815, 1815, 1815, 1815},
         {2000, 2000, 2000, 2000}},
        {"no room below, more above: bottom meets the control's top",
         {100, 650, 142, 671},
         kFormW,
         kFormH,
         {1500, 1500, 1500, 1500},
         {7750, 7750, 7750, 7750},
         {2000, 2000, 2000, 2000}},
        {"above would start within 300 twips of the top: shortened to the room above",
         {100, 650, 142, 671},
         kFormW,
         10000,
         {1500, 1500, 1500, 1500},
         {300, 750, 300, 300},
         {9450, 9000, 9450, 9450}},
        {"more room below than above: stays below, shortened",
         {100, 200, 142, 221},
         kFormW,
         10000,
         {1500, 1500, 1500, 1500},
         {3315, 3315, 3315, 3315},
         {7455, 7905, 7905, 7905}},
        {"near the right edge: pulled back 100 twips and the right allowance",
         {1000, 100, 1042, 121},
         kFormW,
         kFormH,
         {14090, 14090, 13640, 14090},
         {1815, 1815, 1815, 1815},
         {2000, 2000, 2000, 2000}},
        {"wider than the screen: left 0",
         {500, 100, 542, 121},
         20000,
         kFormH,
         {0, 0, 0, 0},
         {1815, 1815, 1815, 1815},
         {2000, 2000, 2000, 2000}},
    };
    for (const auto& c : cases) {
        for (int e = 0; e < 4; ++e) {
            const DropdownPlacement p = PositionDropdown(kScreen, bars[e], c.control, c.formW, c.formH);
            EXPECT_EQ(p.left, c.left[e]) << c.what << " / bar " << e;
            EXPECT_EQ(p.top, c.top[e]) << c.what << " / bar " << e;
            EXPECT_DOUBLE_EQ(p.height, c.height[e]) << c.what << " / bar " << e;
        }
    }
}

TEST(PositionDropdown, TieBetweenRoomAboveAndBelowStaysBelow)
{
    // Control 22 pixels high ending at row 380: with the bottom task bar, room above
    // and below are both 5070 twips.
    const DropdownPlacement p = PositionDropdown(kScreen, kBottomBar, PixelRect{100, 358, 142, 380}, kFormW, 9000);
    EXPECT_EQ(p.top, 5700);
    EXPECT_DOUBLE_EQ(p.height, 5070);
    // One pixel lower, the room above wins.
    const DropdownPlacement q = PositionDropdown(kScreen, kBottomBar, PixelRect{100, 359, 142, 381}, kFormW, 9000);
    EXPECT_EQ(q.top, 300);
    // The room above is now 359 * 15 - 300 = 5085 against 5055 below.
    EXPECT_DOUBLE_EQ(q.height, 5085);
}

TEST(PositionDropdown, FitTestSubtractsBothAllowances)
{
    // With the top bar, the fit test also takes the top allowance off: a form starting
    // at 7500 may end at 11520 - 300 - 450 = 10770, not at 11220.
    const PixelRect control{100, 479, 142, 500};
    const DropdownPlacement fits = PositionDropdown(kScreen, kTopBar, control, kFormW, 3270);
    EXPECT_EQ(fits.top, 7500);
    EXPECT_DOUBLE_EQ(fits.height, 3270);
    const DropdownPlacement over = PositionDropdown(kScreen, kTopBar, control, kFormW, 3271);
    // One twip too many moves the whole form above the control, at full height. Its bottom meets
    // the control's top, 315 twips above the control's bottom at 7500.
    EXPECT_EQ(over.top, 7500 - 3271 - 315);
    EXPECT_DOUBLE_EQ(over.height, 3271);
}

TEST(PositionDropdown, OtherTwipsPerPixel)
{
    // 120 dpi: 12 twips per pixel, the same screen in pixels.
    const ScreenMetrics s = ScreenMetrics::fromPixels(1024, 768, 12, 12);
    const DropdownPlacement p =
        PositionDropdown(s, PixelRect{-2, 738, 1026, 770}, PixelRect{10, 10, 52, 31}, 936, 1600);
    // The pixel edges scale by 12 here: 10 * 12 = 120 for the left and 31 * 12 = 372 for the top.
    EXPECT_EQ(p.left, 120);
    EXPECT_EQ(p.top, 372);
}

}  // namespace
}  // namespace quella

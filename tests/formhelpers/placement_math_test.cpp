/*
 * Checks the arithmetic that places a form on the screen: functions that take a form's box with a
 * window, an area or a saved placement and return the box to use. Two edge rules meet here.
 * Centering over a window or owner lets the left edge go as far as W - width + 1, while
 * KeepOnScreen stops at W - width, and CenterOverWindowInScreen ends on the tighter of the two.
 * The tests share nothing but the constants W and H, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "formhelpers/listview_handler.h"
#include "formhelpers/placement_math.h"

namespace quella::formhelpers {
namespace {

// Coordinates are twips at 15 to the pixel: 1280 * 15 = 19200 and 960 * 15 = 14400.
constexpr double W = 19200, H = 14400;  // a 1280 x 960 work area

TEST(PlacementMath, KeepOnScreenShrinksMovesAndClamps)
{
    // The form would end at 18000 + 3000 = 21000, which is 1800 past W, so it moves left to 16200
    // and keeps its width.
    auto f = KeepOnScreen({18000, 100, 3000, 2000}, W, H, true);
    EXPECT_EQ(f.left, W - 3000);
    f = KeepOnScreen({-300, -20, 3000, 2000}, W, H, true);
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    // Shrinking has to come with the move: at width 19200 the one position that fits is left 0.
    f = KeepOnScreen({500, 500, 25000, 2000}, W, H, true);  // this program shrinks every form
    EXPECT_EQ(f.width, W);
    EXPECT_EQ(f.left, 0);
    // With the last argument false the width stays, so no position fits; the left edge wins and
    // the overhang goes to the right.
    f = KeepOnScreen({500, 500, 25000, 2000}, W, H, false);
    EXPECT_EQ(f.width, 25000);
    EXPECT_EQ(f.left, 0);
}

TEST(PlacementMath, CenterOverWindowOnAnyScreenWidth)
{
    // A wide screen: coordinates beyond 32767 twips are kept.
    const double wide = 5120 * 15.0;
    // Left is 60000 + (9000 - 6000) / 2 = 61500, and the form ends at 67500, inside the 76800 of
    // the wide screen.
    auto f = CenterOverWindow({0, 0, 6000, 4000}, 60000, 1000, 9000, 6000, wide, H);
    EXPECT_EQ(f.left, 60000 + 1500);
    EXPECT_EQ(f.top, 1000 + 1000);
    // Near the right edge: the last column lies on W.
    f = CenterOverWindow({0, 0, 6000, 4000}, 17000, 0, 4000, 2000, W, H);
    // Centering gives 17000 + (4000 - 6000) / 2 = 16000; the form would end at 22000, so left is
    // pulled back to 13201.
    EXPECT_EQ(f.left, W - 6000 + 1);
    // Wider than the work area: made 0.
    f = CenterOverWindow({0, 0, 25000, 4000}, 17000, 0, 4000, 2000, W, H);
    // The right edge rule alone would give 19200 - 25000 + 1 = -5799, so the zero limit has to be
    // applied after it.
    EXPECT_EQ(f.left, 0);
    // Odd differences cut toward zero.
    f = CenterOverWindow({0, 0, 1001, 1001}, 0, 0, 2000, 2000, W, H);
    EXPECT_EQ(f.left, 499);
}

TEST(PlacementMath, CenterInAreaAndOverOwner)
{
    // (12000 - 5001) / 2 = 3499.5 is cut to 3499, as in centering over a window.
    auto f = CenterInArea({0, 0, 5001, 3000}, 12000, 9000);
    EXPECT_EQ(f.left, 3499);
    EXPECT_EQ(f.top, 3000);
    f = CenterInArea({0, 0, 13000, 9000}, 12000, 9000);
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    // The owner itself sticks out: the centered box would be at 17000, 11500 and end at 21000,
    // 14500, so both directions fall under the edge rule.
    f = CenterOverOwner({0, 0, 4000, 3000}, {18000, 12000, 2000, 2000}, W, H);
    EXPECT_EQ(f.left, W - 4000 + 1);
    EXPECT_EQ(f.top, H - 3000 + 1);
}

TEST(PlacementMath, CenterOverAWindowHandleOrInTheScreenAreaStaysInside)
{
    struct Case {
        const char* what;
        FormBox form;
        bool hasWindow;
        // Left empty and not passed on when hasWindow is false.
        FormBox window;
        bool resizable;
        FormBox placed;
    };
    const Case cases[] = {
        {"over a window in the middle",
         {0, 0, 4000, 3000},
         true,
         {6000, 4000, 8000, 6000},
         false,
         {8000, 5500, 4000, 3000}},
        {"odd halves cut toward zero", {0, 0, 4001, 3001}, true, {0, 0, 8000, 6000}, false, {1999, 1499, 4001, 3001}},
        // The edge rule leaves the last column on W; keeping it inside then moves it one more twip.
        {"over a window near the right and bottom edges",
         {0, 0, 4000, 3000},
         true,
         {17000, 13000, 2000, 1000},
         false,
         {W - 4000, H - 3000, 4000, 3000}},
        {"over a window left of the screen",
         {0, 0, 4000, 3000},
         true,
         {-9000, -9000, 2000, 2000},
         false,
         {0, 0, 4000, 3000}},
        {"a fixed form wider than the screen",
         {0, 0, 25000, 3000},
         true,
         {0, 0, 6000, 6000},
         false,
         {0, 1500, 25000, 3000}},
        {"a resizable form wider than the screen",
         {0, 0, 25000, 3000},
         true,
         {0, 0, 6000, 6000},
         true,
         {0, 1500, W, 3000}},
        {"no window: the screen area's middle", {0, 0, 4001, 3000}, false, {}, false, {7599.5, 5700, 4001, 3000}},
        {"no window, larger than the screen", {0, 0, 20000, 15000}, false, {}, true, {0, 0, W, H}},
    };
    for (const Case& c : cases) {
        // A null window selects the middle of the screen area. That branch keeps halves, (19200 -
        // 4001) / 2 = 7599.5, whereas centering over a window cuts them, which is why the
        // comparison is on doubles.
        const FormBox got = CenterOverWindowInScreen(c.form, c.hasWindow ? &c.window : nullptr, W, H, c.resizable);
        EXPECT_DOUBLE_EQ(got.left, c.placed.left) << c.what;
        EXPECT_DOUBLE_EQ(got.top, c.placed.top) << c.what;
        EXPECT_DOUBLE_EQ(got.width, c.placed.width) << c.what;
        EXPECT_DOUBLE_EQ(got.height, c.placed.height) << c.what;
    }
}

TEST(PlacementMath, RestoredBoxTellsAbsentKeysFromValues)
{
    const FormBox entry{1000, 2000, 6000, 4000};
    SavedPlacement none;
    // The offsets of 500 are given on purpose: they belong to a saved position and must not shift
    // a form that has none.
    auto f = RestoredBox(entry, none, 500, 500, true, W, H);
    EXPECT_EQ(f.left, 1000);  // stays where it is, no offsets added
    EXPECT_EQ(f.top, 2000);
    SavedPlacement s;
    s.hasLeft = true;  // a real saved 3.123 is a position like any other
    s.left = 3.123;
    s.hasTop = true;
    s.top = 10;
    // The offsets are added to the saved position: 3.123 + 100 and 10 + 200.
    f = RestoredBox(entry, s, 100, 200, true, W, H);
    EXPECT_DOUBLE_EQ(f.left, 103.123);
    EXPECT_EQ(f.top, 210);
    SavedPlacement bad;
    bad.hasLeft = bad.hasTop = bad.hasWidth = bad.hasHeight = true;
    bad.left = -300;
    bad.top = H + 1;
    bad.width = 0;
    bad.height = H + 5;
    // Each bad value falls back by itself: a position outside the area becomes 0, and a size of
    // zero or beyond the area becomes the entry size.
    f = RestoredBox(entry, bad, 0, 0, true, W, H);
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.width, 6000);  // the entry width, not the work area's
    EXPECT_EQ(f.height, 4000);
    SavedPlacement sized;
    sized.hasWidth = sized.hasHeight = true;
    sized.width = 7000;
    sized.height = 5000;
    EXPECT_EQ(RestoredBox(entry, sized, 0, 0, true, W, H).width, 7000);   // size without a position
    EXPECT_EQ(RestoredBox(entry, sized, 0, 0, false, W, H).width, 6000);  // fixed-size form keeps its size
}

TEST(PlacementMath, AReadBackPlacementSmallerThanTheLeastOrOutsideGivesWayToTheWindowsOwn)
{
    const FormBox own{3000, 2000, 9000, 6000};
    const struct Case {
        const char* what;
        FormBox saved;
        bool kept;
    } cases[] = {
        {"as large as the least, inside", {100, 200, 4000, 3000}, true},
        {"larger, on the area's far edge", {W, H, 12000, 9000}, true},
        {"a strip", {100, 200, 1500, 450}, false},
        {"narrower than the least", {100, 200, 3999, 3000}, false},
        {"lower than the least", {100, 200, 4000, 2999}, false},
        {"left of the area", {-15, 200, 9000, 6000}, false},
        {"above the area", {100, -15, 9000, 6000}, false},
        {"beyond its right edge", {W + 1, 200, 9000, 6000}, false},
        {"below its bottom edge", {100, H + 1, 9000, 6000}, false},
    };
    for (const Case& c : cases) {
        // The choice is all or nothing: a width of 3999 against the least 4000 discards the saved
        // position too. The size is not held against the area, so a box starting exactly at W, H
        // is kept.
        const FormBox got = PlacementReadBack(own, c.saved, 4000, 3000, W, H);
        const FormBox& expected = c.kept ? c.saved : own;
        EXPECT_EQ(got.left, expected.left) << c.what;
        EXPECT_EQ(got.top, expected.top) << c.what;
        EXPECT_EQ(got.width, expected.width) << c.what;
        EXPECT_EQ(got.height, expected.height) << c.what;
    }
}

TEST(PlacementMath, LastVisibleItemAndGridPointer)
{
    // The result counts items from 1, which leaves 0 to mean an empty list.
    EXPECT_EQ(LastVisibleItem({}, 1000), 0);
    EXPECT_EQ(LastVisibleItem({0, 255, 510}, 1000), 3);  // all fit
    // The item at 765 starts above 800 and counts although it runs past it; the one at 1020 does
    // not.
    EXPECT_EQ(LastVisibleItem({0, 255, 510, 765, 1020}, 800), 4);
    EXPECT_EQ(LastVisibleItem({900, 1155}, 800), 2);  // the first already below: the last one
    // The next call differs in the last argument alone, so the pair pins the end of the text
    // between 1400 and 1600.
    EXPECT_EQ(GridMousePointerFor(2, 3, 1, 3, 500, 1000, 30, 1400), 54);
    EXPECT_EQ(GridMousePointerFor(2, 3, 1, 3, 500, 1000, 30, 1600), 0);  // right of the text
    EXPECT_EQ(GridMousePointerFor(0, 3, 1, 3, 500, 1000, 30, 1100), 0);  // fixed row
    EXPECT_EQ(GridMousePointerFor(2, 2, 1, 3, 500, 1000, 30, 1100), 0);  // another column
}

}  // namespace
}  // namespace quella::formhelpers

/*
 * Checks how a window is sized around the picture and how bars, port and offsets are laid out
 * inside it. Sizing comes first: SetUpViewPortSize gives the opening size and FitFormToViewPort
 * shrinks a window that is too large, both returning false when there is nothing to set.
 * ArrangeViewPortScrollBars then splits the inner area into bars and port, and the port size it
 * returns feeds UpdateViewPortScrollBars, which sets the ranges and corrects the offsets. A bar
 * takes 255 units in these numbers.
 */
#include <gtest/gtest.h>

#include "project/viewport.h"

namespace quella {
namespace {

constexpr int VW = 9000, VH = 6000;  // the picture
constexpr int FrameW = 120, FrameH = 405;

// The outer size is the inner size plus the frame, so tests state the inner size and take the
// frame off the results.
ViewWindow window(int innerW, int innerH, ViewWindowState s = ViewWindowState::Normal)
{
    return ViewWindow{innerW + FrameW, innerH + FrameH, innerW, innerH, s};
}

TEST(ViewPort, SetUpShowsTheWholePictureUnlessMinimisedOrMaximised)
{
    ViewSize s;
    ASSERT_TRUE(SetUpViewPortSize(window(4000, 3000), VW, VH, s));
    EXPECT_EQ(s.width, FrameW + VW + 10);
    EXPECT_EQ(s.height, FrameH + VH + 10);
    EXPECT_FALSE(SetUpViewPortSize(window(4000, 3000, ViewWindowState::Maximized), VW, VH, s));
}

TEST(ViewPort, ALargerWindowIsShrunkToThePictureWithoutBars)
{
    ViewSize s;
    ASSERT_TRUE(FitFormToViewPort(window(9500, 6400), VW, VH, s));
    EXPECT_EQ(s.width, FrameW + VW);
    EXPECT_EQ(s.height, FrameH + VH);
    const auto l = ArrangeViewPortScrollBars(VW, VH, VW, VH);
    EXPECT_FALSE(l.hBar.visible);
    EXPECT_FALSE(l.vBar.visible);
    EXPECT_FALSE(l.corner.visible);
    EXPECT_EQ(l.port.left, 0);
    EXPECT_EQ(l.port.top, 0);
    EXPECT_FALSE(l.portBorder);
}

TEST(ViewPort, ASmallerWindowShowsBothBarsWithTheirRanges)
{
    ViewSize s;
    EXPECT_FALSE(FitFormToViewPort(window(5000, 4000), VW, VH, s));  // nothing to fit
    const auto l = ArrangeViewPortScrollBars(5000, 4000, VW, VH);
    ASSERT_TRUE(l.hBar.visible && l.vBar.visible && l.corner.visible);
    EXPECT_EQ(l.hBar.top, 4000 - 255);
    EXPECT_EQ(l.hBar.width, 5000 - 255);
    EXPECT_EQ(l.vBar.left, 5000 - 255);
    EXPECT_EQ(l.vBar.height, 4000 - 255);
    EXPECT_EQ(l.port.width, 4745);
    EXPECT_EQ(l.port.height, 3745);
    const auto r = UpdateViewPortScrollBars(l.port.width, l.port.height, VW, VH, 0, 0);
    EXPECT_EQ(r.hMax, VW - 4745);
    EXPECT_EQ(r.hLarge, 4745 / 4 + 1);
    EXPECT_EQ(r.vMax, VH - 3745);
    EXPECT_EQ(r.vLarge, 3745 / 4 + 1);
}

TEST(ViewPort, NarrowerOnlyShowsTheHorizontalBar)
{
    // The height is the picture plus one 255 bar, so the horizontal bar covers none of the
    // picture: 6000 is left for the port and vMax is 0.
    const auto l = ArrangeViewPortScrollBars(VW - 300, VH + 255, VW, VH);
    EXPECT_TRUE(l.hBar.visible);
    EXPECT_FALSE(l.vBar.visible);
    EXPECT_EQ(l.port.width, VW - 300);
    const auto r = UpdateViewPortScrollBars(l.port.width, l.port.height, VW, VH, 0, 0);
    EXPECT_EQ(r.hMax, 300);
    EXPECT_EQ(r.hLarge, (VW - 300) / 4 + 1);
    EXPECT_EQ(r.vMax, 0);
}

TEST(ViewPort, EnlargingAScrolledWindowLeavesNoEmptyStrip)
{
    // Scrolled to the far right at 5000 wide, then widened to 8000.
    const auto r = UpdateViewPortScrollBars(8000 - 255, 3745, VW, VH, VW - 4745, 100);
    // The port is now 7745 wide, so the furthest offset is 9000 - 7745 = 1255. The old offset 4255
    // lies beyond it and is pulled back, while 100 is within 6000 - 3745 = 2255 and stays.
    EXPECT_EQ(r.hMax, VW - 7745);
    EXPECT_TRUE(r.hValueSet);
    EXPECT_EQ(r.offsetX, VW - 7745);  // picture pulled back: its right edge meets the port's
    EXPECT_FALSE(r.vValueSet);
    EXPECT_EQ(r.offsetY, 100);
}

TEST(ViewPort, AMaximisedWindowCentresThePictureWithABorder)
{
    const auto l = ArrangeViewPortScrollBars(12000, 8000, VW, VH);
    EXPECT_FALSE(l.hBar.visible);
    EXPECT_EQ(l.port.left, (12000 - VW) / 2);
    EXPECT_EQ(l.port.top, (8000 - VH) / 2);
    EXPECT_EQ(l.port.width, VW);
    EXPECT_TRUE(l.portBorder);
    const auto small = ArrangeViewPortScrollBars(VW + 20, VH + 20, VW, VH);
    EXPECT_FALSE(small.portBorder);  // margins of 10 twips are no border
    // Taller than the picture but narrower: the vertical free space still centres.
    const auto tall = ArrangeViewPortScrollBars(VW - 1000, VH + 2255, VW, VH);
    EXPECT_TRUE(tall.hBar.visible);
    // (8255 - 255 - 6000) / 2 = 1000: the bar's height comes off before the picture is centred.
    EXPECT_EQ(tall.port.top, (VH + 2255 - 255 - VH) / 2);
}

TEST(ViewPort, FitAllowsRoomForTheOtherBar)
{
    // Too short for the picture: the width may hold the picture plus a vertical bar.
    ViewSize s;
    ASSERT_TRUE(FitFormToViewPort(window(9600, 3000), VW, VH, s));
    EXPECT_EQ(s.width - FrameW, VW + 255);
    EXPECT_EQ(s.height - FrameH, 3000);
}

}  // namespace
}  // namespace quella

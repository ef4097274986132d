/*
 * Checks how stored window placements are fitted to a screen and how they travel through the ini
 * file. The first test calls ClampPlacement directly with a table of values; the fixture tests
 * write and read a QUELLA.ini in a temporary folder, so each starts with nothing stored. Lengths
 * are in the unit of kW and kH, 15 to a pixel.
 */
#include "app/shell/placement.h"

#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr double kW = 19200, kH = 14400;  // a 1280 x 960 screen

TEST(Placement, StoredValuesOutsideTheScreenAreBroughtBack)
{
    // Each value is corrected by itself: a left or top outside the screen becomes 0, a size that
    // is not positive or is too large becomes the screen's, and a state other than 0, 1 or 2
    // becomes 0.
    struct Case {
        double l, t, w, h;
        int state;
        FormPlacement expected;
    } cases[] = {
        {-5, 100, 9000, 6000, 0, {0, 100, 9000, 6000, 0}},
        {kW + 1, kH + 1, 9000, 6000, 0, {0, 0, 9000, 6000, 0}},
        {kW, kH, 9000, 6000, 2, {kW, kH, 9000, 6000, 2}},  // on the edge still counts
        {10, 10, 0, -3, 1, {10, 10, kW, kH, 1}},
        {10, 10, 5000, kH + 1, 0, {10, 10, 5000, kH, 0}},  // the width is left alone
        {10, 10, kW + 1, 5000, 3, {10, 10, kW, 5000, 0}},
        {10, 10, 5000, 5000, -1, {10, 10, 5000, 5000, 0}},
    };
    for (const auto& c : cases) {
        const auto p = ClampPlacement(c.l, c.t, c.w, c.h, c.state, kW, kH);
        EXPECT_EQ(p.left, c.expected.left);
        EXPECT_EQ(p.top, c.expected.top);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.windowState, c.expected.windowState);
    }
}

class PlacementFile : public ::testing::Test {
protected:
    TempFolder root;
    StartupFolders folders{ProgramLocations(
        DesktopEnvironment{(root / "home").string(), (root / "config").string(), (root / "data").string()})};
    void SetUp() override { folders.SetIniFilePath(root / "QUELLA.ini"); }
};

TEST_F(PlacementFile, AMissingSectionGivesTheCornerAndHalfTheScreen)
{
    // Half of kW + 1 is 9600.5 and half of kH + 1 is 7200.5; the expected sizes lack the fraction.
    const auto p = ReadFormPlacement(folders, "MDIForm", kW + 1, kH + 1);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.width, 9600);
    EXPECT_EQ(p.height, 7200);
    EXPECT_EQ(p.windowState, 0);
}

TEST_F(PlacementFile, AMaximisedWindowKeepsItsLastNormalPlacement)
{
    WriteFormPlacement(folders, "MDIForm", {300, 400, 9000, 6000, 0});
    // State 2 must store nothing but the state, so the numbers of the first write survive for the
    // next restore.
    WriteFormPlacement(folders, "MDIForm", {0, 0, kW, kH, 2});
    const auto p = ReadFormPlacement(folders, "MDIForm", kW, kH);
    EXPECT_EQ(p.windowState, 2);
    EXPECT_EQ(p.left, 300);
    EXPECT_EQ(p.top, 400);
    EXPECT_EQ(p.width, 9000);
    EXPECT_EQ(p.height, 6000);
    EXPECT_EQ(ReadBytes(root / "QUELLA.ini"), "[MDIForm]\nLeft=300\nTop=400\nWidth=9000\nHeight=6000\nWindowState=2\n");
}

TEST_F(PlacementFile, AStoredLeftOfMinusFiveGivesZero)
{
    WriteBytes(root / "QUELLA.ini", "[MDIForm]\nLeft=-5\nTop=120\nWidth=8000\nHeight=6000\nWindowState=7\n");
    // The section is looked up in another case than it is written; a miss would give top 0, not
    // 120.
    const auto p = ReadFormPlacement(folders, "mdiform", kW, kH);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 120);
    EXPECT_EQ(p.windowState, 0);
}

}  // namespace
}  // namespace quella

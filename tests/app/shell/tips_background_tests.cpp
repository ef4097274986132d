/*
 * Checks the tip of the day list and the wallpaper behind the main window. The tip tests load text
 * files into a TipList and pass ShowRandomTip fixed numbers in place of random ones, so the tip
 * picked is known. The background tests compute picture rectangles from plain sizes, without
 * drawing, and read the settings from an ini file that is first missing and then filled.
 */
#include "app/shell/background.h"
#include "app/shell/tips.h"

#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(Tips, EveryLineIsATipEmptyLinesIncluded)
{
    TempFolder root;
    // Both kinds of line end are mixed, and the last line has none: four lines in all, without a
    // stray carriage return in the first.
    WriteBytes(root / "TIPOFDAY.TXT", "First tip\r\n\r\nThird tip\nLast tip without line end");
    TipList tips;
    ASSERT_TRUE(tips.LoadTips(root / "TIPOFDAY.TXT"));
    ASSERT_EQ(tips.Tips().size(), 4u);
    EXPECT_EQ(tips.Tips()[0], "First tip");
    EXPECT_EQ(tips.Tips()[1], "");
    EXPECT_EQ(tips.Tips()[3], "Last tip without line end");

    // r * n + 1, rounded down: every tip equally likely.
    tips.ShowRandomTip(0.0);
    // With 4 tips, 0.2499 gives 1.9996 and so tip 1, 0.25 gives exactly 2, and 0.9999999 gives
    // 4.9999996 and so tip 4. Tips count from 1, so tip 2 is Tips()[1], the empty line.
    EXPECT_EQ(tips.CurrentTip(), 1);
    tips.ShowRandomTip(0.2499);
    EXPECT_EQ(tips.CurrentTip(), 1);
    tips.ShowRandomTip(0.25);
    EXPECT_EQ(tips.CurrentTip(), 2);
    EXPECT_EQ(tips.CurrentText(), "");
    tips.ShowRandomTip(0.9999999);
    EXPECT_EQ(tips.CurrentTip(), 4);
}

TEST(Tips, AMissingOrEmptyFileLeavesNothingToShow)
{
    TempFolder root;
    TipList tips;
    EXPECT_FALSE(tips.LoadTips(root / "TIPOFDAY.TXT"));
    EXPECT_FALSE(tips.LoadTips({}));
    WriteBytes(root / "empty.txt", "");
    // An empty file loads successfully, unlike a missing one, so a caller must ask HasCurrentTip
    // before showing a text.
    ASSERT_TRUE(tips.LoadTips(root / "empty.txt"));
    tips.ShowRandomTip(0.5);
    EXPECT_FALSE(tips.HasCurrentTip());
    EXPECT_EQ(TipsFileMissingText(),
              "That the TIPOFDAY.TXT file was not found? \r\n\r\nCreate a text file named TIPOFDAY.TXT using "
              "NotePad with 1 tip per line. Then place it in the same directory as the application. ");
}

TEST(Tips, TheShippedTipsFileHoldsTips)
{
    TipList tips;
    ASSERT_TRUE(tips.LoadTips(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / kTipsFileName));
    EXPECT_GE(tips.Tips().size(), 10u);
    // The loader keeps empty lines as tips, so a blank line in the shipped file would come up as
    // an empty tip.
    for (const auto& t : tips.Tips()) EXPECT_FALSE(t.empty());
}

TEST(Background, PlacementsOfThePicture)
{
    // Centre: a picture larger than the canvas is cut equally on both sides.
    auto c = LayoutWallpaper(0, 800, 600, 1000, 1000, 1.0, 820, 100);
    // Half the difference on each axis: (800 - 1000) / 2 = -100 and (600 - 1000) / 2 = -200.
    ASSERT_EQ(c.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(c.rects[0].x, -100);
    EXPECT_DOUBLE_EQ(c.rects[0].y, -200);

    // Tile: an 8 x 8 picture in a window 1000 wide gets tiles of a hundredth of the width.
    auto t = LayoutWallpaper(1, 990, 95, 8, 8, 1.0, 1000, 100);
    ASSERT_FALSE(t.rects.empty());
    EXPECT_DOUBLE_EQ(t.rects[0].w, 10);
    EXPECT_DOUBLE_EQ(t.rects[0].h, 10);
    // A tile that starts exactly on the canvas edge still counts: x = 990 on a canvas 990 wide
    // makes 100 columns, not 99. Rows start at 0 to 90 within the height of 95, which makes 10.
    EXPECT_EQ(t.rects.size(), 100u * 10u);  // x 0..990 and y 0..90
    EXPECT_DOUBLE_EQ(t.rects.back().x, 990);
    EXPECT_DOUBLE_EQ(t.rects.back().y, 90);

    // Stretch fills the canvas whatever the proportions.
    auto s = LayoutWallpaper(2, 800, 600, 10, 300, 1.0, 820, 100);
    ASSERT_EQ(s.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(s.rects[0].w, 800);
    EXPECT_DOUBLE_EQ(s.rects[0].h, 600);

    // Fit keeps the proportions; a picture of the canvas's proportions fills it.
    auto f1 = LayoutWallpaper(3, 800, 600, 400, 300, 1.0, 820, 100);
    EXPECT_DOUBLE_EQ(f1.rects[0].x, 0);
    EXPECT_DOUBLE_EQ(f1.rects[0].w, 800);
    EXPECT_DOUBLE_EQ(f1.rects[0].h, 600);
    auto f2 = LayoutWallpaper(3, 800, 600, 200, 50, 1.0, 820, 100);  // wider: bands above and below
    // The width allows a scale of 800 / 200 = 4 and the height 600 / 50 = 12. The smaller one
    // wins, giving 800 x 200, and the 400 left over is split into two bands of 200.
    EXPECT_DOUBLE_EQ(f2.rects[0].w, 800);
    EXPECT_DOUBLE_EQ(f2.rects[0].h, 200);
    EXPECT_DOUBLE_EQ(f2.rects[0].y, 200);

    auto bad = LayoutWallpaper(4, 800, 600, 10, 10, 1.0, 820, 100);
    EXPECT_FALSE(bad.supported);
    EXPECT_TRUE(bad.rects.empty());
}

TEST(Background, SettingsDefaultToTheWorkspaceColour)
{
    TempFolder root;
    INIFileHandler ini;
    ini.SetAppProfileFileName((root / "q.ini").string());
    auto b = ReadBackgroundSettings(ini);
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.customColor, static_cast<std::int32_t>(0x8000000Cu));
    // The same number as 0x8000000C, written as a signed 32-bit value.
    EXPECT_EQ(b.surroundColor, -2147483636);
    WriteBytes(root / "q.ini",
               "[Miscellaneous]\nWallpaperPictureOrColorOption=2\nWallpaperPictureFilename=/x/y.png\n"
               "WallPaperCenterTileStretchOrFit=3\nWallpaperLastCustomColorSelected=255\n");
    // Read again through the same handler: it must see the file written since the first read.
    b = ReadBackgroundSettings(ini);
    EXPECT_EQ(b.mode, 2);
    EXPECT_EQ(b.pictureFile, "/x/y.png");
    EXPECT_EQ(b.placement, 3);
    EXPECT_EQ(b.customColor, 255);
}

}  // namespace
}  // namespace quella

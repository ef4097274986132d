/*
 * Checks that UserSettings files a value under application, section and key, joining the first two
 * with a slash into one INI section name, so the same key under two applications stays apart.
 */
#include "platform/profile/user_settings.h"

#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

TEST(UserSettings, KeepsValuesByApplicationSectionAndKey)
{
    TempFolder dir;
    UserSettings settings(dir / "norvane" / "user-settings.ini");
    // No file exists yet: a missing value reads as "" unless the caller passes a default.
    EXPECT_EQ(settings.GetSetting("Norvane Software", "Program Folders", "CommonDirectory"), "");
    EXPECT_EQ(settings.GetSetting("Norvane Software", "Program Folders", "CommonDirectory", "none"), "none");

    ASSERT_TRUE(settings.SaveSetting("Norvane Software", "Program Folders", "CommonDirectory", "/c"));
    ASSERT_TRUE(settings.SaveSetting("Norvane Software", "Program Folders", "QuellaDirectory", "/q"));
    ASSERT_TRUE(settings.SaveSetting("QUELLA", "Settings", "CommonDirectory", "other"));
    EXPECT_EQ(ReadBytes(settings.Path()),
              "[Norvane Software/Program Folders]\nCommonDirectory=/c\nQuellaDirectory=/q\n"
              "\n[QUELLA/Settings]\nCommonDirectory=other\n");

    // A second store on the same file sees the values at once.
    UserSettings again(settings.Path());
    EXPECT_EQ(again.GetSetting("norvane software", "program folders", "commondirectory", "x"), "/c");
    EXPECT_EQ(again.GetSetting("QUELLA", "Settings", "CommonDirectory"), "other");
    // Program Folders does exist, but under another application, so the default comes back.
    EXPECT_EQ(again.GetSetting("QUELLA", "Program Folders", "CommonDirectory", "x"), "x");
}

}  // namespace
}  // namespace quella

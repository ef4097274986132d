/*
 * Tests file lookup that ignores ASCII case, first on bare strings and then against real files in
 * a temporary folder. A lookup that matches nothing still returns a path, spelled as it was asked
 * for.
 */
#include "platform/profile/file_names.h"

#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

namespace quella {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(FileNames, CaseFoldingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(ToUpperAscii("Pump.dat ä"), "PUMP.DAT ä");
    EXPECT_TRUE(FileNamesEqualNoCase("Show Explorer at Startup", "SHOW EXPLORER AT STARTUP"));
    EXPECT_FALSE(FileNamesEqualNoCase("Options", "Option"));
    EXPECT_FALSE(FileNamesEqualNoCase("ä", "Ä"));
}

TEST(FileNames, FindsAnExistingFileWhateverItsCase)
{
    TempFolder dir;
    WriteBytes(dir / "Pipe.Dat", "x");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "PIPE.DAT"), dir / "Pipe.Dat");
}

TEST(FileNames, ExactSpellingWinsOverOtherSpellings)
{
    TempFolder dir;
    // These three can stand side by side only where the file system tells case apart. Capitals
    // sort before small letters, so QUELLA.ini is first in name order.
    WriteBytes(dir / "quella.ini", "a");
    WriteBytes(dir / "QUELLA.ini", "b");
    WriteBytes(dir / "Quella.INI", "c");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "QUELLA.ini"), dir / "QUELLA.ini");
    // Without the exact spelling the choice is the first in name order, every time.
    EXPECT_EQ(FindFileNoCase(dir.Path(), "QUELLA.Ini"), dir / "QUELLA.ini");
}

TEST(FileNames, MissingFileGetsTheCanonicalSpelling)
{
    TempFolder dir;
    EXPECT_EQ(FindFileNoCase(dir.Path(), "AUTOLOAD.QLW"), dir / "AUTOLOAD.QLW");
    EXPECT_EQ(FindFileNoCase(dir / "no such folder", "Pump.dat"), dir / "no such folder" / "Pump.dat");
    // With no folder given, the result is empty, not a bare file name.
    EXPECT_TRUE(FindFileNoCase({}, "Pump.dat").empty());
}

}  // namespace
}  // namespace quella

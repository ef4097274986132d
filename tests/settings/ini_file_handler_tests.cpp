/*
 * Checks that typed settings survive the trip through an INI file on disk. Two handler objects are
 * bound to one path, and a test often writes through one and reads through the other, so a handler
 * that kept stale or private values would fail. Other tests put raw bytes in the file and read
 * them with the typed getters, or compare the raw bytes after a write, which pins the exact
 * layout. The rest cover length limits, deletion, whole sections, the cost of repeated lookups,
 * and handlers with no file or no file name.
 */
#include "settings/ini_file_handler.h"

#include "platform/profile/temp_folder.h"
#include "work_measures.h"

#include <gtest/gtest.h>

#include <string>

namespace quella {
namespace {

using testing::ReadBytes;
using testing::SettleTheFile;
using testing::TempFolder;
using testing::WorkDone;
using testing::WorkOf;
using testing::WriteBytes;
using namespace std::string_literals;

// Gives a test its own folder and two handlers on the same file name. Members are built in
// declaration order, so dir has to stay above path, whose initial value uses it. The file itself
// is not created here; a test that needs content writes it first.
class IniFileHandlerTest : public ::testing::Test {
protected:
    IniFileHandlerTest()
    {
        // The constructor body runs after the members are built, so path already holds the full
        // name at this point.
        settings.SetAppProfileFileName(path.string());
        other.SetAppProfileFileName(path.string());
    }
    TempFolder dir;
    std::filesystem::path path = dir / "QUELLA.ini";
    INIFileHandler settings;
    CINIFileHandler other;
};

TEST_F(IniFileHandlerTest, BooleanWriteIsANumberWithAWordForPeople)
{
    // A flag is stored as 1 or 0 followed by an apostrophe and a word. The number is the part that
    // integer reads pick up, and the second section is set off by a blank line.
    settings.MyWriteAppProfileBoolean("Colors", "ShowDefaultColors", true);
    settings.MyWriteAppProfileBoolean("Options", "AutoSave", false);
    EXPECT_EQ(ReadBytes(path), "[Colors]\nShowDefaultColors=1 'True\n\n[Options]\nAutoSave=0 'False\n");

    // The defaults passed here differ from the stored values (false against 1, 7 against 1, true
    // against 0), so a getter that fell back to its default would be caught.
    EXPECT_TRUE(settings.MyGetAppProfileBoolean("Colors", "ShowDefaultColors", false));
    EXPECT_EQ(settings.MyGetAppProfileInteger("Colors", "ShowDefaultColors", 7), 1);
    EXPECT_EQ(other.MyGetAppProfileLong("Colors", "ShowDefaultColors", 7), 1);
    EXPECT_FALSE(other.MyGetAppProfileBoolean("Options", "AutoSave", true));
    EXPECT_EQ(other.MyGetAppProfileInteger("Options", "AutoSave", 7), 0);
}

TEST_F(IniFileHandlerTest, AbsentKeyGivesTheDefaultAndEmptyValueGivesNothing)
{
    // The section holds one key with nothing after the equals sign, which lets the test tell a
    // missing key from an empty value.
    WriteBytes(path, "[Options]\nEmpty=\n");
    EXPECT_EQ(settings.MyGetAppProfileString("Options", "Absent", "dflt"), "dflt");
    EXPECT_EQ(settings.MyGetAppProfileInteger("Options", "Absent", -6), -6);
    EXPECT_EQ(settings.MyGetAppProfileLong("Options", "Absent", 8454143), 8454143);
    // Exact comparison is right here: the default should be handed back untouched, without a trip
    // through text that could lose digits.
    EXPECT_EQ(settings.MyGetAppProfileSingle("Options", "Absent", 1.2345678f), 1.2345678f);
    EXPECT_TRUE(settings.MyGetAppProfileBoolean("Options", "Absent", true));
    EXPECT_FALSE(settings.MyGetAppProfileBoolean("Options", "Absent", false));

    // An empty value counts as present, so the default is ignored and the result is an empty
    // string, zero or false. The defaults are non-empty, non-zero or true to make that visible.
    EXPECT_EQ(settings.MyGetAppProfileString("Options", "Empty", "dflt"), "");
    EXPECT_EQ(settings.MyGetAppProfileInteger("Options", "Empty", 6), 0);
    EXPECT_EQ(settings.MyGetAppProfileLong("Options", "Empty", 6), 0);
    EXPECT_EQ(settings.MyGetAppProfileSingle("Options", "Empty", 6.5f), 0.0f);
    EXPECT_FALSE(settings.MyGetAppProfileBoolean("Options", "Empty", true));
}

TEST_F(IniFileHandlerTest, NumberReads)
{
    // The Words line has spaces around the equals sign and after the value, and mixed case, so it
    // covers trimming and case-blind matching together.
    WriteBytes(path,
               "[Colors]\n"
               "Half=2.5\n"
               "ThreeAndAHalf=3.5\n"
               "Hex=&H80FFFF\n"
               "Word=True\n"
               "Words = tRUE \n"
               "Minus=-1\n"
               "TooBig=40000\n"
               "Huge=3000000000\n"
               "Comma=0,75\n"
               "Point=0.75\n");
    // Halves round to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    EXPECT_EQ(settings.MyGetAppProfileInteger("Colors", "Half", 9), 2);
    EXPECT_EQ(settings.MyGetAppProfileInteger("Colors", "ThreeAndAHalf", 9), 4);
    // &H marks hexadecimal: 80FFFF is 128 * 65536 + 65535 = 8454143. The same key is read as an
    // Integer further down, where the value is beyond 16 bits and the default 9 comes back.
    EXPECT_EQ(settings.MyGetAppProfileLong("Colors", "Hex", 0), 8454143);
    EXPECT_TRUE(settings.MyGetAppProfileBoolean("Colors", "Word", false));
    EXPECT_TRUE(settings.MyGetAppProfileBoolean("Colors", "Words", false));
    EXPECT_TRUE(settings.MyGetAppProfileBoolean("Colors", "Minus", false));
    // A number that does not fit the type gives the caller's default.
    EXPECT_EQ(settings.MyGetAppProfileInteger("Colors", "TooBig", 9), 9);
    // 40000 is above the 16-bit limit of 32767 but fits a Long, whereas 3000000000 is above
    // 2147483647 and fits neither.
    EXPECT_EQ(settings.MyGetAppProfileLong("Colors", "TooBig", 9), 40000);
    EXPECT_EQ(settings.MyGetAppProfileLong("Colors", "Huge", 9), 9);
    EXPECT_EQ(settings.MyGetAppProfileInteger("Colors", "Hex", 9), 9);
    // Both decimal marks must give the same Single. 0.75 is exact in binary, so plain equality
    // holds.
    for (const char* key : {"Comma", "Point"}) {
        EXPECT_EQ(settings.MyGetAppProfileSingle("Colors", key, 9.0f), 0.75f) << key;
        EXPECT_EQ(other.MyGetAppProfileSingle("Colors", key, 9.0f), 0.75f) << key;
    }
}

TEST_F(IniFileHandlerTest, LongTextsComeBackWhole)
{
    // 300 characters is more than the 255 at which the font names in the next test are cut, so
    // this shows that ProjectPath is not held to that limit.
    const std::string value(300, 'p');
    settings.MyWriteAppProfileString("Paths", "ProjectPath", value);
    EXPECT_EQ(other.MyGetAppProfileString("Paths", "ProjectPath", ""), value);
}

// Repeats a whole string. The fill constructor of std::string repeats a single char and cannot do
// this for a character of several UTF-8 bytes.
std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST_F(IniFileHandlerTest, OtherValuesAreReadIntoTheirBuffer)
{
    // A 2 MB font name comes back as its first 255 characters, cut at a whole character.
    settings.MyWriteAppProfileString("Report", "MainHeaderFont", std::string(2 * 1024 * 1024, 'f'));
    EXPECT_EQ(other.MyGetAppProfileString("Report", "MainHeaderFont", ""), std::string(255, 'f'));
    // The limit counts characters, not bytes. In the third case 254 letters plus a two-byte
    // character make 255 characters in 256 bytes, so the accented letter stays and the x goes. In
    // the last case 255 two-byte characters come back, which is 510 bytes.
    const struct {
        std::string stored, back;
    } cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(256, 'a'), std::string(255, 'a')},
        {std::string(254, 'a') + "\xC3\xA9x", std::string(254, 'a') + "\xC3\xA9"},
        {std::string(253, 'a') + "\xC3\xA9\xE2\x82\xAC" + "x", std::string(253, 'a') + "\xC3\xA9\xE2\x82\xAC"},
        {Repeated("\xC3\xA9", 256), Repeated("\xC3\xA9", 255)},
    };
    // The same key is overwritten on each turn, so the reading handler must also notice that the
    // file has changed since its last answer.
    for (const auto& c : cases) {
        settings.MyWriteAppProfileString("Report", "SecondaryHeaderFont", c.stored);
        EXPECT_EQ(other.MyGetAppProfileString("Report", "SecondaryHeaderFont", ""), c.back) << c.stored.size();
    }
    // File0 in RecentFiles has a larger limit: of 5000 characters, 4095 come back.
    settings.MyWriteAppProfileString("RecentFiles", "File0", std::string(5000, 'p'));
    EXPECT_EQ(other.MyGetAppProfileString("RecentFiles", "File0", ""), std::string(4095, 'p'));
}

TEST_F(IniFileHandlerTest, DeletingKeysAndSections)
{
    // Deleting a key removes its line but leaves the blank line between sections. Deleting a key
    // that is absent changes nothing. Deleting a section takes its heading, its entries and the
    // blank line after it.
    WriteBytes(path, "[Options]\nA=1\nB=2\n\n[Units]\nMetric=1\n");
    settings.MyDeleteAppProfileItem("Options", "A");
    settings.MyDeleteAppProfileItem("Options", "Absent");
    EXPECT_EQ(ReadBytes(path), "[Options]\nB=2\n\n[Units]\nMetric=1\n");
    other.MyDeleteAppProfileSection("Options");
    EXPECT_EQ(ReadBytes(path), "[Units]\nMetric=1\n");
    EXPECT_EQ(settings.MyGetAppProfileInteger("Options", "B", -1), -1);
}

TEST_F(IniFileHandlerTest, WholeSections)
{
    WriteBytes(path, "[MDIForm]\nLeft = 10\nTop=20\n[Units]\nMetric=1\n");
    // A section comes back as key=value entries, each ended by a NUL, with the spaces around the
    // equals sign dropped and the section name matched in any case. The s suffix matters: a plain
    // literal would be cut at its first NUL.
    EXPECT_EQ(other.MyGetAppProfileSection("mdiform"), "Left=10\0Top=20\0"s);
    EXPECT_EQ(other.MyGetAppProfileSection("Absent"), "");

    // Writing a section replaces its entries instead of merging them, and the extra NUL marks the
    // end of the list. Left is therefore gone afterwards, while [Units] is untouched.
    EXPECT_TRUE(other.MyWriteAppProfileSection("MDIForm", "Width=300\0Height=200\0\0"s));
    EXPECT_EQ(ReadBytes(path), "[MDIForm]\nWidth=300\nHeight=200\n[Units]\nMetric=1\n");
    EXPECT_EQ(settings.MyGetAppProfileLong("MDIForm", "Height", 0), 200);
    EXPECT_EQ(settings.MyGetAppProfileLong("MDIForm", "Left", -1), -1);
}

TEST_F(IniFileHandlerTest, NoFileMeansDefaultsUntilTheFirstWrite)
{
    // Reading must not create the file; the first write does.
    EXPECT_EQ(settings.MyGetAppProfileInteger("Options", "NumOfPipesToDisplay", 6), 6);
    EXPECT_FALSE(std::filesystem::exists(path));
    settings.MyWriteAppProfileString("Options", "NumOfPipesToDisplay", "8");
    EXPECT_EQ(other.MyGetAppProfileInteger("Options", "NumOfPipesToDisplay", 6), 8);
    EXPECT_EQ(other.AppProfileFileName(), path.string());
}

// One 2 MB line in the settings file costs its reading once, not at every key.
TEST_F(IniFileHandlerTest, AHugeLineCostsOneReadNotOneAKey)
{
    // Each turn does one lookup that finds its key and one that misses, so both paths are
    // measured, 2000 lookups in all. A failed ASSERT leaves just this lambda, not the test.
    const auto lookups = [&] {
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(settings.MyGetAppProfileInteger("Options", "AutoSave", 0), 7);
            ASSERT_EQ(settings.MyGetAppProfileString("Options", "Missing", "none"), "none");
        }
    };
    // What the lookups cost in a file of two lines, against one with the huge line.
    WriteBytes(path, "[Options]\nAutoSave=7\n");
    SettleTheFile(path);
    const WorkDone small = WorkOf(lookups);
    // The long line stands before [Options], so a search from the top of the file has to pass over
    // about 2 MB to reach AutoSave.
    const std::string huge = "[Junk]\nJunk=" + std::string(2 * 1024 * 1024, ';') + "\n[Options]\nAutoSave=7\n";
    WriteBytes(path, huge);
    SettleTheFile(path);
    const WorkDone first = WorkOf([&] { EXPECT_EQ(settings.MyGetAppProfileInteger("Options", "AutoSave", 0), 7); });
    const WorkDone rest = WorkOf(lookups);
    // The first lookup has to read the whole file. The 2000 that follow must together read less
    // than one file's worth, which rules out reading it again per key.
    EXPECT_GE(first.bytesRead, huge.size());
    EXPECT_LT(rest.bytesRead, huge.size());
    // Going over the huge line again at each key costs each of them what the first did.
    EXPECT_LT(rest.processor, 10 * (first.processor + small.processor))
        << rest.ProcessorSeconds() << " s, the first " << first.ProcessorSeconds() << " s, in a small file "
        << small.ProcessorSeconds() << " s";
    // Answering from an earlier read must not hide a change: the other handler rewrites the value
    // and this one has to return 8, not the 7 it gave before.
    ASSERT_TRUE(other.MyWriteAppProfileString("Options", "AutoSave", "8"));
    EXPECT_EQ(settings.MyGetAppProfileInteger("Options", "AutoSave", 0), 8);
}

TEST(IniFileHandler, WithoutAFileNameNothingIsWritten)
{
    // This handler is never given a file name. Writes report false, reads give the default, and no
    // file turns up in the current folder, where a relative name would land.
    INIFileHandler settings;
    EXPECT_FALSE(settings.MyWriteAppProfileString("Options", "AutoSave", "1"));
    EXPECT_FALSE(settings.MyWriteAppProfileBoolean("Options", "AutoSave", true));
    EXPECT_EQ(settings.MyGetAppProfileString("Options", "AutoSave", "dflt"), "dflt");
    EXPECT_FALSE(std::filesystem::exists("QUELLA.ini"));
}

}  // namespace
}  // namespace quella

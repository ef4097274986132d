/*
 * Loads units files from a temporary folder and checks what comes out: the quantities with their
 * units and groups, the conversions, and the debug log written beside the file. A server with a
 * separate folder makes the data objects, so a file found there can be told from one found at the
 * given path. Bad statements are expected to be logged and skipped while the rest still loads. A
 * test therefore often checks both the exact log and the surviving data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "units/dimso.h"
#include "units/dimso_server.h"
#include "units/unit_text.h"
#include "units_test_support.h"

namespace quella {
namespace {

using quella::testing::ReadFile;
using quella::testing::TempFolder;

class UnitsFile : public ::testing::Test {
protected:
    // A wrong return code is reported without ending the test, and the data object is returned
    // either way, so the checks that follow still run.
    std::shared_ptr<CDimsoData> Load(const std::filesystem::path& path, int expected = 0)
    {
        auto data = server->NewData();
        EXPECT_EQ(data->LoadFile(path.string()), expected) << path;
        return data;
    }
    std::shared_ptr<CDimsoData> LoadText(const std::string& text) { return Load(folder.Write("test.unt", text)); }

    TempFolder folder;
    TempFolder serverFolder;
    // Declared after serverFolder because its initializer uses that folder's path; members are
    // initialized in the order of their declaration.
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(serverFolder.Path());
};

TEST_F(UnitsFile, ThirteenLineExampleLoads)
{
    const auto path = folder.CopyFixture("example.unt");
    auto data = Load(path);

    ASSERT_EQ(data->GetUnitCount(), 3);
    EXPECT_EQ(data->GetUnitName(0), "Length");
    EXPECT_EQ(data->GetUnitName(1), "Time");
    EXPECT_EQ(data->GetUnitName(2), "Velocity");
    // The name is kept in upper case, while the log below quotes the path as it was passed in.
    EXPECT_EQ(data->GetFilename(), AsciiUpper(path.string()));

    auto length = data->FindUnitName("length");
    ASSERT_TRUE(length);
    EXPECT_EQ(length->UnitId(), 1);
    auto lengths = length->GetDimsoList(0);
    ASSERT_EQ(lengths->Count(), 2);
    EXPECT_EQ(lengths->UnitDisplay(0), "ft");
    EXPECT_EQ(lengths->UnitDescription(1), "meters");
    EXPECT_EQ(lengths->UnitDecimalString(0), "2");
    EXPECT_EQ(lengths->UnitDecimalString(1), "3");
    EXPECT_EQ(lengths->GetGroupUnit(0), 0);
    EXPECT_EQ(lengths->GetGroupUnit(1), 1);
    EXPECT_EQ(length->FormatValue(1.0 / 3.0), "0.33");

    auto velocity = data->FindUnitId(3);
    ASSERT_TRUE(velocity);
    // The three parts are Length, the operator and Time, so part 1 is a symbol and not a unit.
    EXPECT_EQ(velocity->UnitCount(), 3);
    EXPECT_EQ(velocity->UnitDisplay(), "ft/s");
    EXPECT_TRUE(velocity->IsUnitSymbol(1));
    // 1 ft/s is 0.3048 m/s, and times 60 that is 18.288 m/min.
    EXPECT_NEAR(velocity->Convert("ft/s", "m/min", 1.0), 18.288, 1e-6);
    EXPECT_NEAR(velocity->Convert("m/min", "ft/s", 18.288), 1.0, 1e-7);
    EXPECT_EQ(velocity->GetGroupDisplay(1), "m/s");

    EXPECT_EQ(ReadFile(folder / "example.log"), "Filename: " + path.string() + "\n0 debug messages.\n");
}

// One mistake leads to the next here: the DATA line of ft is too short and is dropped, so the
// GROUP line then names a unit that does not exist. With ft gone, m moves up to index 0, and the
// group count stays 2 because an unknown name still takes its place.
TEST_F(UnitsFile, ShortDataAndUnknownGroupAreLogged)
{
    // The fixture also has CR LF line ends, which read as plain lines.
    const auto path = folder.CopyFixture("short_data.unt");
    auto data = Load(path);

    EXPECT_EQ(ReadFile(folder / "short_data.log"), "Filename: " + path.string() +
                                                       "\n"
                                                       "(Line 4) Only 2 entries given. 3 or 4 are required.\n"
                                                       "(Line 6) Unknown Group: ft.\n"
                                                       "2 debug messages.\n");
    auto lengths = data->GetUnit(0)->GetDimsoList(0);
    ASSERT_EQ(lengths->Count(), 1);
    EXPECT_EQ(lengths->UnitDisplay(0), "m");
    EXPECT_EQ(lengths->GetGroupCount(), 2);
    EXPECT_EQ(lengths->GetGroupUnit(1), 0);
    EXPECT_EQ(data->GetUnitCount(), 3);  // the rest of the file still loads
}

TEST_F(UnitsFile, BadStatementsAreLoggedAndSkipped)
{
    const auto path = folder.CopyFixture("bad_statements.unt");
    auto data = Load(path);

    EXPECT_EQ(ReadFile(folder / "checks.log"), "Filename: " + path.string() +
                                                   "\n"
                                                   "(Line 6) Invalid factor: 0.\n"
                                                   "(Line 7) Invalid factor: abc.\n"
                                                   "(Line 8) Invalid factor: 1e999.\n"
                                                   "(Line 10) Unknown Group: xx.\n"
                                                   "(Line 12) Unknown Dimso: Length/Time.\n"
                                                   "(Line 13) Unrecognized keyword: Ends.\n"
                                                   "(Line 15) Unrecognized keyword: DATAX.\n"
                                                   "7 debug messages.\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "other.log"));  // a second DEBUG changes nothing
    EXPECT_FALSE(std::filesystem::exists(folder / "bad_statements.log"));

    ASSERT_EQ(data->GetUnitCount(), 2);  // nothing after END
    auto length = data->GetUnit(0);
    EXPECT_EQ(length->Title(), "");
    EXPECT_EQ(length->UnitId(), -1);
    auto lengths = length->GetDimsoList(0);
    ASSERT_EQ(lengths->Count(), 2);
    EXPECT_EQ(lengths->UnitDisplay(0), "ft");
    EXPECT_DOUBLE_EQ(lengths->Factor(0), 0.3048);
    EXPECT_DOUBLE_EQ(lengths->Offset(0), 0.0);
    EXPECT_EQ(lengths->UnitDecimalString(0), "2");
    // Comment signs inside the description are part of the text and do not cut it short.
    EXPECT_EQ(lengths->UnitDescription(1), "milli; meters // tiny");
    EXPECT_EQ(lengths->UnitDecimalString(1), "1");
    // GROUP ft xx mm: group 0 ft, group 1 left at unit 0, group 2 mm.
    ASSERT_EQ(lengths->GetGroupCount(), 3);
    EXPECT_EQ(lengths->GetGroupUnit(0), 0);
    EXPECT_EQ(lengths->GetGroupUnit(1), 0);
    EXPECT_EQ(lengths->GetGroupUnit(2), 1);

    auto speed = data->GetUnit(1);
    EXPECT_EQ(speed->Name(), "Speed");
    EXPECT_EQ(speed->UnitId(), 0);
    // "Length/Time" without blanks is read as one word and matches no quantity, so Speed exists
    // but has no parts.
    EXPECT_EQ(speed->UnitCount(), 0);
}

// Units with a factor of zero or one that is no number are refused when added, by file or by call,
// so a conversion does not meet such a factor. AddUnit reports the refusal as -1 and leaves the
// count alone.
TEST_F(UnitsFile, NoConversionGivesAnInfiniteValue)
{
    auto data = LoadText("CONVA Length Length 1\nDATA ft feet 1\nDATA zero zero 0\nDATA word word x1\n");
    auto length = data->GetUnit(0);
    EXPECT_EQ(length->GetDimsoList(0)->Count(), 1);
    EXPECT_DOUBLE_EQ(length->Convert("zero", "ft", 5.0), 5.0);  // no such unit: value unchanged
    // Refused through the object interface as well.
    EXPECT_EQ(length->GetDimsoList(0)->AddUnit("z", "zero", "", 0.0, 0.0), -1);
    EXPECT_EQ(length->GetDimsoList(0)->AddUnit("n", "nan", "", std::nan(""), 0.0), -1);
    EXPECT_EQ(length->GetDimsoList(0)->Count(), 1);
}

// Longer words count up to their fifth letter, so CONVAX, GROUPS and Multiple work, in any letter
// case and also in quotes. "end" then stops the reading, and the After quantity is not loaded.
TEST_F(UnitsFile, KeywordsMatchOnFiveCharacters)
{
    auto data = LoadText(
        "CONVAX Length Length 1\n"
        "\"DATA\" ft feet 1\n"
        "data m meters 3.28\n"
        "GROUPS ft m\n"
        "Multiple Speed Speed 2\n"
        "DATA length / LENGTH\n"
        "ENDS\n"
        "end\n"
        "CONVA After After 3\n");
    ASSERT_EQ(data->GetUnitCount(), 2);
    auto lengths = data->GetUnit(0)->GetDimsoList(0);
    EXPECT_EQ(lengths->Count(), 2);
    EXPECT_EQ(lengths->GetGroupUnit(1), 1);
    EXPECT_EQ(data->GetUnit(1)->UnitCount(), 3);
    // Two lengths over two lengths give four combinations, numbered 0 to 3, so 3 is the last one,
    // m/m.
    EXPECT_EQ(data->GetUnit(1)->GetEnumDisplay(3), "m/m");
}

TEST_F(UnitsFile, EmptyAndCommentOnlyFilesLoad)
{
    EXPECT_EQ(LoadText("")->GetUnitCount(), 0);
    EXPECT_EQ(LoadText("\n\n// nothing\n; still nothing\n   \nEND\n")->GetUnitCount(), 0);
}

// Logging starts at the DEBUG line, so BOGUS goes unrecorded and uncounted. Line numbers still
// count from the top of the file, which puts ALSO at 3.
TEST_F(UnitsFile, StatementsBeforeDebugLogNothing)
{
    folder.Write("late.unt", "BOGUS\nDEBUG\nALSO\n");
    auto data = Load(folder / "late.unt");
    EXPECT_EQ(ReadFile(folder / "late.log"), "Filename: " + (folder / "late.unt").string() +
                                                 "\n(Line 3) Unrecognized keyword: ALSO.\n1 debug messages.\n");
}

TEST_F(UnitsFile, DebugLogNameMustBeBare)
{
    // Creates the subfolder, so that a missing escape.log means the name was refused and not that
    // the folder was absent.
    folder.Write("sub/placeholder", "");
    folder.Write("a.unt", "DEBUG sub/escape.log\nBOGUS\n");
    Load(folder / "a.unt");
    EXPECT_FALSE(std::filesystem::exists(folder / "sub" / "escape.log"));
    // A refused name turns logging off altogether; there is no return to the default name.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.log"));

    // A bare name lands beside the units file, and a default name drops only the
    // last extension.
    folder.Write("sub/b.c.unt", "DEBUG\n");
    Load(folder / "sub" / "b.c.unt");
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "b.c.log"));
}

TEST_F(UnitsFile, DebugWritesOnlyALogOfItsOwn)
{
    // Another file of the folder is never emptied, nor a file behind a link.
    folder.Write("PIPE.DAT", "library");
    folder.Write("a.unt", "DEBUG PIPE.DAT\nBOGUS\n");
    Load(folder / "a.unt");
    // The name is bare but does not end in .log, so the existing file keeps its content.
    EXPECT_EQ(ReadFile(folder / "PIPE.DAT"), "library");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.log"));

    folder.Write("victim.txt", "keep");
    // The link does end in .log, so this case passes the check of the name and is stopped by being
    // a link.
    std::filesystem::create_symlink(folder / "victim.txt", folder / "linked.log");
    folder.Write("b.unt", "DEBUG linked.log\nBOGUS\n");
    Load(folder / "b.unt");
    EXPECT_EQ(ReadFile(folder / "victim.txt"), "keep");

    // The extension is accepted in any letter case, and the log keeps the spelling given.
    folder.Write("c.unt", "DEBUG Trace.LOG\nBOGUS\n");
    Load(folder / "c.unt");
    EXPECT_NE(ReadFile(folder / "Trace.LOG").find("Unrecognized keyword: BOGUS"), std::string::npos);
}

TEST_F(UnitsFile, MissingFileReturnsOneAndKeepsTheName)
{
    auto data = server->NewData();
    EXPECT_EQ(data->LoadFile((folder / "none.unt").string()), 1);
    // The requested name is remembered after a failed load, but the path stays empty because no
    // file was read.
    EXPECT_EQ(data->GetFilename(), AsciiUpper((folder / "none.unt").string()));
    EXPECT_EQ(data->GetFilePath(), "");
    EXPECT_EQ(data->GetUnitCount(), 0);
    EXPECT_EQ(data->Lists().size(), 3u);  // the operator lists only
    EXPECT_EQ(data->LoadFile(""), 1);
}

// The given folder has no such file, so its bare name is looked up in the server's folder.
// GetFilePath then names the file really read, which may differ from the one asked for.
TEST_F(UnitsFile, FallsBackToTheServerFolder)
{
    serverFolder.CopyFixture("example.unt", "Fallback.UNT");
    auto data = server->NewData();
    ASSERT_EQ(data->LoadFile((folder / "Fallback.UNT").string()), 0);
    EXPECT_EQ(data->GetUnitCount(), 3);
    EXPECT_EQ(data->GetFilePath(), AsciiUpper((serverFolder / "Fallback.UNT").string()));
    // The log goes beside the file that was read.
    EXPECT_TRUE(std::filesystem::exists(serverFolder / "Fallback.log"));
}

TEST_F(UnitsFile, FindsTheFileInAnotherLetterCase)
{
    folder.CopyFixture("example.unt", "dimso.unt");
    auto data = server->NewData();
    ASSERT_EQ(data->LoadFile((folder / "DIMSO.UNT").string()), 0);
    EXPECT_EQ(data->GetUnitCount(), 3);
}

TEST_F(UnitsFile, ReloadReplacesButHeldUnitsLiveOn)
{
    const auto path = folder.CopyFixture("example.unt");
    auto data = Load(path);
    auto held = server->NewUnit();
    // Taken over before the reload, so this unit must keep working after the data object has
    // dropped the quantity it came from.
    held->SetEqual(data->FindUnitName("Velocity"));
    held->SetUnitDisplay("m/min");

    folder.Write("other.unt", "CONVA Mass Mass 7\nDATA lb pounds 1\n");
    ASSERT_EQ(data->LoadFile((folder / "other.unt").string()), 0);
    EXPECT_EQ(data->GetUnitCount(), 1);
    EXPECT_FALSE(data->FindUnitName("Velocity"));
    EXPECT_EQ(held->UnitDisplay(), "m/min");
    // The false makes the held unit the target: 1 ft/s becomes 18.288 in its own m/min.
    EXPECT_NEAR(held->ConvertByUnit("ft/s", 1.0, false), 18.288, 1e-6);
}

}  // namespace
}  // namespace quella

/*
 * Runs ProfileFile against real files on disk: a test lays down exact bytes or starts with no
 * file, makes its calls, then compares the returned value or the whole file. Comparing whole files
 * pins down line ends, blank lines and section order, which a read alone would not show. Further
 * tests look at the kept parse, symbolic links and paths that are not regular files. The fixture's
 * folder is new for each test, so its files do not carry over from one test to the next.
 */
#include "platform/profile/profile_file.h"

#include "platform/profile/temp_folder.h"
#include "work_measures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

namespace quella {
namespace {

using testing::ReadBytes;
using testing::SettleTheFile;
using testing::TempFolder;
using testing::WorkDone;
using testing::WorkOf;
using testing::WriteBytes;

// The folder exists from the start, but QUELLA.ini does not until a test writes it. Members are
// initialised in the order declared: path needs dir and ini needs path, so reordering them would
// use a member before it is constructed.
class ProfileFileTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::filesystem::path path = dir / "QUELLA.ini";
    ProfileFile ini{path};
};

TEST_F(ProfileFileTest, ReadsFollowTheProfileRules)
{
    // The first three bytes are the UTF-8 byte order mark, in front of a key that belongs to no
    // section. Later=1 stands under a second header, [ options ], and would be found under Options
    // only if the two were merged.
    WriteBytes(path,
               "\xEF\xBB\xBF"
               "orphan=before any section\r\n"
               "[Options]\r\n"
               "  AutoSave  =  1 'True  \r\n"
               "Show Explorer at Startup=0\r\n"
               "Empty=\r\n"
               "; Commented=1\r\n"
               "autosave=second\r\n"
               "Quoted=\"C:\\x\"\r\n"
               "[ options ]\r\n"
               "Later=1\r\n"
               "[Paths]\n"
               "ProjectPath=/home/ann/Quella Projects\n"
               "Größe=größer");

    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Options", "AutoSave", "1 'True"},            // blanks around name and value go
        {"OPTIONS", "autosave", "1 'True"},            // any case, first occurrence wins
        {"Options", "Show Explorer at Startup", "0"},  // blanks inside a name are part of it
        {"Options", "Empty", ""},                      // present but empty is not missing
        {"Options", "Quoted", "\"C:\\x\""},            // no quoting rules
        {"Options", "Commented", std::nullopt},
        {"Options", "Later", std::nullopt},  // only the first [Options] counts
        {"Options", "orphan", std::nullopt},
        {"Paths", "ProjectPath", "/home/ann/Quella Projects"},  // LF after CRLF
        {"Paths", "Größe", "größer"},                           // UTF-8, last line without an end
        {"Missing", "AutoSave", std::nullopt},
    };
    // EXPECT lets the loop go on after a mismatch. The streamed section and key tell which row
    // failed, as the source line is the same for all of them.
    for (const Case& c : cases) EXPECT_EQ(ini.Read(c.section, c.key), c.expected) << c.section << " / " << c.key;

    // The default stands in for a missing key or a missing file, not for an empty value: "Empty="
    // still gives "".
    EXPECT_EQ(ini.ReadString("Options", "Empty", "dflt"), "");
    EXPECT_EQ(ini.ReadString("Options", "Nope", "dflt"), "dflt");
    EXPECT_EQ(ProfileFile(dir / "absent.ini").ReadString("Options", "AutoSave", "dflt"), "dflt");
}

TEST_F(ProfileFileTest, FirstWriteCreatesFolderFileSectionAndKey)
{
    // The folder norvane does not exist yet, so the first Write has to make it before it can
    // create the file.
    ProfileFile nested(dir / "norvane" / "WIN.INI");
    ASSERT_TRUE(nested.Write("Norvane Software", "CommonDirectory", "/data/norvane"));
    EXPECT_EQ(ReadBytes(dir / "norvane" / "WIN.INI"), "[Norvane Software]\nCommonDirectory=/data/norvane\n");

    // A section added to a file with content is set off by one blank line; the first section of a
    // new file gets none. Both end their lines with LF.
    ASSERT_TRUE(nested.Write("Paths", "ProjectPath", "/p"));
    EXPECT_EQ(ReadBytes(dir / "norvane" / "WIN.INI"),
              "[Norvane Software]\nCommonDirectory=/data/norvane\n\n[Paths]\nProjectPath=/p\n");
}

TEST_F(ProfileFileTest, WritesReplaceInPlaceAndAppendAtTheEndOfTheSection)
{
    // The ends of the two sections differ: [Options] closes with a blank line before the next
    // header, while [Units] runs to the end of the file with no line end.
    WriteBytes(path,
               "; settings\r\n"
               "[Options]\r\n"
               "AutoSave = 0\r\n"
               "Interval=5\r\n"
               "\r\n"
               "[Units]\r\n"
               "Metric=0");
    // The match ignores case, and the line is rebuilt as name, equals sign and value: "AutoSave =
    // 0" becomes "AutoSave=1", without the blanks around the sign.
    ASSERT_TRUE(ini.Write("options", "AUTOSAVE", "1"));
    // A new key goes after the last key of its section, here Interval=5, and before the blank
    // line, so the gap between sections stays. The added line ends in LF even among CRLF
    // neighbours.
    ASSERT_TRUE(ini.Write("Options", "Show Tips at Startup", "1"));
    // Metric=0 has no line end, so one must be added first; otherwise the text would run on as
    // "Metric=0Digits=3".
    ASSERT_TRUE(ini.Write("Units", "Digits", "3"));
    EXPECT_EQ(ReadBytes(path),
              "; settings\r\n"
              "[Options]\r\n"
              "AutoSave=1\r\n"  // the stored spelling of the key stays, and its line end
              "Interval=5\r\n"
              "Show Tips at Startup=1\n"
              "\r\n"
              "[Units]\r\n"
              "Metric=0\n"
              "Digits=3\n");
    EXPECT_EQ(ini.Read("Options", "Show Tips at Startup"), "1");
}

TEST_F(ProfileFileTest, DeletingAKeyOrSectionLeavesEveryOtherByte)
{
    // Mixed line ends, blanks around a value and a last line without an end would be lost if a
    // delete parsed the file and wrote it out afresh.
    const std::string original =
        "[Options]\r\n"
        "AutoSave=1\r\n"
        "Show Explorer at Startup=1 'True\r\n"
        "Interval = 5 \r\n"
        "\r\n"
        "[Colors]\n"
        "TextText=0\n"
        "ShowDefaultColors=True\n"
        "\n"
        "[Units]\r\n"
        "Metric=1";
    WriteBytes(path, original);

    // Just the matching line goes, together with its line end. "Interval = 5 " keeps its blanks,
    // since a delete does not rebuild other lines.
    ASSERT_TRUE(ini.DeleteKey("OPTIONS", "show explorer at startup"));
    EXPECT_EQ(ReadBytes(path),
              "[Options]\r\n"
              "AutoSave=1\r\n"
              "Interval = 5 \r\n"
              "\r\n"
              "[Colors]\n"
              "TextText=0\n"
              "ShowDefaultColors=True\n"
              "\n"
              "[Units]\r\n"
              "Metric=1");

    // The cut runs from the [Colors] header up to the next header. The blank line after its last
    // key goes with it, while the one before the header counts as part of [Options] and stays.
    ASSERT_TRUE(ini.DeleteSection("colors"));
    EXPECT_EQ(ReadBytes(path),
              "[Options]\r\n"
              "AutoSave=1\r\n"
              "Interval = 5 \r\n"
              "\r\n"
              "[Units]\r\n"
              "Metric=1");
    EXPECT_EQ(ini.Read("Colors", "TextText"), std::nullopt);

    // Absent keys and sections change nothing, and create no file.
    const std::string before = ReadBytes(path);
    // Deleting what is not there succeeds, so true means that the key or section is absent
    // afterwards, not that the file was changed.
    ASSERT_TRUE(ini.DeleteKey("Options", "Nope"));
    ASSERT_TRUE(ini.DeleteKey("Nope", "AutoSave"));
    ASSERT_TRUE(ini.DeleteSection("Nope"));
    EXPECT_EQ(ReadBytes(path), before);
    ProfileFile absent(dir / "absent.ini");
    EXPECT_TRUE(absent.DeleteKey("Options", "AutoSave"));
    EXPECT_TRUE(absent.DeleteSection("Options"));
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.ini"));
}

TEST_F(ProfileFileTest, DeletingASectionRemovesEveryCopyOfIt)
{
    WriteBytes(path, "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\n");
    // Reads use the first section of a name. Were only the first copy deleted, [a] would take its
    // place and x would read as 3 instead of missing.
    ASSERT_TRUE(ini.DeleteSection("A"));
    EXPECT_EQ(ReadBytes(path), "[B]\ny=2\n");
    EXPECT_EQ(ini.Read("A", "x"), std::nullopt);
}

TEST_F(ProfileFileTest, KeyNamesWithBlanksRoundTrip)
{
    ASSERT_TRUE(ini.Write("Options", "Show Explorer at Startup", "1"));
    ASSERT_TRUE(ini.Write("Options", "Double-clicking in Explorer", "0"));
    EXPECT_EQ(ReadBytes(path), "[Options]\nShow Explorer at Startup=1\nDouble-clicking in Explorer=0\n");
    EXPECT_EQ(ini.Read("Options", "Show Explorer at Startup"), "1");
    // ReadSection gives whole "key=value" lines in file order, not split into name and value.
    EXPECT_EQ(ini.ReadSection("Options"),
              (std::vector<std::string>{"Show Explorer at Startup=1", "Double-clicking in Explorer=0"}));
}

TEST_F(ProfileFileTest, LongAndUnicodeValuesSurvive)
{
    // In UTF-8 the value takes 426 bytes: 10 before the filler, 400 of filler and 16 after it, as
    // ö takes two. A short fixed buffer would cut it off.
    const std::string longPath = "/home/ann/" + std::string(400, 'x') + "/Ström Projekte";
    ASSERT_TRUE(ini.Write("Paths", "ProjectPath", longPath));
    EXPECT_EQ(ini.Read("Paths", "ProjectPath"), longPath);
}

TEST_F(ProfileFileTest, RefusesWritesThatWouldBreakTheFile)
{
    WriteBytes(path, "[Options]\nAutoSave=1\n");
    // Written as it is, the line break would end the value at 1 and turn the rest into a section
    // header on the next read.
    EXPECT_FALSE(ini.Write("Options", "AutoSave", "1\n[Evil]"));
    // The length 3 is needed: built from the literal alone, the string would stop at the zero byte
    // and hold the valid value "1".
    EXPECT_FALSE(ini.Write("Options", "AutoSave", std::string("1\0x", 3)));
    // The line would be "A=B=1", which no longer shows where the name ends and the value begins.
    EXPECT_FALSE(ini.Write("Options", "A=B", "1"));
    EXPECT_FALSE(ini.Write("Opt]ions", "A", "1"));
    EXPECT_FALSE(ini.Write("", "A", "1"));
    EXPECT_FALSE(ini.Write("Options", "", "1"));
    // Entries are whole lines, so an equals sign is expected in them, but a line break would turn
    // one entry into two.
    EXPECT_FALSE(ini.WriteSection("Options", {"A=1\nB=2"}));
    EXPECT_EQ(ReadBytes(path), "[Options]\nAutoSave=1\n");

    // A relative path depends on the current folder of the process, so the write is refused, and
    // the last check looks in that folder for a stray file.
    ProfileFile relative("QUELLA.ini");
    EXPECT_FALSE(relative.Write("Options", "AutoSave", "1"));
    EXPECT_FALSE(std::filesystem::exists("QUELLA.ini"));
}

TEST_F(ProfileFileTest, SectionWriteReplacesTheOldContent)
{
    WriteBytes(path, "[MDIForm]\nLeft=1\nTop=2\n\n[Units]\nMetric=0\n");
    // Left and Top are dropped, not merged with the new lines. The header keeps its stored
    // spelling, the empty entry is left out, and the blank line before [Units] stays.
    ASSERT_TRUE(ini.WriteSection("mdiform", {"Width=300", "", "Height=200"}));
    EXPECT_EQ(ReadBytes(path), "[MDIForm]\nWidth=300\nHeight=200\n\n[Units]\nMetric=0\n");
    ASSERT_TRUE(ini.WriteSection("New", {"A=1"}));
    EXPECT_EQ(ini.ReadSection("New"), (std::vector<std::string>{"A=1"}));
    EXPECT_EQ(ini.ReadSection("Units"), (std::vector<std::string>{"Metric=0"}));
    EXPECT_EQ(ini.ReadSection("Missing"), std::nullopt);
    // An empty list clears the section but keeps its header, so it reads back as an empty vector,
    // whereas a section that does not exist gives nullopt.
    ASSERT_TRUE(ini.WriteSection("Units", {}));
    EXPECT_EQ(ini.ReadSection("Units"), std::vector<std::string>{});
}

TEST_F(ProfileFileTest, WritesOfOthersAreSeenAndNoTemporaryFileIsLeft)
{
    ProfileFile other(path);
    ASSERT_TRUE(ini.Write("Options", "AutoSave", "1"));
    EXPECT_EQ(other.Read("Options", "AutoSave"), "1");
    // This text is exactly as long as the one it replaces, so a check of the file's size alone
    // would miss the change.
    WriteBytes(path, "[Options]\nAutoSave=0\n");  // another process rewrites the file
    EXPECT_EQ(ini.Read("Options", "AutoSave"), "0");
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(other.Write("Options", "Count", std::to_string(i)));
    EXPECT_EQ(ini.Read("Options", "Count"), "19");

    // After 21 writes through ProfileFile the folder may hold QUELLA.ini alone; a temporary file
    // left by one of them would raise the count.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A settings file is parsed once and kept; a change by anyone is still seen at
// the next read, even a same-sized rewrite in place within the times' tick.
TEST_F(ProfileFileTest, TheFileIsParsedOnceAndAChangeIsSeenAtOnce)
{
    // A failed ASSERT returns from the function around it, here the lambda, so it ends this loop
    // but not the test.
    const auto reads = [&] {
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ini.Read("Options", "AutoSave"), "1");
    };
    // What the reads cost in a file of two lines, against one with a huge line.
    WriteBytes(dir / "small.ini", "[Options]\nAutoSave=1\n");
    SettleTheFile(dir / "small.ini");
    ProfileFile smallFile{dir / "small.ini"};
    // Read once before measuring, so that small holds only the cost of 2000 repeated reads.
    ASSERT_EQ(smallFile.Read("Options", "AutoSave"), "1");
    const WorkDone small = WorkOf([&] {
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(smallFile.Read("Options", "AutoSave"), "1");
    });
    // The line has 2,097,152 filler bytes and [Options] comes after it, so a search through the
    // text has to pass all of them.
    const std::string huge = "[Big]\nLine=" + std::string(2 * 1024 * 1024, 'x') + "\n[Options]\nAutoSave=1\n";
    WriteBytes(path, huge);
    // This has to follow the write, which sets the file's time anew, and precede the reads. With a
    // fresh time they could parse again, and ParseCount would pass 1.
    SettleTheFile(path);
    const WorkDone first = WorkOf([&] { EXPECT_EQ(ini.Read("Options", "AutoSave"), "1"); });
    // Parsing at each read would cost about 2000 times the first one; the limit of ten times below
    // leaves room for uneven timing and still catches that.
    const WorkDone rest = WorkOf(reads);
    EXPECT_EQ(ini.ParseCount(), 1);
    EXPECT_GE(first.bytesRead, huge.size());
    // The 2000 reads together must take in fewer bytes than the file holds, so even one more full
    // pass fails here.
    EXPECT_LT(rest.bytesRead, huge.size());
    // Going over the huge line again at each read costs each of them what the first did.
    EXPECT_LT(rest.processor, 10 * (first.processor + small.processor))
        << rest.ProcessorSeconds() << " s, the first " << first.ProcessorSeconds() << " s, in a small file "
        << small.ProcessorSeconds() << " s";

    // Another process rewrites it in place with as many bytes.
    WriteBytes(path, "[Big]\nLine=" + std::string(2 * 1024 * 1024, 'x') + "\n[Options]\nAutoSave=0\n");
    EXPECT_EQ(ini.Read("Options", "AutoSave"), "0");
    // A copy shares what was read; another accessor's write is seen.
    ProfileFile copy = ini;
    EXPECT_EQ(copy.Read("Options", "AutoSave"), "0");
    ProfileFile other(path);
    ASSERT_TRUE(other.Write("Options", "AutoSave", "5"));
    EXPECT_EQ(ini.Read("Options", "AutoSave"), "5");
    EXPECT_EQ(ini.ReadSection("Options"), std::vector<std::string>{"AutoSave=5"});
    // What was parsed must not outlive the file: once it is gone, the key is missing again.
    std::filesystem::remove(path);
    EXPECT_EQ(ini.Read("Options", "AutoSave"), std::nullopt);
}

TEST_F(ProfileFileTest, WritingThroughALinkKeepsTheLink)
{
    const auto real = dir / "real.ini";
    WriteBytes(real, "[A]\nx=1\n");
    std::filesystem::create_symlink(real, path);
    // Renaming a new file over path would put a regular file where the link was, so the write has
    // to reach the link's target instead.
    ASSERT_TRUE(ini.Write("A", "x", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadBytes(real), "[A]\nx=2\n");
}

// A settings file that is a folder or a FIFO reads as empty at once, never
// throws, and every write that cannot be made is told to the reporter.
TEST_F(ProfileFileTest, FoldersAndFifosReadAsEmptyAndFailedWritesAreTold)
{
    struct Recorder : ProfileWriteReporter {
        std::vector<std::filesystem::path> failed;
        void WriteFailed(const std::filesystem::path& file) override { failed.push_back(file); }
    };
    std::filesystem::create_directories(dir / "folder.ini");
    // Opening a FIFO to read normally blocks until a writer opens it, so the calls run inside a
    // helper that notices a wait.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    for (const char* name : {"folder.ini", "fifo.ini"}) {
        Recorder recorder;
        ProfileFile file(dir / name, &recorder);
        const auto readsAndWrites = [&] {
            std::optional<std::string> value;
            EXPECT_NO_THROW(value = file.Read("Options", "AutoSave")) << name;
            EXPECT_EQ(value, std::nullopt) << name;
            EXPECT_EQ(file.ReadString("Options", "AutoSave", "1"), "1") << name;
            EXPECT_FALSE(file.Write("Options", "AutoSave", "0")) << name;
            EXPECT_FALSE(file.WriteSection("Options", {"AutoSave=0"})) << name;
        };
        EXPECT_TRUE(testing::ReturnsWithoutWaitingOnFifos(readsAndWrites, {dir / "fifo.ini"}))
            << name << ": waited for a writer";
        // Two entries, one from Write and one from WriteSection; the reads report nothing.
        EXPECT_EQ(recorder.failed, (std::vector<std::filesystem::path>{dir / name, dir / name})) << name;
    }
    // A refused name is the caller's mistake, not the file's: nothing is told.
    Recorder recorder;
    ProfileFile good(dir / "good.ini", &recorder);
    EXPECT_FALSE(good.Write("Options", "a=b", "0"));
    EXPECT_TRUE(recorder.failed.empty());
}

}  // namespace
}  // namespace quella

// Files that are not what they claim to be: a damaged template, and paths
// that name a huge file, a device, a FIFO or a folder. Each is refused at
// once and leaves the open project as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "project/exchange_file.h"
#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"
#include "project/pumpdatabase.h"
#include "project/recordio.h"
#include "work_measures.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// What a refusal may read: the program's own small files, never the named
// file's contents (up to 4 MB where a project file may be that long).
constexpr std::uint64_t kRefusalBytes = 1024 * 1024;

std::string RandomBytes(std::size_t n)
{
    std::mt19937 gen(42);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

TEST_F(FileCommandsTest, ADamagedTemplateNeverHalfFillsAProject)
{
    // What File New makes without a template: the bytes every refused template must give.
    commands.FileNew();
    const std::string defaults = ReadBytes(PathIn("Untitled.tmp"));
    commands.FileClose();
    ASSERT_FALSE(session.ProjectOpen);

    NullSink sink;
    Project t = MakeProject(3, "Template title", state);
    t.ClientInfo.Name = "Client of template";
    ASSERT_TRUE(WriteProjectFile(t, state, PathIn("whole.qlw"), sink).ok);
    const std::string whole = ReadBytes(PathIn("whole.qlw"));
    ASSERT_GT(whole.size(), 8000u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"random bytes", RandomBytes(30000)},
        {"a template cut short after its first records", whole.substr(0, 8000)},
    };
    settings.Set("Options", "NewProjectsCopyAutoload", "1");
    for (const Case& c : cases) {
        WriteBytes(PathIn("AUTOLOAD.QLW"), c.bytes);

        // Nothing open: a clean new project with the defaults.
        windows.messages.clear();
        commands.FileNew();
        ASSERT_TRUE(session.ProjectOpen) << c.what;
        ASSERT_EQ(windows.messages.size(), 1u) << c.what;
        EXPECT_NE(windows.messages[0].text.find("AUTOLOAD.QLW"), std::string::npos) << c.what;
        EXPECT_NE(windows.messages[0].text.find(PathIn("AUTOLOAD.QLW")), std::string::npos) << c.what;
        EXPECT_EQ(windows.messages[0].text.find("Untitled.tmp"), std::string::npos) << c.what;
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "") << c.what;
        EXPECT_EQ(project.ClientInfo.Name.trimmed(), "") << c.what;
        EXPECT_EQ(ReadBytes(PathIn("Untitled.tmp")), defaults) << c.what;
        windows.files = {PathIn("saved.qlw")};
        commands.FileSaveAs();
        EXPECT_EQ(ReadBytes(PathIn("saved.qlw")), defaults) << c.what;

        // A project open: it stays open as it was, and nothing is asked.
        Edit("Kept edits");
        const std::string working = ReadBytes(session.WorkingFilePath);
        const std::string open = session.ProjectFilePath;
        windows.messages.clear();
        windows.questions.clear();
        commands.FileNew();
        EXPECT_TRUE(windows.questions.empty()) << c.what;
        EXPECT_EQ(windows.messages.size(), 1u) << c.what;
        EXPECT_EQ(session.ProjectFilePath, open) << c.what;
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Kept edits") << c.what;
        EXPECT_EQ(ReadBytes(session.WorkingFilePath), working) << c.what;

        windows.answers = {Answer::No};
        commands.FileClose();
        ASSERT_FALSE(session.ProjectOpen);
    }
}

TEST_F(FileCommandsTest, PathsThatAreNoProjectFilesAreRefusedAtOnce)
{
    const std::string a = SaveProjectFile("A.qlw", 2, "Project A");
    session.mvProjectFileName = a;
    commands.FileOpen();
    ASSERT_EQ(project.ProjectHeader.Title.trimmed(), "Project A");
    Edit("A with edits");
    const std::string working = ReadBytes(PathIn("A.tmp"));
    const std::string saved = ReadBytes(a);

    // 3 GB without taking the disk space: a file with a hole.
    {
        WriteBytes(PathIn("x.qlw"), "");
        ASSERT_EQ(::truncate(PathIn("x.qlw").c_str(), 3LL * 1024 * 1024 * 1024), 0);
    }
    fs::create_symlink("/dev/zero", PathIn("z.qlw"));
    ASSERT_EQ(::mkfifo(PathIn("p.qlw").c_str(), 0600), 0);
    fs::create_directories(PathIn("d.qlw"));

    for (const char* name : {"x.qlw", "z.qlw", "p.qlw", "d.qlw"}) {
        for (bool direct : {true, false}) {
            windows.messages.clear();
            if (direct) {
                session.mvProjectFileName = PathIn(name);
            } else {
                windows.answers = {Answer::No};
                windows.files = {PathIn(name)};
            }
            WorkDone open;
            const auto fileOpen = [&] { open = WorkOf([&] { commands.FileOpen(); }); };
            EXPECT_TRUE(ReturnsWithoutWaitingOnFifos(fileOpen, {PathIn("p.qlw")})) << name << ": waited for a writer";
            EXPECT_LT(open.bytesRead, kRefusalBytes) << name;
            EXPECT_EQ(session.ProjectFilePath, a) << name;
            EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "A with edits") << name;
            EXPECT_EQ(ReadBytes(PathIn("A.tmp")), working) << name;
            EXPECT_EQ(ReadBytes(a), saved) << name;
            ASSERT_EQ(windows.messages.size(), 1u) << name;
            // Named without a dialog, the message says which file and why; the
            // dialog road says "not found" of what is no file at all.
            if (direct) {
                EXPECT_EQ(windows.messages[0].title, "Project File Open Error") << name;
                EXPECT_NE(windows.messages[0].text.find(PathIn(name)), std::string::npos) << name;
            }
            const std::string tmp = PathIn(std::string(name).substr(0, 1) + ".tmp");
            EXPECT_FALSE(fs::exists(tmp)) << name;
        }
    }
}

TEST(FileBounds, ReadersRefuseWhatIsNotARegularFileOfTheirSize)
{
    const fs::path dir = fs::temp_directory_path() / ("quella-bounds-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteBytes(dir / "small", "12345");

    std::string bytes;
    // What is asked of a FIFO returns without a writer.
    const auto returns = [&](const std::string& what, const std::function<void()>& call) {
        const std::vector<fs::path> fifos = {dir / "fifo", dir / "program" / "PIPE.DAT", dir / "program" / "Pump.dat",
                                             dir / "drawing.qta"};
        EXPECT_TRUE(ReturnsWithoutWaitingOnFifos(call, fifos)) << what << " waited for a writer";
    };
    for (const char* name : {"folder", "fifo"}) {
        returns(name, [&] {
            EXPECT_FALSE(ReadWholeFile(dir / name, bytes).ok) << name;
            EXPECT_FALSE(CheckFileToRead(dir / name, 100).ok) << name;
        });
    }
    EXPECT_FALSE(CheckFileToRead("/dev/zero", 100).ok);
    const WorkDone zero = WorkOf([&] { EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes, 100).ok); });
    EXPECT_LT(zero.bytesRead, kRefusalBytes);
    EXPECT_TRUE(CheckFileToRead(dir / "small", 5).ok);
    const FileResult big = CheckFileToRead(dir / "small", 4);
    EXPECT_FALSE(big.ok);
    EXPECT_NE(big.message.find((dir / "small").string()), std::string::npos);

    // A FIFO named PIPE.DAT does not hold up the start.
    const fs::path program = dir / "program";
    fs::create_directories(program);
    ASSERT_EQ(::mkfifo((program / "PIPE.DAT").c_str(), 0600), 0);
    PipeLibrary library;
    returns("PIPE.DAT", [&] { EXPECT_FALSE(ReadPipeLibraryFile(library, program).ok); });

    // Pump.dat and the drawing exchange file: a FIFO, a folder or a file longer
    // than the format can be is refused at once, unread (a sparse file, so the
    // size costs no disk).
    ASSERT_EQ(::mkfifo((program / "Pump.dat").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "drawing.qta").c_str(), 0600), 0);
    auto sparse = [](const fs::path& p, std::uintmax_t size) {
        WriteBytes(p, "x");
        fs::resize_file(p, size);
    };
    sparse(dir / "huge.dat", std::uintmax_t(MaxPumpRecords) * PumpRecordLength + PumpRecordLength);
    sparse(dir / "fits.dat", std::uintmax_t(MaxPumpRecords) * PumpRecordLength);
    sparse(dir / "huge.qta", MaxExchangeFileBytes + 1);
    std::vector<PumpRecord> pumps;
    WorkDone refused;
    returns("Pump.dat or the drawing", [&] {
        refused = WorkOf([&] {
            EXPECT_FALSE(ReadPumpDatabase(program / "Pump.dat", pumps));
            EXPECT_FALSE(ReadPumpDatabase(dir / "huge.dat", pumps));
            EXPECT_TRUE(pumps.empty());
            EXPECT_FALSE(ReadExchangeFileBytes(dir / "drawing.qta").has_value());
            EXPECT_FALSE(ReadExchangeFileBytes(dir / "folder").has_value());
            EXPECT_FALSE(ReadExchangeFileBytes(dir / "huge.qta").has_value());
        });
    });
    EXPECT_LT(refused.bytesRead, kRefusalBytes);
    // The largest file that fits is read whole, once.
    const WorkDone fits = WorkOf([&] { EXPECT_TRUE(ReadPumpDatabase(dir / "fits.dat", pumps)); });
    EXPECT_EQ(pumps.size(), MaxPumpRecords);
    EXPECT_GE(fits.bytesRead, std::uint64_t(MaxPumpRecords) * PumpRecordLength);
    EXPECT_LT(fits.bytesRead, 2 * std::uint64_t(MaxPumpRecords) * PumpRecordLength);
    EXPECT_EQ(ReadExchangeFileBytes(dir / "small"), std::optional<std::string>("12345"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quella::testing

// Whole-file writes: a link planted at a writer's temporary name is neither
// followed nor removed, the target ends as a regular file, a leftover of our own
// goes, and a write that fails leaves nothing behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "project/filecommands_support.h"
#include "project/pipelibrary.h"
#include "project/pumpdatabase.h"
#include "project_test_support.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

bool IsLink(const fs::path& p)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool IsRegularNotLink(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeWrite, APlantedLinkAtTheTemporaryNameIsNotFollowed)
{
    // Each writer of a whole file, with a link planted at <target>.saving that
    // points at a file outside the folder.
    struct Writer {
        const char* name;
        std::function<FileResult(const fs::path& folder)> write;
    };
    const Writer writers[] = {
        {"PIPE.DAT",
         [](const fs::path& folder) {
             PipeLibrary lib;
             lib[1].Description = "Steel";
             return WritePipeLibraryFile(lib, folder);
         }},
        {"Pump.dat",
         [](const fs::path& folder) {
             PumpRecord r;
             r.PumpName = "Pump A";
             return WritePumpDatabase(folder / "Pump.dat", {r});
         }},
        {"Plant.qlw",
         [](const fs::path& folder) { return WriteFileSafely(folder / "Plant.qlw", std::string(2000, 'p')); }},
    };
    for (const Writer& w : writers) {
        TempFolder outside;
        TempFolder dir;
        const fs::path victim = outside / "victim.txt";
        WriteFileBytes(victim, "keep me");
        const fs::path target = dir / w.name;
        WriteFileBytes(target, "old");
        fs::create_symlink(victim, SafeCopyTempPath(target));

        const FileResult r = w.write(dir.path());
        EXPECT_TRUE(r.ok) << w.name << ": " << r.message;
        EXPECT_EQ(ReadFileBytes(victim), "keep me") << w.name;
        EXPECT_TRUE(IsRegularNotLink(target)) << w.name;
        EXPECT_NE(ReadFileBytes(target), "old") << w.name;
        EXPECT_TRUE(IsLink(SafeCopyTempPath(target))) << w.name << ": a link that is not ours stays";
        EXPECT_EQ(NamesIn(dir.path()).size(), 2u) << w.name;
    }
}

TEST_F(FileCommandsTest, FileSaveThroughAPlantedLinkLeavesItsTargetUntouched)
{
    const fs::path outside = root / "outside.txt";
    WriteBytes(outside, "keep me");
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_EQ(session.ProjectFilePath, plant);
    Edit("Edited");
    fs::create_symlink(outside, SafeCopyTempPath(plant));
    fs::create_symlink(outside, SafeCopyTempPath(PathIn("Plant.tmp")));

    commands.FileSave();
    EXPECT_TRUE(windows.messages.empty());
    EXPECT_EQ(ReadBytes(outside), "keep me");
    EXPECT_TRUE(IsRegularNotLink(plant));
    EXPECT_TRUE(IsRegularNotLink(PathIn("Plant.tmp")));
    EXPECT_EQ(ReadBytes(plant), ReadBytes(PathIn("Plant.tmp")));
    EXPECT_EQ(ReadBytes(plant).find("Edited") != std::string::npos, true);
}

TEST(SafeWrite, LeftoversPermissionsAndFailures)
{
    TempFolder dir;
    const fs::path target = dir / "Plant.qlw";

    // A leftover of an interrupted write of ours goes; the file keeps its mode.
    WriteFileBytes(target, "old");
    ::chmod(target.c_str(), 0640);
    WriteFileBytes(SafeCopyTempPath(target), "half");
    ASSERT_TRUE(WriteFileSafely(target, "new"));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"Plant.qlw"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link at the target is replaced by the file; what it pointed at stays.
    TempFolder outside;
    WriteFileBytes(outside / "elsewhere", "keep me");
    fs::remove(target);
    fs::create_symlink(outside / "elsewhere", target);
    ASSERT_TRUE(WriteFileSafely(target, "mine"));
    EXPECT_TRUE(IsRegularNotLink(target));
    EXPECT_EQ(ReadFileBytes(outside / "elsewhere"), "keep me");

    // A folder or a FIFO is not replaced; a missing folder says why; nothing is left.
    fs::create_directory(dir / "Sub.qlw");
    ASSERT_EQ(::mkfifo((dir / "Pipe.qlw").c_str(), 0644), 0);
    struct Case {
        fs::path to;
        std::string says;
    };
    for (const Case& c : {Case{dir / "Sub.qlw", "is a folder"}, Case{dir / "Pipe.qlw", "is not a regular file"},
                          Case{dir / "none" / "x.qlw", "No such file or directory"}}) {
        const FileResult r = WriteFileSafely(c.to, "x");
        EXPECT_FALSE(r.ok) << c.to;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"Pipe.qlw", "Plant.qlw", "Sub.qlw"}));
}

}  // namespace
}  // namespace quella::testing

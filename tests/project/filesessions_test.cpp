// Long scripted sessions against the rule that a saved project is never lost:
// whatever the user answers, whatever fails and wherever the program is killed,
// every .qlw holds a whole project as it was last saved.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> ProjectFiles(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".qlw") out[e.path().string()] = ReadBytes(e.path());
    return out;
}

std::optional<std::string> TitleOf(const std::string& path)
{
    Project p;
    ProgramState st;
    CollectingMessageSink sink;
    if (!ReadProjectFile(p, st, path, sink)) return std::nullopt;
    return p.ProjectHeader.Title.trimmed();
}

bool IsUntitledPathForTest(const std::string& path) { return GetFileNamePart(path) == "Untitled.hid"; }

TEST_F(FileCommandsTest, RandomSessionsNeverLeaveAProjectFileWithLessThanItsLastSave)
{
    SaveProjectFile("A.qlw", 2, "A0");
    SaveProjectFile("B.qlw", 3, "B0");
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const Answer answers[] = {Answer::Yes, Answer::No, Answer::Cancel};
    const char* names[] = {"A.qlw", "B.qlw", "C", "Missing.qlw"};
    int edits = 0;
    int writtenFiles = 0;
    int failedSaves = 0;

    for (int step = 0; step < 400; ++step) {
        windows.answers.clear();
        windows.files.clear();
        windows.recoveries.clear();
        windows.messages.clear();
        for (int i = 0; i < 4; ++i) {
            windows.answers.push_back(answers[pick(3)]);
            if (pick(4) == 0)
                windows.files.push_back(std::nullopt);
            else
                windows.files.push_back(PathIn(names[pick(4)]));
            windows.recoveries.push_back(static_cast<RecoveryChoice>(pick(3)));
        }
        if (pick(5) == 0 && session.ProjectOpen && !IsUntitledPathForTest(session.ProjectFilePath)) {
            // The next copy over the open project's file meets a full disk.
            fullDiskOnce.insert(session.ProjectFilePath);
        }

        const auto before = ProjectFiles(root / "Projects");
        const std::string titleBefore = project.ProjectHeader.Title.trimmed();
        const std::string openBefore = session.ProjectOpen ? session.ProjectFilePath : "";
        const int action = pick(8);
        switch (action) {
        case 0: commands.FileNew(); break;
        case 1:
        case 2:
            if (session.ProjectOpen) Edit("E" + std::to_string(++edits));
            break;
        case 3: commands.FileSave(); break;
        case 4: commands.FileSaveAs(); break;
        case 5: commands.FileOpen(); break;
        case 6: commands.FileClose(); break;
        default:
            settings.Set("Options", "AutoSave", "1");
            settings.Set("Options", "AutoSaveInterval", "1");
            commands.AutoSaveTick();
            break;
        }
        const auto after = ProjectFiles(root / "Projects");

        for (const auto& [path, bytes] : after) {
            auto old = before.find(path);
            if (old != before.end() && old->second == bytes) continue;
            // A project file was written: it is whole and holds the project as
            // it stood when the user saved it.
            const auto title = TitleOf(path);
            ASSERT_TRUE(title) << "step " << step << " action " << action << " left " << path << " unreadable";
            EXPECT_EQ(*title, titleBefore) << "step " << step << " action " << action << " " << path;
            EXPECT_TRUE(action == 3 || action == 4 || action == 5 || action == 0 || action == 6) << action;
            ++writtenFiles;
        }
        for (const auto& [path, bytes] : before)
            ASSERT_TRUE(after.count(path)) << "step " << step << " deleted " << path;
        // The open project is always whole: it has its working copy on disk, or
        // it is the project the command started with.
        if (session.ProjectOpen && openBefore == session.ProjectFilePath && !session.WorkingFilePath.empty()) {
            EXPECT_TRUE(FileExists(session.WorkingFilePath)) << "step " << step << " action " << action;
        }
        for (const auto& m : windows.messages) failedSaves += m.title == "Saving Project File Error";
        EXPECT_FALSE(session.SaveCancelled);
        EXPECT_FALSE(commands.CommandRunning());
    }
    // The session went through both saves and failed saves.
    EXPECT_GT(writtenFiles, 20);
    EXPECT_GT(failedSaves, 3);
}

TEST_F(FileCommandsTest, KilledWhileSavingLeavesTheLastSavedOrTheNewProjectWhole)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 400, "T0");
    int saves = 0;
    for (int round = 0; round < 6; ++round) {
        // The child says when its first save is done, so a slow machine still kills it mid-work.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Save again and again with growing and shrinking networks until killed.
            Project p;
            ProgramState st;
            ProjectSession se;
            se.ProjectFolder = session.ProjectFolder;
            MemorySettings set;
            ScriptedWindows win;
            FileCommands cmd(p, st, se, set, win);
            se.mvProjectFileName = plant;
            win.recoveries = {RecoveryChoice::OpenSavedVersion};
            cmd.FileOpen();
            for (int i = 1;; ++i) {
                p.ProjectHeader.Title = "T" + std::to_string(i);
                p.PipeCount = static_cast<std::int16_t>(i % 2 ? 900 : 10);
                for (int r = 1; r <= p.PipeCount; ++r) {
                    p.PipeDataRows[static_cast<std::size_t>(r)].BegNode = std::to_string(r);
                    p.PipeDataRows[static_cast<std::size_t>(r)].EndNode = std::to_string(r + 1);
                }
                cmd.FileSave();
                if (i == 1) {
                    const char done = 1;
                    (void)!::write(ready[1], &done, 1);
                    ::close(ready[1]);
                }
            }
        }
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        ASSERT_EQ(::poll(&wait, 1, 60000), 1) << "round " << round << ": the child never saved";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto title = TitleOf(plant);
        ASSERT_TRUE(title) << "round " << round;
        ASSERT_EQ(title->front(), 'T');
        Project p;
        ProgramState st;
        CollectingMessageSink sink;
        ASSERT_TRUE(ReadProjectFile(p, st, plant, sink).ok);
        const int n = std::stoi(title->substr(1));
        if (n > 0) {
            EXPECT_EQ(p.PipeCount, n % 2 ? 900 : 10) << *title;
        }
        saves = std::max(saves, n);
    }
    EXPECT_GT(saves, 0);  // the child did save before it was killed
}

}  // namespace
}  // namespace quella::testing

// A program killed while it saves or writes its working copy: the recommended
// recovery afterwards leaves the project file one whole save, never the rows of
// one save with the rest of another.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

// Version k of the project: a title, a pipe count and lengths that all say k.
int PipesOf(int k) { return 2 + (k * 7) % 41; }

void MakeVersion(Project& p, int k)
{
    p.ProjectHeader.Title = "S" + std::to_string(k);
    const int n = PipesOf(k);
    for (int i = 1; i <= MaxPipes; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        r.BegNode = i <= n ? std::to_string(i) : "";
        r.EndNode = i <= n ? std::to_string(i + 1) : "";
        r.Active = i <= n ? -1 : 0;
        r.Length = i <= n ? static_cast<float>(k) : 0;
    }
    p.PipeCount = static_cast<std::int16_t>(n);
}

// The version the file holds whole, or -1 for a file that is none of them.
int WholeVersionIn(const std::string& path, const ProgramState& state)
{
    Project p;
    ProgramState st = state;
    CollectingMessageSink sink;
    if (!ReadProjectFile(p, st, path, sink)) return -1;
    const std::string title = p.ProjectHeader.Title.trimmed();
    if (title.size() < 2 || title[0] != 'S') return -1;
    const int k = std::stoi(title.substr(1));
    if (p.PipeCount != PipesOf(k)) return -1;
    for (int i = 1; i <= p.PipeCount; ++i)
        if (p.PipeDataRows[static_cast<std::size_t>(i)].Length != static_cast<float>(k)) return -1;
    Project expected;
    SetNewProjectDefaults(expected, state);
    MakeVersion(expected, k);
    const auto bytes = EncodeProjectFile(expected, state);
    if (!bytes || ReadBytes(path).size() != bytes->size()) return -1;
    return k;
}

TEST_F(FileCommandsTest, KilledWhileSavingTheRecoveryLeavesOneWholeSave)
{
    const std::string plant = PathIn("Plant.qlw");
    {
        ProgramRun first(Folder());
        SetNewProjectDefaults(first.project, first.state);
        MakeVersion(first.project, 0);
        CollectingMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(first.project, first.state, plant, sink));
    }
    std::mt19937 rng(4711);
    int version = 1;
    int recoveredAfterEdits = 0;
    for (int kill = 0; kill < 300; ++kill) {
        // Every fourth kill falls once the child has edits, however slowly a
        // loaded machine opens the project; the others at any moment, the
        // open's too.
        const bool afterEdits = kill % 4 == 0;
        const int from = version;
        version += 100000;  // each child's saves are told apart from the others'
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ProgramRun run(Folder());
            run.session.mvProjectFileName = plant;
            run.commands.FileOpen();  // after a kill the recommended recovery first
            for (int k = from;; ++k) {
                MakeVersion(run.project, k);
                run.commands.WriteWorkingCopy();  // what a data window does on an edit
                if (k == from) {
                    (void)!::write(ready[1], "w", 1);
                    ::close(ready[1]);
                }
                if (k % 2 == 0) run.commands.FileSave();
            }
        }
        ::close(ready[1]);
        char byte = 0;
        if (afterEdits) {
            ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "kill " << kill << ": the child never wrote";
        }
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        ProgramRun after(Folder());
        after.session.mvProjectFileName = plant;
        after.commands.FileOpen();
        if (afterEdits && !after.windows.recoveryCaptions.empty()) ++recoveredAfterEdits;
        // Opened again, the project leaves none of the killed saves' files behind.
        for (const auto& e : std::filesystem::directory_iterator(Folder()))
            ASSERT_EQ(e.path().filename().string().find(".saving"), std::string::npos)
                << "kill " << kill << ": " << e.path().filename();
        ASSERT_TRUE(after.session.ProjectOpen) << "kill " << kill;
        const int k = WholeVersionIn(plant, after.state);
        ASSERT_GE(k, 0) << "kill " << kill << ": the project file is not one whole save";
        EXPECT_EQ(after.project.ProjectHeader.Title.trimmed(), "S" + std::to_string(k)) << "kill " << kill;
    }
    // The kills among the child's writes left edits: the recovery was offered.
    EXPECT_GT(recoveredAfterEdits, 60);  // of 75
}

}  // namespace
}  // namespace quella::testing

// A working copy a crash left is offered as "the most recent inputs" only
// while the project is still the version the copy was made from (as the
// copy's lock file says, or, where it says nothing, by time). When the project
// was saved since, the dialog says who saved it and when, and its preselected
// choice keeps the saved project and puts the copy's inputs in a project file
// of their own beside it, whose name says whose they are and when.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project/recovery.h"
#include "project/workingcopylock.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

class LeftCopyVersionTest : public FileCommandsTest {
protected:
    // A session in a child process that opens Plant.qlw, runs `work` and ends
    // as a crash ends it: its working copy and lock file stay.
    void CrashedSession(const std::function<void()>& work)
    {
        ASSERT_EQ(RunInChild([&] {
                      session.mvProjectFileName = plant;
                      commands.FileOpen();
                      work();
                      return std::string(session.ProjectOpen ? "open" : "not open");
                  }),
                  "open");
        ASSERT_TRUE(fs::exists(PathIn("Plant.tmp")));
    }
    // Another program's save of Plant.qlw: a new file renamed over it.
    void SavedElsewhere(const std::string& title)
    {
        Project p = MakeProject(4, title, state);
        NullSink sink;
        ASSERT_TRUE(WriteProjectFile(p, state, plant + ".new", sink).ok);
        fs::rename(plant + ".new", plant);
    }
    // The lock file as a session before this one left it: who held it, nothing more.
    void OlderLockFile()
    {
        const std::string lock = WorkingCopyLockPath(PathIn("Plant.tmp"));
        std::string text = ReadBytes(lock);
        ASSERT_NE(text.find("\nfrom "), std::string::npos) << text;
        text.erase(text.find("\nfrom ") + 1);
        WriteBytes(lock, text);
    }
    std::vector<fs::path> KeptAside() const
    {
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.path().filename().string().rfind("Plant (unsaved inputs of ", 0) == 0) kept.push_back(e.path());
        return kept;
    }

    std::string plant;
};

// Every road by which the project may or may not have changed since the copy
// was made: the recommendation follows what the project is now, and the
// default answer never copies the copy over a newer save.
TEST_F(LeftCopyVersionTest, TheCopyIsRecommendedOnlyWhileTheProjectIsTheVersionItWasMadeFrom)
{
    const std::string me = UserNameOf(::geteuid());
    const auto crashAfterAnEdit = [&] { CrashedSession([&] { Edit("Crashed edits"); }); };
    struct Case {
        const char* what;
        std::function<void()> between;  // after the crash, before the next open
        bool savedSince;
        bool datesShowIt = true;  // the project's date is later than the copy's
    };
    const Case cases[] = {
        {"nobody saved since", crashAfterAnEdit, false},
        {"saved since by another program",
         [&] {
             crashAfterAnEdit();
             SavedElsewhere("Saved since");
         },
         true},
        {"the crashed session saved, then edited on",
         [&] {
             CrashedSession([&] {
                 Edit("Its own save");
                 commands.FileSave();
                 Edit("Crashed edits");
             });
         },
         false},
        {"an older session's lock, the project saved after the copy",
         [&] {
             crashAfterAnEdit();
             OlderLockFile();
             SavedElsewhere("Saved since");
         },
         true},
        {"an older session's lock, nothing saved since",
         [&] {
             crashAfterAnEdit();
             OlderLockFile();
         },
         false},
        // What the lock file says holds where the times mislead: a file
        // server whose clock is behind, a project file only touched.
        {"saved since on a file server whose clock is behind",
         [&] {
             crashAfterAnEdit();
             SavedElsewhere("Saved since");
             fs::last_write_time(plant, fs::last_write_time(PathIn("Plant.tmp")) - std::chrono::hours(1));
         },
         true, false},
        {"the project only touched since",
         [&] {
             crashAfterAnEdit();
             fs::last_write_time(plant, fs::last_write_time(PathIn("Plant.tmp")) + std::chrono::hours(1));
         },
         false},
        {"no lock file, the project saved after the copy",
         [&] {
             crashAfterAnEdit();
             fs::remove(WorkingCopyLockPath(PathIn("Plant.tmp")));
             SavedElsewhere("Saved since");
         },
         true},
    };
    for (const Case& c : cases) {
        plant = SaveProjectFile("Plant.qlw", 2, "Saved");
        c.between();
        const std::string savedBytes = ReadBytes(plant);
        const std::string leftBytes = ReadBytes(PathIn("Plant.tmp"));
        const auto keptBefore = KeptAside().size();

        windows.recoveryQuestions.clear();
        windows.messages.clear();
        session.mvProjectFileName = plant;
        commands.FileOpen();  // every question answered as it stands
        ASSERT_EQ(windows.recoveryQuestions.size(), 1u) << c.what;
        const RecoveryQuestion& q = windows.recoveryQuestions[0];
        EXPECT_EQ(q.caption, "Temporary File Detected:  Plant.TMP") << c.what;
        EXPECT_TRUE(windows.messages.empty()) << c.what << ": " << Joined(windows.MessageTexts());
        ASSERT_TRUE(session.ProjectOpen) << c.what;
        if (!c.savedSince) {
            EXPECT_EQ(q.savedSince, "") << c.what;
            EXPECT_EQ(q.Preselected(), RecoveryChoice::OpenWorkingCopy) << c.what;
            EXPECT_EQ(ReadBytes(plant), leftBytes) << c.what;
            EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Crashed edits") << c.what;
            EXPECT_EQ(KeptAside().size(), keptBefore) << c.what;
        } else {
            // "after" only where the dates show it.
            if (c.datesShowIt) {
                EXPECT_EQ(q.savedSince.rfind("Plant.qlw was saved by " + me + " on ", 0), 0u) << c.what << q.savedSince;
                EXPECT_NE(q.savedSince.find("after this temporary file (last written by " + me + " on "),
                          std::string::npos)
                    << c.what << ": " << q.savedSince;
            } else {
                EXPECT_EQ(q.savedSince.rfind(
                              "Plant.qlw has changed since this temporary file (last written by " + me + " on ", 0),
                          0u)
                    << c.what << ": " << q.savedSince;
                EXPECT_NE(q.savedSince.find("though its file is dated earlier (saved by " + me + " on "),
                          std::string::npos)
                    << c.what << ": " << q.savedSince;
                EXPECT_EQ(q.savedSince.find("after"), std::string::npos) << c.what << ": " << q.savedSince;
            }
            EXPECT_EQ(q.Preselected(), RecoveryChoice::KeepSavedKeepCopyAside) << c.what;
            // The saved project stays and is open; the copy's inputs are kept,
            // under a name no earlier file had.
            EXPECT_EQ(ReadBytes(plant), savedBytes) << c.what;
            EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Saved since") << c.what;
            EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), savedBytes) << c.what;
            ASSERT_EQ(KeptAside().size(), keptBefore + 1) << c.what;
            EXPECT_EQ(q.keptAs.rfind(PathIn("Plant (unsaved inputs of " + me + ", "), 0), 0u) << q.keptAs;
            EXPECT_EQ(ReadBytes(q.keptAs), leftBytes) << c.what;
        }
        windows.answers = {Answer::No};
        commands.FileClose();
        fs::remove(PathIn("Plant.tmp"));
    }
}

// With the project saved since, the other choices still do what they say,
// when chosen on purpose: the copy over the project, or the saved version
// with the copy dropped, or nothing at all.
TEST_F(LeftCopyVersionTest, ChosenOnPurposeTheOtherChoicesStillDoWhatTheySay)
{
    struct Case {
        RecoveryChoice choice;
        const char* opened;  // the title open after it, "" for none
        const char* saved;   // the title Plant.qlw holds after it
    };
    const Case cases[] = {
        {RecoveryChoice::OpenWorkingCopy, "Crashed edits", "Crashed edits"},
        {RecoveryChoice::OpenSavedVersion, "Saved since", "Saved since"},
        {RecoveryChoice::DoNotOpen, "", "Saved since"},
    };
    for (const Case& c : cases) {
        plant = SaveProjectFile("Plant.qlw", 2, "Saved");
        CrashedSession([&] { Edit("Crashed edits"); });
        SavedElsewhere("Saved since");
        const std::string leftBytes = ReadBytes(PathIn("Plant.tmp"));
        windows.recoveryQuestions.clear();
        windows.recoveries = {c.choice};
        session.mvProjectFileName = plant;
        commands.FileOpen();
        ASSERT_EQ(windows.recoveryQuestions.size(), 1u);
        EXPECT_FALSE(windows.recoveryQuestions[0].savedSince.empty());
        EXPECT_TRUE(KeptAside().empty()) << static_cast<int>(c.choice);
        EXPECT_EQ(SavedTitle(plant), c.saved) << static_cast<int>(c.choice);
        EXPECT_EQ(session.ProjectOpen ? project.ProjectHeader.Title.trimmed() : std::string(), c.opened);
        if (c.choice == RecoveryChoice::DoNotOpen) {
            EXPECT_EQ(ReadBytes(PathIn("Plant.tmp")), leftBytes);
        }
        windows.answers = {Answer::No};
        commands.FileClose();
        std::error_code ec;
        fs::remove(PathIn("Plant.tmp"), ec);
    }
}

}  // namespace
}  // namespace quella::testing

// The roads that write a project under a name other than the open's: Save As
// over the name, the older format's conversion saved to it, File New then
// Save As. A working copy a session left beside that name (a colleague's, or
// the user's own from a crash) is judged as the open judges it: the
// colleague's stays his, the user's own is kept aside as a project of its
// own, and each is said; no write of the session's working copy replaces a
// file at its name that the session did not write. A session whose user may
// not write the project replaces nothing. Each write of the project records
// the version it wrote, so the user's own next save lands. Other users play
// in child processes with made-up ids (see other_users.h).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project/olderformat.h"
#include "project/recovery.h"
#include "project/workingcopylock.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// The roads that write a project to a name of the user's choosing.
enum class Road { SaveAs, Conversion, NewThenSaveAs };
const char* const kRoadNames[] = {"Save As", "the conversion", "File New then Save As"};

class NameRoadsTest : public TeamFolderTest {
protected:
    // An empty team folder with the setgid bit (root's, 2770) holding her
    // Team.qlw, and the working copy and lock file that a session of `uid`
    // left beside it: it opened Team.qlw, typed `title` and was killed.
    std::string TeamWithCopyLeftBy(uid_t uid, gid_t gid, const std::string& title)
    {
        for (const auto& e : fs::directory_iterator(Folder())) fs::remove_all(e.path());
        const std::string team = TeamProject();
        ::chmod(Folder().c_str(), 02770);
        KilledSessionOf(uid, gid, team, title);
        return team;
    }
    void KilledSessionOf(uid_t uid, gid_t gid, const std::string& team, const std::string& title)
    {
        ASSERT_EQ(RunAsTelling(uid, gid, {kTeamGroup},
                               [&] {
                                   session.mvProjectFileName = team;
                                   commands.FileOpen();
                                   Edit(title);
                                   return session.WorkingFilePath;
                               }),
                  PathIn("Team.tmp"));
    }
    // In her session, open on Other.qlw (or a converted older project): the
    // road to Team.qlw, then Exit, every question by its default button.
    // What she was told.
    std::string HerRoadTo(Road road, const std::string& team)
    {
        const std::string other = SaveProjectFile("Other.qlw", 2, "Her other work");
        ::chown(other.c_str(), kOtherUser, kTeamGroup);
        const std::string older = PathIn("Older.qlr");
        WriteBytes(older, ExportDosProjectFile(MakeProject(2, "Converted", state), state));
        ::chown(older.c_str(), kOtherUser, kTeamGroup);
        return RunAsTelling(kOtherUser, kOwnGroup, {kTeamGroup}, [&] {
            windows.defaultButtons = true;
            session.mvProjectFileName = other;
            commands.FileOpen();
            windows.messages.clear();
            switch (road) {
            case Road::SaveAs:
                windows.files = {team};
                commands.FileSaveAs();
                break;
            case Road::Conversion:
                windows.files = {older, team};
                commands.ConvertOlderProject();
                break;
            case Road::NewThenSaveAs:
                commands.FileNew();
                Edit("Her new work");
                windows.files = {team};
                commands.FileSaveAs();
                break;
            }
            Edit("Her edit after");
            const std::string told = Joined(windows.MessageTexts());
            return told + "|" + (commands.ExitProgram() ? "ended" : "kept");
        });
    }
    // The files of the folder that hold the title, by name.
    std::vector<std::string> Holding(const std::string& title) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.' && SavedTitle(e.path()) == title)
                names.push_back(e.path().filename().string());
        return names;
    }
};

// His session types "BEN UNSAVED" into Team.qlw (hers) and is killed. Her
// session on another project writes to Team.qlw by each road and exits: his
// Team.tmp is not written over nor deleted, and she is told it is his; his
// next open offers it, and its inputs are kept.
TEST_F(NameRoadsTest, NoRoadToAProjectsNameTouchesTheWorkingCopyAColleagueLeftBesideIt)
{
    SKIP_UNLESS_ROOT();
    for (const Road road : {Road::SaveAs, Road::Conversion, Road::NewThenSaveAs}) {
        const std::string what = kRoadNames[static_cast<int>(road)];
        const std::string team = TeamWithCopyLeftBy(kColleague, kColleaguesGroup, "BEN UNSAVED");
        const std::string working = PathIn("Team.tmp");
        const std::string his = ReadBytes(working);

        const std::string told = HerRoadTo(road, team);
        EXPECT_NE(told.find(working + " was made by user " + std::to_string(kColleague) +
                            ", who is neither you nor the owner of Team.qlw: it is left as it is for its maker"),
                  std::string::npos)
            << what << ": " << told;
        EXPECT_EQ(told.substr(told.rfind('|')), "|ended") << what;
        EXPECT_EQ(ReadBytes(working), his) << what;
        EXPECT_NE(SavedTitle(team), "Team") << what << ": her road wrote the project";

        // His next open offers his copy; its default keeps it aside.
        const std::string reopened = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
            windows.defaultButtons = true;
            session.mvProjectFileName = team;
            commands.FileOpen();
            windows.answers = {Answer::No};
            commands.ExitProgram();
            return std::to_string(windows.recoveryQuestions.size());
        });
        EXPECT_EQ(reopened, "1") << what;
        EXPECT_EQ(Holding("BEN UNSAVED").size(), 1u) << what;
    }
}

// Her own session on Team.qlw is killed with "HER UNSAVED" typed. Her next
// session, on another project, writes to Team.qlw by each road: the crashed
// edits are kept aside as a project of their own, shared as Team.qlw is, and
// she is told where; her own working copy goes at her Exit as ever.
TEST_F(NameRoadsTest, HerOwnCrashedCopyIsKeptAsideBeforeAnotherProjectIsWrittenToItsName)
{
    SKIP_UNLESS_ROOT();
    for (const Road road : {Road::SaveAs, Road::Conversion, Road::NewThenSaveAs}) {
        const std::string what = kRoadNames[static_cast<int>(road)];
        const std::string team = TeamWithCopyLeftBy(kOtherUser, kOwnGroup, "HER UNSAVED");

        const std::string told = HerRoadTo(road, team);
        const std::vector<std::string> kept = Holding("HER UNSAVED");
        ASSERT_EQ(kept.size(), 1u) << what << ": " << told;
        EXPECT_EQ(kept[0].rfind("Team (unsaved inputs of user " + std::to_string(kOtherUser) + ", ", 0), 0u) << kept[0];
        EXPECT_NE(told.find("The temporary file " + PathIn("Team.tmp") +
                            " held inputs of Team.qlw (last written by user " + std::to_string(kOtherUser) +
                            ") that were never saved: they are kept as " + PathIn(kept[0]) + "."),
                  std::string::npos)
            << what << ": " << told;
        EXPECT_EQ(told.substr(told.rfind('|')), "|ended") << what;
        const struct stat st = StatOf(PathIn(kept[0]));
        EXPECT_EQ(st.st_mode & 07777, 0660u) << what;
        EXPECT_EQ(st.st_gid, kTeamGroup) << what;
        EXPECT_EQ(SavedTitle(team), "Her edit after") << what;
        EXPECT_FALSE(fs::exists(PathIn("Team.tmp"))) << what;
    }
}

// Team.qlw is hers and the team may read it, not write it (0640); her
// session is open on it. His open says he may not write it; his Save, and
// his Save As to its name, replace nothing and say why by name; her lock and
// copy stay hers, and her Save lands.
TEST_F(NameRoadsTest, ASessionToldItMayNotWriteTheProjectReplacesNothing)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    ::chmod(Folder().c_str(), 02770);
    ::chmod(team.c_str(), 0640);
    const std::string working = PathIn("Team.tmp");
    const std::string lock = WorkingCopyLockPath(working);
    SessionAs hers(
        kOtherUser, kOwnGroup, {kTeamGroup},
        [&] {
            session.mvProjectFileName = team;
            commands.FileOpen();
            Edit("Her work");
            return session.WorkingFilePath;
        },
        [&] {
            windows.messages.clear();
            commands.FileSave();
            return Joined(windows.MessageTexts()) + "|" + SavedTitle(team);
        });
    ASSERT_EQ(hers.Opened(), working);
    const std::string herCopy = ReadBytes(working);
    const std::string herLock = ReadBytes(lock);

    const std::string refused = "You may not write " + team + ", so nothing was written to it.";
    const std::string his = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
        session.mvProjectFileName = team;
        commands.FileOpen();
        const std::string opened = Joined(windows.MessageTexts());
        Edit("His work");
        std::string told;
        for (const auto& save : std::vector<std::function<void()>>{[&] { commands.FileSave(); },
                                                                   [&] {
                                                                       windows.files = {team};
                                                                       commands.FileSaveAs();
                                                                   }}) {
            windows.messages.clear();
            save();
            told += "|" + Joined(windows.MessageTexts());
        }
        windows.answers = {Answer::No, Answer::Yes};
        commands.ExitProgram();
        return opened.substr(0, opened.find(',')) + told;
    });
    EXPECT_EQ(his, "You may not write " + team + "|" + "An error occured while trying to save your project.  No file " +
                       "was saved.\n" + refused + "|An error occured while trying to save your project.  No file " +
                       "was saved.\n" + refused);
    EXPECT_EQ(SavedTitle(team), "Team");
    EXPECT_EQ(StatOf(team).st_uid, kOtherUser);
    EXPECT_EQ(ReadBytes(working), herCopy);
    EXPECT_EQ(ReadBytes(lock), herLock);
    EXPECT_EQ(hers.End(), "|Her work");
}

// His killed session left Team.tmp; she saved Team.qlw since. His next open
// keeps his copy aside, as its default choice does, in a project file the
// team can take up as it can Team.qlw (0660 in the team's group).
TEST_F(NameRoadsTest, TheCopyKeptAsideAtAnOpenIsSharedAsTheProjectIs)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamWithCopyLeftBy(kColleague, kColleaguesGroup, "BEN UNSAVED");
    SaveProjectFile("Team.qlw.new", 3, "Saved since");
    ::chown(PathIn("Team.qlw.new").c_str(), kOtherUser, kTeamGroup);
    ::chmod(PathIn("Team.qlw.new").c_str(), 0660);
    fs::rename(PathIn("Team.qlw.new"), team);
    const std::string kept = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
        session.mvProjectFileName = team;
        commands.FileOpen();
        return windows.recoveryQuestions.empty() ? std::string("<not asked>") : windows.recoveryQuestions[0].keptAs;
    });
    ASSERT_EQ(Holding("BEN UNSAVED"), std::vector<std::string>{fs::path(kept).filename().string()});
    const struct stat st = StatOf(kept);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, kTeamGroup);
}

// A file put at the working copy's name after the name was judged (another
// session of hers left it there meanwhile) is not written over: the write of
// the working copy refuses a file this session did not write, and says so.
TEST_F(FileCommandsTest, AWorkingCopyIsNeverWrittenOverAFileThisSessionDidNotWrite)
{
    const std::string plant = PathIn("Plant.qlw");
    const std::string working = PathIn("Plant.tmp");
    std::string planted;
    commands.SetFileWriter([&](const fs::path& to, std::string_view bytes, unsigned mostOpen) {
        const FileResult r = WriteFileSafelyAtMost(to, bytes, mostOpen);
        if (to == plant && planted.empty()) {
            SaveProjectFile("Plant.tmp", 2, "Left meanwhile");
            planted = ReadBytes(working);
        }
        return r;
    });
    session.mvProjectFileName = SaveProjectFile("First.qlw", 2, "First");
    commands.FileOpen();
    Edit("Her work");
    windows.files = {plant};
    commands.FileSaveAs();
    ASSERT_FALSE(planted.empty());
    EXPECT_EQ(SavedTitle(plant), "Her work");
    EXPECT_EQ(ReadBytes(working), planted);
    windows.messages.clear();
    Edit("Her next edit");
    EXPECT_EQ(Joined(windows.MessageTexts()), working + " is a file of " + UserNameOf(::geteuid()) +
                                                  "'s that this session did not write, so it is left as it is.\n" +
                                                  NoWorkingCopyText);
    EXPECT_EQ(ReadBytes(working), planted);
    EXPECT_TRUE(session.WorkingFilePath.empty());
}

// A project opened without a working copy (its folder took no files) gets
// one back at its next save; a copy a crashed session of hers left at that
// name meanwhile is kept aside first, and said.
TEST_F(FileCommandsTest, TheWorkingCopyASaveMakesAgainKeepsACopyLeftAtItsNameAside)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    const std::string working = PathIn("Plant.tmp");
    readOnlyFolders.insert(Folder());
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.WorkingFilePath.empty());
    readOnlyFolders.clear();
    SaveProjectFile("Plant.tmp", 2, "Crashed edits");
    windows.messages.clear();
    project.ProjectHeader.Title = "Her work";
    commands.FileSave();
    EXPECT_EQ(SavedTitle(plant), "Her work");
    ASSERT_EQ(windows.messages.size(), 1u) << Joined(windows.MessageTexts());
    const std::string& told = windows.messages[0].text;
    const std::string keptAs = told.substr(told.rfind(" kept as ") + 9, told.size() - told.rfind(" kept as ") - 10);
    EXPECT_EQ(SavedTitle(keptAs), "Crashed edits") << told;
    EXPECT_EQ(session.WorkingFilePath, working);
    EXPECT_EQ(SavedTitle(working), "Her work");
}

// Each write of the project records the version it wrote: after Save As, and
// after the conversion saved over an existing project or to a new name, the
// user's own next Save lands; a save by another program after them is still
// seen.
TEST_F(FileCommandsTest, EachWriteOfTheProjectKnowsTheVersionItWrote)
{
    const std::string converted = ExportDosProjectFile(MakeProject(2, "Converted", state), state);
    struct Case {
        const char* what;
        std::function<void()> road;  // leaves the project open under Plant.qlw
    };
    const Case cases[] = {
        {"Save As",
         [&] {
             session.mvProjectFileName = SaveProjectFile("First.qlw", 2, "First");
             commands.FileOpen();
             Edit("Edited");
             windows.files = {PathIn("Plant.qlw")};
             commands.FileSaveAs();
         }},
        {"the conversion over an existing project",
         [&] {
             SaveProjectFile("Plant.qlw", 3, "Existing");
             WriteBytes(PathIn("Old.qlr"), converted);
             windows.files = {PathIn("Old.qlr"), PathIn("Plant.qlw")};
             commands.ConvertOlderProject();
         }},
        {"the conversion to a new name",
         [&] {
             WriteBytes(PathIn("Old.qlr"), converted);
             windows.files = {PathIn("Old.qlr"), PathIn("Plant.qlw")};
             commands.ConvertOlderProject();
         }},
    };
    const std::string plant = PathIn("Plant.qlw");
    for (const Case& c : cases) {
        for (const bool savedElsewhere : {false, true}) {
            for (const auto& e : fs::directory_iterator(Folder())) fs::remove_all(e.path());
            c.road();
            ASSERT_EQ(session.ProjectFilePath, plant) << c.what << ": " << Joined(windows.MessageTexts());
            // Another program's save since the road's.
            if (savedElsewhere) {
                SaveProjectFile("Plant.qlw.new", 4, "Another program's");
                fs::rename(PathIn("Plant.qlw.new"), plant);
            }
            windows.messages.clear();
            Edit("Own edit");
            commands.FileSave();
            if (!savedElsewhere) {
                EXPECT_TRUE(windows.messages.empty()) << c.what << ": " << Joined(windows.MessageTexts());
                EXPECT_EQ(SavedTitle(plant), "Own edit") << c.what;
            } else {
                ASSERT_EQ(windows.messages.size(), 1u) << c.what;
                EXPECT_NE(windows.messages[0].text.find("after this session opened or last saved it"),
                          std::string::npos)
                    << c.what << ": " << windows.messages[0].text;
                EXPECT_EQ(SavedTitle(plant), "Another program's") << c.what;
            }
            windows.messages.clear();
            windows.answers = {Answer::No};
            commands.FileClose();
        }
    }
}

}  // namespace
}  // namespace quella::testing

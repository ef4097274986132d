// The working copy of an open project is held by its session for as long as
// the project is open: another session's open neither offers it for recovery
// nor copies over it, and says where the project is open; a session deletes
// only the working copy it wrote itself; a crashed session's copy is offered
// as before. A session that cannot keep a working copy says so when it opens.
//
// A second session on the same folder runs in this process (the hold is the
// same between processes); another user's session runs in a child process
// that takes made-up ids, which needs root (see other_users.h).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project/recovery.h"
#include "project/workingcopylock.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// What an open by the Open dialog says when another session holds the project.
std::string RefusedByDialog(const std::string& project, const std::string& working, const std::string& user, long pid)
{
    return "An error occured while trying to open your project.  The project that was open when you attempted this "
           "operation is the current project.\n\n" +
           project + " is open in another session, " + By(user, pid) + ": its working copy " + working +
           " is in use: the project was not opened, and nothing was read from that copy or copied over the project.";
}

// Another session of the program on the same projects folder: its own
// commands, windows and hold.
struct OtherSession : ProgramRun {
    using ProgramRun::ProgramRun;
    // File > Open, the file chosen in the dialog; what it said.
    std::string Open(const std::string& path)
    {
        windows.messages.clear();
        windows.recoveryCaptions.clear();
        windows.files = {path};
        commands.FileOpen();
        return Joined(windows.MessageTexts());
    }
    std::string New()
    {
        windows.messages.clear();
        windows.answers = {Answer::No};
        commands.FileNew();
        return Joined(windows.MessageTexts());
    }
    void Close()
    {
        windows.answers = {Answer::No};
        commands.FileClose();
    }
};

using HeldWorkingCopyTest = FileCommandsTest;

class HeldTeamFolderTest : public TeamFolderTest {
protected:
    // Her session's start, in its child: Team.qlw opened by the explorer's
    // road and its title edited; what it said.
    std::function<std::string()> OpenAndEdit(const std::string& team, const std::string& title)
    {
        return [this, team, title] {
            session.mvProjectFileName = team;
            commands.FileOpen();
            Edit(title);
            return Joined(windows.MessageTexts());
        };
    }
};

// Her session holds its working copy through every command that keeps a
// project open (edits that replace the file, Save, Save As, New, another
// open) and lets go of each one it leaves; another session's open of a held
// project is refused by name, and offers nothing.
TEST_F(HeldWorkingCopyTest, AnOpenProjectIsHeldForItsWholeLifeAndLetGoWhenLeft)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 3, "Plant");
    const std::string other = PathIn("Other.qlw");
    const std::string me = UserNameOf(::geteuid());
    OtherSession his(Folder());
    const auto refused = [&](const std::string& project) {
        return RefusedByDialog(project, WorkingCopyPathOf(project), me, ::getpid());
    };
    const auto opensFreely = [&](const std::string& project) {
        const std::string told = his.Open(project);
        const bool opened = his.session.ProjectOpen && his.session.ProjectFilePath == project && told.empty() &&
                            his.windows.recoveryCaptions.empty();
        his.Close();
        return opened ? std::string("opened") : told;
    };

    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.ProjectOpen);
    // Every write renames a new file over the working copy: the hold stays.
    for (const char* title : {"Edit 1", "Edit 2", "Edit 3"}) Edit(title);
    EXPECT_EQ(his.Open(plant), refused(plant));
    EXPECT_TRUE(his.windows.recoveryCaptions.empty());
    EXPECT_FALSE(his.session.ProjectOpen);
    EXPECT_EQ(SavedTitle(plant), "Plant");
    EXPECT_EQ(SavedTitle(PathIn("Plant.tmp")), "Edit 3");

    commands.FileSave();
    EXPECT_EQ(his.Open(plant), refused(plant));

    // Save As moves the hold to the new name's working copy.
    windows.files = {other};
    commands.FileSaveAs();
    ASSERT_EQ(session.ProjectFilePath, other);
    EXPECT_EQ(opensFreely(plant), "opened");
    EXPECT_EQ(his.Open(other), refused(other));

    // Nor does Save As write over a project another session has open.
    his.Open(plant);
    ASSERT_TRUE(his.session.ProjectOpen);
    const std::string plantSaved = ReadBytes(plant);
    windows.messages.clear();
    windows.files = {plant};
    commands.FileSaveAs();
    EXPECT_EQ(Joined(windows.MessageTexts()),
              "An error occured while trying to save your project.  No file was saved.\n" + plant +
                  " is open in another session, " + By(me, ::getpid()) + ": its working copy " + PathIn("Plant.tmp") +
                  " is in use: nothing was written to it.");
    EXPECT_EQ(ReadBytes(plant), plantSaved);
    EXPECT_EQ(session.ProjectFilePath, other);
    his.Close();

    // File New holds the untitled working copy: his new project has none, and says so.
    windows.answers = {Answer::No};
    commands.FileNew();
    EXPECT_EQ(opensFreely(other), "opened");
    EXPECT_EQ(his.New(), PathIn("Untitled.hid") + " is open in another session, " + By(me, ::getpid()) +
                             ": its working copy " + PathIn("Untitled.tmp") + " is in use.\n" +
                             NewProjectWithoutWorkingCopyText);
    EXPECT_TRUE(his.session.WorkingFilePath.empty());
    his.Close();

    // Another open leaves the untitled project, and its hold.
    windows.files = {plant};
    windows.answers = {Answer::No};
    commands.FileOpen();
    ASSERT_EQ(session.ProjectFilePath, plant);
    EXPECT_EQ(his.New(), "");
    EXPECT_EQ(his.session.WorkingFilePath, PathIn("Untitled.tmp"));
    his.Close();
    EXPECT_EQ(his.Open(plant), refused(plant));

    // File Close, then Exit: nothing is held, and no lock file stays.
    windows.answers = {Answer::No};
    commands.FileClose();
    EXPECT_EQ(opensFreely(plant), "opened");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    windows.answers = {Answer::No};
    ASSERT_TRUE(commands.ExitProgram());
    EXPECT_EQ(opensFreely(plant), "opened");
    for (const auto& e : fs::directory_iterator(Folder()))
        EXPECT_EQ(e.path().extension(), ".qlw") << e.path() << " stayed";
}

// While her session works, her lock file is renamed over (by a member's hand
// or an older program) or removed. Her next write of the working copy finds
// that her lock is no longer the file at its name and takes her hold again,
// so another open still finds the project open; where another session has
// taken the hold meanwhile, she is told, and neither writes over nor deletes
// the copy that is now that session's: her edits go on in memory, and Save As
// keeps them.
TEST_F(HeldWorkingCopyTest, ASessionWhoseLockFileWasReplacedTakesItsHoldAgainOrSaysItCannot)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 3, "Plant");
    const std::string working = PathIn("Plant.tmp");
    const std::string lock = WorkingCopyLockPath(working);
    const std::string me = UserNameOf(::geteuid());
    const auto renamedOver = [&] {
        WriteBytes(PathIn("stray"), "a file renamed over the lock\n");
        fs::rename(PathIn("stray"), lock);
    };
    struct Case {
        const char* what;
        std::function<void()> replace;
    };
    for (const Case& c : {Case{"renamed over", renamedOver}, Case{"removed", [&] { fs::remove(lock); }}}) {
        session.mvProjectFileName = plant;
        commands.FileOpen();
        Edit("Before");
        c.replace();
        windows.messages.clear();
        Edit("After");
        EXPECT_TRUE(windows.messages.empty()) << c.what << ": " << Joined(windows.MessageTexts());
        EXPECT_EQ(SavedTitle(working), "After") << c.what;
        OtherSession his(Folder());
        EXPECT_EQ(his.Open(plant), RefusedByDialog(plant, working, me, ::getpid())) << c.what;
        EXPECT_TRUE(his.windows.recoveryCaptions.empty()) << c.what;
        windows.answers = {Answer::No};
        commands.FileClose();
        EXPECT_FALSE(fs::exists(lock)) << c.what;
    }

    // Renamed over, and another session's open takes the file there for a
    // crash's lock before her next write: its recovery holds the copy now.
    session.mvProjectFileName = plant;
    commands.FileOpen();
    Edit("Hers, unsaved");
    renamedOver();
    OtherSession his(Folder());
    his.Open(plant);
    ASSERT_EQ(his.windows.recoveryCaptions.size(), 1u);
    ASSERT_TRUE(his.session.ProjectOpen);
    const std::string hisCopy = ReadBytes(working);
    windows.messages.clear();
    Edit("Hers, after");
    EXPECT_EQ(Joined(windows.MessageTexts()), "The lock file " + lock + " of the working copy " + working +
                                                  " was replaced or removed since this session took it, and " + plant +
                                                  " is open in another session, " + By(me, ::getpid()) +
                                                  ": its working copy " + working +
                                                  " is in use, so it was not written.\n" + NoWorkingCopyText);
    EXPECT_EQ(ReadBytes(working), hisCopy);
    EXPECT_TRUE(session.WorkingFilePath.empty());
    // His recovery saved the project since her open: her Save does not
    // replace it and says so; Save As keeps her edits.
    windows.messages.clear();
    commands.FileSave();
    EXPECT_EQ(Joined(windows.MessageTexts())
                  .rfind("An error occured while trying to save your project.  No file was "
                         "saved.\nPlant.qlw was saved by " +
                             me + " on ",
                         0),
              0u)
        << Joined(windows.MessageTexts());
    EXPECT_EQ(SavedTitle(plant), "Hers, unsaved");
    windows.files = {PathIn("Hers.qlw")};
    commands.FileSaveAs();
    EXPECT_EQ(SavedTitle(PathIn("Hers.qlw")), "Hers, after");
    windows.answers = {Answer::No};
    commands.FileClose();
    EXPECT_EQ(ReadBytes(working), hisCopy) << "her close deletes no copy she does not hold";
}

// A team folder: her session open on Team.qlw with an unsaved title. His open,
// by the dialog and by the explorer's road, neither offers her working copy
// nor copies it over the project, and names her session; once she has left,
// the project opens for him as saved.
TEST_F(HeldTeamFolderTest, AColleaguesOpenOfAProjectOpenElsewhereOffersNothingAndSaysWhere)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    const std::string working = PathIn("Team.tmp");
    SessionAs hers(kOtherUser, kOwnGroup, {kTeamGroup}, OpenAndEdit(team, "Her unsaved title"), [&] {
        windows.answers = {Answer::No};
        const bool ended = commands.ExitProgram();
        return std::string(ended ? "ended" : "kept") + "|" + (fs::exists(working) ? "copy stays" : "copy gone");
    });
    ASSERT_EQ(hers.Opened(), "");
    const std::string herCopy = ReadBytes(working);

    struct Road {
        const char* what;
        bool dialog;
    };
    for (const Road road : {Road{"the Open dialog", true}, Road{"the explorer", false}}) {
        const std::string his = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
            if (road.dialog)
                windows.files = {team};
            else
                session.mvProjectFileName = team;
            commands.FileOpen();
            return std::to_string(windows.recoveryCaptions.size()) + "|" + Joined(windows.MessageTexts());
        });
        const std::string elsewhere = team + " is open in another session, " + By("user 64011", hers.Pid()) +
                                      ": its working copy " + working + " is in use: the project was not opened";
        EXPECT_EQ(his.substr(0, 2), "0|") << road.what << ": " << his;
        EXPECT_NE(his.find(elsewhere), std::string::npos) << road.what << ": " << his;
        EXPECT_EQ(SavedTitle(team), "Team") << road.what;
        EXPECT_EQ(ReadBytes(working), herCopy) << road.what;
        EXPECT_EQ(StatOf(working).st_uid, kOtherUser) << road.what;
    }

    EXPECT_EQ(hers.End(), "ended|copy gone");
    const std::string his = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
        session.mvProjectFileName = team;
        commands.FileOpen();
        return std::to_string(windows.recoveryCaptions.size()) + "|" + project.ProjectHeader.Title.trimmed() + "|" +
               Joined(windows.MessageTexts());
    });
    EXPECT_EQ(his, "0|Team|");
}

// Her session open; a colleague's process (an older program, or a hand in the
// folder) renames a file of his over her working copy. Whatever ends her
// project, the file she did not write stays.
TEST_F(HeldTeamFolderTest, AnEndOfHerProjectNeverDeletesAWorkingCopySheDidNotWrite)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    const std::string working = PathIn("Team.tmp");
    const std::string other = SaveProjectFile("Other.qlw", 2, "Other");
    ::chown(other.c_str(), kOtherUser, kTeamGroup);
    // The open writes the working copy before it asks, and finds the file replaced: it says so.
    const std::string replaced = working +
                                 " was replaced by a file of user 64015's since this session last wrote it, "
                                 "so it is left as it is.\n" +
                                 NoWorkingCopyText;
    struct Case {
        const char* what;
        std::function<void()> end;
        std::string told;
    };
    const Case cases[] = {
        {"File Exit", [&] { commands.ExitProgram(); }, ""},
        {"File Close", [&] { commands.FileClose(); }, ""},
        {"File New", [&] { commands.FileNew(); }, ""},
        {"File Open of another project",
         [&] {
             windows.files = {other};
             commands.FileOpen();
         },
         replaced},
    };
    for (const Case& c : cases) {
        SessionAs hers(kOtherUser, kOwnGroup, {kTeamGroup}, OpenAndEdit(team, "Her edits"), [&] {
            windows.answers = {Answer::No};  // the save prompt: discard her edits
            c.end();
            return Joined(windows.MessageTexts());
        });
        ASSERT_EQ(hers.Opened(), "") << c.what;
        ASSERT_EQ(RunAs(kColleague, kColleaguesGroup, {kTeamGroup},
                        [&] {
                            Project p = MakeProject(5, "His edits", state);
                            RecordingSink sink;
                            const std::string made = PathIn("His.new");
                            if (!WriteProjectFile(p, state, made, sink).ok) return 1;
                            return ::rename(made.c_str(), working.c_str()) == 0 ? 0 : 2;
                        }),
                  0)
            << c.what;
        EXPECT_EQ(hers.End(), c.told) << c.what;
        ASSERT_TRUE(fs::exists(working)) << c.what;
        EXPECT_EQ(SavedTitle(working), "His edits") << c.what;
        EXPECT_EQ(StatOf(working).st_uid, kColleague) << c.what;
        fs::remove(working);
    }
}

// Her session killed: its hold ends with it, and her working copy is offered
// to a colleague as before; his recovery takes the lock file she left over,
// so the next open names him.
TEST_F(HeldTeamFolderTest, AKilledSessionsWorkingCopyIsOfferedAndTheRecoveringSessionHoldsIt)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    const std::string working = PathIn("Team.tmp");
    {
        SessionAs hers(kOtherUser, kOwnGroup, {kTeamGroup}, OpenAndEdit(team, "Her edits"),
                       [] { return std::string(); });
        ASSERT_EQ(hers.Opened(), "");
        hers.Kill();
    }
    ASSERT_TRUE(fs::exists(WorkingCopyLockPath(working))) << "a crash leaves its lock file, unlocked";

    SessionAs his(
        kColleague, kColleaguesGroup, {kTeamGroup},
        [&] {
            session.mvProjectFileName = team;
            commands.FileOpen();  // the preselected choice recovers her edits
            return std::to_string(windows.recoveryCaptions.size()) + "|" + project.ProjectHeader.Title.trimmed() + "|" +
                   Joined(windows.MessageTexts());
        },
        [] { return std::string(); });
    EXPECT_EQ(his.Opened(), "1|Her edits|");
    EXPECT_EQ(SavedTitle(team), "Her edits");
    EXPECT_EQ(StatOf(WorkingCopyLockPath(working)).st_uid, kColleague);

    const std::string hersAgain = RunAsTelling(kOtherUser, kOwnGroup, {kTeamGroup}, [&] {
        windows.files = {team};
        commands.FileOpen();
        return std::to_string(windows.recoveryCaptions.size()) + "|" + Joined(windows.MessageTexts());
    });
    EXPECT_EQ(hersAgain, "0|" + RefusedByDialog(team, working, "user 64015", his.Pid()));
}

// In a team folder with restricted deletion (1770) a colleague cannot take
// over the lock file her killed session left: his open goes on without a
// working copy and says whose copy it is and that only she can recover it;
// her own next open offers it, and its preselected choice recovers her edits.
TEST_F(HeldTeamFolderTest, InARestrictedTeamFolderOnlyItsMakerRecoversAnEndedSessionsCopy)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    ::chmod(Folder().c_str(), 01770);
    const std::string working = PathIn("Team.tmp");
    {
        SessionAs hers(kOtherUser, kOwnGroup, {kTeamGroup}, OpenAndEdit(team, "Her edits"),
                       [] { return std::string(); });
        ASSERT_EQ(hers.Opened(), "");
        hers.Kill();
    }
    const auto open = [&] {
        session.mvProjectFileName = team;
        commands.FileOpen();
        return std::to_string(windows.recoveryCaptions.size()) + "|" + project.ProjectHeader.Title.trimmed() + "|" +
               Joined(windows.MessageTexts());
    };
    EXPECT_EQ(RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, open),
              "0|Team|This session cannot hold the working copy " + working + " of Team.qlw: its lock file " +
                  WorkingCopyLockPath(working) +
                  ", left by a session of user 64011 that ended, cannot be taken over here: the working copy is "
                  "user 64011's, and only user 64011 can recover it, by opening Team.qlw.\nIt was not offered for "
                  "recovery.\nIt is left as it is: nothing was copied over Team.qlw, which is open as it was last "
                  "saved.\n" +
                  NoWorkingCopyText);
    EXPECT_EQ(SavedTitle(working), "Her edits");
    EXPECT_EQ(RunAsTelling(kOtherUser, kOwnGroup, {kTeamGroup}, open), "1|Her edits|");
}

// While her session works on Team.qlw, a colleague renames a lock file of his
// over her lock's name, as a loop of his would, again and again. His open then
// finds a lock nobody holds beside a working copy that is not his: it takes
// neither for a crash's, offers nothing and says why; her next write takes
// her hold again and goes on, untold of what changed nothing.
TEST_F(HeldTeamFolderTest, ALockFileOfAColleaguesRenamedOverHersIsNoCrashOfHers)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    const std::string working = PathIn("Team.tmp");
    const std::string lock = WorkingCopyLockPath(working);
    SessionAs hers(kOtherUser, kOwnGroup, {kTeamGroup}, OpenAndEdit(team, "Her live edits"), [&] {
        Edit("Her next edit");
        return Joined(windows.MessageTexts()) + "|" + SavedTitle(working);
    });
    ASSERT_EQ(hers.Opened(), "");
    const std::string live = ReadBytes(working);
    const auto hisOpen = [&] {
        return RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
            session.mvProjectFileName = team;
            commands.FileOpen();
            return std::to_string(windows.recoveryQuestions.size()) + "|" + Joined(windows.MessageTexts());
        });
    };
    ASSERT_EQ(RunAs(kColleague, kColleaguesGroup, {kTeamGroup},
                    [&] {
                        const std::string his = PathIn(".his-lock");
                        WriteBytes(his, "his\nhost\n1\n");
                        return ::rename(his.c_str(), lock.c_str()) == 0 ? 0 : 1;
                    }),
              0);
    const std::string told = hisOpen();
    EXPECT_EQ(told.substr(0, 2), "0|") << told;
    EXPECT_NE(told.find("its lock file " + lock + " is user " + std::to_string(kColleague) +
                        "'s, but the working copy is user " + std::to_string(kOtherUser) + "'s"),
              std::string::npos)
        << told;
    EXPECT_EQ(ReadBytes(working), live);
    EXPECT_EQ(SavedTitle(team), "Team");

    EXPECT_EQ(hers.End(), "|Her next edit");
}

}  // namespace
}  // namespace quella::testing

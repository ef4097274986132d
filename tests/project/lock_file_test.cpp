// What is found at a working copy's lock name is tested, never changed, and
// believed only where it can be: a lock file another user planted and holds
// keeps nobody from her project unless he could hold its working copy; a
// link, hard link, FIFO, folder or file too large to be a lock file is left
// as it is; a session that cannot hold its working copy, or cannot test
// another's hold, has none, offers and copies nothing, and says why. A second
// session on the same folder runs in this process; another user's in a child
// process with made-up ids (see other_users.h).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project/recovery.h"
#include "project/workingcopylock.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// Everything a change of the file at a name would show: which file, its
// mode, owner and bytes.
std::string Snapshot(const fs::path& p)
{
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "<nothing>";
    std::string s = std::to_string(st.st_ino) + "|" + std::to_string(st.st_mode) + "|" + std::to_string(st.st_uid);
    if (S_ISREG(st.st_mode)) s += "|" + std::to_string(std::hash<std::string>{}(ReadBytes(p.string())));
    return s;
}

void PutBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A file server's client that emulates flock with whole-file locks: an
// exclusive lock needs a descriptor open for writing.
int ServerClientLock(int fd, int operation)
{
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

struct OtherSession : ProgramRun {
    using ProgramRun::ProgramRun;
    // The explorer's open of path; what it said.
    std::string Open(const std::string& path)
    {
        windows.messages.clear();
        windows.recoveryCaptions.clear();
        session.mvProjectFileName = path;
        commands.FileOpen();
        return Joined(windows.MessageTexts());
    }
};

class LockFileTest : public FileCommandsTest {
protected:
    // The explorer's open of Mine.qlw; what it said.
    std::string OpenMine()
    {
        windows.messages.clear();
        windows.recoveryCaptions.clear();
        session.mvProjectFileName = mine;
        commands.FileOpen();
        return Joined(windows.MessageTexts());
    }
    // Opened as saved, with no working copy and none made.
    void ExpectOpenedWithoutWorkingCopy(const std::string& what)
    {
        EXPECT_TRUE(session.ProjectOpen) << what;
        EXPECT_EQ(session.ProjectFilePath, mine) << what;
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Mine") << what;
        EXPECT_TRUE(session.WorkingFilePath.empty()) << what;
        EXPECT_TRUE(windows.recoveryCaptions.empty()) << what;
    }
    void Close()
    {
        windows.answers = {Answer::No};
        commands.FileClose();
    }
    std::string CannotHold(const std::string& reason) const
    {
        return "This session cannot hold the working copy " + PathIn("Mine.tmp") + " of Mine.qlw: " + reason;
    }
    std::string mine;
    std::string lock;
};

// He plants .Mine.lock himself, naming her account, a made-up host and
// process 1, and holds it shared or exclusive. While he may not write Mine.qlw
// (0660, not his group) her open goes on, without a working copy, and says
// why, even with a working copy of his at its name, which is left as it is;
// his files stay as they were. Where he may write the project (open to
// everyone to write), the hold is believed, and the message names him, his
// text shown as a hint.
TEST_F(LockFileTest, APlantedLockKeepsHerOutOnlyWhenItsOwnerCouldHoldTheWorkingCopy)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    lock = PathIn(".Mine.lock");
    const std::string me = UserNameOf(::geteuid());
    struct Case {
        const char* what;
        unsigned projectMode;
        bool hisWorkingCopy;
        bool believed;
    };
    const Case cases[] = {
        {"he may not write the project", 0660, false, false},
        {"he may write the project", 0666, false, true},
        {"the working copy at its name is his", 0660, true, false},
    };
    for (const Case& c : cases) {
        for (const int hold : {LOCK_SH, LOCK_EX}) {
            const std::string what = std::string(c.what) + (hold == LOCK_SH ? ", shared" : ", exclusive");
            ::chmod(mine.c_str(), c.projectMode);
            const std::string working = PathIn("Mine.tmp");
            if (c.hisWorkingCopy) {
                SaveProjectFile("Mine.tmp", 5, "His");
                ::chown(working.c_str(), kColleague, kColleaguesGroup);
            }
            SessionAs his(
                kColleague, kColleaguesGroup, {},
                [&] {
                    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
                    const std::string text = me + "\nmade-up-host\n1\n";
                    if (fd < 0 || ::write(fd, text.data(), text.size()) < 0 || ::flock(fd, hold) != 0)
                        return std::string("not planted");
                    return std::string();
                },
                [] { return std::string(); });
            ASSERT_EQ(his.Opened(), "") << what;
            const std::string planted = Snapshot(lock);
            const std::string hisCopy = Snapshot(working);
            const std::string savedMine = ReadBytes(mine);

            const std::string told = OpenMine();
            if (c.believed) {
                EXPECT_NE(session.ProjectFilePath, mine) << what;
                EXPECT_NE(told.find("\n" + mine +
                                    " is open in another session, by user 64015 (host made-up-host, process 1, as "
                                    "its lock file says): its working copy " +
                                    working + " is in use: the project was not opened"),
                          std::string::npos)
                    << what << ": " << told;
            } else {
                ExpectOpenedWithoutWorkingCopy(what);
                const std::string why =
                    CannotHold("its lock file " + lock + " is held, but it is user 64015's, who " + "may not write " +
                               mine + ", so it is no session's hold, and it is left as it is");
                EXPECT_EQ(told, why +
                                    (c.hisWorkingCopy ? ".\nIt was not offered for recovery.\nIt is left as it is: "
                                                        "nothing was copied over Mine.qlw, which is open as it was "
                                                        "last saved.\n"
                                                      : ".\n") +
                                    NoWorkingCopyText)
                    << what;
                Edit("Her edit");
                EXPECT_EQ(Snapshot(working), hisCopy) << what;
                Close();
            }
            EXPECT_EQ(Snapshot(lock), planted) << what;
            EXPECT_EQ(ReadBytes(mine), savedMine) << what;
            his.End();
            fs::remove(lock);
            fs::remove(working);
        }
    }
}

// In a shared sticky folder his session opens her Mine.qlw, which he may read
// but not write (0644, or 0640 through a group of his). He keeps no working
// copy and no lock file beside it, and is told so; she opens her own project
// while his session runs, with its working copy, and is asked nothing.
TEST_F(LockFileTest, ASessionThatMayNotWriteTheProjectKeepsNeitherCopyNorLockBesideIt)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    lock = PathIn(".Mine.lock");
    for (const unsigned mode : {0644u, 0640u}) {
        mine = SaveProjectFile("Mine.qlw", 3, "Mine");
        ::chown(mine.c_str(), kOtherUser, kColleaguesGroup);
        ::chmod(mine.c_str(), mode);
        SessionAs his(
            kColleague, kColleaguesGroup, {},
            [&] {
                const std::string told = OpenMine();
                Edit("His look");
                return told + "|" + (session.ProjectOpen ? "open" : "not open") + "|" + session.WorkingFilePath;
            },
            [&] {
                windows.answers = {Answer::No};
                return std::string(commands.ExitProgram() ? "ended" : "kept");
            });
        EXPECT_EQ(his.Opened(), "You may not write " + mine +
                                    ", so this session keeps no working copy and no lock file beside it.\n" +
                                    NoWorkingCopyText + "|open|")
            << mode;
        EXPECT_FALSE(fs::exists(PathIn("Mine.tmp"))) << mode;
        EXPECT_FALSE(fs::exists(lock)) << mode;

        const std::string hers = RunAsTelling(kOtherUser, kOwnGroup, {}, [&] {
            const std::string told = OpenMine();
            return told + "|" + std::to_string(windows.recoveryCaptions.size()) + "|" + session.WorkingFilePath;
        });
        EXPECT_EQ(hers, "|0|" + PathIn("Mine.tmp")) << mode;
        EXPECT_EQ(his.End(), "ended") << mode;
        EXPECT_EQ(SavedTitle(mine), "Mine") << mode;
        // Her child ended as a crash ends a session.
        fs::remove(PathIn("Mine.tmp"));
        fs::remove(lock);
    }
}

// In a shared sticky folder a colleague made "sub" his link into her private
// folder, where a lock file of an ended session of hers lies. Her Save As
// into sub is refused by name, and the lock file at the far end of his link is
// neither taken over nor removed: the lock is reached as the write is.
TEST_F(LockFileTest, ALockIsNeverTakenOrRemovedThroughALinkAnotherUserMade)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    const fs::path docs = root / "docs";
    fs::create_directories(docs);
    const fs::path herLock = docs / ".Copy.lock";
    PutBytes(herLock, UserNameOf(::geteuid()) + "\nher-host\n1\n");
    const std::string before = Snapshot(herLock);
    const fs::path sub = PathIn("sub");
    fs::create_symlink(docs, sub);
    ASSERT_EQ(::lchown(sub.c_str(), kColleague, kColleaguesGroup), 0);

    ASSERT_EQ(OpenMine(), "");
    windows.files = {(sub / "Copy.qlw").string()};
    commands.FileSaveAs();
    EXPECT_NE(Joined(windows.MessageTexts()).find(sub.string() + " is a link made by user 64015"), std::string::npos)
        << Joined(windows.MessageTexts());
    EXPECT_EQ(Snapshot(herLock), before);
    EXPECT_FALSE(fs::exists(docs / "Copy.qlw"));
    EXPECT_EQ(session.ProjectFilePath, mine);
}

// What is at the lock's name before her open is never changed: a hard link to
// another project or to the project itself, a link, a FIFO, a folder, a file
// too large to be a lock file. She opens the project as saved, without a
// working copy, and is told why; a working copy left there is not offered.
TEST_F(LockFileTest, NothingAtTheLocksNameIsChangedAndAnOpenThatCannotHoldSaysSo)
{
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    lock = PathIn(".Mine.lock");
    const std::string other = SaveProjectFile("Other.qlw", 4, "Other");
    const std::string otherBytes = ReadBytes(other);
    struct Case {
        const char* what;
        std::function<void()> put;
        std::string reason;
        bool leftCopy;
    };
    const auto notALockFile = [&](const std::string& how) {
        return lock + " is not a lock file (" + how +
               "), so it is left as it is, and whether another session holds the working copy cannot be told";
    };
    const auto cannotTell = [&](const std::string& what) {
        return lock + " is " + what + ", so whether another session holds the working copy cannot be told";
    };
    const Case cases[] = {
        {"a hard link to another project", [&] { fs::create_hard_link(other, lock); },
         notALockFile("2 names lead to it"), false},
        {"a hard link to the project itself", [&] { fs::create_hard_link(mine, lock); },
         notALockFile("2 names lead to it"), true},
        {"a link", [&] { fs::create_symlink(other, lock); }, cannotTell("a link, which is not followed"), false},
        {"a FIFO", [&] { ::mkfifo(lock.c_str(), 0644); }, cannotTell("a FIFO, not a lock file"), true},
        {"a folder", [&] { fs::create_directory(lock); }, cannotTell("a folder, not a lock file"), false},
        {"a file too large to be a lock file", [&] { PutBytes(lock, std::string(4000, 'x')); },
         notALockFile("4000 bytes"), false},
    };
    for (const Case& c : cases) {
        c.put();
        if (c.leftCopy) SaveProjectFile("Mine.tmp", 5, "Left edits");
        const std::string before = Snapshot(lock);
        const std::string left = Snapshot(PathIn("Mine.tmp"));
        const std::string savedMine = ReadBytes(mine);

        const std::string told = OpenMine();
        ExpectOpenedWithoutWorkingCopy(c.what);
        const std::string why = CannotHold(c.reason);
        if (c.leftCopy)
            EXPECT_EQ(told, why +
                                ".\nIt was not offered for recovery.\nIt is left as it is: nothing was copied over "
                                "Mine.qlw, which is open as it was last saved.\n" +
                                NoWorkingCopyText)
                << c.what;
        else
            EXPECT_EQ(told, why + ".\n" + NoWorkingCopyText) << c.what;
        Edit("Her edit");
        commands.FileSave();
        EXPECT_EQ(SavedTitle(mine), "Her edit") << c.what;
        EXPECT_TRUE(session.WorkingFilePath.empty()) << c.what;
        Close();
        EXPECT_EQ(Snapshot(lock), before) << c.what;
        EXPECT_EQ(Snapshot(PathIn("Mine.tmp")), left) << c.what;
        EXPECT_EQ(ReadBytes(other), otherBytes) << c.what;
        SaveProjectFile("Mine.qlw", 3, "Mine");
        std::error_code ec;
        fs::remove_all(lock, ec);
        fs::remove(PathIn("Mine.tmp"), ec);
    }
}

// Her own lock file, left by a session of hers that ended, is replaced by one
// this session makes: the old file keeps its mode and bytes, and the new one
// holds the working copy against another session.
TEST_F(LockFileTest, HerOwnLockFileLeftByAnEndedSessionIsReplacedNotRewritten)
{
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    lock = PathIn(".Mine.lock");
    PutBytes(lock, "old\n");
    ::chmod(lock.c_str(), 0600);
    const int old = ::open(lock.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);

    EXPECT_EQ(OpenMine(), "");
    EXPECT_EQ(session.WorkingFilePath, PathIn("Mine.tmp"));
    struct stat st {};
    ASSERT_EQ(::fstat(old, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    char bytes[16] = {};
    EXPECT_EQ(::pread(old, bytes, sizeof bytes, 0), 4);
    EXPECT_EQ(std::string(bytes), "old\n");
    EXPECT_EQ(st.st_nlink, 0u) << "replaced";
    ::close(old);
    EXPECT_EQ(StatOf(lock).st_mode & 07777, 0644u);

    OtherSession his(Folder());
    EXPECT_NE(his.Open(mine).find(mine + " is open in another session, " + By(UserNameOf(::geteuid()), ::getpid())),
              std::string::npos);
    EXPECT_NE(his.session.ProjectFilePath, mine);
}

// Her session open on Mine.qlw with an unsaved edit. His test of her hold
// cannot be made (the locks of his file server's client are gone: ENOLCK):
// he cannot tell whether her copy is live, so it is neither offered nor
// copied, and he is told why. Her own session on such a client cannot hold its
// copy: it has none, says so, and leaves no lock file.
TEST_F(LockFileTest, AHoldThatCannotBeTestedOffersAndCopiesNothing)
{
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    lock = PathIn(".Mine.lock");
    const auto noLocks = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    ASSERT_EQ(OpenMine(), "");
    Edit("Her unsaved edit");
    const std::string herCopy = ReadBytes(PathIn("Mine.tmp"));
    const std::string savedMine = ReadBytes(mine);

    OtherSession his(Folder());
    his.commands.SetLockFunction(noLocks);
    EXPECT_EQ(his.Open(mine),
              "This session cannot hold the working copy " + PathIn("Mine.tmp") +
                  " of Mine.qlw: whether another session holds it cannot be told, since the test of its lock file " +
                  lock +
                  " failed: No locks available.\nIt was not offered for recovery.\nIt is left as it is: nothing "
                  "was copied over Mine.qlw, which is open as it was last saved.\n" +
                  NoWorkingCopyText);
    EXPECT_TRUE(his.windows.recoveryCaptions.empty());
    EXPECT_EQ(his.project.ProjectHeader.Title.trimmed(), "Mine");
    EXPECT_TRUE(his.session.WorkingFilePath.empty());
    his.windows.answers = {};
    EXPECT_TRUE(his.commands.ExitProgram());
    EXPECT_EQ(ReadBytes(PathIn("Mine.tmp")), herCopy);
    EXPECT_EQ(ReadBytes(mine), savedMine);
    Close();
    ASSERT_FALSE(fs::exists(lock));

    commands.SetLockFunction(noLocks);
    EXPECT_EQ(OpenMine(),
              CannotHold("its lock file " + lock + " cannot be locked: No locks available.\n") + NoWorkingCopyText);
    ExpectOpenedWithoutWorkingCopy("no locks");
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(PathIn("Mine.tmp")));
}

// His file server's client emulates flock with whole-file locks, so an
// exclusive lock needs write access, which her 0644 lock file does not give
// him. The shared lock his test takes needs none: her hold is seen, named,
// and her unsaved copy is neither offered nor copied.
TEST_F(LockFileTest, AFileServersLockEmulationStillSeesHerHold)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 0777);
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    ::chmod(mine.c_str(), 0666);
    commands.SetLockFunction(ServerClientLock);
    ASSERT_EQ(OpenMine(), "");
    Edit("Her unsaved edit");
    const std::string herCopy = ReadBytes(PathIn("Mine.tmp"));
    const std::string savedMine = ReadBytes(mine);

    const std::string his = RunAsTelling(kColleague, kColleaguesGroup, {}, [&] {
        OtherSession his(Folder());
        his.commands.SetLockFunction(ServerClientLock);
        const std::string told = his.Open(mine);
        return told + "|" + std::to_string(his.windows.recoveryCaptions.size());
    });
    EXPECT_EQ(his.substr(his.find("\n" + mine + " is open") + 1),
              mine + " is open in another session, " + By(UserNameOf(::geteuid()), ::getpid()) + ": its working copy " +
                  PathIn("Mine.tmp") +
                  " is in use: the project was not opened, and nothing was read from that copy or copied over "
                  "the project.|0");
    EXPECT_EQ(ReadBytes(PathIn("Mine.tmp")), herCopy);
    EXPECT_EQ(ReadBytes(mine), savedMine);
}

// A lock file she may not read (his, 0600, in a shared sticky folder): she
// cannot test it, so her open goes on without a working copy and says why;
// his file stays as it was.
TEST_F(LockFileTest, ALockFileSheMayNotReadIsSaidAtOpen)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    mine = SaveProjectFile("Mine.qlw", 3, "Mine");
    ::chown(mine.c_str(), kOtherUser, kOwnGroup);
    lock = PathIn(".Mine.lock");
    PutBytes(lock, "his\n");
    ::chown(lock.c_str(), kColleague, kColleaguesGroup);
    ::chmod(lock.c_str(), 0600);
    const std::string planted = Snapshot(lock);

    const std::string hers = RunAsTelling(kOtherUser, kOwnGroup, {}, [&] {
        const std::string told = OpenMine();
        return told + "|" + (session.ProjectOpen ? "open" : "not open") + "|" + session.WorkingFilePath;
    });
    EXPECT_EQ(hers, CannotHold("whether another session holds it cannot be told, since its lock file " + lock +
                               " cannot be opened: Permission denied.\n") +
                        NoWorkingCopyText + "|open|");
    EXPECT_EQ(Snapshot(lock), planted);
    EXPECT_FALSE(fs::exists(PathIn("Mine.tmp")));
}

// Project names up to the longest a folder holds: the lock's name, which
// would pass it, is cut the same way by every session, so the hold holds.
TEST_F(LockFileTest, ALongProjectNameIsHeldAsAnyOther)
{
    OtherSession his(Folder());
    for (const std::size_t bytes : {250u, 252u, 253u, 254u, 255u}) {
        const std::string name = std::string(bytes - 4, 'L') + ".qlw";
        const std::string project = SaveProjectFile(name, 2, "Long");
        session.mvProjectFileName = project;
        windows.messages.clear();
        commands.FileOpen();
        ASSERT_TRUE(session.ProjectOpen) << bytes;
        EXPECT_TRUE(windows.messages.empty()) << bytes << ": " << windows.messages.front().text;
        const fs::path lockPath = WorkingCopyLockPath(session.WorkingFilePath);
        EXPECT_LE(lockPath.filename().string().size(), 255u) << bytes;
        EXPECT_TRUE(fs::exists(lockPath)) << bytes;
        EXPECT_NE(his.Open(project).find(" is open in another session"), std::string::npos) << bytes;
        EXPECT_TRUE(his.windows.recoveryCaptions.empty()) << bytes;
        Close();
        EXPECT_FALSE(fs::exists(lockPath)) << bytes;
    }
}

}  // namespace
}  // namespace quella::testing

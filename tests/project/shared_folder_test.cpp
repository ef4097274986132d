// Saves in a folder other users share: nobody else can read a private file
// while it is written, hold a save up with a lock, take its group away or
// turn it through a link onto a file of the saver's; a project opened from
// memory gets its working copy back; and leftovers are cleared where locks
// work as on a network file system's client.
//
// A second user is played by a child process that takes another user and
// group id, which needs root (as the tests run in CI); elsewhere those tests
// say so and skip. Locks other file systems give are the writer's stand-ins.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "other_users.h"
#include "platform/files/save_locks.h"
#include "project/filecommands_support.h"
#include "project/paths.h"
#include "project/pipelibrary.h"
#include "project/pumpdatabase.h"
#include "project/recovery.h"
#include "project_test_support.h"
#include "work_measures.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> Temporaries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".saving-") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

bool IsRegularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Locks that tell the waits a write made for locks held elsewhere: each from
// its first refused try to its last, the tries in between all on one lock.
// What a wait lasts is the writer's patience, kept by its clock; what a save
// costs besides (its writes, a busy disk, a busy machine) is no part of it.
class WatchedLocks {
public:
    explicit WatchedLocks(SaveLocks locks) : locks_(std::move(locks))
    {
        watched_ = locks_;
        watched_.tryLock = [this](int fd, int how) {
            const int r = locks_.tryLock(fd, how);
            const int error = errno;
            const bool refused = r != 0 && (error == EWOULDBLOCK || error == EAGAIN);
            const std::lock_guard<std::mutex> hold(lock_);
            if (refused) {
                const auto now = Clock::now();
                if (!inWait_ || fd != fd_ || how != how_) {
                    waits_.push_back({});
                    start_ = now;
                }
                ++waits_.back().tries;
                waits_.back().lasted = now - start_;
            }
            inWait_ = refused;
            fd_ = fd;
            how_ = how;
            errno = error;
            return r;
        };
    }
    WatchedLocks(const WatchedLocks&) = delete;
    WatchedLocks& operator=(const WatchedLocks&) = delete;
    const SaveLocks& Locks() const { return watched_; }

    struct Wait {
        int tries = 0;
        Clock::duration lasted{};
    };
    std::vector<Wait> Waits() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return waits_;
    }

private:
    SaveLocks locks_;
    SaveLocks watched_;
    mutable std::mutex lock_;
    std::vector<Wait> waits_;
    bool inWait_ = false;
    int fd_ = -1;
    int how_ = 0;
    Clock::time_point start_{};
};

// What a wait of the given patience lasts at most on a busy machine: its last
// try falls at the patience's end, late by a pause and the machine's delay.
Clock::duration MostAWaitLasts(std::chrono::milliseconds patience) { return patience + std::chrono::seconds(2); }

// Locks that record the mode of every file the writer locks, as it is then.
struct ModeRecordingLocks {
    std::vector<mode_t> fileModes;
    SaveLocks Locks()
    {
        SaveLocks l = DefaultSaveLocks();
        l.tryLock = [this](int fd, int how) {
            struct stat st {};
            if (IsRegularFile(fd) && ::fstat(fd, &st) == 0) fileModes.push_back(st.st_mode & 07777);
            return ::flock(fd, how | LOCK_NB);
        };
        return l;
    }
};

// The temporary file a write makes is the owner's alone from the moment it
// exists, under any umask and whatever mode the target ends with; the target
// still ends with its own mode.
TEST(SharedFolderSave, ATemporaryIsTheOwnersAloneFromItsFirstInstant)
{
    struct Case {
        mode_t umask;
        std::optional<mode_t> target;  // the mode of the file replaced; none: a new file
        unsigned mostOpen;
        mode_t expected;
    };
    const Case cases[] = {{022, 0600, 0777, 0600},         {000, 0600, 0777, 0600},
                          {002, 0660, 0777, 0660},         {022, std::nullopt, 0777, 0644},
                          {000, std::nullopt, 0600, 0600}, {002, std::nullopt, 0777, 0664}};
    for (const Case& c : cases) {
        UmaskFor mask(c.umask);
        TempFolder dir;
        const fs::path target = dir / "Secret.qlw";
        if (c.target) {
            WriteFileBytes(target, "old");
            ::chmod(target.c_str(), *c.target);
        }
        ModeRecordingLocks recorder;
        ASSERT_TRUE(WriteFileSafelyWith(recorder.Locks(), target, "TOP SECRET 14", c.mostOpen));
        ASSERT_FALSE(recorder.fileModes.empty());
        EXPECT_EQ(recorder.fileModes.front(), 0600u) << "umask " << std::oct << c.umask;
        EXPECT_EQ(StatOf(target).st_mode & 07777, c.expected) << "umask " << std::oct << c.umask;
    }
}

// Another user watching a shared folder opens every temporary file that shows
// there as fast as it can: of a private project's saves it opens none.
TEST(SharedFolderSave, AnotherUserOpensNoTemporaryOfAPrivateProject)
{
    SKIP_UNLESS_ROOT();
    UmaskFor mask(022);
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0777);
    const fs::path target = dir / "Secret.qlw";
    WriteFileBytes(target, "old");
    ::chmod(target.c_str(), 0600);
    int ready[2];
    int stop[2];
    int result[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(result), 0);
    const pid_t watcher = ::fork();
    ASSERT_GE(watcher, 0);
    if (watcher == 0) {
        if (::setresgid(kOwnGroup, kOwnGroup, kOwnGroup) != 0 || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(120);
        (void)!::write(ready[1], "r", 1);
        int opened = 0;
        pollfd p{stop[0], POLLIN, 0};
        while (::poll(&p, 1, 0) == 0) {
            DIR* d = ::opendir(dir.path().c_str());
            if (!d) continue;
            while (const dirent* e = ::readdir(d)) {
                if (!std::strstr(e->d_name, ".saving-")) continue;
                const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++opened;
                    ::close(fd);
                }
            }
            ::closedir(d);
        }
        (void)!::write(result[1], &opened, sizeof opened);
        ::_exit(0);
    }
    for (int fd : {ready[1], stop[0], result[1]}) ::close(fd);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the watcher could not become another user";
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(WriteFileSafely(target, "TOP SECRET " + std::to_string(i)));
    (void)!::write(stop[1], "s", 1);
    int opened = -1;
    ASSERT_EQ(::read(result[0], &opened, sizeof opened), static_cast<ssize_t>(sizeof opened));
    int status = 0;
    ::waitpid(watcher, &status, 0);
    for (int fd : {ready[0], stop[1], result[0]}) ::close(fd);
    EXPECT_EQ(opened, 0) << "temporaries of a private project opened by another user, of 300 saves";
    EXPECT_EQ(StatOf(target).st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFileBytes(target), "TOP SECRET 299");
}

// Another process holds a lock on the shared folder as long as it likes: a
// save ends in well under a second all the same, whole; only the clean-up of
// leftovers waits for another write.
TEST(SharedFolderSave, ALockHeldOnTheFolderHoldsNoSaveUp)
{
    for (const int how : {LOCK_SH, LOCK_EX}) {
        TempFolder dir;
        const fs::path target = dir / "Plant.qlw";
        WriteFileBytes(target, "old");
        const std::string leftover = SaveTempName(SaveTempPrefix("Plant.qlw", 255), "Ab12Cd");
        WriteFileBytes(dir / leftover, "half");
        const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, how), 0);
        // The locks every write takes, watched.
        const WatchedLocks locks(DefaultSaveLocks());
        auto write =
            std::async(std::launch::async, [&] { return WriteFileSafelyWith(locks.Locks(), target, "new", 0777); });
        // The save ends while the lock is still held: let go after a minute at
        // the latest, so a save that waits for it cannot hang the test.
        const bool ended = write.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        ::close(held);
        const FileResult r = write.get();
        const char* what = how == LOCK_SH ? "held shared" : "held exclusive";
        EXPECT_TRUE(ended) << what;
        // It waits once at most, for its patience; the clean-up not at all.
        int waitsOfMoreThanATry = 0;
        for (const WatchedLocks::Wait& w : locks.Waits()) {
            if (w.tries > 1) ++waitsOfMoreThanATry;
            EXPECT_LT(w.lasted, MostAWaitLasts(locks.Locks().patience)) << what;
        }
        EXPECT_EQ(waitsOfMoreThanATry, how == LOCK_EX ? 1 : 0) << what;
        EXPECT_TRUE(r.ok) << what << ": " << r.message;
        EXPECT_EQ(ReadFileBytes(target), "new") << what;
        if (how == LOCK_SH) {
            EXPECT_TRUE(fs::exists(dir / leftover)) << "the clean-up waits for another write";
        }
        // Once the folder is free, the next write clears it.
        ASSERT_TRUE(WriteFileSafely(target, "newer"));
        EXPECT_TRUE(Temporaries(dir.path()).empty()) << what;
    }
}

// The lock on the temporary file itself, when someone else has it, is waited
// for a moment only, and the save ends whole.
TEST(SharedFolderSave, ALockOnTheTemporaryThatCannotBeHadHoldsNoSaveUp)
{
    TempFolder dir;
    const fs::path target = dir / "Plant.qlw";
    // Every temporary's lock is held elsewhere, until a minute has gone: a
    // save that waited for it would fail the test, not hang it.
    SaveLocks held = DefaultSaveLocks();
    const auto letGo = Clock::now() + std::chrono::seconds(60);
    held.tryLock = [letGo](int fd, int how) {
        if (!IsRegularFile(fd) || Clock::now() > letGo) return ::flock(fd, how | LOCK_NB);
        errno = EWOULDBLOCK;
        return -1;
    };
    const WatchedLocks locks(held);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(WriteFileSafelyWith(locks.Locks(), target, "v" + std::to_string(i), 0777));
    EXPECT_LT(Clock::now(), letGo);
    // Each save waited once, for its patience.
    const std::vector<WatchedLocks::Wait> waits = locks.Waits();
    EXPECT_EQ(waits.size(), 4u);
    for (const WatchedLocks::Wait& w : waits) EXPECT_LT(w.lasted, MostAWaitLasts(held.patience));
    EXPECT_EQ(ReadFileBytes(target), "v3");
    EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// Each whole-file writer a team's files go through.
struct GroupWriter {
    const char* name;
    std::function<FileResult(const fs::path& folder)> write;
};

std::vector<GroupWriter> GroupWriters()
{
    return {
        {"Plant.qlw", [](const fs::path& f) { return WriteFileSafely(f / "Plant.qlw", std::string(2000, 'p')); }},
        {"Plant.tmp",
         [](const fs::path& f) {
             const fs::path from = f / "From.qlw";
             if (!fs::exists(from)) WriteFileBytes(from, "copied");
             return CopyFileSafely(from, f / "Plant.tmp");
         }},
        {"PIPE.DAT",
         [](const fs::path& f) {
             PipeLibrary lib;
             lib[1].Description = "Steel";
             return WritePipeLibraryFile(lib, f);
         }},
        {"Pump.dat",
         [](const fs::path& f) {
             PumpRecord r;
             r.PumpName = "Pump A";
             return WritePumpDatabase(f / "Pump.dat", {r});
         }},
    };
}

// A team folder (group-shared, no setgid bit): a member's save keeps the
// file's group, so the other members can still open it; a file of a group the
// saver is not in takes the saver's own group, and the save still succeeds.
TEST(SharedFolderSave, ASaveKeepsTheGroupTheFileIsSharedWith)
{
    SKIP_UNLESS_ROOT();
    struct Case {
        const char* what;
        gid_t fileGroup;
        bool asMember;  // the saver is a second user in the team's group; else root saves
        gid_t expected;
    };
    const Case cases[] = {
        {"root saves a team's file", kTeamGroup, false, kTeamGroup},
        {"a member saves a team's file", kTeamGroup, true, kTeamGroup},
        {"a stranger's group the saver is not in", kStrangersGroup, true, kOwnGroup},
    };
    for (const GroupWriter& w : GroupWriters())
        for (const Case& c : cases) {
            TempFolder dir;
            ::chown(dir.path().c_str(), 0, kTeamGroup);
            ::chmod(dir.path().c_str(), 0770);
            const fs::path file = dir / w.name;
            WriteFileBytes(file, "old");
            ::chown(file.c_str(), c.asMember ? kOtherUser : 0, c.fileGroup);
            ::chmod(file.c_str(), 0660);
            const fs::path from = dir / "From.qlw";
            WriteFileBytes(from, "copied");
            ::chown(from.c_str(), kOtherUser, kTeamGroup);
            ::chmod(from.c_str(), 0660);
            int written = 0;
            if (c.asMember)
                written = RunAs(kOtherUser, kOwnGroup, {kTeamGroup}, [&] { return w.write(dir.path()).ok ? 0 : 1; });
            else
                written = w.write(dir.path()).ok ? 0 : 1;
            ASSERT_EQ(written, 0) << w.name << ", " << c.what;
            const struct stat st = StatOf(file);
            EXPECT_EQ(st.st_gid, c.expected) << w.name << ", " << c.what;
            EXPECT_EQ(st.st_mode & 0777, 0660u) << w.name << ", " << c.what;
            EXPECT_TRUE(Temporaries(dir.path()).empty()) << w.name << ", " << c.what;
        }
}

// Locks as a network file system's client gives them: an exclusive lock
// needs a descriptor open for writing, a shared one a descriptor open for
// reading, and a folder cannot be locked.
SaveLocks NetworkClientLocks()
{
    SaveLocks l = DefaultSaveLocks();
    l.tryLock = [](int fd, int how) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = ENOLCK;
            return -1;
        }
        struct flock range {};
        range.l_type = static_cast<short>((how & LOCK_EX) ? F_WRLCK : F_RDLCK);
        range.l_whence = SEEK_SET;
        return ::fcntl(fd, F_OFD_SETLK, &range);  // EBADF for the wrong kind of descriptor
    };
    return l;
}

// Where locks are emulated so, the leftovers of killed saves still go, a
// running write's file stays, and writes racing a clean-up all succeed.
TEST(SharedFolderSave, LeftoversGoWhereLocksWorkAsOnANetworkClient)
{
    const SaveLocks nfs = NetworkClientLocks();
    TempFolder dir;
    const fs::path target = dir / "Plant.qlw";
    WriteFileBytes(target, "old");
    const std::string prefix = SaveTempPrefix("Plant.qlw", 255);
    for (const char* random : {"Ab12Cd", "Killed", "000000"})
        WriteFileBytes(dir / SaveTempName(prefix, random), "half");
    const fs::path busy = dir / SaveTempName(prefix, "Busy01");
    WriteFileBytes(busy, "running");
    const int running = ::open(busy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(nfs.tryLock(running, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileSafelyWith(nfs, target, "new", 0777));
    EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{busy.filename().string()});
    ::close(running);
    RemoveSaveLeftovers(target, nfs);
    EXPECT_TRUE(Temporaries(dir.path()).empty());
    EXPECT_EQ(ReadFileBytes(target), "new");

    // Two writers and a clean-up at once, with no folder lock to keep them apart.
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::atomic<int> failed{0};
    std::mutex firstLock;
    std::string first;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                const FileResult r = WriteFileSafelyWith(nfs, target, std::string(4000, 'q'), 0777);
                ++writes;
                if (!r) {
                    ++failed;
                    const std::lock_guard<std::mutex> hold(firstLock);
                    if (first.empty()) first = r.message;
                }
            }
        });
    threads.emplace_back([&] {
        while (!stop) RemoveSaveLeftovers(target, nfs);
    });
    WaitForRounds(writes, 400);
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0) << "of " << writes.load() << " writes: " << first;
    EXPECT_GT(writes.load(), 10);
    EXPECT_EQ(ReadFileBytes(target), std::string(4000, 'q'));
    EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// In a shared sticky folder, a link another user planted there is not
// followed, whoever saves through it; a link of the saver's own still is, and
// the folder's owner's to a file or into a folder of his. A link to a folder
// on the way is judged the same.
TEST(SharedFolderSave, ALinkAnotherUserPlantedIsNotFollowed)
{
    SKIP_UNLESS_ROOT();
    struct Case {
        const char* what;
        uid_t linkOwner;
        uid_t folderOwner;
        uid_t fileOwner;  // of the file and the folder the links lead to
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a folder of root's", kOtherUser, 0, 0, false},
        {"the saver's own link", 0, 0, 0, true},
        {"the folder owner's link to his own", kOtherUser, kOtherUser, kOtherUser, true},
        {"the folder owner's link to hers", kOtherUser, kOtherUser, 0, false},
    };
    for (const Case& c : cases) {
        TempFolder outside;
        TempFolder dir;
        ::chmod(dir.path().c_str(), 01777);
        ::chown(dir.path().c_str(), c.folderOwner, 0);
        const fs::path victim = outside / "mine.qlw";
        WriteFileBytes(victim, "keep me");
        ::chown(victim.c_str(), c.fileOwner, 0);
        const fs::path link = dir / "Plant.pdf";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
        // The folder owner's link to hers is refused for where it leads: her
        // file, or her folder for a new file.
        const bool owners = c.linkOwner == c.folderOwner;
        const auto refusal = [owners](const fs::path& l, const char* leadsTo) {
            return l.string() + " is a link made by user 64011, " +
                   (owners ? std::string("the owner of its folder, ") + leadsTo + " that is not his but root's"
                           : std::string("who is neither you nor the owner of its folder")) +
                   ", so it is not followed: nothing was written to the file it leads to.";
        };
        fs::create_directories(outside / "docs" / "deeper");
        ::chown((outside / "docs").c_str(), c.fileOwner, 0);
        const fs::path folderLink = dir / "sub";
        fs::create_symlink(outside / "docs", folderLink);
        ASSERT_EQ(::lchown(folderLink.c_str(), c.linkOwner, 0), 0);
        for (const fs::path& through : {folderLink / "Plant.pdf", folderLink / "deeper" / ".." / "Plant.pdf"}) {
            fs::path into;
            const FileResult f = ResolveLinkedFile(through, into);
            EXPECT_EQ(f.ok, c.followed) << c.what << ", " << through << ": " << f.message;
            if (c.followed)
                EXPECT_EQ(into, outside / "docs" / "Plant.pdf") << c.what;
            else
                EXPECT_EQ(f.message, refusal(folderLink, "into a folder")) << c.what;
            const FileResult w = WriteFileThroughOwnLinks(through, "new pages");
            EXPECT_EQ(w.ok, c.followed) << c.what << ", " << through << ": " << w.message;
            if (!c.followed) {
                EXPECT_EQ(w.message, refusal(folderLink, "into a folder")) << c.what;
            }
            EXPECT_EQ(fs::exists(outside / "docs" / "Plant.pdf"), c.followed) << c.what;
        }
        fs::path target;
        const FileResult r = ResolveLinkedFile(link, target);
        EXPECT_EQ(r.ok, c.followed) << c.what << ": " << r.message;
        if (c.followed) {
            EXPECT_EQ(target, victim) << c.what;
            continue;
        }
        EXPECT_EQ(r.message, refusal(link, "to a file")) << c.what;
        const FileResult w = WriteFileThroughOwnLinks(link, "new pages");
        EXPECT_EQ(w.message, refusal(link, "to a file")) << c.what;
        EXPECT_EQ(ReadFileBytes(victim), "keep me");
        // A second link in the chain is judged the same.
        const fs::path first = outside / "first.pdf";
        fs::create_symlink(link, first);
        EXPECT_FALSE(ResolveLinkedFile(first, target).ok) << c.what;
        EXPECT_FALSE(WriteFileThroughOwnLinks(first, "new pages").ok) << c.what;
        EXPECT_EQ(ReadFileBytes(victim), "keep me");
    }
}

// A project opened from memory (its working copy could not be written at
// open) and left untouched asks no save question when it is closed; recovered
// edits that could not be copied over its file still do.
TEST_F(FileCommandsTest, AProjectOpenedFromMemoryAndLeftUntouchedClosesWithoutAQuestion)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 3, "Plant");
    for (const bool leftEdits : {false, true}) {
        if (leftEdits) SaveProjectFile("Plant.tmp", 3, "Left edits");
        fullFolders.insert(Folder());
        windows.recoveries = {RecoveryChoice::OpenWorkingCopy};
        session.mvProjectFileName = plant;
        commands.FileOpen();
        ASSERT_TRUE(session.ProjectOpen);
        ASSERT_TRUE(session.WorkingFilePath.empty());
        fullFolders.clear();
        windows.questions.clear();
        windows.answers = {Answer::No};
        commands.FileClose();
        if (!leftEdits) {
            EXPECT_TRUE(windows.questions.empty()) << windows.questions.front().text;
            continue;
        }
        ASSERT_EQ(windows.questions.size(), 1u);
        EXPECT_EQ(windows.questions[0].text, "The project file has changed.  Do you wish to save this project?");
    }
}

// The projects folder shared (1777) and her private project Real.qlw in her
// 0700 folder ana, for another user's link to lead to.
fs::path ShareFolderBesideHerPrivateProject(const std::string& projects, const TempFolder& ana, ProgramState& state)
{
    ::chmod(projects.c_str(), 01777);
    ::chmod(ana.path().c_str(), 0700);
    const fs::path real = ana / "Real.qlw";
    Project p = MakeProject(4, "Her private project", state);
    RecordingSink sink;
    EXPECT_TRUE(WriteProjectFile(p, state, real, sink).ok);
    return real;
}

// Another user's file beside a project, as its working copy: his own project
// saved as Mine.tmp, or a link of his to a private project of the user's. It
// is not offered for recovery; the project opens as saved with a message that
// names the file and its maker; nothing is copied over the project, and a
// save does not write over his file either. The project file owner's left
// copy is still offered.
TEST_F(FileCommandsTest, ALeftCopyAnotherUserMadeIsNeitherOfferedNorCopiedOverTheProject)
{
    SKIP_UNLESS_ROOT();
    TempFolder ana;
    const fs::path real = ShareFolderBesideHerPrivateProject(Folder(), ana, state);
    ASSERT_TRUE(fs::exists(real));
    const std::string working = PathIn("Mine.tmp");
    struct Case {
        const char* what;
        bool link;
        std::string why;
    };
    const Case cases[] = {
        {"his project as Mine.tmp", false,
         working + " was made by user 64011, who is neither you nor the owner of Mine.qlw"},
        {"his link to her private project", true,
         working + " is a link made by user 64011, who is neither you nor the owner of its folder, so it is not "
                   "followed"},
    };
    for (const Case& c : cases) {
        const std::string mine = SaveProjectFile("Mine.qlw", 2, "Mine");
        const std::string saved = ReadBytes(mine);
        if (c.link) {
            fs::create_symlink(real, working);
        } else {
            SaveProjectFile("Mine.tmp", 5, "His project");
        }
        ASSERT_EQ(::lchown(working.c_str(), kOtherUser, kOtherUser), 0);
        const std::string his = ReadBytes(working);
        windows.messages.clear();
        windows.recoveryCaptions.clear();
        session.mvProjectFileName = mine;
        commands.FileOpen();
        EXPECT_TRUE(windows.recoveryCaptions.empty()) << c.what;
        EXPECT_EQ(windows.MessageTexts(),
                  std::vector<std::string>{c.why +
                                           ": it was not offered for recovery.\nIt is left as it is: nothing "
                                           "was copied over Mine.qlw, which is open as it was last saved.\n" +
                                           NoWorkingCopyText})
            << c.what;
        ASSERT_TRUE(session.ProjectOpen) << c.what;
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Mine") << c.what;
        EXPECT_EQ(ReadBytes(mine), saved) << c.what;

        // Her save writes her project, and still not his file.
        windows.messages.clear();
        project.ProjectHeader.Title = "Mine, saved";
        commands.FileSave();
        EXPECT_TRUE(windows.messages.empty()) << c.what << ": " << Joined(windows.MessageTexts());
        EXPECT_EQ(SavedTitle(mine), "Mine, saved") << c.what;
        EXPECT_EQ(ReadBytes(working), his) << c.what;
        EXPECT_EQ(StatOf(working).st_uid, kOtherUser) << c.what;
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(working)), c.link) << c.what;
        EXPECT_EQ(SavedTitle(real), "Her private project") << c.what;
        windows.answers = {Answer::No};
        commands.FileClose();
        fs::remove(working);
    }

    // The left copy of the project file's owner is his project's to offer.
    const std::string theirs = SaveProjectFile("Mine.qlw", 2, "Mine");
    SaveProjectFile("Mine.tmp", 5, "Their edits");
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chown(working.c_str(), kOtherUser, kOtherUser), 0);
    windows.messages.clear();
    windows.recoveryCaptions.clear();
    session.mvProjectFileName = theirs;
    commands.FileOpen();
    EXPECT_EQ(windows.recoveryCaptions.size(), 1u);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Their edits");
}

// The untitled project's left copy in a shared projects folder, offered at start-up, follows the same rule.
TEST_F(FileCommandsTest, AnUntitledLeftCopyAnotherUserMadeIsNeitherOfferedNorWrittenOverNorRemoved)
{
    SKIP_UNLESS_ROOT();
    TempFolder ana;
    const fs::path real = ShareFolderBesideHerPrivateProject(Folder(), ana, state);
    ASSERT_TRUE(fs::exists(real));
    const std::string realBytes = ReadBytes(real);
    const std::string working = PathIn("Untitled.tmp");
    struct Case {
        const char* what;
        bool link;
        std::string why;
    };
    const Case cases[] = {
        {"his untitled work", false, working + " was made by user 64011, who is not you"},
        {"his link to her private project", true,
         working + " is a link made by user 64011, who is neither you nor the owner of its folder, so it is not "
                   "followed"},
    };
    for (const Case& c : cases) {
        if (c.link) {
            fs::create_symlink(real, working);
        } else {
            SaveProjectFile("Untitled.tmp", 5, "His untitled work");
        }
        ASSERT_EQ(::lchown(working.c_str(), kOtherUser, kOtherUser), 0);
        const std::string his = ReadBytes(working);
        windows.messages.clear();
        windows.questions.clear();
        windows.answers = {Answer::OK};
        EXPECT_FALSE(commands.OfferUntitledRecovery(false)) << c.what;
        EXPECT_TRUE(windows.questions.empty()) << c.what;
        EXPECT_EQ(windows.MessageTexts(),
                  std::vector<std::string>{c.why +
                                           ": it was not offered for recovery.\nIt is left as it is: nothing "
                                           "was read from it or written over it.\n" +
                                           NewProjectWithoutWorkingCopyText})
            << c.what;
        // A new untitled project is open, without a working copy of its own there.
        ASSERT_TRUE(session.ProjectOpen) << c.what;
        EXPECT_NE(project.ProjectHeader.Title.trimmed(), "His untitled work") << c.what;
        EXPECT_NE(project.ProjectHeader.Title.trimmed(), "Her private project") << c.what;
        EXPECT_TRUE(session.WorkingFilePath.empty()) << c.what;
        // Neither File New nor the end of the session writes over it or removes it.
        windows.answers = {Answer::No, Answer::No};
        commands.FileNew();
        EXPECT_TRUE(session.WorkingFilePath.empty()) << c.what;
        // Without a working copy the exit asks whether to quit: yes.
        windows.answers = {Answer::Yes};
        EXPECT_TRUE(commands.ExitProgram()) << c.what;
        ASSERT_TRUE(fs::exists(fs::symlink_status(working))) << c.what;
        EXPECT_EQ(ReadBytes(working), his) << c.what;
        EXPECT_EQ(StatOf(working).st_uid, kOtherUser) << c.what;
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(working)), c.link) << c.what;
        EXPECT_EQ(ReadBytes(real), realBytes) << c.what;
        fs::remove(working);
        session.ProjectOpen = false;
    }

    // The user's own untitled work is still offered.
    SaveProjectFile("Untitled.tmp", 2, "Own untitled work");
    windows.messages.clear();
    windows.questions.clear();
    windows.answers = {Answer::OK};
    EXPECT_TRUE(commands.OfferUntitledRecovery(false));
    EXPECT_EQ(windows.questions.size(), 1u);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Own untitled work");
}

// In a team folder: her session's new working copy takes
// the project's group and its group access, so when her session dies a
// colleague's open offers it and recovers her edits.
TEST_F(TeamFolderTest, AColleagueRecoversTheEditsOfAKilledSession)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    const std::string working = PathIn("Team.tmp");

    const std::string hers = RunAsTelling(kOtherUser, kOwnGroup, {kTeamGroup}, [&] {
        ::umask(022);
        session.mvProjectFileName = team;
        commands.FileOpen();
        Edit("Her edits");
        return project.ProjectHeader.Title.trimmed() + "|" + Joined(windows.MessageTexts());
    });  // and the session dies
    ASSERT_EQ(hers, "Her edits|");
    const struct stat st = StatOf(working);
    EXPECT_EQ(st.st_gid, kTeamGroup);
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    const std::string his = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
        session.mvProjectFileName = team;
        commands.FileOpen();  // Enter takes the preselected choice
        return std::to_string(windows.recoveryCaptions.size()) + "|" + project.ProjectHeader.Title.trimmed() + "|" +
               Joined(windows.MessageTexts());
    });
    EXPECT_EQ(his, "1|Her edits|");
    EXPECT_EQ(SavedTitle(team), "Her edits");
}

// A left working copy a colleague cannot read (not a damaged one) stays as it
// is: the message gives the reason, the project opens as saved, and neither
// the open nor a save writes over it.
TEST_F(TeamFolderTest, ALeftCopyThatCannotBeReadIsLeftWhereItIs)
{
    SKIP_UNLESS_ROOT();
    const std::string team = TeamProject();
    const std::string working = SaveProjectFile("Team.tmp", 3, "Her edits");
    ::chown(working.c_str(), kOtherUser, kOwnGroup);
    ::chmod(working.c_str(), 0600);
    const std::string left = ReadBytes(working);

    const std::string his = RunAsTelling(kColleague, kColleaguesGroup, {kTeamGroup}, [&] {
        session.mvProjectFileName = team;
        commands.FileOpen();
        std::string told = std::to_string(windows.recoveryCaptions.size()) + "|" +
                           project.ProjectHeader.Title.trimmed() + "|" + Joined(windows.MessageTexts());
        windows.messages.clear();
        project.ProjectHeader.Title = "His save";
        commands.FileSave();
        return told + "|" + Joined(windows.MessageTexts());
    });
    EXPECT_EQ(his, "1|Team|" + std::string(TempFileUnusableMessage) + "\nThe project file \"" + working +
                       "\" could not be read: Cannot open " + working +
                       ": Permission denied\nIt is left as it is: nothing was copied over Team.qlw, which is open as "
                       "it was last saved.\n" +
                       NoWorkingCopyText + "|");
    EXPECT_EQ(ReadBytes(working), left);
    EXPECT_EQ(StatOf(working).st_uid, kOtherUser);
    EXPECT_EQ(SavedTitle(team), "His save");
}

// His link in a shared sticky folder, to a file or to a folder of hers: no
// open follows it, by any road, and nothing is written beside it.
TEST_F(FileCommandsTest, AProjectIsNotOpenedThroughALinkAnotherUserMade)
{
    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    TempFolder ana;
    ::chmod(ana.path().c_str(), 0700);
    fs::create_directories(ana / "docs");
    for (const fs::path& f : {ana / "Real.qlw", ana / "docs" / "Docs.qlw"}) {
        Project p = MakeProject(4, "Her private project", state);
        NullSink sink;
        ASSERT_TRUE(WriteProjectFile(p, state, f, sink));
    }
    const std::string own = SaveProjectFile("Own.qlw", 2, "Own");
    fs::create_symlink(ana / "Real.qlw", PathIn("Plant.qlw"));
    fs::create_symlink(ana / "docs", PathIn("sub"));
    for (const char* name : {"Plant.qlw", "sub"}) ASSERT_EQ(::lchown(PathIn(name).c_str(), kOtherUser, 0), 0);
    const std::string refusal =
        " is a link made by user 64011, who is neither you nor the owner of its folder, so "
        "it is not followed: the project was not opened, and nothing was read or written "
        "through it.";
    struct Case {
        std::string path;
        std::string link;
    };
    const Case cases[] = {{PathIn("Plant.qlw"), PathIn("Plant.qlw")}, {PathIn("sub/Docs.qlw"), PathIn("sub")}};
    for (const bool dialogRoad : {false, true})
        for (const Case& c : cases) {
            session.mvProjectFileName = own;
            commands.FileOpen();
            windows.messages.clear();
            if (dialogRoad) {
                windows.answers = {Answer::No};
                windows.files = {c.path};
            } else {
                session.mvProjectFileName = c.path;
            }
            commands.FileOpen();
            ASSERT_EQ(windows.messages.size(), 1u) << c.path;
            const std::string& text = windows.messages[0].text;
            EXPECT_NE(text.find("\n" + c.link + refusal), std::string::npos) << text;
            EXPECT_FALSE(fs::exists(fs::symlink_status(WorkingCopyPathOf(c.path)))) << c.path;
            EXPECT_NE(project.ProjectHeader.Title.trimmed(), "Her private project") << c.path;
            EXPECT_EQ(SavedTitle(ana / "Real.qlw"), "Her private project");
        }
    EXPECT_FALSE(fs::exists(ana / "docs" / "Docs.tmp"));
}

// Save As and the older-format export into his link, of the file or of a
// folder on the way, write nothing and say which link; the export's failure
// keeps the writer's reason.
TEST_F(FileCommandsTest, SavesThroughALinkAnotherUserMadeWriteNothingAndNameIt)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.ProjectOpen);

    readOnlyFolders.insert(Folder());
    windows.messages.clear();
    windows.files = {PathIn("Plant.qlr")};
    commands.SaveToOlderProject();
    readOnlyFolders.clear();
    EXPECT_EQ(windows.MessageTexts(),
              std::vector<std::string>{"An error occured while trying to save your project.  No file was saved.\n"
                                       "Cannot create a file in " +
                                       root.string() + "/Projects: Read-only file system"});
    EXPECT_FALSE(fs::exists(PathIn("Plant.qlr")));

    SKIP_UNLESS_ROOT();
    ::chmod(Folder().c_str(), 01777);
    TempFolder ana;
    fs::create_directories(ana / "docs");
    WriteFileBytes(ana / "Old.qlr", "her older project");
    fs::create_symlink(ana / "Old.qlr", PathIn("Old.qlr"));
    fs::create_symlink(ana / "docs", PathIn("sub"));
    for (const char* name : {"Old.qlr", "sub"}) ASSERT_EQ(::lchown(PathIn(name).c_str(), kOtherUser, 0), 0);
    const std::string refusal =
        " is a link made by user 64011, who is neither you nor the owner of its folder, so "
        "it is not followed: nothing was written to the file it leads to.";
    struct Case {
        const char* what;
        std::function<void()> save;
        std::string chosen;
        std::string link;
    };
    const Case cases[] = {
        {"Save As into his folder link", [&] { commands.FileSaveAs(); }, PathIn("sub/X.qlw"), PathIn("sub")},
        {"the older export into his folder link", [&] { commands.SaveToOlderProject(); }, PathIn("sub/X.qlr"),
         PathIn("sub")},
        {"the older export onto his link", [&] { commands.SaveToOlderProject(); }, PathIn("Old.qlr"),
         PathIn("Old.qlr")},
    };
    for (const Case& c : cases) {
        windows.messages.clear();
        windows.files = {c.chosen};
        c.save();
        EXPECT_EQ(windows.MessageTexts(),
                  std::vector<std::string>{"An error occured while trying to save your project.  No file was saved.\n" +
                                           c.link + refusal})
            << c.what;
        EXPECT_TRUE(fs::is_empty(ana / "docs")) << c.what;
        EXPECT_EQ(ReadFileBytes(ana / "Old.qlr"), "her older project") << c.what;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(PathIn("Old.qlr")))) << c.what;
        EXPECT_EQ(session.ProjectFilePath, plant) << c.what;
    }
}

// The explorer's paste and the older-format conversion read through no link another user made, folder links included.
TEST_F(FileCommandsTest, ThePasteAndTheOlderConversionReadNothingThroughALinkAnotherUserMade)
{
    SKIP_UNLESS_ROOT();
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    ASSERT_TRUE(session.ProjectOpen);
    ::chmod(Folder().c_str(), 01777);
    TempFolder ana;
    ::chmod(ana.path().c_str(), 0700);
    const fs::path docs = ana / "docs";
    fs::create_directories(docs);
    // Her private projects, in both formats.
    fs::copy_file(plant, docs / "Real.qlw");
    windows.files = {(docs / "Real.qlr").string()};
    commands.SaveToOlderProject();
    ASSERT_TRUE(fs::exists(docs / "Real.qlr"));
    fs::create_symlink(docs, PathIn("sub"));
    fs::create_symlink(docs / "Real.qlr", PathIn("Real.qlr"));
    for (const char* name : {"sub", "Real.qlr"}) ASSERT_EQ(::lchown(PathIn(name).c_str(), kOtherUser, 0), 0);
    const std::string made =
        " is a link made by user 64011, who is neither you nor the owner of its folder, so it "
        "is not followed: ";
    const auto inDocs = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(docs)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> hers = inDocs();

    // The paste: from a file reached through his folder link, and into it.
    struct Paste {
        const char* what;
        std::string from, to, why;
    };
    const Paste pastes[] = {
        {"a paste of her project through his folder link", PathIn("sub/Real.qlw"), PathIn("Copy.qlw"),
         PathIn("sub") + made + "nothing was read through it."},
        {"a paste into his folder link", plant, PathIn("sub/Pasted.qlw"),
         PathIn("sub") + made + "nothing was written to the file it leads to."},
    };
    for (const Paste& c : pastes) {
        const FileResult r = commands.CopyProjectFile(c.from, c.to);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.why) << c.what;
        EXPECT_FALSE(fs::exists(PathIn("Copy.qlw"))) << c.what;
        EXPECT_EQ(inDocs(), hers) << c.what;
    }

    // The conversion: her older project through his folder link or his file link.
    for (const char* name : {"sub/Real.qlr", "Real.qlr"}) {
        const std::string link = PathIn(name == std::string("Real.qlr") ? "Real.qlr" : "sub");
        windows.messages.clear();
        windows.files = {PathIn(name)};
        commands.ConvertOlderProject();
        EXPECT_EQ(windows.MessageTexts(),
                  std::vector<std::string>{"An error occured while trying to open your project.  The project that was "
                                           "open when you attempted this operation is the current project.\n\n" +
                                           link + made + "nothing was read through it."})
            << name;
        EXPECT_EQ(session.ProjectFilePath, plant) << name;
        EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Plant") << name;
        EXPECT_EQ(inDocs(), hers) << name;
    }
}

// A link that root made is followed by anyone: root could write anywhere.
TEST(SharedFolderSave, ALinkRootMadeIsFollowedByAnyone)
{
    SKIP_UNLESS_ROOT();
    TempFolder outside;
    TempFolder dir;
    ::chown(dir.path().c_str(), kOtherUser, 0);
    fs::create_symlink(outside.path(), dir / "sub");
    const std::string seen = RunAsTelling(kColleague, kColleaguesGroup, {}, [&] {
        fs::path target;
        const FileResult r = ResolveLinkedFile(dir / "sub" / "Plant.pdf", target);
        return r.ok ? target.string() : r.message;
    });
    EXPECT_EQ(seen, (outside / "Plant.pdf").string());
}

}  // namespace
}  // namespace quella::testing

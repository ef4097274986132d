// The settings file is written once per user action (the start, a command,
// a window closing, Exit), not once per setting: a program folder that another
// user keeps locked costs each action one bounded wait.
#include "journey_fixture.h"
#include "project/filecommands.h"
#include "work_measures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

fs::path ProgramFolderOf(const fs::path& home) { return home / "data" / "quella"; }

// Counts the times a file of that name in a folder is written whole: renamed
// into place, or written in place and closed.
class WriteCounter {
public:
    WriteCounter(const fs::path& folder, std::string name) : name_(std::move(name))
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~WriteCounter() { ::close(fd_); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    // The writes since the last call.
    int Take()
    {
        int n = 0;
        alignas(inotify_event) char buf[16384];
        for (;;) {
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                // A file renamed into place is closed after the rename: one write.
                if (e->len > 0 && name_ == e->name) {
                    if ((e->mask & IN_MOVED_TO) || !movedIn_) ++n;
                    movedIn_ = (e->mask & IN_MOVED_TO) != 0;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return n;
    }

private:
    int fd_ = -1;
    std::string name_;
    bool movedIn_ = false;
};

struct Figures {
    int setUpWrites = 0, startWrites = 0, openWrites = 0, exitWrites = 0;
    double setUpSeconds = 0, startSeconds = 0, openSeconds = 0, exitSeconds = 0;
};

// Start, open a project, Exit; the program folder locked shared by someone
// else all the while when `held`.
Figures StartOpenExit(bool held)
{
    Figures f;
    std::unique_ptr<WriteCounter> writes;
    int lockFd = -1;
    fs::path project;
    // Each step's time less what it waited for a processor: what another
    // process's lock costs it, not what a busy machine does.
    const OwnTimeStopwatch started;
    {
        Journey j([&](const fs::path& home) {
            const fs::path folder = ProgramFolderOf(home);
            fs::create_directories(folder);
            writes = std::make_unique<WriteCounter>(folder, "QUELLA.ini");
            if (held) {
                lockFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                EXPECT_EQ(::flock(lockFd, LOCK_SH), 0);
            }
            fs::create_directories(home / "work");
            project = WriteChain(home / "work" / "Plant.qlw", 3);
            return std::string();
        });
        // What the set-up wrote (a first start's defaults), before the start proper.
        f.setUpWrites = writes->Take();
        f.setUpSeconds = started.Seconds();
        const OwnTimeStopwatch starting;
        j.Start();
        f.startSeconds = starting.Seconds();
        f.startWrites = writes->Take();

        j.dialogs.queueFile(project.string());
        const OwnTimeStopwatch opening;
        EXPECT_TRUE(j.Trigger(QStringLiteral("ToolOpen")));
        f.openSeconds = opening.Seconds();
        QWidget* main = j.Find(QStringLiteral("frmMDI"));
        EXPECT_NE(main, nullptr);
        EXPECT_TRUE(SettleUntil([&] {
            return main && main->windowTitle().toStdString() == MainWindowCaptionFor(project.string());
        })) << (main ? main->windowTitle().toStdString() : std::string());
        f.openWrites = writes->Take();

        const OwnTimeStopwatch exiting;
        EXPECT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
        EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
        f.exitSeconds = exiting.Seconds();
        f.exitWrites = writes->Take();
        EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
    }
    if (lockFd >= 0) ::close(lockFd);
    std::printf(
        "[ settings ] %s: set-up %.2f s, %d writes; start %.2f s, %d writes; open %.2f s, %d writes; exit "
        "%.2f s, %d writes\n",
        held ? "folder held" : "folder free", f.setUpSeconds, f.setUpWrites, f.startSeconds, f.startWrites,
        f.openSeconds, f.openWrites, f.exitSeconds, f.exitWrites);
    return f;
}

TEST(SettingsBatchJourney, AStartAnOpenAndAnExitWriteTheSettingsOnceEach)
{
    const Figures free = StartOpenExit(false);
    EXPECT_EQ(free.setUpWrites, 1);
    EXPECT_LE(free.startWrites, 1);
    EXPECT_LE(free.openWrites, 1);
    EXPECT_EQ(free.exitWrites, 1);

    // Another user's shared lock on the folder: each action waits once at most.
    const Figures held = StartOpenExit(true);
    EXPECT_EQ(held.setUpWrites, 1);
    EXPECT_LE(held.startWrites, 1);
    EXPECT_LE(held.openWrites, 1);
    EXPECT_EQ(held.exitWrites, 1);
    EXPECT_LT(held.setUpSeconds - free.setUpSeconds, 2.0);
    EXPECT_LT(held.startSeconds - free.startSeconds, 0.6);
    EXPECT_LT(held.openSeconds - free.openSeconds, 0.6);
    EXPECT_LT(held.exitSeconds - free.exitSeconds, 0.6);
}

}  // namespace
}  // namespace quella::testing

#pragma once
// Other users of a shared folder, played by child processes that take made-up
// user and group ids (which needs root, as the tests run in CI; elsewhere the
// tests that need them say so and skip), and the team folder they share.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "filecommands_support.h"
#include "project_test_support.h"

namespace quella::testing {

// Ids no account of the machine needs: a child takes them for the test only.
inline constexpr uid_t kOtherUser = 64011;
inline constexpr gid_t kTeamGroup = 64012;
inline constexpr gid_t kOwnGroup = 64013;
inline constexpr gid_t kStrangersGroup = 64014;
// A second colleague, sharing the team's group with the first.
inline constexpr uid_t kColleague = 64015;
inline constexpr gid_t kColleaguesGroup = 64016;

#define SKIP_UNLESS_ROOT() \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play a second user in a child process (CI runs as root)"

// In a child process just forked: becomes the user uid with the primary group
// gid and the supplementary groups, or ends the child with 120.
inline void BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups)
{
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
        ::_exit(120);
}

// Runs body in a child process as that user; the child's exit code (body's result), or -1.
inline int RunAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        BecomeUser(uid, gid, groups);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// All that fd gives until its writer closes it.
inline std::string ReadToEnd(int fd)
{
    std::string told;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) told.append(buf, static_cast<std::size_t>(n));
    return told;
}

// One framed text: its length on a line, then the text; "<no answer>" when
// the writer ended first.
inline std::string ReadFramed(int fd)
{
    std::string length;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') length += c;
    if (length.empty()) return "<no answer>";
    std::string text(std::stoul(length), '\0');
    std::size_t got = 0;
    for (ssize_t n; got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    return text;
}
inline void WriteFramed(int fd, const std::string& text)
{
    const std::string framed = std::to_string(text.size()) + "\n" + text;
    (void)!::write(fd, framed.data(), framed.size());
}
// Waits for a child that was started (child > 0) to end; it then has none.
inline void Reap(pid_t& child)
{
    if (child <= 0) return;
    int status = 0;
    ::waitpid(child, &status, 0);
    child = -1;
}

// Runs body in a child process and hands back what it tells; the child ends
// without any clean-up, as a crash ends a session. `before` runs first in the
// child. "<no answer>" when the child did not get to tell.
inline std::string RunInChild(const std::function<std::string()>& body, const std::function<void()>& before = {})
{
    int out[2];
    if (::pipe(out) != 0) return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (before) before();
        const std::string told = body();
        (void)!::write(out[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(out[1]);
    const std::string told = child > 0 ? ReadToEnd(out[0]) : std::string();
    ::close(out[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? told : "<no answer>";
}

// Runs body in a child process as another user (see RunAs) and hands back
// what it tells; "<no answer>" when the child could not become that user.
inline std::string RunAsTelling(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                                const std::function<std::string()>& body)
{
    return RunInChild(body, [&] { BecomeUser(uid, gid, groups); });
}

// A session of another user that stays open in a child process: `open` runs
// at once and what it tells is Opened(); `end` runs when End() asks for it,
// and what it tells is End()'s answer. Kill() ends it as a crash does.
class SessionAs {
public:
    SessionAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<std::string()>& open,
              const std::function<std::string()>& end)
    {
        int told[2];
        int go[2];
        if (::pipe(told) != 0 || ::pipe(go) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(told[0]);
            ::close(go[1]);
            BecomeUser(uid, gid, groups);
            const auto tell = [&](const std::string& text) { WriteFramed(told[1], text); };
            tell(open());
            char byte = 0;
            if (::read(go[0], &byte, 1) == 1) tell(end());
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(go[0]);
        told_ = told[0];
        go_ = go[1];
        if (child_ > 0) opened_ = Next();
    }
    ~SessionAs()
    {
        if (go_ >= 0) ::close(go_);
        Wait();
        if (told_ >= 0) ::close(told_);
    }
    SessionAs(const SessionAs&) = delete;
    SessionAs& operator=(const SessionAs&) = delete;

    pid_t Pid() const { return child_; }
    const std::string& Opened() const { return opened_; }
    std::string End()
    {
        (void)!::write(go_, "e", 1);
        const std::string told = Next();
        Wait();
        return told;
    }
    void Kill()
    {
        if (child_ > 0) ::kill(child_, SIGKILL);
        Wait();
    }

private:
    std::string Next() { return ReadFramed(told_); }
    void Wait() { Reap(child_); }
    pid_t child_ = -1;
    int told_ = -1;
    int go_ = -1;
    std::string opened_;
};

// This machine's name, as a session writes it into its lock file.
inline std::string Host()
{
    char name[HOST_NAME_MAX + 1] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The holder of a working copy, named in a message: the lock file's owner,
// and where its session runs, as the lock file says.
inline std::string By(const std::string& user, long pid)
{
    return "by " + user + " (host " + Host() + ", process " + std::to_string(pid) + ", as its lock file says)";
}

// A link of maker's at `at` to `to`, made under another name and renamed over
// `at` as one step, as a colleague watching the folder would.
inline void SwapForLinkOf(uid_t maker, const std::filesystem::path& at, const std::filesystem::path& to)
{
    const std::filesystem::path made = at.parent_path() / (at.filename().string() + ".his-link");
    std::filesystem::create_symlink(to, made);
    ASSERT_EQ(::lchown(made.c_str(), maker, maker), 0);
    ASSERT_EQ(::rename(made.c_str(), at.c_str()), 0) << at;
}

inline struct stat StatOf(const std::filesystem::path& p)
{
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

inline std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& t : texts) all += (all.empty() ? "" : " | ") + t;
    return all;
}

// The title a project file holds.
inline std::string SavedTitle(const std::filesystem::path& file)
{
    Project p;
    ProgramState s;
    SetNewProjectDefaults(p, s);
    RecordingSink sink;
    if (!ReadProjectFile(p, s, file, sink)) return "<unreadable>";
    return p.ProjectHeader.Title.trimmed();
}

// A team folder without the setgid bit (root's, the team's group, 0770).
class TeamFolderTest : public FileCommandsTest {
protected:
    // Team.qlw, hers (the other user's), 0660 in the team's group.
    std::string TeamProject()
    {
        ::chown(Folder().c_str(), 0, kTeamGroup);
        ::chmod(Folder().c_str(), 0770);
        const std::string team = SaveProjectFile("Team.qlw", 3, "Team");
        ::chown(team.c_str(), kOtherUser, kTeamGroup);
        ::chmod(team.c_str(), 0660);
        return team;
    }
};

}  // namespace quella::testing

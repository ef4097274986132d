#include "project/workingcopylock.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files/safe_files.h"
#include "project/paths.h"
#include "project/trim.h"

namespace quella {

namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(5);
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// A user, a host and a process on three lines: no lock file holds more.
constexpr off_t kMostLockBytes = 1024;
// The longest name most file systems hold.
constexpr std::size_t kNameMax = 255;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string ErrorText(int err) { return std::generic_category().message(err); }

std::string ThisHost()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// What kind of thing other than a file sits at a name.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

// uid is a member of gid, as the system's accounts say; an id no account
// has is a member of no group but its own files'.
bool InGroup(uid_t uid, gid_t gid)
{
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found) return false;
    if (found->pw_gid == gid) return true;
    std::vector<gid_t> groups(64);
    for (int tries = 0; tries < 8; ++tries) {
        int n = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n) >= 0) {
            groups.resize(static_cast<std::size_t>(n));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
        groups.resize(static_cast<std::size_t>(std::max(n, static_cast<int>(groups.size()) * 2)));
    }
    return false;
}

// uid may read and write the file st describes, by its mode bits.
bool MayReadAndWrite(uid_t uid, const struct stat& st)
{
    if (uid == 0) return true;
    const unsigned bits = uid == st.st_uid          ? (st.st_mode >> 6) & 7u
                          : InGroup(uid, st.st_gid) ? (st.st_mode >> 3) & 7u
                                                    : st.st_mode & 7u;
    return (bits & 6u) == 6u;
}

// A held lock file is a session's hold only when its owner may write the
// project: whoever may not could not keep edits of it, and only keeps her out.
// A project without a file yet (an untitled one, a Save As name) is held only
// by the user herself or the owner of the working copy at its name.
bool CouldHold(uid_t owner, const std::string& projectFile, const std::string& workingCopy)
{
    struct stat st {};
    if (!projectFile.empty() && ::stat(projectFile.c_str(), &st) == 0) return MayReadAndWrite(owner, st);
    if (owner == ::geteuid()) return true;
    return ::lstat(workingCopy.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == owner;
}

// The version line of a lock file's text (its fourth line, "from <version>"),
// or "" when it has none (a lock file of an older session says none).
std::string VersionIn(const std::string& text)
{
    std::size_t start = 0;
    for (int line = 0; line < 3 && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || text.compare(start, 5, "from ") != 0) return {};
    const std::size_t end = text.find('\n', start);
    return end == std::string::npos ? std::string() : Trim(text.substr(start + 5, end - start - 5));
}

std::string TextOf(int fd)
{
    char buf[kMostLockBytes];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Who holds the lock file: its owner. The host and process its text names
// (its second and third lines) are shown as what it says, and only when they
// look like a host name and a process number.
WorkingCopyHolder ReadHolder(int fd, uid_t owner)
{
    WorkingCopyHolder h;
    h.user = UserNameOf(owner);
    const std::string text = TextOf(fd);
    std::string lines[3];
    for (std::size_t i = 0, start = 0; i < 3 && start < text.size(); ++i) {
        const std::size_t end = text.find('\n', start);
        lines[i] = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const bool hostLike = lines[1].size() <= HOST_NAME_MAX && std::all_of(lines[1].begin(), lines[1].end(), [](char c) {
                              return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                     c == '.' || c == '-' || c == '_';
                          });
    if (hostLike) h.host = lines[1];
    const bool pidLike = !lines[2].empty() && lines[2].size() <= 10 &&
                         std::all_of(lines[2].begin(), lines[2].end(), [](char c) { return c >= '0' && c <= '9'; });
    if (pidLike) h.pid = std::stol(lines[2]);
    return h;
}

// A digest of a name, for a lock name that had to be cut.
std::string Digest(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace

std::string WorkingCopyLockPath(const std::string& workingCopy)
{
    if (workingCopy.empty()) return {};
    const std::string name = GetFileNamePart(workingCopy);
    const std::string folder = workingCopy.substr(0, workingCopy.size() - name.size());
    const auto dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    if (1 + base.size() + 5 <= kNameMax) return folder + "." + base + ".lock";
    // Every session cuts the same name the same way, so they all meet at one lock.
    std::size_t keep = kNameMax - 1 - 1 - 16 - 5;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;  // a whole letter
    return folder + "." + base.substr(0, keep) + "~" + Digest(base) + ".lock";
}

std::string HolderText(const WorkingCopyHolder& holder)
{
    std::string hint;
    if (!holder.host.empty()) hint = "host " + holder.host;
    if (holder.pid > 0) hint += (hint.empty() ? "" : ", ") + std::string("process ") + std::to_string(holder.pid);
    return "by " + holder.user + (hint.empty() ? "" : " (" + hint + ", as its lock file says)");
}

std::string OpenElsewhereText(const std::string& projectFile, const std::string& workingCopy,
                              const WorkingCopyHolder& holder)
{
    return projectFile + " is open in another session, " + HolderText(holder) + ": its working copy " + workingCopy +
           " is in use";
}

WorkingCopyLock::~WorkingCopyLock() { Release(); }

WorkingCopyLock::WorkingCopyLock(WorkingCopyLock&& other) noexcept
    : fd_(other.fd_),
      folder_(std::move(other.folder_)),
      lockPath_(std::move(other.lockPath_)),
      version_(std::move(other.version_)),
      leftVersion_(std::move(other.leftVersion_)),
      lock_(std::move(other.lock_)),
      patience_(other.patience_)
{
    other.fd_ = -1;
}

WorkingCopyLock& WorkingCopyLock::operator=(WorkingCopyLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        folder_ = std::move(other.folder_);
        lockPath_ = std::move(other.lockPath_);
        version_ = std::move(other.version_);
        leftVersion_ = std::move(other.leftVersion_);
        lock_ = std::move(other.lock_);
        patience_ = other.patience_;
        other.fd_ = -1;
    }
    return *this;
}

int WorkingCopyLock::Lock(int fd, int operation) const { return lock_ ? lock_(fd, operation) : ::flock(fd, operation); }

WorkingCopyLock::Result WorkingCopyLock::Hold(const std::string& workingCopy, const std::string& projectFile,
                                              WorkingCopyHolder* holder, std::string* why)
{
    Release();
    leftVersion_.clear();
    const auto cannot = [&](const std::string& reason) {
        if (why) *why = reason;
        return Result::CannotHold;
    };
    const std::string path = WorkingCopyLockPath(workingCopy);
    if (path.empty()) return cannot("it has no name");
    // Every step on the lock file is taken in the folder the walk judged, by its descriptor.
    HeldFolder folder(path);
    if (!folder.Held()) return cannot("its lock file " + path + " cannot be reached: " + folder.Failure().message);
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    const auto waitAgain = [&] {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kRetryPause);
        return true;
    };
    // An exclusive lock on fd, waited for a moment (another open may be testing
    // it); 0 or why not. A file server's client may want write access for it.
    const auto lockExclusive = [&](int& fd, const struct stat& st) {
        for (bool reopened = false;;) {
            if (Lock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
            const int err = errno;
            if (err == EBADF && !reopened) {
                reopened = true;
                const int rw = folder.Open(O_RDWR | kOpenFlags);
                struct stat again {};
                if (rw >= 0 && ::fstat(rw, &again) == 0 && SameFile(st, again)) {
                    ::close(fd);
                    fd = rw;
                    continue;
                }
                if (rw >= 0) ::close(rw);
                return err;
            }
            if (err != EWOULDBLOCK || !waitAgain()) return err;
        }
    };
    // Someone keeps the lock file locked: a session's hold only when the lock
    // file's owner could hold the working copy.
    const auto heldBy = [&](int fd, const struct stat& st) {
        const uid_t owner = st.st_uid;
        if (!CouldHold(owner, projectFile, workingCopy)) {
            ::close(fd);
            return cannot("its lock file " + path + " is held, but it is " + UserNameOf(owner) +
                          "'s, who may not write " + (projectFile.empty() ? std::string("the project") : projectFile) +
                          ", so it is no session's hold, and it is left as it is");
        }
        if (holder) *holder = ReadHolder(fd, owner);
        ::close(fd);
        return Result::HeldElsewhere;
    };
    for (int round = 0; round < 1000; ++round) {
        // A lock file of this session's own, made now: nothing else is ever written.
        int fd = folder.Open(O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
        if (fd >= 0) {
            // Readable by every session that tests it; it says no more than who holds it.
            ::fchmod(fd, 0644);
            struct stat made {};
            ::fstat(fd, &made);
            if (const int err = lockExclusive(fd, made); err != 0) {
                if (folder.IsAtTheName(fd)) folder.Unlink();
                ::close(fd);
                return cannot("its lock file " + path + " cannot be locked: " + ErrorText(err));
            }
            fd_ = fd;
            WriteText();
            if (!folder.IsAtTheName(fd)) {
                fd_ = -1;
                ::close(fd);
                continue;
            }
            folder_ = std::move(folder);
            lockPath_ = path;
            return Result::Held;
        }
        if (errno != EEXIST) return cannot("its lock file " + path + " cannot be made: " + ErrorText(errno));

        // Something is at the lock's name already: it is tested, never changed.
        fd = folder.Open(O_RDONLY | kOpenFlags);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT) continue;  // let go of meanwhile
            if (err == ELOOP)
                return cannot(path +
                              " is a link, which is not followed, so whether another session holds the working "
                              "copy cannot be told");
            return cannot("whether another session holds it cannot be told, since its lock file " + path +
                          " cannot be opened: " + ErrorText(err));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return cannot(path + " is " + KindOf(st.st_mode) +
                          ", not a lock file, so whether another session holds the working copy cannot be told");
        }
        if (st.st_nlink != 1 || st.st_size > kMostLockBytes) {
            ::close(fd);
            return cannot(path + " is not a lock file (" +
                          (st.st_nlink != 1 ? std::to_string(st.st_nlink) + " names lead to it"
                                            : std::to_string(st.st_size) + " bytes") +
                          "), so it is left as it is, and whether another session holds the working copy cannot "
                          "be told");
        }
        // A shared lock is enough to test another's hold, and needs no write access.
        if (Lock(fd, LOCK_SH | LOCK_NB) != 0) {
            const int err = errno;
            if (err != EWOULDBLOCK) {
                ::close(fd);
                return cannot("whether another session holds it cannot be told, since the test of its lock file " +
                              path + " failed: " + ErrorText(err));
            }
            if (waitAgain()) {
                ::close(fd);
                continue;
            }
            return heldBy(fd, st);
        }
        // Not held, but not the lock of the copy beside it either: the session
        // that wrote the copy made its lock file, so one of another user's
        // (renamed over the name, say) says nothing of whether that session
        // still runs. Only the copy's own maker may take it over then.
        if (struct stat copy{};
            HeldFolder(workingCopy).Stat(copy) && copy.st_uid != st.st_uid && copy.st_uid != ::geteuid()) {
            ::close(fd);
            return cannot("its lock file " + path + " is " + UserNameOf(st.st_uid) + "'s, but the working copy is " +
                          UserNameOf(copy.st_uid) + "'s, so whether " + UserNameOf(copy.st_uid) +
                          "'s session holds it cannot be told, and both are left as they are");
        }
        // Not held: left by a session that ended. It is replaced by a lock file
        // of this session's, and kept locked meanwhile so that no other open
        // takes it over at the same time.
        if (const int err = lockExclusive(fd, st); err != 0) {
            // Someone keeps a shared lock on it: no tester keeps one so long.
            if (err == EWOULDBLOCK) return heldBy(fd, st);
            ::close(fd);
            return cannot("its lock file " + path + ", left by a session of " + UserNameOf(st.st_uid) +
                          " that ended, cannot be taken over: " + ErrorText(err));
        }
        if (!folder.IsAtTheName(fd)) {
            ::close(fd);
            continue;
        }
        // What the ended session's copy was made from goes with the file it said it in.
        const std::string leftVersion = VersionIn(TextOf(fd));
        if (!folder.Unlink()) {
            const int err = errno;
            ::close(fd);
            const std::string maker = UserNameOf(st.st_uid);
            // Restricted deletion (a sticky folder): only its maker, or the
            // folder's owner, can take up what her session left.
            if (err == EPERM && st.st_uid != ::geteuid())
                return cannot("its lock file " + path + ", left by a session of " + maker +
                              " that ended, cannot be taken over here: the working copy is " + maker + "'s, and only " +
                              maker + " can recover it, by opening " +
                              (projectFile.empty() ? std::string("the project") : GetFileNamePart(projectFile)));
            return cannot("its lock file " + path + ", left by a session of " + maker +
                          " that ended, cannot be replaced: " + ErrorText(err));
        }
        WorkingCopyLock fresh(lock_, patience_);
        const Result r = fresh.Hold(workingCopy, projectFile, holder, why);
        ::close(fd);
        if (r == Result::Held) {
            *this = std::move(fresh);
            leftVersion_ = leftVersion;
        }
        return r;
    }
    return cannot("its lock file " + path + " kept changing while it was taken");
}

void WorkingCopyLock::Release()
{
    if (fd_ < 0) return;
    // Removed while still held, so that no other open takes the old file for a
    // live lock; only the file this session made.
    if (folder_.IsAtTheName(fd_)) folder_.Unlink();
    Lock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    folder_ = HeldFolder();
    lockPath_.clear();
    version_.clear();
}

bool WorkingCopyLock::StillAtItsName() const { return fd_ >= 0 && folder_.IsAtTheName(fd_); }

void WorkingCopyLock::Record(const std::string& version)
{
    version_ = version;
    WriteText();
}

void WorkingCopyLock::WriteText() const
{
    if (fd_ < 0) return;
    // Who holds it on three lines, as every session reads them; then what the
    // working copy was made from, which an older session does not write.
    const std::string text = UserNameOf(::geteuid()) + "\n" + ThisHost() + "\n" + std::to_string(::getpid()) + "\n" +
                             (version_.empty() ? std::string() : "from " + version_ + "\n");
    if (::pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
        (void)!::ftruncate(fd_, static_cast<off_t>(text.size()));
}

HeldWorkingCopies::Claimed HeldWorkingCopies::Claim(const std::string& workingCopy, const std::string& projectFile,
                                                    std::string& why)
{
    why.clear();
    if (workingCopy.empty()) return Claimed::Held;
    std::string version;
    bool lost = false;
    if (const auto it = entries_.find(workingCopy); it != entries_.end() && it->second.lock.Held()) {
        if (it->second.lock.StillAtItsName()) return Claimed::Held;
        // Its lock file was renamed over or removed: a lock on a file no longer
        // at the name holds nothing, and another open would take this live copy
        // for a crash's. The hold is taken again, saying what it holds.
        lost = true;
        version = it->second.lock.Version();
    }
    WorkingCopyLock lock(lock_, patience_);
    WorkingCopyHolder holder;
    std::string reason;
    const auto result = lock.Hold(workingCopy, projectFile, &holder, &reason);
    if (result == WorkingCopyLock::Result::Held) {
        Entry& e = entries_[workingCopy];
        if (lost)
            lock.Record(version);
        else
            e.leftVersion = lock.LeftVersion();
        e.lock = std::move(lock);
        return Claimed::Held;
    }
    entries_.erase(workingCopy);
    const std::string lostText = lost ? "The lock file " + WorkingCopyLockPath(workingCopy) + " of the working copy " +
                                            workingCopy + " was replaced or removed since this session took it, and "
                                      : std::string();
    if (result == WorkingCopyLock::Result::HeldElsewhere) {
        why = lostText + OpenElsewhereText(projectFile, workingCopy, holder);
        return lost ? Claimed::Lost : Claimed::HeldElsewhere;
    }
    why = lost ? lostText + "this session cannot hold it again: " + reason
               : "This session cannot hold the working copy " + workingCopy + " of " +
                     (projectFile.empty() ? std::string("the project") : GetFileNamePart(projectFile)) + ": " + reason;
    return lost ? Claimed::Lost : Claimed::CannotHold;
}

void HeldWorkingCopies::MadeFrom(const std::string& workingCopy, const std::string& version)
{
    const auto it = entries_.find(workingCopy);
    if (it == entries_.end() || !it->second.lock.Held()) return;
    it->second.lock.Record(version);
    it->second.leftVersion.clear();
}

std::string HeldWorkingCopies::LeftVersion(const std::string& workingCopy) const
{
    const auto it = entries_.find(workingCopy);
    return it == entries_.end() ? std::string() : it->second.leftVersion;
}

std::string ProjectVersionOf(std::string_view bytes)
{
    return Digest(std::string(bytes)) + "-" + std::to_string(bytes.size());
}

void HeldWorkingCopies::Written(const std::string& workingCopy)
{
    if (workingCopy.empty()) return;
    Entry& e = entries_[workingCopy];
    struct stat st {};
    e.written = ::lstat(workingCopy.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    e.device = e.written ? static_cast<std::uint64_t>(st.st_dev) : 0;
    e.inode = e.written ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

void HeldWorkingCopies::TakeUp(const std::string& workingCopy, std::uint64_t device, std::uint64_t inode)
{
    if (workingCopy.empty()) return;
    Entry& e = entries_[workingCopy];
    e.written = true;
    e.device = device;
    e.inode = inode;
}

bool HeldWorkingCopies::NotWrittenHere(const std::string& workingCopy, unsigned& owner) const
{
    struct stat st {};
    if (::lstat(workingCopy.c_str(), &st) != 0) return false;
    owner = st.st_uid;
    const auto it = entries_.find(workingCopy);
    return it == entries_.end() || !it->second.written || static_cast<std::uint64_t>(st.st_dev) != it->second.device ||
           static_cast<std::uint64_t>(st.st_ino) != it->second.inode;
}

bool HeldWorkingCopies::ReplacedSinceWritten(const std::string& workingCopy, unsigned& owner) const
{
    const auto it = entries_.find(workingCopy);
    struct stat st {};
    if (it == entries_.end() || !it->second.written || ::lstat(workingCopy.c_str(), &st) != 0) return false;
    owner = st.st_uid;
    return static_cast<std::uint64_t>(st.st_dev) != it->second.device ||
           static_cast<std::uint64_t>(st.st_ino) != it->second.inode;
}

bool HeldWorkingCopies::Remove(const std::string& workingCopy)
{
    const auto it = entries_.find(workingCopy);
    if (it == entries_.end()) return false;
    // In the folder the walk judges, by its descriptor: never a file of the
    // same name in a folder a link swapped in leads to.
    const bool removed = it->second.written && RemoveOwnFile(workingCopy, it->second.device, it->second.inode);
    entries_.erase(it);
    return removed;
}

void HeldWorkingCopies::KeepOnly(const std::string& current)
{
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->first == current ? std::next(it) : entries_.erase(it);
}

bool HeldWorkingCopies::Holds(const std::string& workingCopy) const
{
    const auto it = entries_.find(workingCopy);
    return it != entries_.end() && it->second.lock.Held();
}

}  // namespace quella

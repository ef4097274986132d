#include "project/workingcopylock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/files/safe_files.h"
#include "project/paths.h"
#include "project/trim.h"

namespace quella {

namespace {

// Another open tests a lock for a moment only; a lock held longer is a session's.
constexpr auto kPatience = std::chrono::milliseconds(250);
constexpr auto kRetryPause = std::chrono::milliseconds(5);
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file at `path` is still the one open on fd: a holder that lets go
// removes its lock file, and a lock on the removed file holds nothing.
bool StillAtItsName(int fd, const std::string& path)
{
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(open, named);
}

std::string ThisHost()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// What the holder wrote: its user, host and process on three lines. A lock
// file that holds none of it (just made, or left by a crash of another user's
// and taken over where it could not be rewritten) names its owner.
WorkingCopyHolder ReadHolder(int fd)
{
    WorkingCopyHolder h;
    char buf[512];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    std::string text = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    std::string lines[3];
    for (std::size_t i = 0, start = 0; i < 3 && start < text.size(); ++i) {
        const std::size_t end = text.find('\n', start);
        lines[i] = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    struct stat st {};
    h.user = !lines[0].empty() ? lines[0] : ::fstat(fd, &st) == 0 ? UserNameOf(st.st_uid) : std::string("someone");
    h.host = lines[1];
    try {
        h.pid = lines[2].empty() ? 0 : std::stol(lines[2]);
    } catch (...) {
        h.pid = 0;
    }
    return h;
}

}  // namespace

std::string WorkingCopyLockPath(const std::string& workingCopy)
{
    if (workingCopy.empty()) return {};
    const std::string name = GetFileNamePart(workingCopy);
    const std::string folder = workingCopy.substr(0, workingCopy.size() - name.size());
    const auto dot = name.rfind('.');
    return folder + "." + (dot == std::string::npos ? name : name.substr(0, dot)) + ".lock";
}

std::string HolderText(const WorkingCopyHolder& holder)
{
    std::string text = "by " + holder.user;
    if (!holder.host.empty()) text += " on host " + holder.host;
    if (holder.pid > 0) text += " (process " + std::to_string(holder.pid) + ")";
    return text;
}

std::string OpenElsewhereText(const std::string& projectFile, const std::string& workingCopy,
                              const WorkingCopyHolder& holder)
{
    return projectFile + " is open in another session, " + HolderText(holder) + ": its working copy " + workingCopy +
           " is in use";
}

WorkingCopyLock::~WorkingCopyLock() { Release(); }

WorkingCopyLock::WorkingCopyLock(WorkingCopyLock&& other) noexcept
    : fd_(other.fd_), lockPath_(std::move(other.lockPath_))
{
    other.fd_ = -1;
}

WorkingCopyLock& WorkingCopyLock::operator=(WorkingCopyLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        lockPath_ = std::move(other.lockPath_);
        other.fd_ = -1;
    }
    return *this;
}

WorkingCopyLock::Result WorkingCopyLock::Hold(const std::string& workingCopy, WorkingCopyHolder* holder)
{
    Release();
    const std::string path = WorkingCopyLockPath(workingCopy);
    if (path.empty()) return Result::Failed;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (int round = 0; round < 1000; ++round) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
        // Another user's lock file, left by a crash, can still be locked.
        if (fd < 0 && (errno == EACCES || errno == EPERM)) fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
        if (fd < 0) return Result::Failed;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
                ::close(fd);
                std::this_thread::sleep_for(kRetryPause);
                continue;
            }
            if (err == EWOULDBLOCK && holder) *holder = ReadHolder(fd);
            ::close(fd);
            return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
        }
        if (!StillAtItsName(fd, path)) {
            ::close(fd);
            continue;
        }
        if (st.st_uid != ::geteuid()) {
            // Replaced by a file of the user's own where the folder lets it go,
            // so that what it says of its holder is true; the lock on the old
            // file is kept until the new one is held.
            if (::unlink(path.c_str()) == 0) {
                WorkingCopyLock fresh;
                const Result r = fresh.Hold(workingCopy, holder);
                ::close(fd);
                if (r == Result::Held) *this = std::move(fresh);
                return r;
            }
        } else {
            // Readable by everyone who may test it; it says no more than who holds it.
            ::fchmod(fd, 0644);
            const std::string text =
                UserNameOf(::geteuid()) + "\n" + ThisHost() + "\n" + std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
            }
        }
        fd_ = fd;
        lockPath_ = path;
        return Result::Held;
    }
    return Result::Failed;
}

void WorkingCopyLock::Release()
{
    if (fd_ < 0) return;
    // Removed while still held, so that no other open takes the old file for a live lock.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid() && StillAtItsName(fd_, lockPath_))
        ::unlink(lockPath_.c_str());
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    lockPath_.clear();
}

bool HeldWorkingCopies::Claim(const std::string& workingCopy, const std::string& projectFile, std::string& why)
{
    why.clear();
    if (workingCopy.empty()) return true;
    Entry& e = entries_[workingCopy];
    if (e.lock.Held()) return true;
    WorkingCopyHolder holder;
    switch (e.lock.Hold(workingCopy, &holder)) {
    case WorkingCopyLock::Result::HeldElsewhere:
        entries_.erase(workingCopy);
        why = OpenElsewhereText(projectFile, workingCopy, holder);
        return false;
    case WorkingCopyLock::Result::Failed:
    case WorkingCopyLock::Result::Held:
    default: return true;  // without a lock file the session goes on as before, unheld
    }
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

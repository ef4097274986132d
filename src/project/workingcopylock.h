#pragma once
// A session holds the working copy of its open project for as long as the
// project is open, so that another session's open can tell a live working copy
// from one a crash left behind. The hold is an advisory lock on a small hidden
// file beside the working copy (".Plant.lock" for "Plant.tmp"): the working copy
// cannot carry the lock itself, since every write of it renames a new file over
// the old one and a lock would stay with the old file. The kernel drops the
// lock when the holding process ends in any way, a crash or SIGKILL included,
// so a crashed session's working copy is not held and is offered for recovery.
//
// The lock file names who holds it (user, host, process), for the message
// another user's open shows; it holds nothing of the project. The session also
// remembers the file it last wrote at each working copy's name (device and
// inode), and deletes only that file.
#include <cstdint>
#include <map>
#include <string>

namespace quella {

// ".Plant.lock" beside ".../Plant.tmp".
std::string WorkingCopyLockPath(const std::string& workingCopy);

// Who holds a working copy, as the holder wrote it into the lock file.
struct WorkingCopyHolder {
    std::string user;  // a user name, or "user <uid>"
    std::string host;  // empty when not known
    long pid = 0;
};

// "by ana on host drafting-3 (process 4711)"
std::string HolderText(const WorkingCopyHolder& holder);

// The lock a session holds on one working copy.
class WorkingCopyLock {
public:
    WorkingCopyLock() = default;
    ~WorkingCopyLock();
    WorkingCopyLock(const WorkingCopyLock&) = delete;
    WorkingCopyLock& operator=(const WorkingCopyLock&) = delete;
    WorkingCopyLock(WorkingCopyLock&& other) noexcept;
    WorkingCopyLock& operator=(WorkingCopyLock&& other) noexcept;

    enum class Result { Held, HeldElsewhere, Failed };
    // Takes the lock for `workingCopy`, making its lock file as needed. A lock
    // another session holds is waited for a moment only (another open may be
    // testing it): then HeldElsewhere, with `holder` filled in. Failed when the
    // lock file cannot be made or locked (a name too long, a link or a folder
    // at its name): the session then goes on without the hold.
    Result Hold(const std::string& workingCopy, WorkingCopyHolder* holder = nullptr);
    bool Held() const { return fd_ >= 0; }
    // Drops the lock; the lock file goes with it when it is this user's.
    void Release();

private:
    int fd_ = -1;
    std::string lockPath_;
};

// The working copies one session holds and the files it wrote at their names.
class HeldWorkingCopies {
public:
    // Before a working copy is written: holds it for this session. False, with
    // why (the project's file named), when another session holds it.
    bool Claim(const std::string& workingCopy, const std::string& projectFile, std::string& why);
    // After a write of the working copy: the file now at its name is this session's.
    void Written(const std::string& workingCopy);
    // The file at the working copy's name is no longer the one this session
    // last wrote there: another's took its place. Its owner in `owner`.
    bool ReplacedSinceWritten(const std::string& workingCopy, unsigned& owner) const;
    // Deletes the working copy only when the file at its name is the one this
    // session last wrote there (same device and inode) and the user's own; the
    // hold on it is dropped either way. True when it was deleted.
    bool Remove(const std::string& workingCopy);
    // Drops every hold but the one on `current` (empty: all of them); a working
    // copy left so is not deleted, and another open may offer it.
    void KeepOnly(const std::string& current);
    bool Holds(const std::string& workingCopy) const;

private:
    struct Entry {
        WorkingCopyLock lock;
        bool written = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    std::map<std::string, Entry> entries_;
};

// "<project> is open in another session, by ana on host drafting-3 (process
// 4711): its working copy <working copy> is in use"
std::string OpenElsewhereText(const std::string& projectFile, const std::string& workingCopy,
                              const WorkingCopyHolder& holder);

}  // namespace quella

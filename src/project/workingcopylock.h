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
// Anyone who may write the folder can put a file at the lock's name, so what
// is found there is only tested, never changed: the session holds a lock file
// it made itself (exclusively), and takes another's hold for a session's only
// when the lock file's owner could hold that project's working copy. Who holds
// it is the lock file's owner; the host and process written in it are a hint.
// A session that cannot make or take its hold, or cannot test another's, has
// no working copy and says so.
//
// The lock file also says which saved version of the project its working copy
// was made from (at the open and at each save), so that a later open of a
// copy a crash left can tell whether the project was saved since.
//
// The session also remembers the file it last wrote at each working copy's
// name (device and inode), and deletes only that file.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/files/safe_files.h"

namespace quella {

// What a lock file says a working copy was made from: a digest and the length
// of the project file's bytes.
std::string ProjectVersionOf(std::string_view bytes);

// ".Plant.lock" beside ".../Plant.tmp". A name that would be longer than a
// folder holds is cut, and ends in a digest of the whole name instead.
std::string WorkingCopyLockPath(const std::string& workingCopy);

// Who holds a working copy: the lock file's owner, and where the lock file
// says its session runs.
struct WorkingCopyHolder {
    std::string user;  // the owner's account name, or "user <uid>"
    std::string host;  // as the lock file says; empty when it says none
    long pid = 0;      // as the lock file says; 0 when it says none
};

// "by ana (host drafting-3, process 4711, as its lock file says)"
std::string HolderText(const WorkingCopyHolder& holder);

// How a lock is taken and tested: flock(2), or a test's stand-in for a file
// server's client that emulates it (an exclusive lock needs write access).
using LockFunction = std::function<int(int fd, int operation)>;

// The lock a session holds on one working copy.
class WorkingCopyLock {
public:
    // Another open tests a lock for a moment only; a lock held longer is a session's.
    static constexpr std::chrono::milliseconds DefaultPatience{250};
    WorkingCopyLock() = default;
    explicit WorkingCopyLock(LockFunction lock, std::chrono::milliseconds patience = DefaultPatience)
        : lock_(std::move(lock)), patience_(patience)
    {}
    ~WorkingCopyLock();
    WorkingCopyLock(const WorkingCopyLock&) = delete;
    WorkingCopyLock& operator=(const WorkingCopyLock&) = delete;
    WorkingCopyLock(WorkingCopyLock&& other) noexcept;
    WorkingCopyLock& operator=(WorkingCopyLock&& other) noexcept;

    enum class Result { Held, HeldElsewhere, CannotHold };
    // Takes the lock for `workingCopy` (of `projectFile`, empty when it has
    // none yet). A lock another session holds is waited for a moment only
    // (another open may be testing it): then HeldElsewhere, with `holder`
    // filled in. CannotHold, with the reason in `why`, when no lock file of
    // this session's can be made or taken, when another's hold cannot be
    // tested, or when what holds the lock file is no one who could hold the
    // project's working copy.
    Result Hold(const std::string& workingCopy, const std::string& projectFile = {},
                WorkingCopyHolder* holder = nullptr, std::string* why = nullptr);
    bool Held() const { return fd_ >= 0; }
    // The lock file held is still the file at its name.
    bool StillAtItsName() const;
    // Drops the lock; the lock file goes with it.
    void Release();
    // Says in the lock file which version of the project the working copy was made from.
    void Record(const std::string& version);
    const std::string& Version() const { return version_; }
    // What the lock file of an ended session that Hold took over said its
    // working copy was made from; "" when it said nothing.
    const std::string& LeftVersion() const { return leftVersion_; }

private:
    int Lock(int fd, int operation) const;
    void WriteText() const;
    int fd_ = -1;
    HeldFolder folder_;
    std::string lockPath_;
    std::string version_;
    std::string leftVersion_;
    LockFunction lock_;
    std::chrono::milliseconds patience_ = DefaultPatience;
};

// The working copies one session holds and the files it wrote at their names.
class HeldWorkingCopies {
public:
    void SetLockFunction(LockFunction lock) { lock_ = std::move(lock); }
    // How long a lock held elsewhere is waited for (tests that run many opens shorten it).
    void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }

    // Lost: this session held it, but its lock file is no longer the file at
    // the lock's name, and the hold could not be taken again.
    enum class Claimed { Held, HeldElsewhere, CannotHold, Lost };
    // Before a working copy is written: holds it for this session, or checks
    // that it still does, taking the hold again when its lock file was renamed
    // over or removed. With why (the project's file named) when another session
    // holds it, or when this session cannot hold it.
    Claimed Claim(const std::string& workingCopy, const std::string& projectFile, std::string& why);
    // The working copy held now holds the project version given (just copied
    // from or to the project file).
    void MadeFrom(const std::string& workingCopy, const std::string& version);
    // What the lock file an ended session left said its working copy was made
    // from, as the hold took it over; "" when it said nothing or none was left.
    std::string LeftVersion(const std::string& workingCopy) const;
    // After a write of the working copy: the file now at its name is this session's.
    void Written(const std::string& workingCopy);
    // A file left at the working copy's name (by a session that ended) that
    // this session may now write over: the user chose to recover or drop it,
    // or its inputs are kept elsewhere. `device` and `inode` as it was judged.
    void TakeUp(const std::string& workingCopy, std::uint64_t device, std::uint64_t inode);
    // The file at the working copy's name is no longer the one this session
    // last wrote there (or took up): another's took its place. Its owner in `owner`.
    bool ReplacedSinceWritten(const std::string& workingCopy, unsigned& owner) const;
    // Something is at the working copy's name that this session neither wrote
    // nor took up. Its owner in `owner`.
    bool NotWrittenHere(const std::string& workingCopy, unsigned& owner) const;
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
        std::string leftVersion;
        bool written = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    std::map<std::string, Entry> entries_;
    LockFunction lock_;
    std::chrono::milliseconds patience_ = WorkingCopyLock::DefaultPatience;
};

// "<project> is open in another session, by ana (host drafting-3, process
// 4711, as its lock file says): its working copy <working copy> is in use"
std::string OpenElsewhereText(const std::string& projectFile, const std::string& workingCopy,
                              const WorkingCopyHolder& holder);

}  // namespace quella

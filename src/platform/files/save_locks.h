#pragma once
// The file writer (WriteFileSafely and its kin in safe_files.h) in a folder that
// other users share:
// - its temporary file is readable and writable by the owner alone from the
//   moment it exists, so no other user can open it and keep reading;
// - a lock another process holds on the folder or on the temporary file is
//   waited for a moment only (SaveLocks::patience): the write then goes on
//   without it and stays whole; a clean-up of leftovers waits for another
//   write;
// - a file replaced keeps its group where the writer is a member of it;
// - leftovers are cleared where locks work as on a network file system's
//   client (an exclusive lock needs a descriptor open for writing, a folder
//   cannot be locked);
// - ResolveLinkedFile follows a link only when it is the user's own or its
//   folder owner's, as the kernel asks of links in shared sticky folders.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/files/safe_files.h"

namespace quella {

// How the writer locks its folder and its temporary files.
struct SaveLocks {
    // Takes the lock `how` (LOCK_SH or LOCK_EX) on fd without waiting: 0, or
    // -1 with errno set (EWOULDBLOCK while another holds a lock in the way).
    std::function<int(int fd, int how)> tryLock;
    // How long a lock held elsewhere is waited for before the writer goes on
    // without it.
    std::chrono::milliseconds patience{250};
};

// flock, waiting a quarter of a second at most: what every write of the
// program uses.
SaveLocks DefaultSaveLocks();

// WriteFileSafelyAtMost with the given locks (tests stand in those of other
// file systems).
FileResult WriteFileSafelyWith(const SaveLocks& locks, const std::filesystem::path& to, std::string_view bytes,
                               unsigned mostOpen);
// WriteFileJudged with the given locks.
FileResult WriteFileJudgedWith(const SaveLocks& locks, const std::filesystem::path& to, std::string_view bytes,
                               const WriteOptions& how);
// RemoveSaveLeftovers with the given locks. A folder another process keeps
// locked is not cleared this time; one that cannot be locked at all still is,
// file by file.
void RemoveSaveLeftovers(const std::filesystem::path& target, const SaveLocks& locks);

}  // namespace quella

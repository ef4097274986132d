#pragma once
// One running instance per user. The lock is an advisory lock on a file in the
// program folder; the system drops it when the holding process ends in any way
// (a crash or SIGKILL included), so a lock left by a dead instance never blocks
// the next start. The file itself may stay behind; only the lock counts.

#include <filesystem>

namespace quella {

inline constexpr const char* kInstanceLockName = "quella.lock";
inline constexpr const char* kAlreadyRunningText = "QUELLA is already running.";

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;

    enum class Result { Acquired, HeldByOther, Failed };

    // Takes the lock on `lockFile`, creating the file and its folder as needed.
    // HeldByOther when another live instance holds it; Failed when the file
    // cannot be made (then the program runs without the check rather than not at all).
    Result Acquire(const std::filesystem::path& lockFile);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

}  // namespace quella

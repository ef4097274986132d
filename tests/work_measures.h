#pragma once
// Measures of a test's own work that stay the same however busy the machine
// is: the bytes a thread read, the processor time it took, the time it took
// less its waits for a processor. A bound on them fails where the work is
// wrong, never because other processes took the processors; a wall-clock
// bound would do both.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace quella::testing {

// The bytes this thread has had from read(2) and its kin so far, from any
// file or device (the kernel's count, so no read escapes it).
inline std::uint64_t BytesReadByThisThread()
{
    std::FILE* f = std::fopen("/proc/thread-self/io", "r");
    if (!f) return 0;
    unsigned long long n = 0;
    char line[128];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "rchar: %llu", &n) == 1) break;
    std::fclose(f);
    return n;
}

// The processor time this thread has used so far. Other processes cost it
// nothing; a sanitizer build makes it a few times more.
inline std::chrono::nanoseconds ThreadProcessorTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The time this thread has spent ready to run while other threads had the
// processors (the kernel's scheduler statistics); 0 where the kernel keeps
// none.
inline std::chrono::nanoseconds ThreadTimeWaitingForAProcessor()
{
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return {};
    unsigned long long running = 0, waiting = 0;
    const bool read = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
    std::fclose(f);
    return std::chrono::nanoseconds(read ? waiting : 0);
}

// A stopwatch for this thread that stops while the thread waits for a
// processor: what a step takes, its sleeps and waits included, as on a machine
// with nothing else to run. Started and read on one thread.
class OwnTimeStopwatch {
public:
    OwnTimeStopwatch() : wall_(std::chrono::steady_clock::now()), queued_(ThreadTimeWaitingForAProcessor()) {}
    double Seconds() const
    {
        const auto wall = std::chrono::steady_clock::now() - wall_;
        const auto queued = ThreadTimeWaitingForAProcessor() - queued_;
        return std::chrono::duration<double>(wall - queued).count();
    }

private:
    std::chrono::steady_clock::time_point wall_;
    std::chrono::nanoseconds queued_;
};

// What `call` cost this thread: the bytes it read and its processor time.
struct WorkDone {
    std::uint64_t bytesRead = 0;
    std::chrono::nanoseconds processor{0};
    double ProcessorSeconds() const { return std::chrono::duration<double>(processor).count(); }
};

inline WorkDone WorkOf(const std::function<void()>& call)
{
    const std::uint64_t bytes = BytesReadByThisThread();
    const auto processor = ThreadProcessorTime();
    call();
    return {BytesReadByThisThread() - bytes, ThreadProcessorTime() - processor};
}

// Runs `call` on a thread of its own and tells whether it returned within the
// deadline, far longer than any machine needs. One that waits on a FIFO
// instead is then let go by a writer that opens the FIFOs and closes them
// again, so that the test fails rather than hangs.
inline bool ReturnsWithoutWaitingOnFifos(const std::function<void()>& call,
                                         const std::vector<std::filesystem::path>& fifos,
                                         std::chrono::seconds deadline = std::chrono::seconds(60))
{
    auto run = std::async(std::launch::async, call);
    if (run.wait_for(deadline) == std::future_status::ready) {
        run.get();
        return true;
    }
    while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const auto& fifo : fifos)
            if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
    run.get();
    return false;
}

// Lets threads that race run until they have done `enough` rounds between
// them, a few minutes at most: as many races on a slow or busy machine as on
// a fast one, where a fixed time gives a loaded one few or none.
inline void WaitForRounds(const std::atomic<int>& rounds, int enough,
                          std::chrono::seconds deadline = std::chrono::seconds(120))
{
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (rounds < enough && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace quella::testing

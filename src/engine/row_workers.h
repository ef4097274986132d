#pragma once
// Helper threads that share the per-row work of an iteration on large networks.
// The element rows are cut into bands, one per thread, and each thread works
// the same band in every pass of every iteration, so that a band's rows stay
// in that thread's cache. A thread that finishes early works any band not yet
// begun, so a helper that is slow to wake only means that another thread does
// its band. Every row is worked by exactly one thread, and the caller returns
// once all bands are done.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace quella {

class RowWorkers {
public:
    // helpers: threads besides the caller (0: the caller works every band).
    explicit RowWorkers(int helpers);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // The helpers a network of that many pipes is worth on that many cores:
    // none for a small one, where handing out its rows costs more than working
    // them, none on one core, and never more than the cores besides the
    // calculating one.
    static int HelpersFor(int pipes, int cores);
    static int HelpersFor(int pipes) { return HelpersFor(pipes, UsableCores()); }
    // The cores this thread may run on (its CPU affinity set), at least 1.
    static int UsableCores();

    int Helpers() const { return static_cast<int>(threads_.size()); }
    // Bands of a pass: one per thread, the caller's last.
    int Bands() const { return Helpers() + 1; }

    // body(band, begin, end) for band b = [starts[b], starts[b + 1] - 1], b in
    // 0..Bands()-1, empty bands left out; returns when every band is done.
    // Bands cut for another count are all worked on the calling thread.
    template <class Body>
    void ForBands(const std::vector<int>& starts, Body& body)
    {
        Run(starts, &body, [](void* b, int band, int begin, int end) { (*static_cast<Body*>(b))(band, begin, end); });
    }

private:
    using Call = void (*)(void*, int, int, int);
    static constexpr int MaxHelpers = 7;

    void Run(const std::vector<int>& starts, void* body, Call call);
    void Serve(int thread);
    // Works the bands of that generation's job still free, the thread's own first.
    void Work(int thread, std::uint32_t generation);
    bool Take(int band, std::uint32_t generation);

    // The job: written before its generation is published, read only by a
    // thread that took a band of it.
    void* body_ = nullptr;
    Call call_ = nullptr;
    const int* starts_ = nullptr;
    // Per band, the generation that last took it. A helper that wakes late for
    // a finished job finds every band taken in its generation.
    struct alignas(64) Flag {
        std::atomic<std::uint32_t> taken{0};
    };
    std::array<Flag, MaxHelpers + 1> taken_{};
    alignas(64) std::atomic<int> done_{0};
    alignas(64) std::atomic<std::uint32_t> generation_{0};
    // Helpers that found no job for a while sleep here. (A mutex and a
    // condition rather than an atomic wait: the latter can miss a wake-up in
    // the standard library this is built with.)
    std::mutex sleep_;
    std::condition_variable wake_;
    std::atomic<int> sleeping_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace quella

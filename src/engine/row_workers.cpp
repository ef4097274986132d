#include "engine/row_workers.h"

#include <algorithm>
#include <chrono>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quella {

namespace {

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits that do not let go of the core for long: after a few pauses the
// waiting thread offers its core to any other that is ready to run, such as
// the calculating thread or a helper whose band is still to be worked.
class PoliteWait {
public:
    void operator()()
    {
        if (++spins_ < PausesBeforeYield)
            Pause();
        else
            std::this_thread::yield();
    }

private:
    static constexpr int PausesBeforeYield = 256;
    int spins_ = 0;
};

// How long a helper waits busily for the next pass before it sleeps: longer
// than the caller's own work between two passes of an iteration, short enough
// that idle helpers give their cores back soon after a calculation.
constexpr auto SpinTime = std::chrono::microseconds(500);

}  // namespace

RowWorkers::RowWorkers(int helpers)
{
    helpers = std::clamp(helpers, 0, MaxHelpers);
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this, i] { Serve(i); });
}

RowWorkers::~RowWorkers()
{
    stop_.store(true);
    generation_.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(sleep_);
        wake_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
}

int RowWorkers::HelpersFor(int pipes, int cores)
{
    // Below this an iteration's rows take a few microseconds: handing them out
    // costs about what it saves. Three helpers gain most of what more would,
    // and starting each one costs a little time in every calculation.
    constexpr int LeastPipes = 600;
    if (pipes < LeastPipes || cores < 2) return 0;
    return std::min(cores - 1, 3);
}

int RowWorkers::UsableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void RowWorkers::Run(const std::vector<int>& starts, void* body, Call call)
{
    const int bands = Bands();
    // Without helpers, or for bands not cut for this pool, the caller works
    // them all, in order.
    if (threads_.empty() || static_cast<int>(starts.size()) != bands + 1) {
        for (std::size_t b = 0; b + 1 < starts.size(); ++b)
            if (starts[b] < starts[b + 1]) call(body, static_cast<int>(b), starts[b], starts[b + 1] - 1);
        return;
    }
    body_ = body;
    call_ = call;
    starts_ = starts.data();
    done_.store(0, std::memory_order_relaxed);
    const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    generation_.store(generation);
    // A helper counts itself as sleeping before it looks at the generation
    // for the last time, so that either it sees this one or it is woken here.
    if (sleeping_.load() > 0) {
        std::lock_guard<std::mutex> lock(sleep_);
        wake_.notify_all();
    }
    Work(Helpers(), generation);
    PoliteWait wait;
    while (done_.load(std::memory_order_acquire) != bands) wait();
}

bool RowWorkers::Take(int band, std::uint32_t generation)
{
    std::atomic<std::uint32_t>& taken = taken_[static_cast<std::size_t>(band)].taken;
    std::uint32_t seen = taken.load(std::memory_order_relaxed);
    // Generations only grow (the difference keeps that true across a wrap): a
    // band taken in this generation or a later one is not free.
    while (static_cast<std::int32_t>(generation - seen) > 0)
        if (taken.compare_exchange_weak(seen, generation, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    return false;
}

void RowWorkers::Work(int thread, std::uint32_t generation)
{
    const int bands = Bands();
    for (int k = 0; k < bands; ++k) {
        const int band = (thread + k) % bands;
        if (!Take(band, generation)) continue;
        const int begin = starts_[band], end = starts_[band + 1] - 1;
        if (begin <= end) call_(body_, band, begin, end);
        done_.fetch_add(1, std::memory_order_release);
    }
}

void RowWorkers::Serve(int thread)
{
    // The generation the helpers were made in: a thread that starts late must
    // not take a job (or the stop) published before it ran for one it has seen.
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t g = generation_.load();
        if (g == seen) {
            auto until = std::chrono::steady_clock::now() + SpinTime;
            int spins = 0;
            PoliteWait wait;
            while ((g = generation_.load(std::memory_order_acquire)) == seen) {
                wait();
                if (++spins % 64 == 0 && std::chrono::steady_clock::now() > until) {
                    std::unique_lock<std::mutex> lock(sleep_);
                    sleeping_.fetch_add(1);
                    wake_.wait(lock, [&] { return generation_.load() != seen || stop_.load(); });
                    sleeping_.fetch_sub(1);
                    until = std::chrono::steady_clock::now() + SpinTime;
                }
            }
        }
        seen = g;
        if (stop_.load()) return;
        Work(thread, g);
    }
}

}  // namespace quella

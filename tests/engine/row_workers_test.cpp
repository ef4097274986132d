// The helper threads that share an iteration's rows: every row of every band
// is worked exactly once per pass, whatever the bands look like and however
// late a helper wakes, and a pool made and dropped at once never hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/row_workers.h"

namespace quella {
namespace {

TEST(RowWorkersTest, EveryRowOfEveryBandIsWorkedOncePerPass)
{
    struct Case {
        const char* what;
        int helpers;
        std::vector<int> starts;  // Bands() + 1 entries
    };
    const Case cases[] = {
        {"no helpers", 0, {1, 40}},
        {"even bands", 3, {1, 250, 500, 750, 1001}},
        {"uneven bands", 3, {1, 2, 600, 601, 1001}},
        {"empty bands", 3, {1, 1, 1, 500, 500}},
        {"one helper", 1, {5, 7, 9}},
    };
    for (const Case& c : cases) {
        RowWorkers workers(c.helpers);
        ASSERT_EQ(static_cast<int>(c.starts.size()), workers.Bands() + 1) << c.what;
        std::vector<int> visits(static_cast<std::size_t>(c.starts.back()) + 1, 0);
        std::vector<int> bandOf(visits.size(), -1);
        bool wrongBand = false;
        auto body = [&](int band, int first, int last) {
            if (first != c.starts[static_cast<std::size_t>(band)] || last != c.starts[static_cast<std::size_t>(band) + 1] - 1)
                wrongBand = true;
            for (int r = first; r <= last; ++r) {
                ++visits[static_cast<std::size_t>(r)];
                bandOf[static_cast<std::size_t>(r)] = band;
            }
        };
        constexpr int passes = 3000;
        for (int p = 0; p < passes; ++p) {
            // Now and then a pause long enough for the helpers to fall asleep.
            if (p % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            workers.ForBands(c.starts, body);
        }
        EXPECT_FALSE(wrongBand) << c.what;
        for (int r = c.starts.front(); r < c.starts.back(); ++r)
            ASSERT_EQ(visits[static_cast<std::size_t>(r)], passes) << c.what << ", row " << r;
        for (int r = 0; r < c.starts.front(); ++r) EXPECT_EQ(visits[static_cast<std::size_t>(r)], 0) << c.what;
    }
}

TEST(RowWorkersTest, APoolMadeAndDroppedAtOnceEnds)
{
    // A helper that starts only after the pool is dropped must still see the stop.
    for (int i = 0; i < 300; ++i) {
        RowWorkers workers(3);
        if (i % 2 == 0) {
            const std::vector<int> starts = {1, 3, 5, 7, 9};
            std::atomic<int> rows{0};
            auto body = [&](int, int first, int last) { rows += last - first + 1; };
            workers.ForBands(starts, body);
            EXPECT_EQ(rows.load(), 8);
        }
    }
}

TEST(RowWorkersTest, HelpersFitTheNetworkAndTheCores)
{
    const struct {
        int pipes, cores, helpers;
    } cases[] = {{21, 8, 0}, {300, 8, 0}, {599, 8, 0}, {600, 8, 3}, {1000, 8, 3}, {1000, 64, 3},
                 {1000, 4, 3}, {1000, 3, 2}, {1000, 2, 1}, {1000, 1, 0}, {1000, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RowWorkers::HelpersFor(c.pipes, c.cores), c.helpers) << c.pipes << " pipes, " << c.cores << " cores";
    EXPECT_LE(RowWorkers::HelpersFor(1000), RowWorkers::UsableCores() - 1);
}

#if defined(__linux__)
// A process pinned to one core (as with taskset -c 0) counts one core and
// starts no helper, whatever the machine has.
TEST(RowWorkersTest, TheCoresCountedAreThoseTheThreadMayRunOn)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(RowWorkers::UsableCores(), CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int cores = RowWorkers::UsableCores();
    const int helpers = RowWorkers::HelpersFor(1000);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(helpers, 0);
}
#endif

}  // namespace
}  // namespace quella

/*
 * Checks that a lock file admits one holder at a time, counts two objects in the same process as
 * different holders, and is free again after a release or the death of its holder. The file's mere
 * presence means nothing; only a held lock blocks.
 */
#include "app/shell/instance_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

namespace quella {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("quella-lock-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases)
{
    // The folder "sub" does not exist yet, so Acquire has to create it on the way.
    const auto file = dir_ / "sub" / kInstanceLockName;
    InstanceLock first;
    ASSERT_EQ(first.Acquire(file), InstanceLock::Result::Acquired);
    InstanceLock second;
    EXPECT_EQ(second.Acquire(file), InstanceLock::Result::HeldByOther);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(file), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, LockOfAKilledProcessDoesNotBlockTheNextStart)
{
    const auto file = dir_ / kInstanceLockName;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held;
        const char ok = held.Acquire(file) == InstanceLock::Result::Acquired ? '1' : '0';
        [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
        // The child keeps the lock until it is killed and never returns into the test runner.
        for (;;) ::pause();
    }
    char ok = 0;
    // The read waits until the child has reported, so the parent cannot try the lock too early.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    InstanceLock mine;
    EXPECT_EQ(mine.Acquire(file), InstanceLock::Result::HeldByOther);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(fs::exists(file));  // the crash left the file behind
    // waitpid has returned by now, so the child is gone and its lock with it. The object refused
    // before can simply try again.
    EXPECT_EQ(mine.Acquire(file), InstanceLock::Result::Acquired);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(InstanceLockTest, AnEmptyOrUnusablePathFails)
{
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire({}), InstanceLock::Result::Failed);
    fs::create_directories(dir_);
    EXPECT_EQ(lock.Acquire(dir_), InstanceLock::Result::Failed);  // a folder, not a file
}

}  // namespace
}  // namespace quella

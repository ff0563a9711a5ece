// A wait for a lock another process holds, spent in steps by whoever handles
// it (a window keeps painting meanwhile): the holder is named, the lock is
// taken once it is let go, and a wait given up takes nothing.

#include "platform/file_lock.h"
#include "platform/file_sys.h"
#include "platform/lock_waiter.h"
#include "support/lock_holder.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using jk::test::StoppedLockHolder;
using jk::test::TempTree;
namespace files = jk::files;
using Step = files::LockWaiter::Step;
using namespace std::chrono_literals;

// Whether another open of the folder could take its lock now.
bool lockFree(const QString &folder)
{
    const files::sys::Fd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

class LockWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(holder.stopped());
        ASSERT_FALSE(lockFree(folder));
    }

    TempTree tree;
    // As the lock names it: the real path.
    const QString folder = QFileInfo(tree.mkdir("store")).canonicalFilePath();
    StoppedLockHolder holder{folder, QStringLiteral("lock")};
    const files::LockWaiter::Clock::time_point start{};
};

TEST_F(LockWaitTest, ABusyLockIsSaidOnceWithItsHolderAndTakenWhenLetGo)
{
    std::vector<Step> steps;
    files::LockWait noticed;
    const files::LockWaitHandler handler([&](files::LockAttempt &attempt) {
        files::LockWaiter waiter(attempt, start);
        steps.push_back(waiter.poll(start + 999ms));
        steps.push_back(waiter.poll(start + 1s));
        noticed = waiter.noticed();
        steps.push_back(waiter.poll(start + 5s));
        EXPECT_TRUE(holder.finish());
        steps.push_back(waiter.poll(start + 5050ms));
        return steps.back() == Step::Taken;
    });
    {
        const files::FolderLock lock(folder, QStringLiteral("lock"));
        EXPECT_TRUE(lock.held());
        EXPECT_FALSE(lockFree(folder));
    }
    EXPECT_EQ(steps, (std::vector{Step::Waiting, Step::Notice, Step::Waiting, Step::Taken}));
    EXPECT_EQ(noticed.holder, holder.pid());
    EXPECT_EQ(noticed.folder, folder);
    EXPECT_EQ(noticed.path, folder);
    EXPECT_TRUE(lockFree(folder));
}

TEST_F(LockWaitTest, AWaitGivenUpRaisesAndTakesNothingEvenWhenTheLockFreesMeanwhile)
{
    Step last = Step::Waiting;
    const files::LockWaitHandler handler([&](files::LockAttempt &attempt) {
        files::LockWaiter waiter(attempt, start);
        EXPECT_EQ(waiter.poll(start + 2s), Step::Notice);
        waiter.cancel();
        // Let go after the user said stop: the operation still ends.
        EXPECT_TRUE(holder.finish());
        last = waiter.poll(start + 3s);
        return last == Step::Taken;
    });
    try {
        const files::FolderLock lock(folder, QStringLiteral("lock"));
        ADD_FAILURE() << "the lock was taken";
    } catch (const files::LockWaitCancelled &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cannot lock folder %1: the wait for the program using it was cancelled").arg(folder));
    }
    EXPECT_EQ(last, Step::Cancelled);
    EXPECT_TRUE(lockFree(folder));
    // Nothing of the given-up wait stays in the process: the next take is a plain one.
    const files::FolderLock again(folder, QStringLiteral("lock"));
    EXPECT_TRUE(again.held());
    EXPECT_FALSE(lockFree(folder));
}

TEST_F(LockWaitTest, OtherThreadsWaitAsBeforeWithoutTheHandler)
{
    // A window's handler runs an event loop: on the engine's thread it must never run.
    bool handled = false;
    const files::LockWaitHandler handler([&](files::LockAttempt &) {
        handled = true;
        return false;
    });
    const files::LockWaitNotices notices([&](const files::LockWait &) { holder.resume(); });
    bool held = false;
    std::thread other([&] {
        const files::FolderLock lock(folder, QStringLiteral("lock"));
        held = lock.held();
    });
    other.join();
    EXPECT_TRUE(held);
    EXPECT_FALSE(handled);
}

// The kernel's table names the process that took a lock. One that has ended
// since, its descriptor kept by a child that runs on, is not named: its
// number may be another program's by now.
TEST(LockHolder, ATakerThatEndedIsNotNamed)
{
    TempTree tree;
    const QString folder = QFileInfo(tree.mkdir("store")).canonicalFilePath();
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t taker = ::fork();
    ASSERT_GE(taker, 0);
    if (taker == 0) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        if (::fork() == 0) {
            // The keeper: holds the lock until the test writes.
            ::close(release[1]);
            char c = 0;
            (void)!::write(ready[1], "k", 1);
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(taker, &status, 0), taker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_FALSE(lockFree(folder));

    files::LockWait noticed{{}, {}, -1};
    {
        const files::LockWaitHandler handler([&](files::LockAttempt &attempt) {
            noticed = attempt.wait();
            return false;
        });
        EXPECT_THROW(files::FolderLock(folder, QStringLiteral("lock")), files::LockWaitCancelled);
    }
    (void)!::write(release[1], "x", 1);
    ::close(release[1]);
    ::close(ready[0]);
    EXPECT_EQ(noticed.path, folder);
    EXPECT_EQ(noticed.holder, 0) << "the taker " << taker << " has ended";
}

} // namespace

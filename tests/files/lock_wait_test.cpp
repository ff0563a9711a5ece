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
#include <thread>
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

} // namespace

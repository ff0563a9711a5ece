#pragma once
// A wait for a lock another process holds, spent in steps by a program that
// must go on doing other things meanwhile (a window keeps painting): each
// poll tries the lock once; after a moment the wait is to be said, once; the
// user may give it up. The clock is the caller's, so a test can drive it.

#include "file_lock.h"

#include <chrono>

namespace jk::files {

class LockWaiter {
public:
    using Clock = std::chrono::steady_clock;
    enum class Step {
        Waiting,   // not yet
        Notice,    // say now who holds what (once per wait)
        Taken,     // the lock is ours: the operation goes on
        Cancelled, // given up: the operation ends, nothing changed
    };
    // As long as a command-line program waits before it says so.
    static constexpr std::chrono::milliseconds NoticeAfter{1000};

    LockWaiter(LockAttempt &attempt, Clock::time_point start, Clock::duration noticeAfter = NoticeAfter);

    Step poll(Clock::time_point now);
    // The next poll answers Cancelled, whether the lock is free by then or not.
    void cancel() { cancelled_ = true; }
    // The wait as it was when the notice was due.
    const LockWait &noticed() const { return noticed_; }

private:
    LockAttempt &attempt_;
    Clock::time_point noticeAt_;
    bool told_ = false;
    bool cancelled_ = false;
    LockWait noticed_;
};

} // namespace jk::files

#include "lock_waiter.h"

namespace jk::files {

LockWaiter::LockWaiter(LockAttempt &attempt, Clock::time_point start, Clock::duration noticeAfter)
    : attempt_(attempt), noticeAt_(start + noticeAfter)
{}

LockWaiter::Step LockWaiter::poll(Clock::time_point now)
{
    // A cancel wins over a lock freed meanwhile: the user was told it ends.
    if (cancelled_)
        return Step::Cancelled;
    if (attempt_.take())
        return Step::Taken;
    if (told_ || now < noticeAt_)
        return Step::Waiting;
    told_ = true;
    // Looked up now: the holder may have changed since the wait began.
    noticed_ = attempt_.wait();
    return Step::Notice;
}

} // namespace jk::files

#pragma once
// A real second process killed half-way: `work` runs in a forked child and
// calls `halfWay()` at the point where it is to die; the child then waits
// there and is killed with SIGKILL, as a user's kill -9 or a crash would.
// `meanwhile`, when given, runs in this process while the child waits.
// Work that raises ends the child at once, short of the point.

#include <functional>
#include <sys/types.h>

namespace jk::test {

struct KilledChild {
    pid_t pid = -1;
    bool reachedHalfWay = false; // false: it ended (or failed) before that point
    bool killed = false;         // ended by the signal
};

KilledChild killHalfWay(const std::function<void(const std::function<void()> &halfWay)> &work,
                        const std::function<void()> &meanwhile = {});

} // namespace jk::test

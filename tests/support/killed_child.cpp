#include "killed_child.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace jk::test {

KilledChild killHalfWay(const std::function<void(const std::function<void()> &halfWay)> &work,
                        const std::function<void()> &meanwhile)
{
    KilledChild result;
    int ready[2];
    if (::pipe(ready) != 0)
        return result;
    result.pid = ::fork();
    if (result.pid < 0)
        return result;
    if (result.pid == 0) {
        ::close(ready[0]);
        // Whatever the work raises ends the child here: unwound further, it
        // would run the test's own clean-up (its folders, its mounts) in the
        // child, and then the rest of the test program.
        try {
            work([&] {
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                for (;;)
                    ::pause();
            });
        } catch (const std::exception &error) {
            std::fprintf(stderr, "killHalfWay: the child's work raised: %s\n", error.what());
        } catch (...) {
            std::fputs("killHalfWay: the child's work raised\n", stderr);
        }
        ::_exit(1);
    }
    // Only the child writes: a child that ends without reaching the point gives 0, not a hang.
    ::close(ready[1]);
    char byte = 0;
    result.reachedHalfWay = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    int status = 0;
    if (result.reachedHalfWay && meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            ::kill(result.pid, SIGKILL);
            ::waitpid(result.pid, &status, 0);
            throw;
        }
    }
    ::kill(result.pid, SIGKILL);
    ::waitpid(result.pid, &status, 0);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

} // namespace jk::test

#pragma once
// A real second process that holds a folder's lock (files::FolderLock, as
// our programs take it) and then stops, as one stopped with kill -STOP does.
// resume() lets it go on: it ends, and its lock goes with it.

#include "support/program_run.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace jk::test {

class StoppedLockHolder {
public:
    StoppedLockHolder(const QString &folder, const QString &lockName);
    // Ends it, stopped or not.
    ~StoppedLockHolder();
    StoppedLockHolder(const StoppedLockHolder &) = delete;
    StoppedLockHolder &operator=(const StoppedLockHolder &) = delete;

    pid_t pid() const { return pid_; }
    // Whether it took the lock and stopped.
    bool stopped() const { return stopped_; }
    // Lets it go on (SIGCONT); it then ends. A plain system call, so a
    // notice that runs inside a wait may call it.
    void resume();
    // Waits for it to end; true when it ended by itself after holding the lock.
    bool finish();

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
    bool reaped_ = false;
};

// A program run while `holder` holds the lock it wants: what it said on
// standard error before the holder was let go (once it said a whole line),
// whether it was still running then, and the run as a whole. `folder` and
// `env` as for runProgram.
struct HeldRun {
    QString saidWhileHeld;
    bool runningWhenSaid = false;
    ProgramRun run;
};
HeldRun runWhileHeld(StoppedLockHolder &holder, const QString &program, const QStringList &args,
                     const QString &folder = {},
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

} // namespace jk::test

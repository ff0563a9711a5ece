#pragma once
// One writer at a time in a folder shared by several processes (the window,
// tavrin-cli, a second window): an exclusive lock on the folder itself, or
// on a lock file inside it where the folder cannot be locked.

#include "errors.h"

#include <QString>
#include <functional>
#include <sys/types.h>

namespace jk::files {

// A lock another process holds, waited for: the file locked (the folder
// itself, or the lock file inside it), the folder it keeps, and the holder's
// process, 0 when the system does not say.
struct LockWait {
    QString path;
    QString folder;
    pid_t holder = 0;
};

// Raised by a FolderLock whose wait the user gave up: nothing was changed.
class LockWaitCancelled : public Error {
public:
    using Error::Error;
};

// One wait for a lock another process holds, in the hands of whoever spends
// it (a window that keeps painting meanwhile).
class LockAttempt {
public:
    virtual ~LockAttempt() = default;
    // Takes the lock if it is free now; never waits.
    virtual bool take() = 0;
    // What is waited for, with the process that holds it now.
    virtual LockWait wait() const = 0;
};

// While one lives, a FolderLock taken on the thread that made it, whose lock
// another process holds, leaves the wait to `wait`: it answers true once the
// attempt's take() succeeded, false when the wait was given up, and the
// FolderLock then raises LockWaitCancelled. Other threads wait as before (a
// window's event loop runs on one thread only). One at a time per process.
class LockWaitHandler {
public:
    explicit LockWaitHandler(std::function<bool(LockAttempt &)> wait);
    ~LockWaitHandler();
    LockWaitHandler(const LockWaitHandler &) = delete;
    LockWaitHandler &operator=(const LockWaitHandler &) = delete;
};

// While one lives, a FolderLock that has waited about a second for another
// process says so to `notice`, once per wait: a command-line program tells
// its user why nothing happens. The notice runs on a thread of its own while
// the waiting one is blocked. One at a time per process.
class LockWaitNotices {
public:
    explicit LockWaitNotices(std::function<void(const LockWait &)> notice);
    ~LockWaitNotices();
    LockWaitNotices(const LockWaitNotices &) = delete;
    LockWaitNotices &operator=(const LockWaitNotices &) = delete;
};

class FolderLock {
public:
    // Takes the lock on `folder`/`lockName`, waiting while another process
    // holds it; a process that ends releases its lock. Within one process the
    // lock may be taken again while held (nested operations). A folder that
    // does not exist is not locked: there is nothing in it to protect.
    // Raises "Cannot lock folder <folder>: <reason>", LockWaitCancelled when
    // a wait handler gave the wait up.
    FolderLock(const QString &folder, const QString &lockName);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool held() const { return !key_.isEmpty(); }

private:
    QString key_;
};

} // namespace jk::files

#pragma once
// One writer at a time in a folder shared by several processes (the window,
// tavrin-cli, a second window): an exclusive lock on the folder itself, or
// on a lock file inside it where the folder cannot be locked.

#include <QString>
#include <functional>
#include <sys/types.h>

namespace jk::files {

// A lock another process holds, waited for: the file locked (the folder
// itself, or the lock file inside it) and the holder's process, 0 when the
// system does not say.
struct LockWait {
    QString path;
    pid_t holder = 0;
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
    // Raises "Cannot lock folder <folder>: <reason>".
    FolderLock(const QString &folder, const QString &lockName);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool held() const { return !key_.isEmpty(); }

private:
    QString key_;
};

} // namespace jk::files

#pragma once
// One writer at a time in a folder shared by several processes (the window,
// tavrin-cli, a second window): an exclusive lock on the folder itself, or
// on a lock file inside it where the folder cannot be locked.

#include <QString>

namespace jk::files {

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

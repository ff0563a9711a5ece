#include "file_lock.h"

#include "errors.h"
#include "file_sys.h"

#include <QFileInfo>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>

namespace jk::files {

namespace {

struct Held {
    int fd = -1;
    int depth = 0;
};

// flock() locks belong to an open file, so a second open in this process
// would wait for itself: nested takers share the first one's descriptor.
std::mutex mutex_;
std::map<QString, Held> held_;

// The folder itself is the lock's file: nothing is left in the store, and a
// read-only store locks too. Where folders cannot be locked (network file
// systems lock only files opened for writing) a lock file inside serves.
int lockedDescriptor(const QString &folder, const QString &lockName)
{
    sys::Fd fd(sys::retry([&] { return ::open(sys::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd.valid() && sys::retry([&] { return ::flock(fd.get(), LOCK_EX); }) == 0)
        return fd.release();
    fd.reset(sys::retry(
        [&] { return ::open(sys::encode(folder + u'/' + lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }));
    if (fd.valid() && sys::retry([&] { return ::flock(fd.get(), LOCK_EX); }) == 0)
        return fd.release();
    return -1;
}

} // namespace

FolderLock::FolderLock(const QString &folder, const QString &lockName)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    const std::lock_guard<std::mutex> guard(mutex_);
    Held &entry = held_[canonical];
    if (entry.depth == 0) {
        entry.fd = lockedDescriptor(canonical, lockName);
        if (entry.fd < 0) {
            const int error = errno;
            held_.erase(canonical);
            throw Error(QStringLiteral("Cannot lock folder %1: %2").arg(folder, sys::reason(error)));
        }
    }
    ++entry.depth;
    key_ = canonical;
}

FolderLock::~FolderLock()
{
    if (key_.isEmpty())
        return;
    const std::lock_guard<std::mutex> guard(mutex_);
    const auto it = held_.find(key_);
    if (it == held_.end() || --it->second.depth > 0)
        return;
    // Closing the descriptor releases the lock.
    ::close(it->second.fd);
    held_.erase(it);
}

} // namespace jk::files

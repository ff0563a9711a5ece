#include "file_lock.h"

#include "errors.h"
#include "file_sys.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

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

std::mutex noticeMutex_;
std::function<void(const LockWait &)> notice_;

// The process holding the flock() lock on `fd`'s file, from the kernel's
// table of locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; the
// waiters' lines, "1: -> FLOCK ...", are not holders); 0 when not found.
pid_t lockHolder(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 0;
    const QByteArray file = QByteArray::number(::major(st.st_dev), 16).rightJustified(2, '0') + ':'
                            + QByteArray::number(::minor(st.st_dev), 16).rightJustified(2, '0') + ':'
                            + QByteArray::number(quint64(st.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = locks.readLine(); !line.isEmpty(); line = locks.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5].toLower() == file) {
            bool ok = false;
            const pid_t pid = pid_t(fields[4].toInt(&ok));
            if (ok && pid > 0)
                return pid;
        }
    }
    return 0;
}

// Takes the lock on `fd`, waiting while another process holds it; after a
// second of that, tells the notice, if there is one, once.
int lockWaiting(int fd, const QString &path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return -1;
    bool told = false;
    {
        const std::lock_guard<std::mutex> guard(noticeMutex_);
        told = bool(notice_);
    }
    if (!told)
        return sys::retry([&] { return ::flock(fd, LOCK_EX); });
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread watcher([&] {
        std::unique_lock<std::mutex> guard(mutex);
        if (cv.wait_for(guard, std::chrono::seconds(1), [&] { return done; }))
            return;
        guard.unlock();
        const std::lock_guard<std::mutex> noticeGuard(noticeMutex_);
        if (notice_)
            notice_(LockWait{path, lockHolder(fd)});
    });
    const int rc = sys::retry([&] { return ::flock(fd, LOCK_EX); });
    const int error = errno;
    {
        const std::lock_guard<std::mutex> guard(mutex);
        done = true;
    }
    cv.notify_one();
    watcher.join();
    errno = error;
    return rc;
}

// The folder itself is the lock's file: nothing is left in the store, and a
// read-only store locks too. Where folders cannot be locked (network file
// systems lock only files opened for writing) a lock file inside serves.
int lockedDescriptor(const QString &folder, const QString &lockName)
{
    sys::Fd fd(sys::retry([&] { return ::open(sys::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (fd.valid() && lockWaiting(fd.get(), folder) == 0)
        return fd.release();
    const QString file = folder + u'/' + lockName;
    // Never through a link: it could create a file anywhere the user may write.
    fd.reset(sys::retry(
        [&] { return ::open(sys::encode(file).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666); }));
    if (fd.valid() && lockWaiting(fd.get(), file) == 0)
        return fd.release();
    return -1;
}

} // namespace

LockWaitNotices::LockWaitNotices(std::function<void(const LockWait &)> notice)
{
    const std::lock_guard<std::mutex> guard(noticeMutex_);
    notice_ = std::move(notice);
}

LockWaitNotices::~LockWaitNotices()
{
    const std::lock_guard<std::mutex> guard(noticeMutex_);
    notice_ = nullptr;
}

FolderLock::FolderLock(const QString &folder, const QString &lockName)
{
    // By its bytes: Qt's own file names cannot spell a name that is not UTF-8,
    // and such a folder would seem missing, so never locked.
    char *real = ::realpath(sys::encode(folder).constData(), nullptr);
    if (!real)
        return;
    const QString canonical = sys::decode(real);
    std::free(real);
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

#include "file_lock.h"

#include "errors.h"
#include "file_sys.h"
#include "lock_waiter.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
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

// Whether process `pid` may hold a lock on the file `st` names: it has it
// open, or it cannot be looked into (another user's).
bool mayHold(pid_t pid, const struct stat &st)
{
    DIR *dir = ::opendir(("/proc/" + QByteArray::number(pid) + "/fd").constData());
    if (!dir)
        return errno != ENOENT;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat target {};
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0
            && target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The process holding the flock() lock on `fd`'s file, from the kernel's
// table of locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; the
// waiters' lines, "1: -> FLOCK ...", are not holders); 0 when not found.
// The table names the process that took the lock: one that has ended since,
// its descriptor kept by a child, is not named, as its number may be another
// program's by now.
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
                return mayHold(pid, st) ? pid : 0;
        }
    }
    return 0;
}

std::mutex handlerMutex_;
std::function<bool(LockAttempt &)> handler_;
std::thread::id handlerThread_;

// The wait in a handler's hands: the descriptor is tried, never waited on.
class DescriptorAttempt : public LockAttempt {
public:
    DescriptorAttempt(int fd, const QString &path, const QString &folder) : fd_(fd), path_(path), folder_(folder) {}
    bool take() override { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    LockWait wait() const override { return {path_, folder_, lockHolder(fd_)}; }

private:
    int fd_;
    QString path_;
    QString folder_;
};

// The handler for this thread, if there is one.
std::function<bool(LockAttempt &)> threadHandler()
{
    const std::lock_guard<std::mutex> guard(handlerMutex_);
    return handler_ && handlerThread_ == std::this_thread::get_id() ? handler_ : nullptr;
}

enum class Locked { Yes, No, Cancelled };

// Takes the lock on `fd`, waiting while another process holds it: through
// this thread's handler if there is one; otherwise blocked, and after a
// second of that the notice, if there is one, is told once.
Locked lockWaiting(int fd, const QString &path, const QString &folder)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Locked::Yes;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return Locked::No;
    if (const auto handler = threadHandler()) {
        DescriptorAttempt attempt(fd, path, folder);
        return handler(attempt) ? Locked::Yes : Locked::Cancelled;
    }
    bool told = false;
    {
        const std::lock_guard<std::mutex> guard(noticeMutex_);
        told = bool(notice_);
    }
    if (!told)
        return sys::retry([&] { return ::flock(fd, LOCK_EX); }) == 0 ? Locked::Yes : Locked::No;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread watcher([&] {
        std::unique_lock<std::mutex> guard(mutex);
        if (cv.wait_for(guard, LockWaiter::NoticeAfter, [&] { return done; }))
            return;
        guard.unlock();
        const std::lock_guard<std::mutex> noticeGuard(noticeMutex_);
        if (notice_)
            notice_(LockWait{path, folder, lockHolder(fd)});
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
    return rc == 0 ? Locked::Yes : Locked::No;
}

// The folder itself is the lock's file: nothing is left in the store, and a
// read-only store locks too. Where folders cannot be locked (network file
// systems lock only files opened for writing) a lock file inside serves.
// The locked descriptor, or -1 with errno; `cancelled` when the wait was given up.
int lockedDescriptor(const QString &folder, const QString &lockName, bool &cancelled)
{
    sys::Fd fd(sys::retry([&] { return ::open(sys::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    Locked locked = fd.valid() ? lockWaiting(fd.get(), folder, folder) : Locked::No;
    if (locked == Locked::No) {
        const QString file = folder + u'/' + lockName;
        // Never through a link: it could create a file anywhere the user may write.
        fd.reset(sys::retry(
            [&] { return ::open(sys::encode(file).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666); }));
        locked = fd.valid() ? lockWaiting(fd.get(), file, folder) : Locked::No;
    }
    cancelled = locked == Locked::Cancelled;
    return locked == Locked::Yes ? fd.release() : -1;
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

LockWaitHandler::LockWaitHandler(std::function<bool(LockAttempt &)> wait)
{
    const std::lock_guard<std::mutex> guard(handlerMutex_);
    handler_ = std::move(wait);
    handlerThread_ = std::this_thread::get_id();
}

LockWaitHandler::~LockWaitHandler()
{
    const std::lock_guard<std::mutex> guard(handlerMutex_);
    handler_ = nullptr;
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
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        if (const auto it = held_.find(canonical); it != held_.end()) {
            ++it->second.depth;
            key_ = canonical;
            return;
        }
    }
    // Waited for without the table's mutex: a handler's wait runs an event
    // loop, and whatever it runs may take locks of its own.
    bool cancelled = false;
    const int fd = lockedDescriptor(canonical, lockName, cancelled);
    if (fd < 0) {
        if (cancelled)
            throw LockWaitCancelled(
                QStringLiteral("Cannot lock folder %1: the wait for the program using it was cancelled").arg(folder));
        throw Error(QStringLiteral("Cannot lock folder %1: %2").arg(folder, sys::reason(errno)));
    }
    const std::lock_guard<std::mutex> guard(mutex_);
    Held &entry = held_[canonical];
    // Two opens exclude each other: a take of it by another thread has ended
    // by now. Should one still be counted, it keeps its own descriptor.
    if (entry.depth == 0)
        entry.fd = fd;
    else
        ::close(fd);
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

#include "reg_store.h"

#include "errors.h"
#include "reg_file.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jk {

namespace {

// Exclusive flock on a lock file beside the hive, released with the object.
class FileLock {
public:
    explicit FileLock(const QString &path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing the descriptor drops the lock
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Temporary file in the same folder, flushed to disk, then renamed over the
// old one: a crash leaves either the old or the new hive.
bool replaceFile(const QString &folder, const QString &path, const RegHive &hive, const QString &rootName)
{
    QByteArray tempName = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    const bool ok =
        writeRegText(hive, rootName, [fd](QByteArrayView piece) { return writeAll(fd, piece); }) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(tempName.constData(), target.constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// What tells one version of a file from another without reading it. Our own
// writer replaces the file (a new inode); an editor writing in place changes
// the times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    explicit FileStamp(const struct stat &st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {}
    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct Cached {
    FileStamp stamp;
    std::shared_ptr<const RegHive> hive;
};

std::mutex cacheMutex;
QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> entries;
    return entries;
}

[[noreturn]] void cannotRead(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("Cannot read registry file %1: %2").arg(path, reason));
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Opened without blocking, so a FIFO put in the file's place is refused
// instead of waiting for a writer that never comes.
QByteArray readRegularFile(const QString &path, struct stat *st)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, errnoText(errno));
    QByteArray bytes;
    QString failure;
    if (::fstat(fd, st) != 0) {
        failure = errnoText(errno);
    } else if (!S_ISREG(st->st_mode)) {
        failure = QStringLiteral("not a regular file");
    } else if (st->st_size > MaxRegistryFileSize) {
        failure = QStringLiteral("it is larger than any registry file (%1 bytes)").arg(qint64(st->st_size));
    } else {
        // One read more than the size sees a file that grew meanwhile.
        bytes = RegHive::takeSpareText();
        bytes.resize(qsizetype(st->st_size) + 1);
        qsizetype used = 0;
        for (;;) {
            if (used == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failure = errnoText(errno);
                break;
            }
            if (n == 0)
                break;
            used += n;
        }
        bytes.truncate(used);
    }
    ::close(fd);
    if (!failure.isEmpty())
        cannotRead(path, failure);
    return bytes;
}

void remember(const QString &path, const std::shared_ptr<const RegHive> &hive)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    const std::lock_guard lock(cacheMutex);
    cache().insert(path, Cached{FileStamp(st), hive});
}

// The hive to change for an update: the loaded one itself when nobody else
// holds it (it leaves the cache, so nobody can take it meanwhile), else a
// copy. Copying a hive of tens of thousands of keys costs more than the
// change.
std::shared_ptr<RegHive> ownHive(const QString &path, std::shared_ptr<const RegHive> loaded)
{
    {
        const std::lock_guard lock(cacheMutex);
        const auto it = cache().find(path);
        if (it != cache().end() && it->hive == loaded)
            cache().erase(it);
    }
    // Every hive is made non-const (cachedHive, the empty one of load), so
    // changing the sole holder's is sound.
    if (loaded.use_count() == 1)
        return std::const_pointer_cast<RegHive>(std::move(loaded));
    return std::make_shared<RegHive>(*loaded);
}

} // namespace

std::shared_ptr<const RegHive> cachedHive(const QString &path, const std::function<RegHive(const QByteArray &)> &parse)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return nullptr;
        cannotRead(path, errnoText(errno));
    }
    if (!S_ISREG(st.st_mode))
        cannotRead(path, QStringLiteral("not a regular file"));
    std::shared_ptr<const RegHive> outdated;
    {
        const std::lock_guard lock(cacheMutex);
        const auto it = cache().find(path);
        if (it != cache().end()) {
            if (it->stamp == FileStamp(st))
                return it->hive;
            outdated = std::move(it->hive);
            cache().erase(it);
        }
    }
    // Gone before the new text is read, its memory serves the new one.
    outdated.reset();
    const QByteArray text = readRegularFile(path, &st);
    // Not const: a writer that ends up its only holder may change it (ownHive).
    std::shared_ptr<const RegHive> hive = std::make_shared<RegHive>(parse(text));
    const std::lock_guard lock(cacheMutex);
    cache().insert(path, Cached{FileStamp(st), hive});
    return hive;
}

RegHiveFile::RegHiveFile(QString folder, QString rootName) : folder_(std::move(folder)), rootName_(std::move(rootName))
{}

QString RegHiveFile::filePath() const
{
    return folder_ + u'/' + rootName_ + QStringLiteral(".reg");
}

RegHive RegHiveFile::parse(const QByteArray &text) const
{
    return parseRegText(text, rootName_, filePath());
}

std::shared_ptr<const RegHive> RegHiveFile::load() const
{
    std::shared_ptr<const RegHive> hive =
        cachedHive(filePath(), [this](const QByteArray &text) { return parse(text); });
    return hive ? hive : std::make_shared<RegHive>();
}

bool RegHiveFile::update(const std::function<bool(RegHive &)> &change)
{
    if (!QDir().mkpath(folder_))
        return false;
    const FileLock lock(folder_ + u'/' + rootName_ + QStringLiteral(".lock"));
    if (!lock.held())
        return false;
    std::shared_ptr<RegHive> hive = ownHive(filePath(), load());
    if (!change(*hive))
        return true;
    if (!replaceFile(folder_, filePath(), *hive, rootName_))
        return false;
    // Still under the lock, so the file is the one just written.
    remember(filePath(), hive);
    return true;
}

} // namespace jk

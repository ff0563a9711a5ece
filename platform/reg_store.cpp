#include "reg_store.h"

#include "errors.h"
#include "reg_file.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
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

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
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
bool replaceFile(const QString &folder, const QString &path, const QByteArray &bytes)
{
    QByteArray tempName = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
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

} // namespace

RegHiveFile::RegHiveFile(QString folder, QString rootName)
    : folder_(std::move(folder)), rootName_(std::move(rootName))
{
}

QString RegHiveFile::filePath() const { return folder_ + u'/' + rootName_ + QStringLiteral(".reg"); }

RegHive RegHiveFile::load() const
{
    QFile file(filePath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read registry file %1").arg(filePath()));
    return parseRegText(file.readAll(), rootName_, filePath());
}

bool RegHiveFile::update(const std::function<bool(RegHive &)> &change)
{
    if (!QDir().mkpath(folder_))
        return false;
    const FileLock lock(folder_ + u'/' + rootName_ + QStringLiteral(".lock"));
    if (!lock.held())
        return false;
    RegHive hive = load();
    if (!change(hive))
        return true;
    return replaceFile(folder_, filePath(), formatRegText(hive, rootName_));
}

} // namespace jk

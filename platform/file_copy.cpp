// The copy writes a hidden temporary file beside the target and renames it
// into place only when every byte is on disk, so a failure part-way leaves
// an old file of that name whole and no partial file behind.

#include "file_copy.h"
#include "errors.h"
#include "file_fault_seam.h"
#include "file_sys.h"
#include "files.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

using sys::encode;
using sys::Fd;
using sys::folderOf;
using sys::retry;

constexpr qsizetype BufferSize = 8192;

// The message and the system's reason for the failed call (errno).
[[noreturn]] void fail(const char *what, const QString &path)
{
    const QString reason = sys::reason(errno);
    throw Error(QString::fromLatin1(what).arg(path) + QStringLiteral(": ") + reason);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Reads what is there, short of a fault of a stand-in disk.
ssize_t readSome(int fd, char *buffer, qint64 alreadyRead)
{
    qint64 wanted = BufferSize;
    const qint64 limit = faults::readLimit();
    if (limit >= 0) {
        if (alreadyRead >= limit) {
            errno = EIO;
            return -1;
        }
        wanted = std::min(wanted, limit - alreadyRead);
    }
    return retry([&] { return ::read(fd, buffer, size_t(wanted)); });
}

// A hidden file beside the target, removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const QString &folder)
    {
        for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
            path_ = joinPath(
                folder,
                QStringLiteral(".~copy-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            // 0666 lets the umask decide, as for any newly created file.
            fd_.reset(retry(
                [&] { return ::open(encode(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
            if (!fd_.valid() && errno != EEXIST)
                break;
        }
        if (!fd_.valid())
            path_.clear(); // nothing of ours to remove
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile()
    {
        if (!committed_ && !path_.isEmpty()) {
            (void)fd_.close(); // the file goes anyway: a late write error changes nothing
            ::unlink(encode(path_).constData());
        }
    }
    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    // Flushes and closes; false when the data may not all have reached the disk.
    bool finish() { return ::fsync(fd_.get()) == 0 && fd_.close(); }
    bool moveTo(const QString &target, bool replace)
    {
        const QByteArray from = encode(path_), to = encode(target);
        // Without replacing, a target that appeared meanwhile fails it with EEXIST.
        committed_ = (replace ? ::rename(from.constData(), to.constData()) : sys::renameNoReplaceOnDisk(from, to)) == 0;
        return committed_;
    }

private:
    QString path_;
    Fd fd_;
    bool committed_ = false;
};

// Only regular files: a FIFO or a device would block or never end.
Fd openSource(const QString &source)
{
    Fd in(sys::openRegular(encode(source)));
    if (!in.valid()) {
        if (errno == ENOTSUP)
            throw Error(QStringLiteral("Cannot open file %1: not a regular file").arg(source));
        fail("Cannot open file %1", source);
    }
    return in;
}

} // namespace

namespace detail {

int replaceRefusal(const QString &target)
{
    struct stat st;
    if (::stat(encode(target).constData(), &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : (st.st_mode & S_IWUSR) == 0 ? EACCES : 0;
}

void checkReplaceable(const QString &target)
{
    const int refusal = replaceRefusal(target);
    if (refusal == EISDIR) {
        errno = EISDIR;
        fail("Cannot create file %1", target);
    }
    if (refusal == EACCES)
        throw Error(QStringLiteral("Cannot create file %1: the file is read-only").arg(target));
}

qint64 copyWhole(const QString &source, const QString &target, bool replace)
{
    const Fd in = openSource(source);
    struct stat sourceStatus;
    if (::fstat(in.get(), &sourceStatus) != 0)
        fail("Cannot read file %1", source);
    if (replace)
        checkReplaceable(target);
    TempFile out(folderOf(target));
    if (!out.valid())
        fail("Cannot create file %1", target);

    std::array<char, BufferSize> buffer;
    qint64 read = 0, written = 0;
    for (;;) {
        const ssize_t n = readSome(in.get(), buffer.data(), read);
        if (n < 0)
            fail("Cannot read file %1", source);
        if (n == 0)
            break;
        read += n;
        if (!sys::writeAll(out.fd(), buffer.data(), n, written))
            fail("Cannot write file %1", target);
        faults::wrote(written);
    }
    if (!out.finish())
        fail("Cannot write file %1", target);
    // A source that shrank or grew while it was read is not copied whole.
    if (written != qint64(sourceStatus.st_size))
        throw Error(QStringLiteral("Cannot read file %1: its size changed during the copy").arg(source));
    if (!out.moveTo(target, replace))
        fail("Cannot create file %1", target);
    return written;
}

} // namespace detail

void writeFile(const QString &path, const QByteArray &data)
{
    const QString target = expandFileName(path);
    detail::checkReplaceable(target);
    TempFile out(folderOf(target));
    if (!out.valid())
        fail("Cannot create file %1", target);
    qint64 written = 0;
    if (!sys::writeAll(out.fd(), data.constData(), data.size(), written) || !out.finish())
        fail("Cannot write file %1", target);
    if (!out.moveTo(target, true))
        fail("Cannot create file %1", target);
}

} // namespace jk::files

namespace jk::files::sys {

bool writeAll(int fd, const char *data, qint64 size, qint64 &written)
{
    while (size > 0) {
        qint64 chunk = size;
        const qint64 limit = faults::writeLimit();
        if (limit >= 0) {
            if (written >= limit) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min(chunk, limit - written);
        }
        const ssize_t n = retry([&] { return ::write(fd, data, size_t(chunk)); });
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        written += n;
    }
    return true;
}

} // namespace jk::files::sys

// The installer's GOB copy: the bar moves by 8192-byte blocks, and a
// temporary file beside the target replaces it only when every byte is
// written, so a failed reinstall leaves the earlier copy whole. The bytes
// move sixteen blocks at a time: the bar shows the same positions, and the
// copy keeps pace with the system's own.

#include "menu/core/installer.h"

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace jk::menu {

namespace {

using files::sys::encode;
using files::sys::Fd;
using files::sys::retry;

constexpr qint64 BlockSize = 8192;
constexpr qint64 TransferSize = 16 * BlockSize;

[[noreturn]] void fail(const char *text, const QString &path)
{
    throw Error(QString::fromUtf8(text).arg(path));
}

// A relative target resolves against the current folder; a trailing
// delimiter stays, so the label reads as the destination was given.
QString expandTarget(const QString &target)
{
    QString full = QDir::isAbsolutePath(target) ? target : QDir::currentPath() + u'/' + target;
    const bool folder = full.endsWith(u'/');
    full = QDir::cleanPath(full);
    if (folder && !full.endsWith(u'/'))
        full += u'/';
    return full;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Reads up to one transfer, short of a fault the files layer's test seam
// sets. `atEnd` tells that the file ended: a plain file gives less than
// asked for only there.
ssize_t readTransfer(int fd, char *buffer, qint64 alreadyRead, bool &atEnd)
{
    qint64 wanted = TransferSize;
    const qint64 limit = files::testing::readFaultLimit();
    if (limit >= 0) {
        if (alreadyRead >= limit) {
            errno = EIO;
            return -1;
        }
        wanted = std::min(wanted, limit - alreadyRead);
    }
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = retry([&] { return ::read(fd, buffer + got, size_t(wanted - got)); });
        if (n < 0)
            return -1;
        got += n;
        if (n < wanted - (got - n)) {
            atEnd = true;
            break;
        }
    }
    return ssize_t(got);
}

bool writeAll(int fd, const char *data, qint64 size, qint64 &written)
{
    while (size > 0) {
        qint64 chunk = size;
        const qint64 limit = files::testing::writeFaultLimit();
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

// Moves up to one transfer inside the kernel, which spares copying every
// byte through the program. -1 with errno set on failure; `unsupported`
// when this pair of files cannot take it, and nothing was moved.
ssize_t kernelTransfer(int in, int out, bool &atEnd, bool &unsupported)
{
    qint64 got = 0;
    while (got < TransferSize) {
        const ssize_t n = retry([&] { return ::copy_file_range(in, nullptr, out, nullptr, size_t(TransferSize - got), 0); });
        if (n < 0) {
            if (got == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
                             || errno == EBADF)) {
                unsupported = true;
                return 0;
            }
            return got > 0 ? ssize_t(got) : -1;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        got += n;
    }
    return ssize_t(got);
}

// Whether the error of a kernel transfer lies on the target's side.
bool targetFault(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

// A hidden file beside the target, removed unless it was renamed into place.
class PartFile {
public:
    explicit PartFile(const QString &folder)
    {
        for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
            path_ = folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/"))
                  + QStringLiteral(".~install-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            fd_.reset(retry([&] {
                return ::open(encode(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            }));
            if (!fd_.valid() && errno != EEXIST)
                break;
        }
        if (!fd_.valid())
            path_.clear();
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;
    ~PartFile()
    {
        if (!committed_ && !path_.isEmpty()) {
            fd_.close();
            ::unlink(encode(path_).constData());
        }
    }
    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    bool close() { return fd_.close(); }
    bool moveTo(const QString &target)
    {
        committed_ = ::rename(encode(path_).constData(), encode(target).constData()) == 0;
        return committed_;
    }

private:
    QString path_;
    Fd fd_;
    bool committed_ = false;
};

// Windows will not create a file over a folder or a read-only file.
bool replaceable(const QString &target)
{
    struct stat st;
    if (::stat(encode(target).constData(), &st) != 0)
        return true;
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

} // namespace

void Installer::CopyWithProgress(const QString &source, const QString &target)
{
    progress_.showProgress();
    QString full = expandTarget(target);
    setLabel(source + QStringLiteral("->") + full);

    struct stat st;
    if (::stat(encode(source).constData(), &st) != 0)
        throw Error(inOutErrorText(errno == ENOENT ? 2 : 3) + QStringLiteral(": ") + source);
    barKnown_ = false; // the reset shows even when the bar already reads 0
    setBar(0, 100, 0);
    if (files::directoryExists(full))
        full = (full.endsWith(u'/') ? full : full + u'/') + files::extractFileName(source);

    std::vector<char> buffer(TransferSize);
    // Non-blocking, so a FIFO cannot hang the window; only plain files are copied.
    const Fd in(retry([&] { return ::open(encode(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    if (!in.valid() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        fail("Datei %1 kann nicht geöffnet werden", source);
    const qint64 size = st.st_size;

    if (!replaceable(full))
        fail("Datei %1 kann nicht erstellt werden", full);
    PartFile out(folderOf(full));
    if (!out.valid())
        fail("Datei %1 kann nicht erstellt werden", full);

    qint64 copied = 0, written = 0;
    // The bar after each block now written.
    const auto showBlocks = [&] {
        while (copied < written) {
            copied = std::min(written, copied + BlockSize);
            setBar(min_, max_, copyPosition(size, copied));
        }
    };
    // The test seam's faults sit in reads and writes, so with one set the
    // bytes go through the buffer.
    bool inKernel = files::testing::readFaultLimit() < 0 && files::testing::writeFaultLimit() < 0;
    for (;;) {
        bool atEnd = false;
        if (inKernel) {
            bool unsupported = false;
            const ssize_t n = kernelTransfer(in.get(), out.fd(), atEnd, unsupported);
            if (n < 0)
                fail(targetFault(errno) ? "Datei %1 kann nicht geschrieben werden" : "Datei %1 kann nicht gelesen werden",
                     targetFault(errno) ? full : source);
            if (unsupported) {
                inKernel = false;
                continue;
            }
            written += n;
            showBlocks();
            processEvents();
            if (atEnd)
                break;
            continue;
        }
        const ssize_t n = readTransfer(in.get(), buffer.data(), written, atEnd);
        if (n < 0)
            fail("Datei %1 kann nicht gelesen werden", source);
        if (n > 0) {
            const bool ok = writeAll(out.fd(), buffer.data(), n, written);
            showBlocks();
            if (!ok)
                fail("Datei %1 kann nicht geschrieben werden", full);
            processEvents();
        }
        if (atEnd)
            break;
    }
    if (!out.close())
        fail("Datei %1 kann nicht geschrieben werden", full);
    if (!out.moveTo(full))
        fail("Datei %1 kann nicht erstellt werden", full);
    setBar(min_, max_, 0);
    setLabel(QString());
}

} // namespace jk::menu

#include "platform/file_step_copy.h"

#include "platform/copy_leftovers.h"
#include "platform/file_fault_seam.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

using sys::encode;
using sys::retry;

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Reads up to `wanted` bytes, short of a fault of a stand-in disk. `atEnd`
// tells that the file ended: a plain file gives less than asked for only there.
ssize_t readTransfer(int fd, char *buffer, qint64 wanted, qint64 alreadyRead, bool &atEnd)
{
    const qint64 limit = faults::readLimit();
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

// Whether the error of a kernel transfer lies on the target's side.
bool targetFault(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

// Windows will not create a file over a folder or a read-only file.
bool replaceable(const QString &target)
{
    struct stat st;
    if (::stat(encode(target).constData(), &st) != 0)
        return true;
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

} // namespace

int reachCode(const QString &path)
{
    struct stat st;
    if (::stat(encode(path).constData(), &st) == 0)
        return 0;
    return errno == ENOENT ? 2 : 3;
}

StepCopy::StepCopy(const QString &source, const QString &target, qint64 transferSize)
    : target_(target), transfer_(transferSize),
      // A stand-in disk's faults sit in reads and writes, so with one set
      // the bytes go through the buffer.
      inKernel_(faults::readLimit() < 0 && faults::writeLimit() < 0)
{
    // Non-blocking, so a FIFO cannot hang the caller; only plain files are copied.
    in_.reset(retry([&] { return ::open(encode(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    struct stat st;
    if (!in_.valid() || ::fstat(in_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        failWith(Fault::OpenSource);
        return;
    }
    size_ = st.st_size;
    modified_ = st.st_mtim;
    if (!replaceable(target)) {
        failWith(Fault::CreateTarget);
        return;
    }
    QString folder = folderOf(target);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    removeInstallLeftovers(folder);
    for (int attempt = 0; attempt < 100 && !out_.valid(); ++attempt) {
        part_ = installPartPath(folder);
        out_.reset(
            retry([&] { return ::open(encode(part_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
        if (!out_.valid() && errno != EEXIST)
            break;
    }
    if (!out_.valid()) {
        part_.clear(); // nothing of ours to remove
        failWith(Fault::CreateTarget);
        return;
    }
    // Held while it is written, so no other copy takes it for a leftover.
    (void)::flock(out_.get(), LOCK_EX | LOCK_NB);
}

StepCopy::~StepCopy()
{
    if (!committed_ && !part_.isEmpty()) {
        (void)out_.close(); // the file goes anyway: a late write error changes nothing
        ::unlink(encode(part_).constData());
    }
}

bool StepCopy::failWith(Fault fault)
{
    fault_ = fault;
    return false;
}

bool StepCopy::step()
{
    if (fault_ != Fault::None)
        return false;
    if (atEnd_)
        return true;
    if (!(inKernel_ ? kernelStep() : bufferStep()))
        return false;
    // A source that keeps growing would never end; one cut short is no copy of it.
    if (written_ > size_ || (atEnd_ && written_ != size_))
        return failWith(Fault::SourceChanged);
    return true;
}

bool StepCopy::sourceUnchanged() const
{
    struct stat st;
    return ::fstat(in_.get(), &st) == 0 && st.st_size == size_ && st.st_mtim.tv_sec == modified_.tv_sec
           && st.st_mtim.tv_nsec == modified_.tv_nsec;
}

// Moves the transfer inside the kernel, which spares copying every byte
// through the program; file pairs that cannot take it go through the buffer.
bool StepCopy::kernelStep()
{
    qint64 got = 0;
    while (got < transfer_) {
        const ssize_t n = retry(
            [&] { return ::copy_file_range(in_.get(), nullptr, out_.get(), nullptr, size_t(transfer_ - got), 0); });
        if (n < 0) {
            if (got == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
                inKernel_ = false;
                return bufferStep();
            }
            if (got > 0)
                break; // the next step meets the error again, after these bytes count
            return failWith(targetFault(errno) ? Fault::WriteTarget : Fault::ReadSource);
        }
        if (n == 0) {
            atEnd_ = true;
            break;
        }
        got += n;
    }
    written_ += got;
    return true;
}

bool StepCopy::bufferStep()
{
    buffer_.resize(size_t(transfer_));
    const ssize_t n = readTransfer(in_.get(), buffer_.data(), transfer_, written_, atEnd_);
    if (n < 0)
        return failWith(Fault::ReadSource);
    if (n > 0 && !sys::writeAll(out_.get(), buffer_.data(), n, written_))
        return failWith(Fault::WriteTarget);
    return true;
}

bool StepCopy::commit()
{
    if (fault_ != Fault::None)
        return false;
    if (written_ != size_ || !sourceUnchanged())
        return failWith(Fault::SourceChanged);
    if (!out_.close())
        return failWith(Fault::WriteTarget);
    committed_ = ::rename(encode(part_).constData(), encode(target_).constData()) == 0;
    return committed_ || failWith(Fault::CreateTarget);
}

} // namespace jk::files

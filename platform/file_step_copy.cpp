#include "platform/file_step_copy.h"

#include "platform/copy_leftovers.h"
#include "platform/file_copy.h"
#include "platform/file_fault_seam.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

using sys::encode;
using sys::folderOf;
using sys::retry;

// A plain file, held open non-blocking so that it never waits.
class FileSource : public CopySource {
public:
    FileSource(sys::Fd fd, const struct stat &st) : fd_(std::move(fd)), size_(st.st_size), modified_(st.st_mtim) {}
    qint64 size() const override { return size_; }
    qint64 read(char *to, qint64 length) override
    {
        return sys::readFully(to, length, [&](char *at, qint64 wanted, qint64) {
            return retry([&] { return ::read(fd_.get(), at, size_t(wanted)); });
        });
    }
    bool unchanged() const override
    {
        struct stat st;
        return ::fstat(fd_.get(), &st) == 0 && st.st_size == size_ && st.st_mtim.tv_sec == modified_.tv_sec
               && st.st_mtim.tv_nsec == modified_.tv_nsec;
    }
    int descriptor() const override { return fd_.get(); }

private:
    sys::Fd fd_;
    qint64 size_;
    struct timespec modified_;
};

// Whether the error of a kernel transfer lies on the target's side.
bool targetFault(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

} // namespace

std::unique_ptr<CopySource> openFileSource(const QString &path)
{
    // Held non-blocking, as FileSource reads it.
    struct stat st;
    sys::Fd fd(sys::openRegular(encode(path), &st, sys::Blocking::KeepOff));
    if (!fd.valid())
        return nullptr;
    return std::make_unique<FileSource>(std::move(fd), st);
}

int reachCode(const QString &path)
{
    struct stat st;
    if (::stat(encode(path).constData(), &st) == 0)
        return 0;
    return errno == ENOENT ? 2 : 3;
}

StepCopy::StepCopy(const QString &source, const QString &target, qint64 transferSize)
    : StepCopy(openFileSource(source), target, transferSize)
{}

StepCopy::StepCopy(std::unique_ptr<CopySource> source, const QString &target, qint64 transferSize)
    : target_(target), in_(std::move(source)), transfer_(transferSize),
      // A stand-in disk's faults sit in reads and writes, so with one set
      // the bytes go through the buffer.
      inKernel_(in_ && in_->descriptor() >= 0 && faults::readLimit() < 0 && faults::writeLimit() < 0)
{
    if (!in_) {
        failWith(Fault::OpenSource);
        return;
    }
    size_ = in_->size();
    // Windows will not create a file over a folder or a read-only file.
    if (const int refusal = detail::replaceRefusal(target)) {
        errno = refusal;
        failWith(Fault::CreateTarget);
        return;
    }
    QString folder = folderOf(target);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    removeInstallLeftovers(folder);
    out_.reset(createInstallPart(folder, part_));
    if (!out_.valid())
        failWith(Fault::CreateTarget);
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
    error_ = fault == Fault::SourceChanged ? 0 : errno;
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

// Moves the transfer inside the kernel, which spares copying every byte
// through the program; file pairs that cannot take it go through the buffer.
bool StepCopy::kernelStep()
{
    qint64 got = 0;
    while (got < transfer_) {
        const ssize_t n = retry([&] {
            return ::copy_file_range(in_->descriptor(), nullptr, out_.get(), nullptr, size_t(transfer_ - got), 0);
        });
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

void StepCopy::hashWhatIsWritten()
{
    hash_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
    inKernel_ = false;
}

QByteArray StepCopy::writtenHash() const
{
    return hash_ ? hash_->result().toHex() : QByteArray();
}

// Reads one transfer, short of a fault of a stand-in disk, and writes it.
bool StepCopy::bufferStep()
{
    buffer_.resize(size_t(transfer_));
    qint64 wanted = transfer_;
    if (const qint64 limit = faults::readLimit(); limit >= 0) {
        if (written_ >= limit) {
            errno = EIO;
            return failWith(Fault::ReadSource);
        }
        wanted = std::min(wanted, limit - written_);
    }
    const qint64 n = in_->read(buffer_.data(), wanted);
    if (n < 0)
        return failWith(Fault::ReadSource);
    // A source gives less than asked for only where it ends.
    if (n < wanted)
        atEnd_ = true;
    if (hash_ && n > 0)
        hash_->addData(QByteArrayView(buffer_.data(), n));
    if (n > 0 && !sys::writeAll(out_.get(), buffer_.data(), n, written_))
        return failWith(Fault::WriteTarget);
    return true;
}

bool StepCopy::commit()
{
    return finish() && place();
}

bool StepCopy::finish()
{
    if (fault_ != Fault::None)
        return false;
    if (finished_)
        return true;
    if (written_ != size_ || !in_->unchanged())
        return failWith(Fault::SourceChanged);
    // A copy that replaces a file is on the disk before it takes that name:
    // otherwise a crash soon after could leave an empty or partial file
    // where the earlier one stood. A new name loses nothing, and the flush
    // would cost a third of the copy's speed.
    struct stat earlier {};
    if (::lstat(encode(target_).constData(), &earlier) == 0) {
        if (const int injected = faults::syncError(); injected != 0) {
            errno = injected;
            return failWith(Fault::WriteTarget);
        }
        if (::fdatasync(out_.get()) != 0)
            return failWith(Fault::WriteTarget);
    }
    if (!out_.close())
        return failWith(Fault::WriteTarget);
    finished_ = true;
    return true;
}

bool StepCopy::place()
{
    if (fault_ != Fault::None)
        return false;
    if (!finished_)
        return failWith(Fault::CreateTarget);
    committed_ = ::rename(encode(part_).constData(), encode(target_).constData()) == 0;
    return committed_ || failWith(Fault::CreateTarget);
}

} // namespace jk::files

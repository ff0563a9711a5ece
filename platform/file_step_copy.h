#pragma once
// A copy the caller moves forward one transfer at a time, for a window that
// shows the bytes as they go. A hidden file beside the target replaces it
// only once every byte is written, so a failed copy leaves an earlier file
// of that name whole. Failures are answered, not raised, as each caller
// words them in its own language.

#include "platform/file_sys.h"

#include <QCryptographicHash>
#include <QString>
#include <memory>
#include <vector>

namespace jk::files {

// Where a copy's bytes come from: a plain file, or a file inside a CD image.
class CopySource {
public:
    virtual ~CopySource() = default;
    virtual qint64 size() const = 0;
    // Up to `length` bytes, fewer only where the source ends; -1 with errno
    // set on a failure.
    virtual qint64 read(char *to, qint64 length) = 0;
    // Whether the source is still as it was when it was opened.
    virtual bool unchanged() const = 0;
    // A plain file's descriptor, so its bytes can move inside the kernel;
    // -1 for a source that has none.
    virtual int descriptor() const { return -1; }
};

// A plain file opened for copying; a FIFO or device is refused (nullptr,
// errno ENOTSUP), as it could block or never end.
std::unique_ptr<CopySource> openFileSource(const QString &path);

// The Windows-numbered reason the path cannot be reached: 0 when it can,
// 2 when it does not exist, 3 otherwise.
[[nodiscard]] int reachCode(const QString &path);

class StepCopy {
public:
    // SourceChanged: the source's size or modification time changed while
    // it was copied, so the bytes match no version of it.
    enum class Fault { None, OpenSource, CreateTarget, ReadSource, WriteTarget, SourceChanged };

    // Opens the source (a plain file only: a FIFO or device never blocks),
    // then makes the hidden file in the target's folder, removing what
    // killed copies left there (copy_leftovers.h). Windows will not create
    // a file over a folder or a read-only file, and neither does this.
    StepCopy(const QString &source, const QString &target, qint64 transferSize);
    // The same from a source opened elsewhere; null is a source that could not be opened.
    StepCopy(std::unique_ptr<CopySource> source, const QString &target, qint64 transferSize);
    ~StepCopy();
    StepCopy(const StepCopy &) = delete;
    StepCopy &operator=(const StepCopy &) = delete;

    // What went wrong so far; None while all is well.
    Fault fault() const { return fault_; }
    // The system's reason for the fault (an errno value); 0 when it has none,
    // as for a source that changed.
    int error() const { return error_; }
    qint64 sourceSize() const { return size_; }
    qint64 written() const { return written_; }
    bool atEnd() const { return atEnd_; }

    // Moves up to one transfer. False once a fault stopped the copy. What
    // was written before a write fault counts in written(). A source that
    // grew past or ended short of its size stops the copy at once.
    [[nodiscard]] bool step();
    // Puts the finished copy in the target's place, once the source is
    // seen unchanged; false with fault() set. The same as finish(), then place().
    [[nodiscard]] bool commit();
    // Closes the finished copy once the source is seen unchanged (flushed to
    // the disk first when it will replace a file), so that the caller may
    // record it before it takes the target's place; false with fault() set.
    [[nodiscard]] bool finish();
    // Renames the finished copy to the target; false with fault() set.
    [[nodiscard]] bool place();
    // Before the first step: the bytes are hashed as they pass (SHA-1),
    // through the buffer rather than inside the kernel, so that no second
    // pass reads the copy again.
    void hashWhatIsWritten();
    // The hash of every byte written so far, in hex.
    QByteArray writtenHash() const;

private:
    bool kernelStep();
    bool bufferStep();
    bool failWith(Fault fault);

    QString target_;
    QString part_;
    std::unique_ptr<CopySource> in_;
    sys::Fd out_;
    qint64 transfer_;
    qint64 size_ = 0;
    qint64 written_ = 0;
    bool atEnd_ = false;
    bool inKernel_;
    bool finished_ = false;
    bool committed_ = false;
    Fault fault_ = Fault::None;
    int error_ = 0;
    std::vector<char> buffer_;
    std::unique_ptr<QCryptographicHash> hash_;
};

} // namespace jk::files

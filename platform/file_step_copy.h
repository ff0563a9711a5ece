#pragma once
// A copy the caller moves forward one transfer at a time, for a window that
// shows the bytes as they go. A hidden file beside the target replaces it
// only once every byte is written, so a failed copy leaves an earlier file
// of that name whole. Failures are answered, not raised, as each caller
// words them in its own language.

#include "platform/file_sys.h"

#include <QString>
#include <ctime>
#include <vector>

namespace jk::files {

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
    ~StepCopy();
    StepCopy(const StepCopy &) = delete;
    StepCopy &operator=(const StepCopy &) = delete;

    // What went wrong so far; None while all is well.
    Fault fault() const { return fault_; }
    qint64 sourceSize() const { return size_; }
    qint64 written() const { return written_; }
    bool atEnd() const { return atEnd_; }

    // Moves up to one transfer. False once a fault stopped the copy. What
    // was written before a write fault counts in written(). A source that
    // grew past or ended short of its size stops the copy at once.
    [[nodiscard]] bool step();
    // Puts the finished copy in the target's place, once the source is
    // seen unchanged; false with fault() set.
    [[nodiscard]] bool commit();

private:
    bool kernelStep();
    bool bufferStep();
    bool failWith(Fault fault);
    bool sourceUnchanged() const;

    QString target_;
    QString part_;
    sys::Fd in_;
    sys::Fd out_;
    qint64 transfer_;
    qint64 size_ = 0;
    struct timespec modified_ {};
    qint64 written_ = 0;
    bool atEnd_ = false;
    bool inKernel_;
    bool committed_ = false;
    Fault fault_ = Fault::None;
    std::vector<char> buffer_;
};

} // namespace jk::files

#pragma once
// Where a stand-in disk may make the file services fail part-way: a full
// disk, a bad sector, a rename across file systems. Tests need it because
// they run as root, where permissions stop nothing. The program installs no
// faults, so each question here costs one pointer read and answers "none";
// the test build links the faults themselves (tests/support/file_faults.h).

#include <QtGlobal>
#include <atomic>

namespace jk::files::faults {

class DiskFaults {
public:
    virtual ~DiskFaults() = default;
    // Bytes each copy may read, or write, before the disk fails; -1 for no limit.
    virtual qint64 readLimit() const = 0;
    virtual qint64 writeLimit() const = 0;
    // The error every move's rename fails with; 0 for none.
    virtual int renameError() const = 0;
    // After each block a copy writes, with the bytes written so far.
    virtual void wrote(qint64 written) = 0;
    // The error a copy's flush to the disk fails with; 0 for none.
    virtual int syncError() const = 0;
};

inline std::atomic<DiskFaults *> installed{nullptr};

// Puts `faults` in place of the real disk's behaviour; nullptr takes them away.
inline void install(DiskFaults *faults)
{
    installed.store(faults, std::memory_order_release);
}

inline qint64 readLimit()
{
    const DiskFaults *f = installed.load(std::memory_order_acquire);
    return f ? f->readLimit() : -1;
}

inline qint64 writeLimit()
{
    const DiskFaults *f = installed.load(std::memory_order_acquire);
    return f ? f->writeLimit() : -1;
}

inline int renameError()
{
    const DiskFaults *f = installed.load(std::memory_order_acquire);
    return f ? f->renameError() : 0;
}

inline int syncError()
{
    const DiskFaults *f = installed.load(std::memory_order_acquire);
    return f ? f->syncError() : 0;
}

inline void wrote(qint64 written)
{
    if (DiskFaults *f = installed.load(std::memory_order_acquire))
        f->wrote(written);
}

} // namespace jk::files::faults

/*
 * Lets a test script disk failures: the setters store limits, error codes or a hook in one shared
 * ScriptedDisk, which the file code consults through the installed seam. Faults stay in force
 * until clearFaults(), so a test that sets one must clear it.
 */
#include "support/file_faults.h"

#include "platform/file_fault_seam.h"

#include <atomic>

namespace jk::files::testing {

namespace {

class ScriptedDisk : public faults::DiskFaults {
public:
    qint64 readLimit() const override { return readLimit_; }
    qint64 writeLimit() const override { return writeLimit_; }
    int renameError() const override { return renameError_; }
    int syncError() const override { return syncError_; }
    void wrote(qint64 written) override
    {
        if (hook_)
            hook_(written);
    }

    std::atomic<qint64> readLimit_{-1};
    std::atomic<qint64> writeLimit_{-1};
    std::atomic<int> renameError_{0};
    std::atomic<int> syncError_{0};
    std::function<void(qint64)> hook_;
};

// Installs on every call, not just the first, so a setter works again after clearFaults() has
// taken the object out.
ScriptedDisk &disk()
{
    static ScriptedDisk scripted;
    faults::install(&scripted);
    return scripted;
}

} // namespace

void failWritesAfter(qint64 bytes)
{
    disk().writeLimit_ = bytes;
}

void failReadsAfter(qint64 bytes)
{
    disk().readLimit_ = bytes;
}

void failRenamesWith(int error)
{
    disk().renameError_ = error;
}

void failSyncsWith(int error)
{
    disk().syncError_ = error;
}

void onCopyWrite(std::function<void(qint64)> hook)
{
    disk().hook_ = std::move(hook);
}

void clearFaults()
{
    // disk() installs the object again, so the uninstall has to come after it.
    ScriptedDisk &scripted = disk();
    faults::install(nullptr);
    scripted.hook_ = nullptr;
    scripted.writeLimit_ = -1;
    scripted.readLimit_ = -1;
    scripted.renameError_ = 0;
    scripted.syncError_ = 0;
}

} // namespace jk::files::testing

// Feeds arbitrary bytes to the patch reader as a GOB file. A damaged archive
// must end in jk::Error; anything else (a crash, an over-read, a hang, a huge
// allocation) is a finding.

#include "patchmgr/core/patch.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // In memory when possible: rewriting a file on disk each run waits for the
    // disk and slows the fuzzer a hundredfold.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/jk-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/jk-fuzz-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/input.gob");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    jk::patch::TPatch patch;
    try {
        patch.LoadFromFile(path);
    } catch (const jk::Error &) {
        return 0;
    }
    // A record that was read keeps the fields every caller relies on.
    if (!patch.HasKey(QStringLiteral("File Name")) || !patch.HasKey(QStringLiteral("Type")))
        __builtin_trap();
    return 0;
}

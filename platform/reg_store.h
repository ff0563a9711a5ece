#pragma once
// One hive kept as a ".reg" file in the registry folder. Several processes
// share the file: a read takes the file as it is now, and an update is a
// read-modify-write under an exclusive lock that replaces the file
// atomically, so a reader sees either the old or the new text, never a mix,
// and no writer loses another's change. The text is parsed once per change
// of the file and shared within the process.

#include "reg_hive.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace jk {

// No hive comes near this, not even a Wine prefix's system.reg of tens of
// thousands of keys: a larger file is refused rather than read into memory.
inline constexpr qint64 MaxRegistryFileSize = 512 * 1024 * 1024;

class RegHiveFile {
public:
    RegHiveFile(QString folder, QString rootName);

    QString filePath() const;
    const QString &rootName() const { return rootName_; }

    // A missing file is an empty hive. A damaged or unreadable file, or one
    // that is not a regular file, raises jk::Error.
    std::shared_ptr<const RegHive> load() const;

    // Runs change on the current hive under the lock and saves the hive when
    // change answers true. Answers false when the folder, the lock or the
    // file cannot be written. Damage raises jk::Error before anything is
    // written, so a damaged file is never replaced.
    [[nodiscard]] bool update(const std::function<bool(RegHive &)> &change);

private:
    RegHive parse(const QByteArray &text) const;

    QString folder_;
    QString rootName_;
};

// The hive in the file at `path` as `parse` reads it, parsed again only when
// the file changed on disk since the last call for that path; null when the
// file does not exist. A file that cannot be read, or is not a regular file
// (a FIFO would block the reader for ever), raises jk::Error naming the path
// and the reason; so does whatever `parse` raises.
std::shared_ptr<const RegHive> cachedHive(const QString &path, const std::function<RegHive(const QByteArray &)> &parse);

} // namespace jk

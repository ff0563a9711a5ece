#pragma once
// One hive kept as a ".reg" file in the registry folder. Several processes
// share the file: a read takes the file as it is now, and an update is a
// read-modify-write under an exclusive lock that replaces the file
// atomically, so a reader sees either the old or the new text, never a mix,
// and no writer loses another's change.

#include "reg_hive.h"

#include <QString>
#include <functional>

namespace jk {

class RegHiveFile {
public:
    RegHiveFile(QString folder, QString rootName);

    QString filePath() const;
    const QString &rootName() const { return rootName_; }

    // A missing file is an empty hive. A damaged or unreadable file raises jk::Error.
    RegHive load() const;

    // Runs change on the current hive under the lock and saves the hive when
    // change answers true. Answers false when the folder, the lock or the
    // file cannot be written. Damage raises jk::Error before anything is
    // written, so a damaged file is never replaced.
    [[nodiscard]] bool update(const std::function<bool(RegHive &)> &change);

private:
    QString folder_;
    QString rootName_;
};

} // namespace jk

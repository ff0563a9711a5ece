#pragma once
// Enumerates one folder with Windows attribute bits, handing out only the
// entries the caller wants by name. Deciding on the name first spares the
// status query of every entry the caller drops, which dominates large folders.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace jk {

enum FileAttribute : quint32 {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faDirectory = 16,
    faArchive = 32,
};

struct FolderEntry {
    QString name;
    qint64 size = 0;
    qint64 lastWrite = 0; // seconds since 1970-01-01 UTC
    quint32 attributes = 0;
};

// Returns false when the folder cannot be opened. "." and ".." are never
// offered; an entry whose status cannot be read (a dangling link, one removed
// meanwhile) is left out. Links count as what they point at.
bool scanFolder(const QString &folder,
                const std::function<bool(const QString &name)> &wanted,
                const std::function<void(FolderEntry &&entry)> &take);

} // namespace jk

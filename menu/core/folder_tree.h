#pragma once
// What the folder list shows and where it may move: the path from the root
// down to the folder shown, then that folder's sub-folders.

#include <QList>
#include <QString>

namespace jk::menu {

struct FolderLevel {
    QString path;      // full path, no trailing delimiter except the root
    QString name;      // "/" for the root
    int level = 0;     // indentation
    bool open = false; // on the way to the folder shown (itself included)
};

// The root, each folder down to `shown`, then its sub-folders in the
// user's locale order without regard to case. Hidden folders are left out;
// a folder that cannot be read has no sub-folders.
QList<FolderLevel> folderLevels(const QString &shown);

// The folder `path` as the system resolves it (links followed, no trailing
// delimiter except the root), once it is known to be a folder that can be
// entered; the process's current folder stays as it is. Raises jk::Error
// "Cannot change to folder <path>: <reason>".
QString resolveFolder(const QString &path);

} // namespace jk::menu

#pragma once
// What the folder list shows and how it moves: the path from the root down
// to the current folder, then that folder's sub-folders.

#include <QList>
#include <QString>

namespace jk::menu {

struct FolderLevel {
    QString path;      // full path, no trailing delimiter except the root
    QString name;      // "/" for the root
    int level = 0;     // indentation
    bool open = false; // on the way to the current folder (itself included)
};

// The root, each folder down to `current`, then its sub-folders in the
// user's locale order without regard to case. Hidden folders are left out;
// a folder that cannot be read has no sub-folders.
QList<FolderLevel> folderLevels(const QString &current);

// Makes `path` the process's current folder and answers its full path as the
// system reads it back. Raises jk::Error naming the folder and the reason.
QString changeFolder(const QString &path);

// The name of the file "UNZDLL.DLL" in `folder` (found without regard to case,
// as a CD's file system may spell it); empty when there is none.
QString findUnzipEngine(const QString &folder);

} // namespace jk::menu

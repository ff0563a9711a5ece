#pragma once
// What the folder list shows and where it may move: the path from the CD
// tree's root down to the folder shown, then that folder's sub-folders.

#include "menu/cd/cd_tree.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace jk::menu {

struct FolderLevel {
    QString path;      // full path, no trailing delimiter except the disk's root
    QString name;      // "/" for the disk's root, the file name for an image's
    int level = 0;     // indentation
    bool open = false; // on the way to the folder shown (itself included)
};

// The tree's root, each folder down to `shown`, then its sub-folders in the
// user's locale order without regard to case. Hidden folders are left out;
// a folder that cannot be read has no sub-folders.
QList<FolderLevel> folderLevels(const cd::CdTree &tree, const QString &shown);

// The names of the folders directly below `folder` of the tree, in the
// order the tree lists them; hidden ones are left out, and a folder that
// cannot be read has none.
QStringList subFolders(const cd::CdTree &tree, const QString &folder);

} // namespace jk::menu

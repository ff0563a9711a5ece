/*
 * Builds the folder list from the process's view of the disk, moves the current folder and finds
 * the unzip library's name. Folders above the current one come from splitting its path, and only
 * its direct sub-folders are read from disk.
 */
#include "menu/core/folder_tree.h"

#include "menu/catalogue/file_listing.h"
#include "platform/files.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace jk::menu {

QList<FolderLevel> folderLevels(const QString &current)
{
    const QString folder = QDir::cleanPath(current);
    QList<FolderLevel> levels;
    levels.append({QStringLiteral("/"), QStringLiteral("/"), 0, true});
    QString path;
    int level = 1;
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        levels.append({path, part, level++, true});
    }
    QStringList children = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case compare equal, so their order among themselves is not fixed.
    std::sort(children.begin(), children.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // `level` is now one past the current folder: for "/home/jk" the root is 0, "home" 1, "jk" 2
    // and the children 3.
    for (const QString &child : children) {
        if (child.startsWith(u'.'))
            continue;
        levels.append({AddBackslash(folder) + child, child, level, false});
    }
    return levels;
}

QString changeFolder(const QString &path)
{
    files::changeCurrentFolder(path);
    return QDir::currentPath();
}

QString findUnzipEngine(const QString &folder)
{
    // Keeps the spelling found on disk; an empty name is ruled out before it could be joined to
    // the folder and tested.
    const QString name = files::findNameNoCase(folder, QStringLiteral("UNZDLL.DLL"));
    return !name.isEmpty() && files::fileExists(AddBackslash(folder) + name) ? name : QString();
}

} // namespace jk::menu

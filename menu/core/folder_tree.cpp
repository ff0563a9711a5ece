/*
 * Builds the rows of a folder list: an open row for each step from the tree's root down to the
 * folder shown, then a closed row for each of its sub-folders. subFolders supplies those last
 * names in the tree's order, and folderLevels sorts them before they become rows.
 */
#include "menu/core/folder_tree.h"

#include <QCollator>
#include <QDir>
#include <QLocale>

#include <algorithm>

namespace jk::menu {

QList<FolderLevel> folderLevels(const cd::CdTree &tree, const QString &shown)
{
    const QString root = tree.root();
    const QString folder = QDir::cleanPath(shown);
    QList<FolderLevel> levels;
    levels.append({root, tree.rootName(), 0, true});
    const QString below = folder.startsWith(root) ? folder.mid(root.size()) : QString();
    QString path = root;
    int level = 1;
    for (const QString &part : below.split(u'/', Qt::SkipEmptyParts)) {
        path = cd::joinPath(path, part);
        levels.append({path, part, level++, true});
    }
    QStringList children = subFolders(tree, folder);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(children.begin(), children.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // The counter already stands one past the deepest open row: root "/cd" with "/cd/a/b" shown
    // gives levels 0, 1 and 2, so its sub-folders get 3.
    for (const QString &child : children)
        levels.append({cd::joinPath(folder, child), child, level, false});
    return levels;
}

QStringList subFolders(const cd::CdTree &tree, const QString &folder)
{
    QStringList names;
    for (const files::SearchRec &entry :
         tree.entries(folder, [](const QString &name) { return !name.startsWith(u'.'); }))
        if (entry.attributes & files::Directory)
            names << entry.name;
    return names;
}

} // namespace jk::menu

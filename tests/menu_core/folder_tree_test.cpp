/*
 * Checks the list of folders that make up a tree view and the resolving of a folder's path.
 * folderLevels returns one entry per folder from the root down to the chosen one, marked open,
 * then its direct visible subfolders, marked closed and one level deeper. resolveFolder yields the
 * real path or throws jk::Error, and leaves the process in its current folder.
 */
#include "menu/core/folder_tree.h"
#include "platform/errors.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

using jk::menu::FolderLevel;
using jk::menu::folderLevels;

QStringList describe(const QList<FolderLevel> &levels)
{
    QStringList lines;
    // The name and state go in with a single arg call, so a % sequence in a folder name is not
    // replaced in turn.
    for (const FolderLevel &l : levels)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(l.level)
                     .arg(l.name, l.open ? QStringLiteral("open") : QStringLiteral("closed"));
    return lines;
}

TEST(FolderTree, PathDownToTheFolderThenItsVisibleSubfoldersInLocaleOrder)
{
    jk::test::TempTree tree;
    for (const char *name : {"cd/zeta", "cd/Alpha", "cd/beta", "cd/Ärger", "cd/.hidden"})
        tree.mkdir(QString::fromUtf8(name));
    tree.write(QStringLiteral("cd/files-are-not-folders"));
    // A link to a folder counts as a subfolder, while a dangling link, a file and a hidden folder
    // are left out; that leaves five.
    QFile::link(tree.path(QStringLiteral("cd/beta")), tree.path(QStringLiteral("cd/link-to-beta")));
    QFile::link(tree.path(QStringLiteral("cd/gone")), tree.path(QStringLiteral("cd/dangling")));

    // The order is the user's: under German rules "Ärger" sorts among the A's.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString cd = QDir::cleanPath(tree.path(QStringLiteral("cd")));
    const QList<FolderLevel> levels = folderLevels(*jk::cd::diskTree(), cd);
    QLocale::setDefault(old);
    // In a clean absolute path the slashes count the levels below the root: /tmp/x/cd has 3, so cd
    // is level 3 and there are 4 entries down to it.
    const int depth = int(cd.count(u'/'));
    ASSERT_EQ(levels.size(), depth + 1 + 5);
    EXPECT_EQ(levels.first().path, QStringLiteral("/"));
    EXPECT_EQ(levels.first().name, QStringLiteral("/"));
    EXPECT_EQ(levels[depth].path, cd);
    const QStringList tail = describe(levels.mid(depth));
    const QString d = QString::number(depth);
    const QString c = QString::number(depth + 1);
    const QStringList expected{d + " cd open",     c + " Alpha closed",        c + " Ärger closed",
                               c + " beta closed", c + " link-to-beta closed", c + " zeta closed"};
    EXPECT_EQ(tail.join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_EQ(levels.last().path, cd + QStringLiteral("/zeta"));

    // The root itself, and a folder that cannot be read: no sub-folders, no error.
    EXPECT_EQ(describe(folderLevels(*jk::cd::diskTree(), QStringLiteral("/"))).first(), QStringLiteral("0 / open"));
    // A missing folder still gets its own entry below cd, hence one more than the depth + 1
    // entries down to cd.
    EXPECT_EQ(folderLevels(*jk::cd::diskTree(), cd + QStringLiteral("/missing")).size(), depth + 2);
}

TEST(FolderTree, FolderIsResolvedAndCheckedWithoutMovingTheProcess)
{
    jk::test::TempTree tree;
    const QString before = QDir::currentPath();
    const QString cd = QDir::cleanPath(tree.mkdir(QStringLiteral("cd/SKINS")));
    ASSERT_TRUE(QFile::link(cd, tree.path(QStringLiteral("link"))));
    const QString file = tree.write(QStringLiteral("cd/file"));
    // The result equals cd only if the temporary folder's own path contains no links, since
    // resolving follows them.
    EXPECT_EQ(jk::cd::diskTree()->resolveFolder(cd + QStringLiteral("/../SKINS/")), cd);
    EXPECT_EQ(jk::cd::diskTree()->resolveFolder(tree.path(QStringLiteral("link"))), cd); // links followed
    EXPECT_EQ(jk::cd::diskTree()->resolveFolder(QStringLiteral("/")), QStringLiteral("/"));
    const struct {
        QString path, reason;
    } refused[] = {
        {file, QStringLiteral("Not a directory")},
        {tree.path(QStringLiteral("missing")), QStringLiteral("No such file or directory")},
        {QString(), QStringLiteral("No such file or directory")},
    };
    for (const auto &c : refused) {
        try {
            jk::cd::diskTree()->resolveFolder(c.path);
            // ADD_FAILURE does not return, so the remaining rows are still tried.
            ADD_FAILURE() << "entered " << c.path.toStdString();
        } catch (const jk::Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot change to folder %1: %2").arg(c.path, c.reason));
        }
    }
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace

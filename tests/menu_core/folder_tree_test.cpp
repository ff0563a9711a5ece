/*
 * Checks how a folder path becomes the indented list of a folder tree, how the current folder is
 * changed, and how the unzip engine's file is found. The list holds each folder from the root down
 * to the chosen one, followed by that folder's direct subfolders as closed entries. Real temporary
 * folders and links are used, and the default locale and the current folder, which are shared by
 * the whole process, are put back afterwards.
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
    // A link to a folder counts as a folder, and a dangling one is left out.
    QFile::link(tree.path(QStringLiteral("cd/beta")), tree.path(QStringLiteral("cd/link-to-beta")));
    QFile::link(tree.path(QStringLiteral("cd/gone")), tree.path(QStringLiteral("cd/dangling")));

    // The order is the user's: under German rules "Ärger" sorts among the A's.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString cd = QDir::cleanPath(tree.path(QStringLiteral("cd")));
    const QList<FolderLevel> levels = folderLevels(cd);
    QLocale::setDefault(old);
    const int depth = int(cd.count(u'/'));
    // The number of slashes is the level of cd: "/tmp/t/cd" has three, with "/" at level 0 and cd
    // at 3. That makes depth + 1 path entries, plus the five visible subfolders.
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
    EXPECT_EQ(describe(folderLevels(QStringLiteral("/"))).first(), QStringLiteral("0 / open"));
    // cd's depth + 1 entries and the missing folder itself, with nothing below it.
    EXPECT_EQ(folderLevels(cd + QStringLiteral("/missing")).size(), depth + 2);
}

TEST(FolderTree, ChangingFolderReadsThePathBack)
{
    jk::test::TempTree tree;
    const QString old = QDir::currentPath();
    const QString cd = QDir::cleanPath(tree.mkdir(QStringLiteral("cd/SKINS")));
    // The returned path is the resolved one, without ".." or a trailing slash.
    EXPECT_EQ(jk::menu::changeFolder(cd + QStringLiteral("/../SKINS/")), cd);
    EXPECT_EQ(QDir::currentPath(), cd);
    EXPECT_EQ(jk::menu::changeFolder(QStringLiteral("/")), QStringLiteral("/"));

    const QString file = tree.write(QStringLiteral("cd/file"));
    try {
        jk::menu::changeFolder(file);
        FAIL() << "entered a file";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot change to folder %1: Not a directory").arg(file));
    }
    // A failed change leaves the process where it was.
    EXPECT_EQ(QDir::currentPath(), QStringLiteral("/"));
    QDir::setCurrent(old);
}

TEST(FolderTree, EngineFileFoundWithoutRegardToCase)
{
    jk::test::TempTree tree;
    EXPECT_EQ(jk::menu::findUnzipEngine(tree.root()), QString());
    tree.mkdir(QStringLiteral("UNZDLL.DLL"));
    EXPECT_EQ(jk::menu::findUnzipEngine(tree.root()), QString()); // a folder is no engine
    // A second tree, so that the folder of the same name cannot get in the way. The result is the
    // bare file name as spelled on disk.
    jk::test::TempTree lower;
    lower.write(QStringLiteral("unzdll.dll"), "MZ");
    EXPECT_EQ(jk::menu::findUnzipEngine(lower.root()), QStringLiteral("unzdll.dll"));
}

} // namespace

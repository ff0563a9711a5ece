#pragma once
// A CD tree, a registry of the test's own (the current folder is put back
// after the test), an engine loader that counts what the window asks of it,
// and the browser window's folder list moved as a user moves it.

#include "menu/core/unzip_engine.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/folder_list.h"
#include "support/current_folder.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace jk::test {

class CountingEngine : public menu::UnzipEngineLoader {
public:
    bool isInstalled = true; // whether the program was installed with its engine
    int loads = 0;
    int unloads = 0;
    bool installed() const override { return isInstalled; }
    void load() override { ++loads; }
    void unload() override { ++unloads; }
};

struct MenuWorld {
    TempTree tree;
    ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    CurrentFolder keep; // put back when the test ends
    CountingEngine engine;

    // cd/ with a CD's own (Windows) engine, a general description and three
    // folders of add-ons.
    QString makeCd()
    {
        tree.write(QStringLiteral("cd/UNZDLL.DLL"), "MZ");
        tree.write(QStringLiteral("cd/JEDI.GER"), "Willkommen auf der CD");
        tree.write(QStringLiteral("cd/SKINS/SKINS.GER"), "Neue Gew\x84nder");
        tree.write(QStringLiteral("cd/SKINS/ROBE.ZIP"), QByteArray(3000, 'r'));
        tree.write(QStringLiteral("cd/SKINS/ROBE.txt"), "Ein langer Umhang");
        tree.write(QStringLiteral("cd/SKINS/Mask.zip"), QByteArray(1234567, 'm'));
        tree.write(QStringLiteral("cd/SKINS/ahsoka.ZIP"), QByteArray(10, 'a'));
        tree.write(QStringLiteral("cd/LEVELS/MULTI/arena.gob"), "g");
        tree.mkdir(QStringLiteral("cd/ICONS"));
        tree.mkdir(QStringLiteral("cd/.hidden"));
        return QDir::cleanPath(tree.path(QStringLiteral("cd")));
    }
};

// Moves the folder list to `name` the way a user does: select, Enter.
inline void enterFolder(menu::BrowserWindow &window, const QString &name)
{
    const QList<QListWidgetItem *> found = window.folderList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    window.folderList->setFocus();
    window.folderList->setCurrentItem(found.first());
    QTest::keyClick(window.folderList, Qt::Key_Return);
}

} // namespace jk::test

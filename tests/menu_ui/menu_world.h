#pragma once
// A CD tree, a registry of the test's own (the current folder is put back
// after the test), an engine loader that counts what the window asks of it,
// the browser window put together for an install, and its folder list moved
// and its rows double-clicked as a user does.

#include "menu/core/settings.h"
#include "menu/core/unzip_engine.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/install_runner.h"
#include "menu/ui/progress_window.h"
#include "platform/registry.h"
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

    // The browser window over `cd` with its progress window and installer,
    // as the program puts them together, shown and active; it installs into
    // game/. Call through ASSERT_NO_FATAL_FAILURE.
    void openInstallWindow(const QString &cd, Prompter &prompter, std::unique_ptr<menu::BrowserWindow> &form,
                           menu::ProgressWindow *&progress)
    {
        ASSERT_TRUE(Registry(RootKey::CurrentUser).openKey(menu::SettingsKey, true));
        form = std::make_unique<menu::BrowserWindow>(prompter, engine, cd, cd);
        form->setLangExt(QStringLiteral(".GER"));
        form->settings.GamePath = tree.mkdir(QStringLiteral("game")) + u'/';
        progress = new menu::ProgressWindow(form.get());
        new menu::InstallRunner(*form, *progress, prompter, nullptr);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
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

// Double-clicks the file list's row `row`, as a user starts an install.
inline void doubleClickRow(menu::BrowserWindow &window, int row)
{
    const QRect rect = window.fileList->visualRect(window.fileList->model()->index(row, 0));
    QTest::mouseDClick(window.fileList->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace jk::test

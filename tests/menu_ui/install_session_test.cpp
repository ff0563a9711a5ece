// One run of the window, offscreen, as a user installs from a CD: two ZIPs
// from one folder, then a GOB with its text from another, each message box
// shown on screen and closed, after which the window shows the general
// description of the folder in the tree again.

#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/install_runner.h"
#include "menu/ui/progress_window.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"
#include "support/zip_builder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using jk::menu::BrowserWindow;
using jk::test::ZipEntry;

// Answers as scripted, but shows each box over the window first: the box
// takes the focus while it is open and gives it back to the window when it
// closes, as a window system does, and the description the window shows
// then is noted.
class BoxesOnScreen : public jk::test::ScriptedPrompter {
public:
    BrowserWindow *window = nullptr;
    QStringList descriptionAfterBox;

    jk::BoxButton ask(const jk::MessageBox &box) override
    {
        const jk::BoxButton answer = ScriptedPrompter::ask(box);
        QMessageBox shown(QMessageBox::NoIcon, box.caption, box.text, QMessageBox::Ok, window);
        QTimer::singleShot(0, &shown, [this, &shown] {
            QApplication::setActiveWindow(&shown);
            EXPECT_FALSE(window->isActiveWindow());
            shown.accept();
        });
        shown.exec();
        QApplication::setActiveWindow(window);
        descriptionAfterBox << window->description->toPlainText();
        return answer;
    }
};

class InstallSessionTest : public ::testing::Test, protected jk::test::MenuWorld {};

TEST_F(InstallSessionTest, AfterEveryBoxTheDescriptionIsTheOneOfTheFolderInTheTree)
{
    const QString cd = makeCd();
    // Each archive brings a general description of its own into the game
    // folder, where the window must never look for one.
    tree.write("cd/SKINS/JEDI.GER", "Skins allgemein");
    tree.write("cd/SKINS/ROBE.ZIP",
               jk::test::buildZip({ZipEntry::file("JEDI.GER", "aus dem Umhang"), ZipEntry::file("robe.mat", "r")}));
    tree.write("cd/SKINS/CAPE.ZIP",
               jk::test::buildZip({ZipEntry::file("JEDI.GER", "aus dem Cape"), ZipEntry::file("cape.mat", "c")}));
    tree.write("cd/LEVELS/MULTI/JEDI.GER", "Mehrspieler");
    tree.write("cd/LEVELS/MULTI/arena.txt", "about the arena");
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    const QString game = tree.mkdir("game") + u'/';

    BoxesOnScreen prompter;
    BrowserWindow window(prompter, engine, cd, cd);
    prompter.window = &window;
    window.setLangExt(QStringLiteral(".GER"));
    window.settings.GamePath = game;
    auto *progress = new jk::menu::ProgressWindow(&window);
    new jk::menu::InstallRunner(window, *progress, prompter, nullptr); // the engine of this build
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto installRow = [&](const QString &name) {
        int row = -1;
        for (int r = 0; r < window.browser().Listing.Count(); ++r)
            if (window.browser().Listing.GetFileName(r) == name)
                row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        const QRect rect = window.fileList->visualRect(window.fileList->model()->index(row, 0));
        QTest::mouseDClick(window.fileList->viewport(), Qt::LeftButton, {}, rect.center());
    };

    const QString done = QStringLiteral("Installierung abgeschlossen!");
    window.folderList->setDirectory(tree.path("cd/SKINS"));
    prompter.expect(done).expect(done);
    installRow("ROBE.ZIP");
    installRow("CAPE.ZIP");
    EXPECT_EQ(prompter.descriptionAfterBox, (QStringList{"Skins allgemein", "Skins allgemein"}));

    window.folderList->setDirectory(tree.path("cd/LEVELS/MULTI"));
    prompter.descriptionAfterBox.clear();
    prompter.expect(tree.path("cd/LEVELS/MULTI/arena.gob") + " -> " + game + "EPISODE/").expect(done);
    installRow("arena.gob");
    EXPECT_EQ(prompter.descriptionAfterBox, (QStringList{"Mehrspieler", "Mehrspieler"}));
    EXPECT_EQ(prompter.pending(), 0);

    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "r");
    EXPECT_EQ(tree.read("game/ROBE/JEDI.GER"), "aus dem Umhang");
    EXPECT_EQ(tree.read("game/CAPE/cape.mat"), "c");
    EXPECT_EQ(tree.read("game/EPISODE/arena.gob"), "g");
    EXPECT_EQ(tree.read("game/EPISODE/arena.txt"), "about the arena");
    EXPECT_FALSE(progress->isVisible());
}

} // namespace

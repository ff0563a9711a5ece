// Every box the program shows, by the way a user meets it: only the error
// box carries the program's name as its title; every other box has none.

#include "menu_world.h"

#include "menu/core/game_config.h"
#include "menu/core/settings.h"
#include "menu/core/zip_master.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/config_dialog.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/install_runner.h"
#include "menu/ui/progress_window.h"
#include "menu/ui/startup.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using jk::test::ScriptedPrompter;

// Collects the program's boxes in one prompter, in the order a user could meet them: start-up,
// engine message, configuration, install, failure. Each step announces its texts before it
// triggers them, and the captions are compared together at the end from the prompter's record. The
// steps share one window and one registry, so their order matters.
class MessageTitlesTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    ScriptedPrompter prompter;
};

TEST_F(MessageTitlesTest, OnlyTheErrorBoxHasATitle)
{
    const QString cd = makeCd();
    tree.write(QStringLiteral("cd/LEVELS/MULTI/arena.gob"), "g");
    const QString game = tree.mkdir(QStringLiteral("game")) + u'/';
    {
        // The block closes the key before start-up; the entry is what the dialog's search finds
        // later.
        jk::Registry reg(jk::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(jk::menu::GameEntryKey, true));
        reg.writeString(QStringLiteral("Executable"), QStringLiteral("C:\\JK\\JK.EXE"));
    }

    // Start-up without settings, and without the engine.
    prompter.expect(QStringLiteral("UNZDLL.DLL not found!"))
        .expect(QStringLiteral("Das Programm ist noch nicht konfiguriert.\rKlicken Sie bitte auf Einstellungen."));
    // Must be set before startMenu, which asks for the engine and reports it missing ahead of the
    // missing settings.
    engine.isInstalled = false;
    auto program = jk::menu::startMenu(prompter, engine, {}, cd, cd);
    ASSERT_TRUE(program.browser);
    jk::menu::BrowserWindow &window = *program.browser;

    // The engine's own messages.
    jk::TZipMaster zip;
    jk::menu::showZipMessages(zip, prompter);
    prompter.expect(QStringLiteral("Error Msg from DLL: kaputt"));
    // Called directly in place of an engine, once showZipMessages has tied the callback to the
    // prompter.
    zip.OnMessage(3, QStringLiteral("kaputt"));

    // The configuration dialog's look-up and its check on OK.
    auto &config = *qobject_cast<jk::menu::ConfigDialog *>(window.configDialog());
    config.show();
    prompter.expect(QStringLiteral("Jedi Knight Registry Eintrag gefunden"));
    config.searchButton->click();
    // Replaces what the search filled in with a folder that does not exist, so that the check on
    // OK fails.
    config.folderEdit->setText(tree.path(QStringLiteral("nirgends")));
    config.exeCombo->setEditText(QStringLiteral("Jk.exe"));
    prompter.expect(QStringLiteral("Kann %1/Jk.exe nicht finden!").arg(tree.path(QStringLiteral("nirgends"))));
    config.okButton->click();
    config.cancelButton->click();

    // An install: the arrow message and the completion message.
    window.settings.GamePath = game;
    window.folderList->setDirectory(tree.path(QStringLiteral("cd/LEVELS/MULTI")));
    window.fileList->selectAll();
    prompter
        .expect(tree.path(QStringLiteral("cd/LEVELS/MULTI/arena.gob")) + QStringLiteral(" -> ") + game
                + QStringLiteral("EPISODE/"))
        .expect(QStringLiteral("Installierung abgeschlossen!"));
    // The signal starts the install of the selected rows without a mouse, and both boxes have been
    // shown when it returns.
    emit window.installRequested();

    // And a failure.
    prompter.expect(QStringLiteral("Datei fehlt."));
    // The text goes in without a full stop and is shown with one.
    jk::reportError(prompter, QStringLiteral("Datei fehlt"));

    EXPECT_EQ(prompter.pending(), 0);
    const QList<jk::MessageBox> &shown = prompter.shown();
    // Two boxes from start-up, one from the engine, two from the configuration, two from the
    // install and one failure make 8. The loop stops before the last, so it covers the seven
    // without a title.
    ASSERT_EQ(shown.size(), 8);
    for (int i = 0; i + 1 < shown.size(); ++i)
        EXPECT_EQ(shown[i].caption, QString()) << shown[i].text.toStdString();
    EXPECT_EQ(shown.last().caption, QStringLiteral("Velmora"));
    EXPECT_EQ(shown.last().icon, jk::BoxIcon::Error);
}

} // namespace

// Finding the game when no registry key names it: the window asks for the
// folder, keeps the choice and never fills the folder it was started from.

#include "patchmgr/core/game_folder.h"
#include "patchmgr/core/launch_options.h"
#include "patchmgr/ui/main_window.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "support/gob_builder.h"
#include "support/recording_shell.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::tavrin::MainWindow;

class GameFolderTest : public ::testing::Test {
protected:
    GameFolderTest()
    {
        jk::setApplicationTitle(QStringLiteral("Tavrin"));
        QDir::setCurrent(tree.mkdir(QStringLiteral("started-here")));
    }
    ~GameFolderTest() override { QDir::setCurrent(previous); }

    std::unique_ptr<MainWindow> open()
    {
        auto form = std::make_unique<MainWindow>(prompter, sound, shell);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    QString storedGameDir() const
    {
        jk::Registry reg;
        if (!reg.openKeyReadOnly(jk::patch::TavrinRegistryKey))
            return QString();
        return reg.readString(QStringLiteral("GameDir"));
    }

    QString previous = QDir::currentPath();
    jk::test::TempTree tree;
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    jk::test::ScopedEnv winePrefix{"WINEPREFIX", tree.mkdir(QStringLiteral("wine"))};
    jk::test::ScriptedPrompter prompter;
    jk::RecordingSoundPlayer sound;
    jk::test::RecordingShell shell;
};

TEST_F(GameFolderTest, NoGameAsksForTheFolderAndKeepsTheChoice)
{
    const QString game = tree.mkdir(QStringLiteral("games/Jedi Knight"));
    jk::test::GobBuilder gob;
    gob.info("Name=Azure\r\nType=Level\r\n");
    gob.add("azure.jkl", "x");
    gob.writeTo(game + QStringLiteral("/Tavrin/azure.gob"));

    prompter.expect(QStringLiteral("The game folder was not found."));
    prompter.expectFiles(QStringList{game});
    {
        auto form = open();
        ASSERT_EQ(form->model().rowCount(), 1);
        EXPECT_EQ(form->model().index(0, 0).data().toString(), "Azure");
        ASSERT_EQ(prompter.dialogs().size(), 1);
        EXPECT_EQ(prompter.dialogs()[0].title, "Choose the folder that holds jk.exe");
        EXPECT_TRUE(prompter.dialogs()[0].chooseFolder);
    }
    EXPECT_EQ(storedGameDir(), game);
    EXPECT_TRUE(QFileInfo(game + QStringLiteral("/Tavrin/active")).isDir());

    // The next start asks nothing: the choice is kept.
    auto again = open();
    EXPECT_EQ(again->model().rowCount(), 1);
    EXPECT_EQ(prompter.pending(), 0);
    EXPECT_EQ(prompter.shown().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("started-here/Tavrin"))));
}

TEST_F(GameFolderTest, AKeyWithoutAUsableInstallPathAsksForTheFolderToo)
{
    const struct {
        QString value;
        QString text;
    } cases[] = {
        {"", "The game folder was not found: the game's registry key has no \"Install Path\", or an empty one."},
        {tree.path("gone"), "The game folder was not found: the game folder " + tree.path("gone/")
                                + " does not exist (\"Install Path\" of the game's registry key)."},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        {
            jk::Registry reg(jk::RootKey::LocalMachine);
            ASSERT_TRUE(reg.openKey(jk::patch::GameRegistryKey, true));
            reg.writeString(QStringLiteral("Install Path"), c.value);
        }
        prompter.expect(c.text);
        prompter.expectFiles(std::nullopt);
        auto form = open();
        EXPECT_EQ(form->model().rowCount(), 0);
        EXPECT_EQ(prompter.dialogs().size(), i + 1); // the chooser, cancelled
        EXPECT_TRUE(tree.list(QStringLiteral("started-here")).isEmpty()) << c.value.toStdString();
    }
}

TEST_F(GameFolderTest, CancelledChoiceCreatesNothingAndTheMenuAsksAgain)
{
    prompter.expect(QStringLiteral("The game folder was not found."));
    prompter.expectFiles(std::nullopt);
    auto form = open();
    EXPECT_EQ(form->model().rowCount(), 0);
    prompter.expectFiles(std::nullopt);
    form->refreshAction->trigger(); // asks again, cancelled again
    EXPECT_EQ(prompter.dialogs().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("started-here/Tavrin"))));
    EXPECT_EQ(storedGameDir(), "");

    const QString game = tree.mkdir(QStringLiteral("jk"));
    prompter.expectFiles(QStringList{game});
    bool inFileMenu = false;
    for (QAction *menu : form->menuBar()->actions())
        if (menu->text() == QLatin1String("&File") && menu->menu()->actions().contains(form->gameFolderAction))
            inFileMenu = true;
    EXPECT_TRUE(inFileMenu);
    EXPECT_EQ(form->gameFolderAction->text(), "&Game Folder...");
    form->gameFolderAction->trigger();
    EXPECT_EQ(storedGameDir(), game);
    EXPECT_TRUE(QFileInfo(game + QStringLiteral("/Tavrin/active")).isDir());
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("started-here/Tavrin"))));
}

} // namespace

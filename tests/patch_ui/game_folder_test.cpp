// Finding the game when no registry key names it: the window asks for the
// folder, keeps the choice and never fills the folder it was started from.

#include "patchmgr/core/game_folder.h"
#include "patchmgr/core/launch_options.h"
#include "patchmgr/ui/elided_label.h"
#include "patchmgr/ui/main_window.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "support/gob_builder.h"
#include "support/recording_shell.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::tavrin::MainWindow;

// Records how many boxes had shown when each file dialog opened.
class OrderedPrompter : public jk::test::ScriptedPrompter {
public:
    // Counts the boxes before handing the request on, so entry i of boxesBeforeDialog belongs to
    // dialog i. A box that came only after a dialog had opened would leave that entry too low. The
    // answer itself still comes from the scripted base class.
    std::optional<QStringList> chooseFiles(const jk::OpenFileRequest &request) override
    {
        boxesBeforeDialog.append(int(shown().size()));
        return ScriptedPrompter::chooseFiles(request);
    }
    QList<int> boxesBeforeDialog;
};

// Each test gets its own temporary tree, with the registry variable, the Wine prefix and the
// current folder all pointing below it, so a choice stored by one test does not reach the next. A
// test queues the boxes and folder answers it expects first, then opens the window or triggers a
// menu action that uses them up, and last compares the stored GameDir, the status label and the
// folders on disk.
class GameFolderTest : public ::testing::Test {
protected:
    // Starts in an empty folder of its own, so anything the window wrongly creates relative to the
    // current folder turns up under started-here, where the tests look for it.
    GameFolderTest()
    {
        jk::setApplicationTitle(QStringLiteral("Tavrin"));
        QDir::setCurrent(tree.mkdir(QStringLiteral("started-here")));
    }
    // A destructor's body runs before the members are destroyed, so the process has left the
    // tree's folder by the time the tree itself goes.
    ~GameFolderTest() override { QDir::setCurrent(previous); }

    // With no game folder known, the box and the folder dialog come up before this returns, so
    // their answers must be queued in the prompter before the call.
    std::unique_ptr<MainWindow> open()
    {
        auto form = std::make_unique<MainWindow>(prompter, sound, shell);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // A folder that holds the game: its program under the given name.
    QString gameFolder(const QString &path, const QString &program = QStringLiteral("jk.exe"))
    {
        const QString folder = tree.mkdir(path);
        // Opening for writing is enough to create the file. It stays empty, so a folder is
        // accepted here on the program's name alone and not on its content.
        QFile file(folder + u'/' + program);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return folder;
    }

    // Opens the registry afresh on each call, so it sees what is stored now. A missing key gives a
    // null string, which compares equal to "", so callers cannot tell it from an empty value.
    QString storedGameDir() const
    {
        jk::Registry reg;
        if (!reg.openKeyReadOnly(jk::patch::TavrinRegistryKey))
            return QString();
        return reg.readString(QStringLiteral("GameDir"));
    }

    static QString folderShown(const MainWindow &form)
    {
        const auto *label = form.findChild<QLabel *>(QStringLiteral("GameFolderLabel"));
        // The fallback text turns a missing label into a readable mismatch instead of a null
        // dereference.
        return label ? label->text() : QStringLiteral("(no label)");
    }

    static QString notTheGame(const QString &folder)
    {
        return QStringLiteral("The folder %1 does not hold jk.exe. Choose the folder Jedi Knight is installed in.")
            .arg(folder);
    }

    const QString notFound = QStringLiteral("The game folder was not found. Choose it next.");
    // Members are initialised in this order before the constructor's body runs, so this holds the
    // folder from before the change to started-here. The tree must likewise stay above the two
    // environment settings, which take their paths from it.
    QString previous = QDir::currentPath();
    jk::test::TempTree tree;
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    jk::test::ScopedEnv winePrefix{"WINEPREFIX", tree.mkdir(QStringLiteral("wine"))};
    OrderedPrompter prompter;
    jk::RecordingSoundPlayer sound;
    jk::test::RecordingShell shell;
};

TEST_F(GameFolderTest, NoGameSaysWhyThenAsksForTheFolderAndKeepsTheChoice)
{
    const QString game = gameFolder(QStringLiteral("games/Jedi Knight"), QStringLiteral("JK.EXE"));
    jk::test::GobBuilder gob;
    gob.info("Name=Azure\r\nType=Level\r\n");
    gob.add("azure.jkl", "x");
    gob.writeTo(game + QStringLiteral("/Tavrin/azure.gob"));

    prompter.expect(notFound);
    // The folder dialog goes through chooseFiles as well, so a chosen folder is a list of one path
    // and a cancelled dialog is std::nullopt.
    prompter.expectFiles(QStringList{game});
    {
        auto form = open();
        ASSERT_EQ(form->model().rowCount(), 1);
        EXPECT_EQ(form->model().index(0, 0).data().toString(), "Azure");
        ASSERT_EQ(prompter.dialogs().size(), 1);
        EXPECT_EQ(prompter.dialogs()[0].title, "Choose the folder that holds jk.exe");
        EXPECT_TRUE(prompter.dialogs()[0].chooseFolder);
        EXPECT_EQ(prompter.boxesBeforeDialog, QList<int>{1}) << "the reason shows before the dialog";
        EXPECT_EQ(prompter.shown()[0].icon, jk::BoxIcon::Information);
        EXPECT_EQ(folderShown(*form), "Game folder: " + game + "/");
    }
    // The path is stored as it was chosen, without the final slash that the label adds.
    EXPECT_EQ(storedGameDir(), game);
    EXPECT_TRUE(QFileInfo(game + QStringLiteral("/Tavrin/active")).isDir());

    // The next start asks nothing: the choice is kept.
    auto again = open();
    EXPECT_EQ(again->model().rowCount(), 1);
    EXPECT_EQ(prompter.pending(), 0);
    // Still the one box of the first start, since the prompter outlives both windows.
    EXPECT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(folderShown(*again), "Game folder: " + game + "/");
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("started-here/Tavrin"))));
}

// Only a folder that holds jk.exe, in any letter case, is taken; another
// one is named, nothing is made in it, and the dialog opens again there.
TEST_F(GameFolderTest, AFolderWithoutTheGameIsRefusedAndTheChoiceAskedAgain)
{
    const QString empty = tree.mkdir(QStringLiteral("empty"));
    // The name only begins with jk.exe, so a prefix match would wrongly take this folder.
    const QString lookalike = gameFolder(QStringLiteral("lookalike"), QStringLiteral("jk.exe.bak"));
    // Here jk.exe is itself a folder. Its parent, odd, is the one chosen below, so checking merely
    // that the name exists would not be enough.
    const QString folderNamedLikeIt = tree.mkdir(QStringLiteral("odd/jk.exe"));
    const QString game = gameFolder(QStringLiteral("jk"));

    prompter.expect(notFound);
    const QStringList wrong{empty, lookalike, QFileInfo(folderNamedLikeIt).path()};
    for (const QString &folder : wrong) {
        prompter.expectFiles(QStringList{folder});
        prompter.expect(notTheGame(folder));
    }
    prompter.expectFiles(QStringList{game});
    auto form = open();
    // Three refused folders and the accepted one.
    ASSERT_EQ(prompter.dialogs().size(), 4);
    for (int i = 0; i < wrong.size(); ++i) {
        // Box 0 is the reason shown at the start, so the warning about wrong[i] is box i + 1.
        // Dialog 0 likewise came before any refusal, and dialog i + 1 is the one opened after
        // wrong[i].
        EXPECT_EQ(prompter.shown()[i + 1].icon, jk::BoxIcon::Warning) << i;
        EXPECT_EQ(prompter.dialogs()[i + 1].folder, wrong[i]) << "asked again where the wrong one was";
        EXPECT_FALSE(QFileInfo::exists(wrong[i] + QStringLiteral("/Tavrin"))) << wrong[i].toStdString();
    }
    EXPECT_EQ(storedGameDir(), game);
    EXPECT_TRUE(QFileInfo(game + QStringLiteral("/Tavrin/active")).isDir());

    // From the menu the same rules hold, without the reason first.
    const struct {
        const char *program;
        bool taken;
    } programs[] = {{"jk.exe", true}, {"JK.EXE", true}, {"Jk.Exe", true}, {"jk.ex", false}, {"jk.exe.lnk", false}};
    // The last folder accepted. After the three accepted names it is case-2, and it must stay so
    // through both refusals.
    QString inUse = game;
    for (const auto &p : programs) {
        // The loop variable is a reference into the array, so the subtraction gives its index and
        // each program gets a folder of its own, case-0 to case-4.
        const QString folder = gameFolder(QStringLiteral("case-") + QString::number(&p - programs), p.program);
        prompter.expectFiles(QStringList{folder});
        if (!p.taken) {
            prompter.expect(notTheGame(folder));
            // A refusal opens the dialog again, so the script needs a second answer; cancelling
            // ends the asking and keeps the folder in use.
            prompter.expectFiles(std::nullopt);
        }
        form->gameFolderAction->trigger();
        if (p.taken)
            inUse = folder;
        EXPECT_EQ(storedGameDir(), inUse) << p.program;
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/Tavrin/active")).isDir(), p.taken) << p.program;
        EXPECT_EQ(folderShown(*form), "Game folder: " + storedGameDir() + "/") << p.program;
        EXPECT_EQ(prompter.pending(), 0) << p.program;
    }
}

TEST_F(GameFolderTest, AKeyWithoutAUsableInstallPathAsksForTheFolderToo)
{
    const struct {
        QString value;
        QString text;
    } cases[] = {
        {"",
         "The game folder was not found: the game's registry key has no \"Install Path\", or an empty one. Choose it "
         "next."},
        {tree.path("gone"), "The game folder was not found: the game folder " + tree.path("gone/")
                                + " does not exist (\"Install Path\" of the game's registry key). Choose it next."},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        {
            jk::Registry reg(jk::RootKey::LocalMachine);
            ASSERT_TRUE(reg.openKey(jk::patch::GameRegistryKey, true));
            reg.writeString(QStringLiteral("Install Path"), c.value);
        }
        prompter.expect(c.text);
        // Cancelling stores no choice, so the second round depends on the install path again. A
        // stored folder would be used without asking.
        prompter.expectFiles(std::nullopt);
        auto form = open();
        EXPECT_EQ(form->model().rowCount(), 0);
        EXPECT_EQ(prompter.dialogs().size(), i + 1); // the chooser, cancelled
        EXPECT_TRUE(tree.list(QStringLiteral("started-here")).isEmpty()) << c.value.toStdString();
    }
}

// Another game's list starts at its first row, as at start, not at the
// place the last one's selection had.
TEST_F(GameFolderTest, AnotherFolderStartsAtItsFirstRow)
{
    auto patch = [](const QString &folder, const QByteArray &name) {
        jk::test::GobBuilder gob;
        gob.info("Name=" + name + "\r\nType=Level\r\n");
        // Each patch holds an entry named after itself, alpha.jkl for Alpha, so no two of them
        // clash.
        gob.add(name.toLower() + ".jkl", "x");
        gob.writeTo(folder + "/Tavrin/" + QString::fromLatin1(name.toLower()) + ".gob");
    };
    const QString first = gameFolder(QStringLiteral("first")), second = gameFolder(QStringLiteral("second"));
    patch(first, "Alpha");
    patch(first, "Bravo");
    patch(second, "Charlie");
    patch(second, "Delta");
    prompter.expect(notFound);
    prompter.expectFiles(QStringList{first});
    auto form = open();
    EXPECT_EQ(form->selectedRow(), 0) << "the first row after the chooser too";
    // Both games have two patches, so row 1 exists in the second list too and a selection carried
    // over would show as 1 instead of 0.
    form->patchList->setCurrentIndex(form->model().index(1, 0));
    prompter.expectFiles(QStringList{second});
    form->gameFolderAction->trigger();
    ASSERT_EQ(form->model().rowCount(), 2);
    EXPECT_EQ(form->selectedRow(), 0);
    EXPECT_EQ(form->model().index(0, 0).data().toString(), "Charlie");
}

// A long folder is shortened in the middle: its start and its last folder
// show, and the window keeps its width.
TEST_F(GameFolderTest, ALongFolderIsShortenedInTheStatusBar)
{
    const QString game = gameFolder(QStringLiteral("a-folder-of-a-rather-long-name/") + QString(60, u'x')
                                    + QStringLiteral("/Jedi Knight"));
    {
        // Storing the folder beforehand makes the window open without asking, so this test queues
        // no answers.
        jk::Registry reg;
        ASSERT_TRUE(reg.openKey(jk::patch::TavrinRegistryKey, true));
        reg.writeString(QStringLiteral("GameDir"), game);
    }
    auto form = open();
    const auto *label = form->findChild<jk::tavrin::ElidedLabel *>(QStringLiteral("GameFolderLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Game folder: " + game + "/");
    EXPECT_EQ(label->toolTip(), game + "/");
    // The label's text stays complete, while shownText is what fits. The checks ask for a shorter
    // text with both ends intact and not for an exact one, which would depend on the font.
    const QString shown = label->shownText();
    EXPECT_LT(shown.size(), label->text().size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Game folder: /"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Jedi Knight/"))) << shown.toStdString();
    EXPECT_EQ(form->frameGeometry().width(), MainWindow::DesignedSize.width());
}

TEST_F(GameFolderTest, CancelledChoiceCreatesNothingAndTheMenuAsksAgain)
{
    prompter.expect(notFound);
    prompter.expectFiles(std::nullopt);
    auto form = open();
    EXPECT_EQ(form->model().rowCount(), 0);
    EXPECT_EQ(folderShown(*form), "No game folder");
    prompter.expect(notFound);
    prompter.expectFiles(std::nullopt);
    form->refreshAction->trigger(); // says why and asks again, cancelled again
    EXPECT_EQ(prompter.dialogs().size(), 2);
    // One reason box came before each dialog: one had shown at the first, two at the second.
    EXPECT_EQ(prompter.boxesBeforeDialog, (QList<int>{1, 2}));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("started-here/Tavrin"))));
    EXPECT_EQ(storedGameDir(), "");

    const QString game = gameFolder(QStringLiteral("jk"));
    // Only the folder is queued, because the menu action opens the dialog without giving the
    // reason first.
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
    EXPECT_EQ(prompter.pending(), 0);
}

} // namespace

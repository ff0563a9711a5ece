// The progress window and the browser's ways into the installer, offscreen.

#include "menu_world.h"

#include "menu/ui/browser_window.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/progress_window.h"
#include "support/scripted_prompter.h"
#include "support/zip_builder.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::menu::BrowserWindow;
using jk::menu::ProgressWindow;

// Answers as scripted and notes whether the progress window showed at each box.
class WatchingPrompter : public jk::test::ScriptedPrompter {
public:
    // Null until the fixture's SetUp has a window to watch; a box asked before then is noted as
    // not visible.
    const ProgressWindow *progress = nullptr;
    QList<bool> visibleAtBox;
    jk::BoxButton ask(const jk::MessageBox &box) override
    {
        // Noted before the base class answers, so each entry holds the state at the moment the box
        // is asked, in the order of the boxes.
        visibleAtBox << (progress && progress->isVisible());
        return ScriptedPrompter::ask(box);
    }
};

class ProgressWindowTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    void SetUp() override
    {
        cd = makeCd();
        // The only real archive in the folder. It has to lie there before a test enters SKINS and
        // the folder is listed.
        tree.write("cd/SKINS/ROBE.ZIP", jk::test::buildZip({jk::test::ZipEntry::file("robe.mat", "robe")}));
        // A fatal failure inside the helper only returns from the helper; the wrapper makes it end
        // SetUp too, before the pointers it fills are used.
        ASSERT_NO_FATAL_FAILURE(openInstallWindow(cd, prompter, form, progress));
        prompter.progress = progress;
    }

    void enterFolder(const QString &path)
    {
        form->folderList->setDirectory(path);
        // The mask shows that the folder change was handled: level folders list GOB files, the
        // others used here ZIP files. A failure here leaves only this function, and the calling
        // test runs on.
        ASSERT_EQ(form->fileMask(), path.contains("LEVELS") ? "*.GOB" : "*.ZIP");
    }

    void doubleClickRow(int row) { jk::test::doubleClickRow(*form, row); }

    QString cd;
    // Declared before the form, so it is destroyed after it.
    WatchingPrompter prompter;
    std::unique_ptr<BrowserWindow> form;
    ProgressWindow *progress = nullptr;
};

TEST_F(ProgressWindowTest, ProgressWindowIsASmallToolWindowWithLabelOverBar)
{
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Installiere"));
    EXPECT_TRUE(progress->windowFlags() & Qt::Tool);
    EXPECT_EQ(progress->size(), QSize(368, 37));
    EXPECT_EQ(progress->fileLabel->geometry(), QRect(0, 0, 368, 17));
    EXPECT_EQ(progress->fileLabel->alignment(), Qt::AlignCenter);
    // The bar starts where the label ends, at 17, and reaches 17 + 21 = 38, one pixel past the
    // window's height of 37.
    EXPECT_EQ(progress->progressBar->geometry(), QRect(0, 17, 368, 21));
    EXPECT_EQ(progress->progressBar->minimum(), 0);
    EXPECT_EQ(progress->progressBar->maximum(), 100);
    EXPECT_FALSE(progress->isVisible());

    progress->showProgress();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(progress->isModal());
    progress->setLabel("a->b");
    // Of the three numbers, 3 comes back below as the maximum and 2 as the value.
    progress->setBar(1, 3, 2);
    EXPECT_EQ(progress->fileLabel->text(), "a->b");
    // The bar takes its values when the window next processes its events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->progressBar->value() == 2; }));
    EXPECT_EQ(progress->progressBar->maximum(), 3);
    progress->closeProgress();
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(ProgressWindowTest, DoubleClickOnAGobInstallsWithTheProgressWindowShowing)
{
    enterFolder(tree.path("cd/LEVELS/MULTI"));
    const QString source = tree.path("cd/LEVELS/MULTI/arena.gob");
    prompter.expect(source + " -> " + form->settings.GamePath + "EPISODE/");
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    doubleClickRow(0);
    EXPECT_EQ(tree.read("game/EPISODE/arena.gob"), "g");
    // One entry for each of the two boxes: the window is up before the first question and stays up
    // until the closing message is asked.
    EXPECT_EQ(prompter.visibleAtBox, (QList<bool>{true, true}));
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(ProgressWindowTest, EnterAndTheMenuEntryInstallTheSelectedZips)
{
    enterFolder(tree.path("cd/SKINS"));
    form->fileList->setFocus();
    form->fileList->selectAll();
    // Mask.zip and ahsoka.ZIP are no archives: the component says so, then finds nothing.
    for (const char *name : {"ahsoka.ZIP", "Mask.zip"}) {
        prompter.expect("Error Msg from DLL: " + tree.path("cd/SKINS/") + name + ": Unrecognized archive format");
        prompter.expect(QStringLiteral("Fehler: keine Dateien in der ZIP Datei."));
    }
    // Asked once for the whole selection, after two boxes for each of the two broken files: five
    // boxes in all.
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    QTest::keyClick(form->fileList, Qt::Key_Return);
    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "robe");
    EXPECT_FALSE(progress->isVisible());

    // "Installieren" runs the same installer; the file there is kept, as the engine says.
    form->fileList->clearSelection();
    // Rows sort without regard to case: ahsoka.ZIP is 0, Mask.zip 1 and ROBE.ZIP 2.
    form->fileList->selectRow(2);
    prompter.expect(QStringLiteral("Error Msg from DLL: 1 file already exists and was kept: robe.mat"));
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    // Triggering a disabled QAction does nothing, so the entry is enabled by hand first.
    form->installAction->setEnabled(true);
    form->installAction->trigger();
    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "robe");
}

TEST_F(ProgressWindowTest, FocusedRowWithoutGameFolderAsksForTheConfiguration)
{
    form->settings.GamePath.clear();
    enterFolder(tree.path("cd/LEVELS/MULTI"));
    prompter.expect(QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus."));
    doubleClickRow(0);
    // A single entry, and false: the missing game folder is noticed before the progress window is
    // shown, and no install question follows.
    EXPECT_EQ(prompter.visibleAtBox, QList<bool>{false});
    EXPECT_FALSE(tree.exists("game/EPISODE"));
}

} // namespace

// An install while another program holds the game folder's journal: the
// window stays alive with a box in German that names the holder, the install
// goes on once the journal is free, and "Abbrechen" ends it with nothing
// installed.

#include "menu_world.h"

#include "menu/ui/browser_window.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/progress_window.h"
#include "menu/ui/startup.h"
#include "platform/qt/lock_wait_boxes.h"
#include "support/lock_box_watch.h"
#include "support/lock_holder.h"
#include "support/scripted_prompter.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::menu::BrowserWindow;
using jk::test::LockBoxWatch;
using jk::test::PaintWatch;
using jk::test::StoppedLockHolder;

// Sets a helper process against the window: it holds the lock in the game folder's journal folder
// while a double click starts an install. SetUp opens the window first, as that creates game/,
// then makes .velmora, whose canonical path exists only once the folder does, and starts the
// holder last. Each test then reacts to the waiting box from a LockBoxWatch callback, because the
// double click returns only when the install has ended. `boxes` is used by no test by name, but
// lives as long as the fixture and supplies the German wording.
class JournalLockWaitTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    void SetUp() override
    {
        cd = makeCd();
        ASSERT_NO_FATAL_FAILURE(openInstallWindow(cd, prompter, form, progress));
        form->folderList->setDirectory(tree.path("cd/LEVELS/MULTI"));
        journal = QFileInfo(tree.mkdir("game/.velmora")).canonicalFilePath();
        holder = std::make_unique<StoppedLockHolder>(journal, QStringLiteral("lock"));
        ASSERT_TRUE(holder->stopped());
    }

    QString cd;
    QString journal;
    jk::test::ScriptedPrompter prompter;
    std::unique_ptr<BrowserWindow> form;
    jk::menu::ProgressWindow *progress = nullptr;
    std::unique_ptr<StoppedLockHolder> holder;
    const jk::LockWaitBoxes boxes{jk::menu::lockWaitWording()};
};

TEST_F(JournalLockWaitTest, TheBoxNamesTheHolderInGermanAndTheInstallGoesOnOnceFree)
{
    QString said;
    QString button;
    // Starts as true so that the test fails if the file list is never painted while the box is up.
    bool installedWhileBoxUp = true;
    // A paint of the file list proves that the window still handles events during the wait. Only
    // then is the holder finished, which lets the install go on.
    PaintWatch painted(*form->fileList->viewport(), [&] {
        installedWhileBoxUp = QFileInfo::exists(tree.path("game/EPISODE/arena.gob"));
        EXPECT_TRUE(holder->finish());
    });
    const LockBoxWatch watch(
        [&](QMessageBox &box) {
            // Text and caption are copied here, as the box is gone by the time the double click
            // returns.
            said = box.text();
            button = box.button(QMessageBox::Cancel)->text();
            painted.arm();
            form->fileList->viewport()->update();
        },
        [&] { holder->resume(); });
    prompter.expect(tree.path("cd/LEVELS/MULTI/arena.gob") + " -> " + form->settings.GamePath + "EPISODE/");
    prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
    jk::test::doubleClickRow(*form, 0);

    EXPECT_EQ(said, QStringLiteral("Warte auf ein anderes Programm (Prozess %1), das %2 benutzt ...")
                        .arg(QString::number(holder->pid()), journal));
    EXPECT_EQ(button, QStringLiteral("Abbrechen"));
    EXPECT_FALSE(installedWhileBoxUp);
    EXPECT_EQ(tree.read("game/EPISODE/arena.gob"), "g");
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(JournalLockWaitTest, AbbrechenEndsTheInstallWithNothingInstalled)
{
    // The holder keeps the lock while the button is clicked, so the install can end only through
    // the cancel.
    const LockBoxWatch watch(
        [&](QMessageBox &box) { QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton); },
        [&] { holder->resume(); });
    prompter.expect(
        QStringLiteral("Abgebrochen: Das Installationsprotokoll %1 wird von einem anderen Programm benutzt.")
            .arg(form->settings.GamePath + ".velmora"));
    jk::test::doubleClickRow(*form, 0);
    EXPECT_TRUE(watch.shown());
    EXPECT_FALSE(tree.exists("game/EPISODE"));
    // The holder is let go after the check on EPISODE, so that a freed lock cannot explain the
    // result.
    ASSERT_TRUE(holder->finish());
    // Nothing recorded either: the journal was never touched.
    EXPECT_FALSE(tree.exists("game/.velmora/journal"));
}

} // namespace

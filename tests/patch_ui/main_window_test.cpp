#include "tavrin_world.h"

#include "patchmgr/ui/about_box.h"
#include "patchmgr/ui/main_window.h"
#include "patchmgr/ui/property_form.h"
#include "platform/sound.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using jk::tavrin::MainWindow;

class MainWindowTest : public jk::test::TavrinWindowTest {
protected:
    // Three patches: Alpha (active, clashes with Beta), Beta, Gamma.
    void threePatches()
    {
        world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
        world.patch(0, QStringLiteral("beta.gob"), "Beta", "Level", {"SABER.MAT", "beta.jkl"});
        world.patch(0, QStringLiteral("gamma.gob"), "Gamma", "Cheat", {"gamma.cog"});
    }

    static int stateImage(const MainWindow &form, int row)
    {
        return cell(form, row).data(jk::tavrin::PatchListModel::StateImageRole).toInt();
    }
};

TEST_F(MainWindowTest, StartUpListsThePatchesInItsModel)
{
    threePatches();
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Tavrin");
    // What the rows hold is the model's; the list shows that model, scanned.
    EXPECT_EQ(form->patchList->model(), &form->model());
    EXPECT_EQ(column(*form, 0), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(form->patchList->header()->sectionSize(0), 105);
    EXPECT_EQ(form->patchList->header()->sectionSize(1), 65);
    // "Conflicts With" starts at 180 and takes the rest of the list's width.
    EXPECT_GE(form->patchList->header()->sectionSize(2), 180);
    EXPECT_EQ(form->patchList->header()->length(), form->patchList->viewport()->width());
    EXPECT_EQ(form->selectedRow(), -1);
    for (int image = 0; image < 7; ++image)
        EXPECT_EQ(jk::tavrin::imageListIcon(image).pixmap(16, 16).size(), QSize(16, 16)) << image;
    EXPECT_FALSE(cell(*form, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(form->patchList->iconSize(), QSize(16, 16));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/sounds/CLICK.wav")));
}

TEST_F(MainWindowTest, SortKeepsTheSelectedPatchSelected)
{
    threePatches();
    auto form = open();
    select(*form, 2);      // Gamma
    clickHeader(*form, 1); // Cheat, Level, Weapon
    EXPECT_EQ(column(*form, 0), (QStringList{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(selectedCaption(*form), "Gamma");
    EXPECT_EQ(form->patchList->currentIndex().row(), 0);
    EXPECT_EQ(form->activateAction->text(), "&Activate") << "the commands still follow Gamma";
}

TEST_F(MainWindowTest, SelectionSetsActivateCaptionsAndButton)
{
    threePatches();
    auto form = open();
    select(*form, 0);
    EXPECT_EQ(form->activateAction->text(), "De&activate");
    EXPECT_EQ(form->contextActivateAction->text(), "De&activate");
    EXPECT_TRUE(form->activateButton->isChecked());
    select(*form, 2);
    EXPECT_EQ(form->activateAction->text(), "&Activate");
    EXPECT_EQ(form->contextActivateAction->text(), "&Activate");
    EXPECT_FALSE(form->activateButton->isChecked());
}

TEST_F(MainWindowTest, DoubleClickActivatesAndSwitchesOffTheClash)
{
    threePatches();
    auto form = open();
    QTest::mouseDClick(form->patchList->viewport(), Qt::LeftButton, {}, rowCentre(*form, 1)); // Beta
    EXPECT_TRUE(world.inStore(1, QStringLiteral("beta.gob")));
    EXPECT_TRUE(world.inStore(0, QStringLiteral("alpha.gob")));
    EXPECT_EQ(sound.played, (QStringList{"CLICK", "CLICK"}));
    EXPECT_EQ(stateImage(*form, 0), 2);
    EXPECT_EQ(stateImage(*form, 1), 1);
    EXPECT_EQ(form->activateAction->text(), "De&activate");
    EXPECT_TRUE(form->activateButton->isChecked());
}

TEST_F(MainWindowTest, F2AndTheButtonToggleTheSelectedRow)
{
    threePatches();
    auto form = open();
    select(*form, 2); // Gamma, inactive
    form->patchList->setFocus();
    QTest::keyClick(form->patchList, Qt::Key_F2);
    EXPECT_TRUE(world.inStore(1, QStringLiteral("gamma.gob")));
    QTest::mouseClick(form->activateButton, Qt::LeftButton);
    EXPECT_TRUE(world.inStore(0, QStringLiteral("gamma.gob")));
    EXPECT_FALSE(form->activateButton->isChecked());
    EXPECT_EQ(sound.played.size(), 2);
}

TEST_F(MainWindowTest, CommandsWithoutASelectedRowDoNothing)
{
    threePatches();
    auto form = open();
    form->patchList->setFocus();
    QTest::keyClick(form->patchList, Qt::Key_F2);
    const QRect last = form->patchList->visualRect(cell(*form, 2));
    QTest::mouseDClick(form->patchList->viewport(), Qt::LeftButton, {}, QPoint(20, last.bottom() + 40));
    // The button shows the row that changed last; a click without a selection leaves it so.
    const bool down = form->activateButton->isChecked();
    QTest::mouseClick(form->activateButton, Qt::LeftButton);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
    EXPECT_EQ(form->activateButton->isChecked(), down);
}

TEST_F(MainWindowTest, UnreadableArchivesAreNamedInOneBoxAndTheRestListed)
{
    threePatches();
    jk::test::writeBytes(world.storeFile(0, QStringLiteral("broken.gob")), jk::test::GobBuilder::tooShort());
    const QString broken = world.storeFile(0, QStringLiteral("broken.gob"));
    prompter.expect(QStringLiteral("Cannot read file %1: the archive is damaged.").arg(broken));
    auto form = open();
    // The damaged archive keeps a row under its file name, so it can be removed.
    EXPECT_EQ(column(*form, 0), (QStringList{"Alpha", "Beta", "broken.gob", "Gamma"}));
    EXPECT_EQ(column(*form, 1)[2], "Damaged");
    EXPECT_EQ(prompter.pending(), 0);
}

TEST_F(MainWindowTest, StartUpFailureShowsTheErrorAndKeepsTheWindow)
{
    threePatches();
    {
        jk::Registry reg(jk::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(jk::patch::GameRegistryKey, false));
        reg.writeInteger(QStringLiteral("Install Path"), 7);
    }
    // A closing quote is below "." in code, so no period is added.
    prompter.expect(QStringLiteral("Invalid data type for 'Install Path'"));
    auto form = open();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->model().rowCount(), 0);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, "Tavrin");
    EXPECT_EQ(prompter.shown()[0].icon, jk::BoxIcon::Error);
}

TEST_F(MainWindowTest, MenusCarryTheirShortcuts)
{
    auto form = open();
    EXPECT_EQ(form->addPatchAction->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(form->removePatchAction->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form->launchAction->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form->propertiesAction->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Enter)); // shown as "Alt+Enter"
    EXPECT_EQ(form->exitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(form->activateAction->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(form->refreshAction->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form->activateButton->toolTip(), "Toggle Patch Activation");
    EXPECT_EQ(form->refreshButton->toolTip(), "Refresh Patch List");
}

TEST_F(MainWindowTest, RefreshPicksUpFilesAddedOnDisk)
{
    auto form = open();
    EXPECT_EQ(form->model().rowCount(), 0);
    world.patch(0, QStringLiteral("late.gob"), "Late", "Level", {"late.jkl"});
    QTest::mouseClick(form->refreshButton, Qt::LeftButton);
    EXPECT_EQ(column(*form, 0), QStringList{"Late"});
}

TEST_F(MainWindowTest, AltEnterShowsTheSelectedPatchInThePropertiesDialog)
{
    threePatches();
    auto form = open();
    jk::tavrin::TPropertyForm dialog(form.get());
    form->setPropertyForm(&dialog);

    // Without a selected row nothing opens.
    form->patchList->setFocus();
    form->patchList->clearSelection();
    QTest::keyClick(form->patchList, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(dialog.isVisible());

    select(*form, 1);
    QString shown;
    bool modal = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.nameLabel->text();
        modal = dialog.isModal() && dialog.isVisible();
        dialog.accept();
    });
    QTest::keyClick(form->patchList, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(shown, "Beta");
    EXPECT_TRUE(modal);
}

TEST(AboutBox, LinesUpTheMakerLineAndMailsTheAddress)
{
    jk::test::RecordingShell shell;
    jk::tavrin::TAboutBox box(shell);
    for (const QString &text : {QStringLiteral("(c) O ("), QStringLiteral("A much longer copyright line (")}) {
        box.copyrightLabel->setText(text);
        box.copyrightLabel->adjustSize();
        box.lineUpMakerLine();
        EXPECT_EQ(box.addressLabel->x(), box.copyrightLabel->x() + box.copyrightLabel->width() + 1);
        EXPECT_EQ(box.parenLabel->x(), box.addressLabel->x() + box.addressLabel->width() + 1);
    }
    EXPECT_EQ(box.windowTitle(), "About Tavrin");
    EXPECT_EQ(box.size(), QSize(298, 199));
    box.show();
    QTest::mouseClick(box.addressLabel, Qt::LeftButton);
    EXPECT_EQ(shell.opened, QStringList{"mailto:" + jk::tavrin::TAboutBox::contactAddress()});
}

} // namespace

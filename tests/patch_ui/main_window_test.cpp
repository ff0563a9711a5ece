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
    void SetUp() override { jk::setApplicationTitle(QStringLiteral("Tavrin")); }

    // Three patches: Alpha (active, clashes with Beta), Beta, Gamma.
    void threePatches()
    {
        world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
        world.patch(0, QStringLiteral("beta.gob"), "Beta", "Level", {"SABER.MAT", "beta.jkl"});
        world.patch(0, QStringLiteral("gamma.gob"), "Gamma", "Cheat", {"gamma.cog"});
    }

    std::unique_ptr<MainWindow> open()
    {
        auto form = std::make_unique<MainWindow>(prompter, sound, shell);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    static QStringList column(const MainWindow &form, int col)
    {
        QStringList texts;
        for (int i = 0; i < form.patchList->topLevelItemCount(); ++i)
            texts << form.patchList->topLevelItem(i)->text(col);
        return texts;
    }

    static void select(MainWindow &form, int row)
    {
        QTreeWidgetItem *item = form.patchList->topLevelItem(row);
        form.patchList->setCurrentItem(item);
        item->setSelected(true);
    }

    static QPoint rowCentre(MainWindow &form, int row)
    {
        return form.patchList->visualItemRect(form.patchList->topLevelItem(row)).center();
    }

    static void clickHeader(MainWindow &form, int section)
    {
        QHeaderView *header = form.patchList->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }
};

TEST_F(MainWindowTest, StartUpListsPatchesWithTypesStatesAndConflicts)
{
    threePatches();
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Tavrin");
    EXPECT_EQ(column(*form, 0), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(column(*form, 1), (QStringList{"Weapon", "Level", "Cheat"}));
    EXPECT_EQ(column(*form, 2), (QStringList{"Beta", "Alpha", ""}));
    const auto &rows = form->library().rows();
    EXPECT_EQ(rows[0].stateImage, 1);
    EXPECT_EQ(rows[1].stateImage, 2);
    EXPECT_EQ(rows[2].stateImage, 0);
    EXPECT_EQ(form->patchList->header()->sectionSize(0), 105);
    // "Conflicts With" starts at 180 and takes the rest of the list's width.
    EXPECT_GE(form->patchList->header()->sectionSize(2), 180);
    EXPECT_EQ(form->patchList->header()->length(), form->patchList->viewport()->width());
    EXPECT_EQ(form->selectedRow(), -1);
    for (int image = 0; image < 7; ++image)
        EXPECT_EQ(jk::tavrin::imageListIcon(image).pixmap(16, 16).size(), QSize(16, 16)) << image;
    EXPECT_FALSE(form->patchList->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/sounds/CLICK.wav")));
}

TEST_F(MainWindowTest, HeaderClicksSortByTypeBothWaysThenByName)
{
    world.patch(0, QStringLiteral("b.gob"), "Bravo", "Level", {"b1"});
    world.patch(0, QStringLiteral("a.gob"), "alpha", "Level", {"a1"});
    world.patch(0, QStringLiteral("c.gob"), "Charlie", "Cheat", {"c1"});
    auto form = open();
    clickHeader(*form, 1);
    EXPECT_EQ(column(*form, 0), (QStringList{"Charlie", "alpha", "Bravo"}));
    clickHeader(*form, 1);
    EXPECT_EQ(column(*form, 0), (QStringList{"Bravo", "alpha", "Charlie"}));
    clickHeader(*form, 0);
    EXPECT_EQ(column(*form, 0), (QStringList{"alpha", "Bravo", "Charlie"}));
}

TEST_F(MainWindowTest, SortKeepsTheSelectedPatchSelected)
{
    threePatches();
    auto form = open();
    select(*form, 2);      // Gamma
    clickHeader(*form, 1); // Cheat, Level, Weapon
    ASSERT_GE(form->selectedRow(), 0);
    EXPECT_EQ(form->patchList->topLevelItem(form->selectedRow())->text(0), "Gamma");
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
    const auto &rows = form->library().rows();
    EXPECT_EQ(rows[0].stateImage, 2);
    EXPECT_EQ(rows[1].stateImage, 1);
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
    const QRect last = form->patchList->visualItemRect(form->patchList->topLevelItem(2));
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
    EXPECT_EQ(form->patchList->topLevelItemCount(), 0);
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
    EXPECT_EQ(form->patchList->topLevelItemCount(), 0);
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

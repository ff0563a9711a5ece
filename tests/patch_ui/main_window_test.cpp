/*
 * Drives the main window through its widgets with simulated clicks and keys, then checks the
 * list's texts, the library's rows, the store folders and the sounds played. Tests of the main
 * window place archives in the stores first and open the window afterwards, except where a refresh
 * has to find a late file. Expected message boxes are queued on the prompter before the window
 * opens, because it reports problems while starting. Rows are addressed by position, so the
 * expected indexes follow the list's order by name. The about box is tested by itself at the end.
 */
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

using jk::tavrin::TForm1;

// The base fixture supplies the stores and the recording prompter, sound player and shell. The
// helpers here turn rows and columns into texts and click positions.
class MainWindowTest : public jk::test::TavrinWindowTest {
protected:
    void SetUp() override { jk::setApplicationTitle(QStringLiteral("Tavrin")); }

    // Three patches: Alpha (active, clashes with Beta), Beta, Gamma.
    void threePatches()
    {
        // Alpha's saber.mat and Beta's SABER.MAT differ only in case and still count as the same
        // entry; Gamma shares nothing and serves as the patch without a clash.
        world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
        world.patch(0, QStringLiteral("beta.gob"), "Beta", "Level", {"SABER.MAT", "beta.jkl"});
        world.patch(0, QStringLiteral("gamma.gob"), "Gamma", "Cheat", {"gamma.cog"});
    }

    // Activated as well as shown, since several tests send keys that the window must treat as its
    // shortcuts. The caller owns the window.
    std::unique_ptr<TForm1> open()
    {
        auto form = std::make_unique<TForm1>(prompter, sound, shell);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    static QStringList column(const TForm1 &form, int col)
    {
        QStringList texts;
        for (int i = 0; i < form.PatchList->topLevelItemCount(); ++i)
            texts << form.PatchList->topLevelItem(i)->text(col);
        return texts;
    }

    // Current and selected are separate states in Qt, so both are set. The row must exist, because
    // topLevelItem() gives null beyond the end.
    static void select(TForm1 &form, int row)
    {
        QTreeWidgetItem *item = form.PatchList->topLevelItem(row);
        form.PatchList->setCurrentItem(item);
        item->setSelected(true);
    }

    // The point is in viewport coordinates, so clicks at it have to be sent to the viewport and
    // not to the list itself.
    static QPoint rowCentre(TForm1 &form, int row)
    {
        return form.PatchList->visualItemRect(form.PatchList->topLevelItem(row)).center();
    }

    // The section's viewport position allows for horizontal scrolling. The click lands 5 pixels in
    // from its left edge, halfway down the header.
    static void clickHeader(TForm1 &form, int section)
    {
        QHeaderView *header = form.PatchList->header();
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
    // Image 1 marks an active patch, 2 an inactive one that clashes with an active one, and 0 an
    // inactive one without such a clash. Alpha is active and shares an entry with Beta, so the
    // rows read 1, 2, 0.
    EXPECT_EQ(rows[0].stateImage, 1);
    EXPECT_EQ(rows[1].stateImage, 2);
    EXPECT_EQ(rows[2].stateImage, 0);
    EXPECT_EQ(form->PatchList->header()->sectionSize(0), 105);
    // "Conflicts With" starts at 180 and takes the rest of the list's width.
    EXPECT_GE(form->PatchList->header()->sectionSize(2), 180);
    // The sections together are exactly as wide as the viewport, so the last column leaves no gap
    // and causes no horizontal scrolling.
    EXPECT_EQ(form->PatchList->header()->length(), form->PatchList->viewport()->width());
    EXPECT_EQ(form->selectedRow(), -1);
    // Asks for each picture from 0 to 6; a missing one would give a pixmap of another size.
    for (int image = 0; image < 7; ++image)
        EXPECT_EQ(jk::tavrin::imageListIcon(image).pixmap(16, 16).size(), QSize(16, 16)) << image;
    EXPECT_FALSE(form->PatchList->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/sounds/CLICK.wav")));
}

// The lower-case alpha must come before Bravo, which a plain comparison of character codes would
// put the other way round.
TEST_F(MainWindowTest, HeaderClicksSortByTypeBothWaysThenByName)
{
    world.patch(0, QStringLiteral("b.gob"), "Bravo", "Level", {"b1"});
    world.patch(0, QStringLiteral("a.gob"), "alpha", "Level", {"a1"});
    world.patch(0, QStringLiteral("c.gob"), "Charlie", "Cheat", {"c1"});
    auto form = open();
    clickHeader(*form, 1);
    EXPECT_EQ(column(*form, 0), (QStringList{"Charlie", "alpha", "Bravo"}));
    // The second click turns the whole order round, names within a type included: alpha, Bravo
    // becomes Bravo, alpha. Clicking the other column starts ascending again.
    clickHeader(*form, 1);
    EXPECT_EQ(column(*form, 0), (QStringList{"Bravo", "alpha", "Charlie"}));
    clickHeader(*form, 0);
    EXPECT_EQ(column(*form, 0), (QStringList{"alpha", "Bravo", "Charlie"}));
}

TEST_F(MainWindowTest, SortKeepsTheSelectedPatchSelected)
{
    threePatches();
    auto form = open();
    // Gamma starts in row 2 and its type Cheat sorts first, so the selection has to follow the
    // patch to its new row instead of staying at the old index.
    select(*form, 2);      // Gamma
    clickHeader(*form, 1); // Cheat, Level, Weapon
    ASSERT_GE(form->selectedRow(), 0);
    EXPECT_EQ(form->PatchList->topLevelItem(form->selectedRow())->text(0), "Gamma");
}

// The two menu entries and the button must follow the selected row together, here from an active
// patch to an inactive one.
TEST_F(MainWindowTest, SelectionSetsActivateCaptionsAndButton)
{
    threePatches();
    auto form = open();
    select(*form, 0);
    EXPECT_EQ(form->Activate1->text(), "De&activate");
    EXPECT_EQ(form->Activate2->text(), "De&activate");
    EXPECT_TRUE(form->ActivateButton->isChecked());
    select(*form, 2);
    EXPECT_EQ(form->Activate1->text(), "&Activate");
    EXPECT_EQ(form->Activate2->text(), "&Activate");
    EXPECT_FALSE(form->ActivateButton->isChecked());
}

TEST_F(MainWindowTest, DoubleClickActivatesAndSwitchesOffTheClash)
{
    threePatches();
    auto form = open();
    // Beta shares an entry with the active Alpha, so switching Beta on moves Alpha's file back to
    // the inactive store. Two patches change, hence two clicks of sound, and the state images of
    // the two rows swap.
    QTest::mouseDClick(form->PatchList->viewport(), Qt::LeftButton, {}, rowCentre(*form, 1)); // Beta
    EXPECT_TRUE(world.inStore(1, QStringLiteral("beta.gob")));
    EXPECT_TRUE(world.inStore(0, QStringLiteral("alpha.gob")));
    EXPECT_EQ(sound.played, (QStringList{"CLICK", "CLICK"}));
    const auto &rows = form->library().rows();
    EXPECT_EQ(rows[0].stateImage, 2);
    EXPECT_EQ(rows[1].stateImage, 1);
    EXPECT_EQ(form->Activate1->text(), "De&activate");
    EXPECT_TRUE(form->ActivateButton->isChecked());
}

// Gamma clashes with nothing, so each toggle moves one file and plays one sound: F2 takes it to
// the active store and the button brings it back.
TEST_F(MainWindowTest, F2AndTheButtonToggleTheSelectedRow)
{
    threePatches();
    auto form = open();
    select(*form, 2); // Gamma, inactive
    form->PatchList->setFocus();
    QTest::keyClick(form->PatchList, Qt::Key_F2);
    EXPECT_TRUE(world.inStore(1, QStringLiteral("gamma.gob")));
    QTest::mouseClick(form->ActivateButton, Qt::LeftButton);
    EXPECT_TRUE(world.inStore(0, QStringLiteral("gamma.gob")));
    EXPECT_FALSE(form->ActivateButton->isChecked());
    EXPECT_EQ(sound.played.size(), 2);
}

TEST_F(MainWindowTest, CommandsWithoutASelectedRowDoNothing)
{
    threePatches();
    auto form = open();
    form->PatchList->setFocus();
    QTest::keyClick(form->PatchList, Qt::Key_F2);
    const QRect last = form->PatchList->visualItemRect(form->PatchList->topLevelItem(2));
    // 40 pixels below the last row there is no item, so this double click has no patch to act on.
    QTest::mouseDClick(form->PatchList->viewport(), Qt::LeftButton, {}, QPoint(20, last.bottom() + 40));
    // The button shows the row that changed last; a click without a selection leaves it so.
    const bool down = form->ActivateButton->isChecked();
    // A click on a checkable button flips it by itself, so the window has to put the old state
    // back when no row is selected.
    QTest::mouseClick(form->ActivateButton, Qt::LeftButton);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
    EXPECT_EQ(form->ActivateButton->isChecked(), down);
}

TEST_F(MainWindowTest, UnreadableArchivesAreNamedInOneBoxAndTheRestListed)
{
    threePatches();
    // The message names the full path, so the same store path is used for writing the file and for
    // the expected text.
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
        // Stores a number where the window reads text, which makes loading fail at the start. The
        // scope ends reg before the window opens.
        jk::Registry reg(jk::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(jk::patch::GameRegistryKey, false));
        reg.writeInteger(QStringLiteral("Install Path"), 7);
    }
    // A closing quote is below "." in code, so no period is added.
    prompter.expect(QStringLiteral("Invalid data type for 'Install Path'"));
    auto form = open();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PatchList->topLevelItemCount(), 0);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, "Tavrin");
    EXPECT_EQ(prompter.shown()[0].icon, jk::BoxIcon::Error);
}

TEST_F(MainWindowTest, MenusCarryTheirShortcuts)
{
    auto form = open();
    EXPECT_EQ(form->AddPatch2->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(form->RemovePatch1->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form->LaunchJediKnight1->shortcut(), QKeySequence(Qt::Key_F9));
    // Qt treats Key_Enter and Key_Return as different keys. The shortcut is compared with the
    // first, while the dialog test below presses the second, so both matter.
    EXPECT_EQ(form->Properties1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Enter)); // shown as "Alt+Enter"
    EXPECT_EQ(form->Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(form->Activate1->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(form->Refresh1->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form->ActivateButton->toolTip(), "Toggle Patch Activation");
    EXPECT_EQ(form->RefreshButton->toolTip(), "Refresh Patch List");
}

TEST_F(MainWindowTest, RefreshPicksUpFilesAddedOnDisk)
{
    auto form = open();
    EXPECT_EQ(form->PatchList->topLevelItemCount(), 0);
    // Written after the window has read the empty stores, so the row can only come from the
    // refresh.
    world.patch(0, QStringLiteral("late.gob"), "Late", "Level", {"late.jkl"});
    QTest::mouseClick(form->RefreshButton, Qt::LeftButton);
    EXPECT_EQ(column(*form, 0), QStringList{"Late"});
}

TEST_F(MainWindowTest, AltEnterShowsTheSelectedPatchInThePropertiesDialog)
{
    threePatches();
    auto form = open();
    jk::tavrin::TPropertyForm dialog(form.get());
    form->setPropertyForm(&dialog);

    // Without a selected row nothing opens.
    form->PatchList->setFocus();
    // Gaining focus can make a row current, so the selection is cleared to be sure that none is
    // chosen. No timer is queued to close a dialog here; one that opened modally would hold up the
    // test.
    form->PatchList->clearSelection();
    QTest::keyClick(form->PatchList, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(dialog.isVisible());

    select(*form, 1);
    QString shown;
    bool modal = false;
    // Queued before the key press, which does not return until the dialog is closed. The timer
    // reads the dialog while it is open and then accepts it.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.NameLabel->text();
        modal = dialog.isModal() && dialog.isVisible();
        dialog.accept();
    });
    QTest::keyClick(form->PatchList, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(shown, "Beta");
    EXPECT_TRUE(modal);
}

TEST(AboutBox, LinesUpTheMakerLineAndMailsTheAddress)
{
    jk::test::RecordingShell shell;
    jk::tavrin::TAboutBox box(shell);
    // Two texts of different width show that the positions follow the label instead of being
    // fixed. The label is resized before FormCreate runs again, because the address is placed from
    // its width, and the closing parenthesis from the address in turn.
    for (const QString &text : {QStringLiteral("(c) O ("), QStringLiteral("A much longer copyright line (")}) {
        box.Copyright->setText(text);
        box.Copyright->adjustSize();
        box.FormCreate();
        EXPECT_EQ(box.Address->x(), box.Copyright->x() + box.Copyright->width() + 1);
        EXPECT_EQ(box.Paren->x(), box.Address->x() + box.Address->width() + 1);
    }
    EXPECT_EQ(box.windowTitle(), "About Tavrin");
    EXPECT_EQ(box.size(), QSize(298, 199));
    box.show();
    QTest::mouseClick(box.Address, Qt::LeftButton);
    // The recording shell only notes what it is asked to open, so no mail program starts.
    EXPECT_EQ(shell.opened, QStringList{"mailto:" + jk::tavrin::TAboutBox::contactAddress()});
}

} // namespace

/*
 * Drives the main window and the about box with real key, mouse and context menu events, then
 * checks the widgets, the patch files on disk and what the test doubles recorded. Most window
 * tests put patches into a store first and then call open(), because the window scans the stores
 * as it starts. Store 0 holds inactive patches and store 1 active ones, so a toggle shows as a
 * file that changed store. Answers to message boxes must be queued in the prompter before the
 * action that raises them. The about box tests need no patches and build the box directly.
 */
#include "tavrin_world.h"

#include "patchmgr/ui/about_box.h"
#include "patchmgr/ui/main_window.h"
#include "patchmgr/ui/property_form.h"
#include "patchmgr/ui/screen_fit.h"
#include "platform/sound.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using jk::tavrin::MainWindow;

class MainWindowTest : public jk::test::TavrinWindowTest {
protected:
    // Three patches: Alpha (active, clashes with Beta), Beta, Gamma.
    void threePatches()
    {
        // Alpha and Beta both contain saber.mat, spelled in different case, and still count as
        // clashing. Gamma shares nothing, so it can be toggled without moving another patch. The
        // captions are in alphabetical order, which the tests rely on when they address rows 0, 1
        // and 2.
        world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
        world.patch(0, QStringLiteral("beta.gob"), "Beta", "Level", {"SABER.MAT", "beta.jkl"});
        world.patch(0, QStringLiteral("gamma.gob"), "Gamma", "Cheat", {"gamma.cog"});
    }

    static int stateImage(const MainWindow &form, int row)
    {
        // The numbers are 0 for inactive, 1 for active and 2 for clashing with an active patch. A
        // cell without data would also convert to 0, so a 0 alone does not prove that the row
        // exists.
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
    // Alpha comes first although it lies in the other store: rows are ordered by caption across
    // both stores.
    EXPECT_EQ(column(*form, 0), (QStringList{"Alpha", "Beta", "Gamma"}));
    // The designed widths, made for a line of 13 pixels, in proportion to the list's font.
    const double scale = form->patchList->fontMetrics().height() / 13.0;
    // With a font line of 16 pixels, for example, the first column is 105 * 16 / 13, rounded to
    // 129, and the second 65 * 16 / 13 = 80.
    EXPECT_EQ(form->patchList->header()->sectionSize(0), qRound(105 * scale));
    EXPECT_EQ(form->patchList->header()->sectionSize(1), qRound(65 * scale));
    // "Conflicts With" takes the rest of the list's width.
    EXPECT_EQ(form->patchList->header()->length(), form->patchList->viewport()->width());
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
    // Gamma moves from row 2 to row 0. Had the selection stayed with the row number it would now
    // be on Alpha, which is active, and the command would read "De&activate".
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
    // The menu bar and the context menu have separate actions, so both captions are checked, along
    // with the pressed state of the toolbar button.
    EXPECT_EQ(form->contextActivateAction->text(), "De&activate");
    EXPECT_TRUE(form->activateButton->isChecked());
    select(*form, 2);
    EXPECT_EQ(form->activateAction->text(), "&Activate");
    EXPECT_EQ(form->contextActivateAction->text(), "&Activate");
    EXPECT_FALSE(form->activateButton->isChecked());
}

// The keys act on the first patch at once: the list has the focus and its
// first row is selected, no Tab or arrow key needed.
TEST_F(MainWindowTest, StartsWithTheFocusOnTheListAndTheFirstRowSelected)
{
    threePatches();
    auto form = open();
    // QApplication::focusWidget() is null until one of the application's windows is active, so the
    // focus cannot be checked before this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->patchList);
    EXPECT_EQ(selectedCaption(*form), "Alpha");
    EXPECT_EQ(form->activateAction->text(), "De&activate") << "the commands show the selected row";

    jk::tavrin::TPropertyForm dialog(form.get());
    form->setPropertyForm(&dialog);
    QString shown;
    // The key press below does not return until the dialog closes. The timer is therefore set
    // first and fires inside the dialog's own event loop, where it reads the label and closes the
    // dialog.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.nameLabel->text();
        dialog.accept();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(shown, "Alpha");

    // The answer is No, so Alpha must survive the Delete key; the F2 step that follows needs it
    // still there to move it to store 0.
    prompter.expect(QStringLiteral("Delete Alpha?"), jk::BoxButton::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(prompter.pending(), 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_TRUE(world.inStore(0, QStringLiteral("alpha.gob")));

    // An empty list has nothing to select, and still the focus.
    std::unique_ptr<MainWindow> empty;
    {
        jk::test::TavrinWorld bare;
        // The window is opened while the bare world is in place, so its scan finds no patches. The
        // checks after the block look only at the window.
        empty = open();
    }
    EXPECT_EQ(empty->selectedRow(), -1);
    // This asks the window for its own focus child rather than the application for the focus,
    // because the first window is still open and may be the active one.
    EXPECT_EQ(empty->focusWidget(), empty->patchList);
}

// Nothing offers to hide the toolbar: QMainWindow's context menu would list
// it under its object name.
TEST_F(MainWindowTest, MenuBarOffersNoToolbarToggle)
{
    auto form = open();
    EXPECT_EQ(form->createPopupMenu(), nullptr);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(200, 5), form->menuBar()->mapToGlobal(QPoint(200, 5)));
    // The event is sent straight to the menu bar and handled before sendEvent() returns, so a
    // popup menu would already be up at the next check.
    QCoreApplication::sendEvent(form->menuBar(), &click);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The object name stays "ToolBar1", but the toggle action must not show it to the user.
    EXPECT_NE(form->toolBar->toggleViewAction()->text(), "ToolBar1");
    EXPECT_EQ(form->toolBar->objectName(), "ToolBar1");
    EXPECT_TRUE(form->toolBar->isVisible());
}

// Column widths follow the list's font in proportion to the designed ones,
// and rows and titles are tall enough for its lines.
TEST_F(MainWindowTest, ColumnWidthsAndRowHeightsFollowTheFont)
{
    threePatches();
    auto form = open();
    for (const int pixels : {9, 13, 20}) {
        QFont font = form->font();
        font.setPixelSize(pixels);
        // The font is set on the window, not on the list, so the test also covers its passing down
        // to the list and the header.
        form->setFont(font);
        // The line height, not the pixel size, sets the proportion: the characters' size is
        // usually less than the height of a line.
        const int line = QFontMetrics(font).height();
        EXPECT_EQ(form->patchList->columnWidth(0), qRound(105.0 * line / 13)) << pixels;
        EXPECT_EQ(form->patchList->columnWidth(1), qRound(65.0 * line / 13)) << pixels;
        EXPECT_EQ(form->patchList->header()->length(), form->patchList->viewport()->width()) << pixels;
        // Item views may put off laying out their rows until events are handled, so the row height
        // is waited for, while the column widths must be right at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->patchList->visualRect(cell(*form, 0)).height() >= line; }))
            << pixels;
        EXPECT_GE(form->patchList->header()->height(), line) << pixels;
    }
}

TEST_F(MainWindowTest, DoubleClickActivatesAndSwitchesOffTheClash)
{
    threePatches();
    auto form = open();
    QTest::mouseDClick(form->patchList->viewport(), Qt::LeftButton, {}, rowCentre(*form, 1)); // Beta
    EXPECT_TRUE(world.inStore(1, QStringLiteral("beta.gob")));
    EXPECT_TRUE(world.inStore(0, QStringLiteral("alpha.gob")));
    // Two files move, Beta into store 1 and Alpha out of it, and a click is played for each.
    EXPECT_EQ(sound.played, (QStringList{"CLICK", "CLICK"}));
    // Alpha's picture goes from 1 to 2, since it now clashes with the active Beta. The double
    // click also selected Beta, which is why the command offers to deactivate.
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
    // The mouse click must undo what F2 did. Two toggles bring Gamma back to store 0, and the
    // button has to end up released to match.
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
    // clear() drops the current index as well as the selection, so no row is left for a command to
    // fall back on.
    form->patchList->selectionModel()->clear(); // as a click on empty space leaves it
    QTest::keyClick(form->patchList, Qt::Key_F2);
    const QRect last = form->patchList->visualRect(cell(*form, 2));
    // The point lies 40 pixels below the last row, inside the viewport but on no item.
    QTest::mouseDClick(form->patchList->viewport(), Qt::LeftButton, {}, QPoint(20, last.bottom() + 40));
    // The button shows the row that changed last; a click without a selection leaves it so.
    const bool down = form->activateButton->isChecked();
    QTest::mouseClick(form->activateButton, Qt::LeftButton);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
    // A click by itself flips a checkable button, so with nothing to toggle its former state has
    // to be put back.
    EXPECT_EQ(form->activateButton->isChecked(), down);
}

TEST_F(MainWindowTest, UnreadableArchivesAreNamedInOneBoxAndTheRestListed)
{
    threePatches();
    // The damaged file must be there before open(), and its message queued as well, because the
    // scan at start-up is what meets it and reports it.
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
        // The install path is overwritten with an integer, so reading it as text fails while the
        // window starts.
        reg.writeInteger(QStringLiteral("Install Path"), 7);
    }
    // A closing quote is below "." in code, so no period is added.
    prompter.expect(QStringLiteral("Invalid data type for 'Install Path'"));
    auto form = open();
    EXPECT_TRUE(form->isVisible());
    // Three patches are on disk, so an empty model shows that the failure came before any were
    // listed.
    EXPECT_EQ(form->model().rowCount(), 0);
    // The count is asserted because the next lines index the first box; it also rules out a second
    // box for the same failure.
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
    // Key_Enter is the keypad's key, while the tests that open the dialog press Key_Return. Both
    // have to work, though shortcut() reports just the primary one.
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
    // The list is empty first, so the row found later can only come from the refresh.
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
    // clearSelection() leaves the current index where it was. A row that is current but not
    // selected must not open the dialog.
    form->patchList->clearSelection();
    QTest::keyClick(form->patchList, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(dialog.isVisible());

    select(*form, 1);
    QString shown;
    bool modal = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.nameLabel->text();
        // Modality and visibility are sampled while the dialog is up; once the key press returns
        // it has been closed.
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
    // Two texts of different width show that the positions are worked out from the label's size
    // and are not fixed. The label must be resized to its text before the line is laid out.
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
    // The whole list is compared, so one click must open the address exactly once.
    EXPECT_EQ(shell.opened, QStringList{"mailto:" + jk::tavrin::TAboutBox::contactAddress()});
}

// The box's panel sits in a lowered outer and a raised inner bevel; its
// font is 11 pixels of character height; it shows centred on the screen,
// not over the window that opened it.
TEST(AboutBox, BevelsFontAndPlaceFollowTheDesign)
{
    jk::test::RecordingShell shell;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // The owner is put near the top left corner. A box centred on it would be about 191 pixels
    // right and 229 down from the screen's origin, not at the screen's centre.
    owner.setGeometry(screen.x() + 10, screen.y() + 40, 363, 379);
    owner.show();
    jk::tavrin::TAboutBox box(shell, &owner);

    EXPECT_EQ(box.font().pixelSize(), 11);
    EXPECT_EQ(box.productLabel->font().pixelSize(), 11);
    EXPECT_GT(QFontMetrics(box.font()).height(), 11) << "the whole line is taller than the characters";

    auto *panel = box.findChild<QWidget *>(QStringLiteral("Panel1"));
    ASSERT_TRUE(panel);
    const QImage image = panel->grab().toImage();
    const int w = image.width(), h = image.height();
    const QColor shadow = panel->palette().dark().color(), light = panel->palette().light().color();
    // If the palette gave both roles the same colour, the checks below could not tell a raised
    // edge from a lowered one.
    ASSERT_NE(shadow, light);
    const struct {
        const char *edge;
        QPoint outer, inner;
        QColor outerColour, innerColour;
    } edges[] = {
        {"top", {w / 2, 0}, {w / 2, 1}, shadow, light},
        {"left", {0, h / 2}, {1, h / 2}, shadow, light},
        {"bottom", {w / 2, h - 1}, {w / 2, h - 2}, light, shadow},
        {"right", {w - 1, h / 2}, {w - 2, h / 2}, light, shadow},
    };
    // Each edge is sampled at its middle, away from the corners where bevels meet. The outer ring
    // is dark at top and left and light at bottom and right; one pixel further in, the colours
    // swap.
    for (const auto &e : edges) {
        EXPECT_EQ(image.pixelColor(e.outer).rgb(), e.outerColour.rgb()) << e.edge << " outer bevel";
        EXPECT_EQ(image.pixelColor(e.inner).rgb(), e.innerColour.rgb()) << e.edge << " inner bevel";
    }

    for (int showing = 0; showing < 2; ++showing) {
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // In the frame it has, or before one is known, the one it will likely get.
        const QPoint centre = box.geometry().marginsAdded(jk::tavrin::likelyFrame(box)).center();
        // manhattanLength() adds the horizontal and vertical offsets, so 2 allows one pixel of
        // rounding in each direction.
        EXPECT_LE((centre - screen.center()).manhattanLength(), 2) << centre.x() << "," << centre.y();
        box.hide();
        box.move(screen.topLeft()); // the next showing centres again
    }
}

} // namespace

// The Activate commands and the selection across scans, imports and
// deletions, and the keys of the list, driven through the real window.

#include "tavrin_world.h"

#include "patchmgr/core/launch_options.h"
#include "patchmgr/ui/main_window.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

namespace {

using jk::BoxButton;
using jk::tavrin::MainWindow;

// The tests write patch files into a temporary game folder, open the real window on it, and drive
// it through actions, clicks and keys. They then compare what the window shows (captions, pressed
// button, selection, counts, status bar) with what the files on disk should give. Answers to boxes
// are queued on the prompter before the command that asks for them. Patches made before open() are
// found at start; later ones need a refresh or an import to appear.
class SelectionTest : public jk::test::TavrinWindowTest {
protected:
    // Captions of both menus and the button's state, as one line to compare.
    static QString commands(const MainWindow &form)
    {
        // An active patch selected gives "De&activate|De&activate|v"; an inactive one, or no
        // selection, gives "&Activate|&Activate|^". Joining the three parts catches a menu that is
        // out of step with the button, and a failure prints them together.
        return form.activateAction->text() + u'|' + form.contextActivateAction->text() + u'|'
               + (form.activateButton->isChecked() ? u'v' : u'^');
    }

    // Writes a patch outside both stores, so the list can show it only after an import. Its one
    // entry comes from the name ("Gamma" holds gamma.jkl), which keeps it from clashing with the
    // patches already there.
    QString download(const QString &file, const QByteArray &name)
    {
        jk::test::GobBuilder gob;
        gob.info("Name=" + name + "\r\nType=Level\r\n");
        gob.add(name.toLower() + ".jkl", "x");
        return gob.writeTo(world.tree.path("downloads/" + file));
    }
};

TEST_F(SelectionTest, CommandsFollowTheListAfterAScan)
{
    world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    auto form = open();
    // The test has selected nothing yet, so this checks that the window brings its commands into
    // line with the list by itself at start.
    EXPECT_EQ(commands(*form), "De&activate|De&activate|v") << "start-up with one active patch";

    select(*form, 0);
    // trigger() returns only after the command has run, box included, so the answer has to be
    // queued first.
    prompter.expect(QStringLiteral("Delete Alpha?"), BoxButton::Yes);
    form->removePatchAction->trigger();
    ASSERT_EQ(form->model().rowCount(), 0);
    // The deleted patch was active. Had the commands not been updated, the button would still be
    // pressed for a row that no longer exists.
    EXPECT_EQ(commands(*form), "&Activate|&Activate|^") << "the deleted patch leaves nothing pressed";
    EXPECT_EQ(prompter.pending(), 0);
}

TEST_F(SelectionTest, SelectionStaysOnItsPatchAcrossRefreshImportAndDelete)
{
    // Only Beta is active, so the commands alone show whether the selection slipped: on Alpha or
    // Delta they would read "&Activate|&Activate|^".
    world.patch(0, QStringLiteral("alpha.gob"), "Alpha", "Level", {"a.jkl"});
    world.patch(1, QStringLiteral("beta.gob"), "Beta", "Level", {"b.jkl"});
    world.patch(0, QStringLiteral("delta.gob"), "Delta", "Level", {"d.jkl"});
    auto form = open();
    // The list is sorted by caption, which makes the rows Alpha 0, Beta 1, Delta 2.
    select(*form, 1);
    EXPECT_EQ(commands(*form), "De&activate|De&activate|v");

    // A patch that appears before it on disk does not take its place.
    world.patch(0, QStringLiteral("aaron.gob"), "Aaron", "Level", {"aa.jkl"});
    // Aaron takes row 0 and pushes Beta from row 1 to row 2. A selection remembered by row number
    // would now be on Alpha.
    form->refreshAction->trigger();
    EXPECT_EQ(selectedCaption(*form), "Beta");
    EXPECT_EQ(commands(*form), "De&activate|De&activate|v");

    const QString gamma = download(QStringLiteral("gamma.gob"), "Gamma");
    // Answers the file box that the add command opens.
    prompter.expectFiles(QStringList{gamma});
    form->addPatchAction->trigger();
    EXPECT_EQ(selectedCaption(*form), "Gamma") << "an imported patch is selected";
    // An import lands switched off, so the commands turn from Beta's state to Gamma's.
    EXPECT_EQ(commands(*form), "&Activate|&Activate|^");

    // Gamma is row 4 of 5, the last one. With nothing below it, the selection has to go up to
    // Delta in row 3.
    prompter.expect(QStringLiteral("Delete Gamma?"), BoxButton::Yes);
    form->removePatchAction->trigger();
    EXPECT_EQ(selectedCaption(*form), "Delta") << "the last row's neighbour is above it";

    // Row 1 is Alpha, between Aaron and Beta. Once it is deleted Beta moves up into row 1, so here
    // the row number stays and the patch changes.
    select(*form, 1);
    prompter.expect(QStringLiteral("Delete Alpha?"), BoxButton::Yes);
    form->removePatchAction->trigger();
    EXPECT_EQ(selectedCaption(*form), "Beta") << "the row below takes the selection";
    EXPECT_EQ(commands(*form), "De&activate|De&activate|v");
    EXPECT_EQ(prompter.pending(), 0);
}

TEST_F(SelectionTest, ClickOnEmptySpaceClearsSelectionAndCommands)
{
    world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    auto form = open();
    select(*form, 0);
    ASSERT_EQ(commands(*form), "De&activate|De&activate|v");
    QWidget *viewport = form->patchList->viewport();
    // Four pixels above the bottom edge is well below the single row, so the click hits no item.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, viewport->height() - 4));
    // selectedRow() gives -1 when no row is selected.
    EXPECT_EQ(form->selectedRow(), -1);
    EXPECT_EQ(commands(*form), "&Activate|&Activate|^");
}

TEST_F(SelectionTest, StatusBarSaysWhatASwitchTurnedOffAndCounts)
{
    world.patch(1, QStringLiteral("fog.gob"), "Dense Fog", "Level", {"sky.mat"});
    world.patch(1, QStringLiteral("clear.gob"), "Clear Skies", "Level", {"sun.mat"});
    // Storm holds one entry of each active patch. SKY.MAT against sky.mat also checks that entry
    // names clash whatever their case.
    world.patch(0, QStringLiteral("storm.gob"), "Storm", "Level", {"SKY.MAT", "sun.mat"});
    world.patch(0, QStringLiteral("other.gob"), "Other", "Level", {"other.mat"});
    auto form = open();
    // The label is looked up by its object name; the assertion stops the test before a null
    // pointer is used.
    auto *counts = form->findChild<QLabel *>(QStringLiteral("CountLabel"));
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->text(), "4 patches, 2 active");

    // Sorted by caption the rows are Clear Skies 0, Dense Fog 1, Other 2, Storm 3. Switching does
    // not reorder them, so the row numbers hold for the next step too.
    select(*form, 2); // Other, no clash
    form->activateAction->trigger();
    EXPECT_EQ(form->statusBar()->currentMessage(), "") << "nothing was switched off";
    EXPECT_EQ(counts->text(), "4 patches, 3 active");

    select(*form, 3); // Storm, clashes with both others
    form->activateAction->trigger();
    // The message names the patches by caption, not by file, and puts Clear Skies first although
    // Dense Fog's file was written first.
    EXPECT_EQ(form->statusBar()->currentMessage(), "Switched off: Clear Skies, Dense Fog");
    // Three were active; Storm adds one and its two clashes go, which leaves two.
    EXPECT_EQ(counts->text(), "4 patches, 2 active");
    // The patches switched off are moved back to the inactive store, not deleted.
    EXPECT_TRUE(world.inStore(0, QStringLiteral("fog.gob")));
    EXPECT_TRUE(world.inStore(0, QStringLiteral("clear.gob")));
    EXPECT_EQ(prompter.shown().size(), 0) << "no extra box";
}

// The message says what the last switch did: the next command, whatever
// it is, takes it away, and the game folder shows again.
TEST_F(SelectionTest, WhatASwitchTurnedOffGoesAtTheNextCommand)
{
    world.patch(1, QStringLiteral("fog.gob"), "Dense Fog", "Level", {"sky.mat"});
    world.patch(0, QStringLiteral("storm.gob"), "Storm", "Level", {"SKY.MAT"});
    world.patch(0, QStringLiteral("other.gob"), "Other", "Level", {"other.mat"});
    auto form = open();
    QWidget *folder = form->findChild<QWidget *>(QStringLiteral("GameFolderLabel"));
    ASSERT_TRUE(folder);
    auto toggle = [&](const QString &caption) {
        // The row is looked up by caption on each call because the header click among the commands
        // sorts the list by another column. The action works as a toggle: on an active patch it
        // switches it off.
        select(*form, rowOf(*form, caption));
        form->activateAction->trigger();
    };
    // Dense Fog on, then Storm, which switches it off.
    auto switchFogOff = [&] {
        // Brings any round to the same start, judged by the files on disk. The first round finds
        // Storm off and Dense Fog on and skips both steps. Later rounds find the reverse: Storm
        // goes off first, so that Dense Fog can come on without a clash.
        if (world.inStore(1, QStringLiteral("storm.gob")))
            toggle(QStringLiteral("Storm"));
        if (world.inStore(0, QStringLiteral("fog.gob")))
            toggle(QStringLiteral("Dense Fog"));
        toggle(QStringLiteral("Storm"));
        ASSERT_EQ(form->statusBar()->currentMessage(), "Switched off: Dense Fog");
        EXPECT_FALSE(folder->isVisible()) << "the message covers the folder";
    };
    // Each entry is a different way to give a command, with its name for the failure message. All
    // three captions contain an "o", so typing it hides no row and the typing itself has to take
    // the message away.
    const struct {
        const char *command;
        std::function<void()> run;
    } commands[] = {
        {"Refresh", [&] { form->refreshAction->trigger(); }},
        {"the toolbar's Refresh", [&] { QTest::mouseClick(form->refreshButton, Qt::LeftButton); }},
        {"a header click", [&] { clickHeader(*form, 1); }},
        {"typing a filter", [&] { QTest::keyClicks(form->filterEdit, QStringLiteral("o")); }},
        {"an option", [&] { form->windowedGameOption->trigger(); }},
        {"a switch that turns nothing off", [&] { toggle(QStringLiteral("Other")); }},
    };
    for (const auto &c : commands) {
        switchFogOff();
        c.run();
        EXPECT_EQ(form->statusBar()->currentMessage(), "") << c.command;
        EXPECT_TRUE(folder->isVisible()) << c.command;
        // The typed "o" must not stay in the box for the rounds that follow.
        form->filterEdit->clear();
    }
}

TEST_F(SelectionTest, FilterShowsMatchingRowsAndEscapeClearsIt)
{
    world.patch(0, QStringLiteral("fog.gob"), "Dense Fog", "Weather", {"sky.mat"});
    world.patch(0, QStringLiteral("saber.gob"), "Blue Saber", "Weapon", {"saber.mat"});
    world.patch(1, QStringLiteral("rain.gob"), "Rain", "Weather", {"SKY.MAT"});
    auto form = open();
    // Keyboard focus exists only in the active window, so hasFocus() below would fail without this
    // wait.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto shownCaptions = [&] {
        // The filter hides rows in the view and leaves them in the model. rowCount() therefore
        // stays 3, and each row has to be asked whether it is hidden.
        QStringList shown;
        for (int i = 0; i < form->model().rowCount(); ++i)
            if (!form->patchList->isRowHidden(i, {}))
                shown << cell(*form, i).data().toString();
        return shown;
    };
    // The key goes to the list, which shows that the shortcut works from there and moves the focus
    // to the filter.
    QTest::keyClick(form->patchList, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form->filterEdit->hasFocus());

    // What matches is the model's (its tests hold the cases); typing filters,
    // blanks around the text do not count, and a hidden row loses its selection.
    select(*form, 1); // Dense Fog
    auto *counts = form->findChild<QLabel *>(QStringLiteral("CountLabel"));
    ASSERT_TRUE(counts);
    QTest::keyClicks(form->filterEdit, QStringLiteral(" saber "));
    EXPECT_EQ(shownCaptions(), QStringList{"Blue Saber"});
    EXPECT_EQ(form->selectedRow(), -1);
    // The first number counts shown rows, the second the whole list. Rain is the active one and is
    // hidden here.
    EXPECT_EQ(counts->text(), "1 of 3 patches, 1 active") << "the active one counts, shown or not";
    form->filterEdit->clear();
    // "weath" is in no caption, so these rows match by their type, Weather.
    QTest::keyClicks(form->filterEdit, QStringLiteral("weath"));
    EXPECT_EQ(shownCaptions(), (QStringList{"Dense Fog", "Rain"}));
    clickHeader(*form, 1);
    // column() reads the model, hidden rows included, so Blue Saber is listed here but is missing
    // from the shown captions below.
    EXPECT_EQ(column(*form), (QStringList{"Blue Saber", "Dense Fog", "Rain"})) << "Weapon before Weather";
    EXPECT_EQ(shownCaptions(), (QStringList{"Dense Fog", "Rain"})) << "a sort keeps the filter";
    // The keys are added to what is there: the filter becomes "weathxyz", which matches nothing.
    QTest::keyClicks(form->filterEdit, QStringLiteral("xyz"));
    form->refreshAction->trigger();
    EXPECT_EQ(shownCaptions(), QStringList()) << "a rescan keeps the filter";
    EXPECT_EQ(counts->text(), "0 of 3 patches, 1 active");
    QTest::keyClick(form->filterEdit, Qt::Key_Escape);
    EXPECT_EQ(form->filterEdit->text(), "");
    EXPECT_EQ(shownCaptions(), (QStringList{"Blue Saber", "Dense Fog", "Rain"}));
    // With the filter empty the "of" form goes and the plain count returns.
    EXPECT_EQ(counts->text(), "3 patches, 1 active");
    EXPECT_TRUE(form->isVisible()) << "Escape in the filter does not close anything";
}

TEST_F(SelectionTest, ARowTheFilterHidSelectedAgainShowsItsStateInTheCommands)
{
    world.patch(0, QStringLiteral("fog.gob"), "Dense Fog", "Weather", {"sky.mat"});
    world.patch(1, QStringLiteral("rain.gob"), "Rain", "Weather", {"rain.mat"});
    auto form = open();
    select(*form, 1); // Rain, active
    ASSERT_EQ(commands(*form), "De&activate|De&activate|v");
    // setText() does not send textEdited, only textChanged, so this also checks that the filter
    // follows text set by code and not just typing.
    form->filterEdit->setText(QStringLiteral("fog"));
    EXPECT_EQ(form->selectedRow(), -1);
    EXPECT_EQ(commands(*form), "&Activate|&Activate|^");
    form->filterEdit->clear();
    // Rain stayed the current row; a click selects it again.
    QTest::mouseClick(form->patchList->viewport(), Qt::LeftButton, {}, rowCentre(*form, 1));
    EXPECT_EQ(selectedCaption(*form), "Rain");
    // The click changed the selection but not the current row. Commands updated on a change of
    // current row alone would still read "&Activate".
    EXPECT_EQ(commands(*form), "De&activate|De&activate|v");
}

TEST_F(SelectionTest, CutOffTextAndTwinCaptionsShowInTooltips)
{
    const QByteArray longType = "A Type Far Too Long For Its Narrow Column";
    world.patch(0, QStringLiteral("twin1.gob"), "Twin", "Level", {"a.mat"});
    world.patch(0, QStringLiteral("twin2.gob"), "Twin", "Level", {"b.mat"});
    world.patch(0, QStringLiteral("wide.gob"), "Wide", longType, {"c.mat"});
    auto form = open();
    auto tip = [&](int row, int column) {
        // Tips may be rich text, so they are compared as the plain text a user would read.
        return QTextDocumentFragment::fromHtml(form->patchList->toolTipFor(cell(*form, row, column))).toPlainText();
    };
    // The type is wider than its column, so the tip gives it in full; the shorter "Level" below
    // gets none.
    EXPECT_EQ(tip(2, 1), QString::fromLatin1(longType));
    EXPECT_EQ(tip(2, 0), "") << "a caption that fits needs no tip";
    EXPECT_EQ(tip(0, 1), "");
    // The model's tips show as they are.
    QStringList twins{tip(0, 0), tip(1, 0)};
    // The two rows have the same caption, so the test does not rely on which comes first.
    twins.sort();
    // For equal captions the tip adds the file name on a second line, the one thing that tells the
    // rows apart.
    EXPECT_EQ(twins, (QStringList{"Twin\ntwin1.gob", "Twin\ntwin2.gob"}));

    // A hover shows it.
    QWidget *viewport = form->patchList->viewport();
    const QPoint at = form->patchList->visualRect(cell(*form, 2, 1)).center();
    // The event needs the point twice, in the viewport's coordinates to find the cell and in the
    // screen's to place the tip. It goes to the viewport because that is where an item view gets
    // its mouse and help events.
    QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &hover);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), QString::fromLatin1(longType));
    // The tip is shared by the whole application, so it is taken down before another test can see
    // it.
    QToolTip::hideText();
}

TEST_F(SelectionTest, HeaderClicksSortAndShowTheSortAndTheLastColumnTakesTheWidth)
{
    // "alpha" is in lower case on purpose: compared by character code it would come after Bravo
    // and Charlie, not before them.
    world.patch(0, QStringLiteral("b.gob"), "Bravo", "Level", {"b1"});
    world.patch(0, QStringLiteral("a.gob"), "alpha", "Level", {"a1"});
    world.patch(0, QStringLiteral("c.gob"), "Charlie", "Cheat", {"c1"});
    auto form = open();
    QHeaderView *header = form->patchList->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The order of the entries matters, as each click starts from the sort the one before left. A
    // second click on a column reverses it, a click on another starts ascending. Descending by
    // type also reverses the equal ones: both Level patches come as Bravo, alpha.
    const struct {
        int section;
        Qt::SortOrder order;
        QStringList rows;
    } clicks[] = {
        {1, Qt::AscendingOrder, {"Charlie", "alpha", "Bravo"}},
        {1, Qt::DescendingOrder, {"Bravo", "alpha", "Charlie"}},
        {0, Qt::AscendingOrder, {"alpha", "Bravo", "Charlie"}},
        {2, Qt::AscendingOrder, {"alpha", "Bravo", "Charlie"}},
    };
    for (const auto &click : clicks) {
        clickHeader(*form, click.section);
        EXPECT_EQ(header->sortIndicatorSection(), click.section);
        EXPECT_EQ(header->sortIndicatorOrder(), click.order);
        EXPECT_EQ(column(*form), click.rows) << click.section;
    }
    const int before = header->sectionSize(2), first = header->sectionSize(0);
    form->resize(form->width() + 200, form->height());
    // The new layout may arrive with later events, hence the wait. The whole 200 pixels must go to
    // section 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(2) == before + 200; }));
    EXPECT_EQ(header->sectionSize(0), first);
}

TEST_F(SelectionTest, CtrlQExitsAsCtrlXDoes)
{
    auto form = open();
    // The order counts: the first shortcut is the one a menu shows beside the command.
    EXPECT_EQ(form->exitAction->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Sent to the list, to show that the list does not swallow the key before the window's
    // shortcut gets it.
    QTest::keyClick(form->patchList, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SelectionTest, PropertiesShowsAltEnterAndHeadersStayInOrder)
{
    auto form = open();
    EXPECT_EQ(form->propertiesAction->shortcut().toString(QKeySequence::NativeText), "Alt+Enter");
    // Qt tells the keypad's Enter from the main Return key. The menu shows "Alt+Enter", but the
    // main key needs its own entry to work.
    EXPECT_TRUE(form->propertiesAction->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Return)));
    EXPECT_FALSE(form->patchList->header()->sectionsMovable());
}

} // namespace

namespace {

// The window's layout is kept per screen size, under names that carry it.
class SettingsTest : public SelectionTest {
protected:
    // Gives "1920x1080" for a screen of that size. It takes the full geometry, not the area left
    // by panels, and must match the name the window itself forms.
    static QString screenName()
    {
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    static void keep(const QString &name, const QVariant &value)
    {
        jk::Registry reg;
        ASSERT_TRUE(reg.openKey(jk::patch::TavrinRegistryKey, true));
        // Integers keep their type in the registry, so that a test can store a value of the wrong
        // type where the window expects text.
        if (value.typeId() == QMetaType::Int)
            reg.writeInteger(name, value.toInt());
        else
            reg.writeString(name, value.toString());
    }
    static QString kept(const QString &name)
    {
        jk::Registry reg;
        // A key that cannot be opened reads as an empty string, which then fails the caller's
        // comparison.
        return reg.openKeyReadOnly(jk::patch::TavrinRegistryKey) ? reg.readString(name) : QString();
    }
};

TEST_F(SettingsTest, SizePositionColumnsAndSortOutliveTheWindow)
{
    world.patch(0, QStringLiteral("a.gob"), "Alpha", "Weapon", {"a.mat"});
    world.patch(0, QStringLiteral("b.gob"), "Bravo", "Level", {"b.mat"});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed a little inside the usable area, so there is no need for the window to be moved or
    // shrunk when it is restored.
    const QRect placed(screen.x() + 40, screen.y() + 50, 500, 420);
    {
        // The block ends the first window's life, and with it the layout is stored before the
        // registry is read below.
        auto form = open();
        form->setGeometry(placed);
        form->patchList->setColumnWidth(0, 150);
        form->patchList->setColumnWidth(1, 90);
        form->sortByColumn(1);
        form->sortByColumn(1); // Type, descending
    }
    // Stored as x, y, width, height: on a screen that starts at 0,0 this is "40,50,500,420".
    EXPECT_EQ(kept("Window " + screenName()), QStringLiteral("%1,%2,500,420").arg(placed.x()).arg(placed.y()));
    // The third width is left open because the last column takes whatever the window has left.
    EXPECT_TRUE(kept("Columns " + screenName()).startsWith("150,90,"));
    auto again = open();
    EXPECT_EQ(again->geometry(), placed);
    EXPECT_EQ(again->patchList->columnWidth(0), 150);
    EXPECT_EQ(again->patchList->columnWidth(1), 90);
    EXPECT_EQ(again->patchList->header()->length(), again->patchList->viewport()->width()) << "the last fills the rest";
    EXPECT_EQ(column(*again).value(0), "Alpha") << "Weapon before Level, descending";
    // Sorting by caption would put Alpha first as well, so the indicator is what shows that the
    // sort by type came back.
    EXPECT_EQ(again->patchList->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(again->patchList->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// What was kept for a screen of another size, or in another shape, is not
// used: the window starts as designed.
TEST_F(SettingsTest, LayoutsOfOtherScreensOrShapesAreNotUsed)
{
    // Measured from a window opened with no stored layout, which gives the sizes to expect
    // whenever a stored one is refused.
    QSize designed;
    int designedColumn = 0;
    {
        auto form = open();
        designed = form->size();
        designedColumn = form->patchList->columnWidth(0);
    }
    const struct {
        const char *what;
        QString name;
        QVariant window, columns;
    } cases[] = {
        {"another screen", "5000x3000", "0,0,2000,1500", "300,300,300"},
        {"too few numbers", screenName(), "10,10,500", "300,300"},
        {"not numbers", screenName(), "10,10,wide,tall", "a,b,c"},
        {"too small", screenName(), "10,10,20,20", "2,2,2"},
        {"of another type", screenName(), 500, 300},
    };
    // Each window keeps its own layout when it closes, which the next case
    // replaces.
    for (const auto &c : cases) {
        // Window and columns are both replaced, so each case tests the two checks together. The
        // first case leaves this screen's own entry alone, which still holds the designed layout
        // from the window closed above.
        keep("Window " + c.name, c.window);
        keep("Columns " + c.name, c.columns);
        auto form = open();
        EXPECT_EQ(form->size(), designed) << c.what;
        EXPECT_EQ(form->patchList->columnWidth(0), designedColumn) << c.what;
    }
}

TEST_F(SettingsTest, APositionOffEveryScreenFallsBackToTheCentre)
{
    // The size is usable and only the position is not, so the size must be kept while the position
    // is dropped.
    keep("Window " + screenName(), "-30000,40000,450,400");
    auto form = open();
    EXPECT_EQ(form->size(), QSize(450, 400));
    bool onScreen = false;
    // Asks only that the window overlaps the usable area of some screen, not that it is exactly
    // centred.
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(form->geometry());
    EXPECT_TRUE(onScreen) << form->geometry().x() << "," << form->geometry().y();
}

TEST_F(SettingsTest, ALaunchOptionIsStoredWhenTicked)
{
    auto form = open();
    form->developerModeOption->trigger();
    // Read while the window is still open, so a value written only on closing would be missed.
    jk::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(jk::patch::TavrinRegistryKey));
    char bytes[8] = {};
    // The buffer is larger than the expected five bytes, so a longer value would show in the
    // returned length.
    ASSERT_EQ(reg.readBinaryData("CommandLine", bytes, sizeof bytes), 5);
    // The length is given because the data starts with a zero byte, at which a plain string would
    // end.
    EXPECT_EQ(QByteArray(bytes, 5), QByteArray("\0\0\0\1\0", 5)) << "stored before any shutdown";
}

} // namespace

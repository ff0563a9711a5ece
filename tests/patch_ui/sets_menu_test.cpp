// The main window's "Sets" menu, driven from the keyboard through the real
// menu bar and menus: saving, applying and deleting sets, what an apply
// could not do, and a switch that a killed run left, finished at start.

#include "tavrin_world.h"

#include "patchmgr/core/patch_sets.h"
#include "support/killed_child.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::BoxButton;
using jk::tavrin::MainWindow;

// The tests open the main window on a game folder with four patches, often move files between the
// stores behind its back, and then work the Sets menu by keyboard. Results are read in two places,
// the files in the active store and the state the list shows, so a switch that reaches only one of
// them is caught. Names and answers for the boxes are queued on the prompter before the keys that
// lead to them.
class SetsMenuTest : public jk::test::TavrinWindowTest {
protected:
    // Fog and Clear Skies share fog.cmp and so clash; Sabers and Canyon clash with nothing. Sabers
    // and Fog start active.
    SetsMenuTest()
    {
        world.patch(1, "sabers.gob", "Sabers", "Weapon", {"saber.mat"});
        world.patch(1, "fog.gob", "Fog", "Graphics", {"fog.cmp"});
        world.patch(0, "clear.gob", "Clear Skies", "Graphics", {"fog.cmp", "sky.mat"});
        world.patch(0, "level.gob", "Canyon", "Level", {"canyon.jkl"});
    }

    // Alt+S opens the menu; the keys then pick in it, as a user's would.
    static void pressInSetsMenu(MainWindow &window, const QList<int> &keys)
    {
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        // The keys go to the active popup, and there is none until the menu is up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.setsMenu->isVisible(); }));
        for (int key : keys)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
    }
    // The menu's texts as it shows them, separators as "-".
    static QStringList menuTexts(MainWindow &window)
    {
        // The menu is really opened before its actions are read, so the texts are those of this
        // opening, with sets saved since the last one.
        QStringList texts;
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.setsMenu->isVisible(); }));
        for (const QAction *action : window.setsMenu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + (action->isEnabled() ? "" : " (off)"));
        // Closes the menu again, so that the next Alt+S opens it afresh.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        return texts;
    }
    QStringList activeFiles() const
    {
        QStringList names = QDir(world.tree.path("game/Tavrin/active")).entryList({"*.gob"}, QDir::Files);
        names.sort();
        return names;
    }
    QStringList states(const MainWindow &window) const
    {
        // One "caption=state" per row: 0 is off, 1 is on, 2 is off and clashing with a patch that
        // is on.
        QStringList lines;
        for (int row = 0; row < window.patchList->model()->rowCount(); ++row)
            lines.append(cell(window, row).data().toString() + "="
                         + cell(window, row).data(jk::tavrin::PatchListModel::StateImageRole).toString());
        return lines;
    }
};

TEST_F(SetsMenuTest, SaveApplyAndDeleteFromTheKeyboard)
{
    const auto window = open();
    // With no sets a greyed line fills their place and Delete is off.
    EXPECT_EQ(menuTexts(*window),
              QStringList({"&Save Current Set...", "-", "No saved sets (off)", "-", "&Delete Set... (off)"}));

    // The blanks around the name are to be dropped, and the ampersand tests the menu text, where a
    // single one would mark a shortcut key.
    prompter.expectText(QStringLiteral("  Online & Co  "));
    pressInSetsMenu(*window, {Qt::Key_S});
    ASSERT_EQ(prompter.textRequests().size(), 1);
    EXPECT_EQ(prompter.textRequests()[0].label, "&Name of the set:");
    EXPECT_EQ(window->statusBar()->currentMessage(), "Saved \"Online & Co\": 2 patches.");

    // Another set, saved by another program while the window is open.
    ASSERT_TRUE(QFile::rename(world.storeFile(1, "fog.gob"), world.storeFile(0, "fog.gob")));
    // With Fog out and Clear Skies in, the second set holds clear.gob and sabers.gob.
    ASSERT_TRUE(QFile::rename(world.storeFile(0, "clear.gob"), world.storeFile(1, "clear.gob")));
    jk::patch::SavePatchSet(window->library(), "Clear");
    // Sets are listed by name, so Clear comes first though it was saved later. The doubled
    // ampersand shows as one.
    EXPECT_EQ(menuTexts(*window),
              QStringList({"&Save Current Set...", "-", "&1 Clear", "&2 Online && Co", "-", "&Delete Set..."}));

    // "2" applies the second set; the list follows at once.
    pressInSetsMenu(*window, {Qt::Key_2});
    EXPECT_EQ(activeFiles(), QStringList({"fog.gob", "sabers.gob"}));
    EXPECT_EQ(states(*window), QStringList({"Canyon=0", "Clear Skies=2", "Fog=1", "Sabers=1"}));
    // Fog goes on and Clear Skies off; Sabers is in both sets, is not moved and is not counted.
    EXPECT_EQ(window->statusBar()->currentMessage(), "Applied \"Online & Co\": 1 on, 1 off.");

    prompter.expectText(QStringLiteral("Clear")).expect("Delete the set \"Clear\"?", BoxButton::Yes);
    pressInSetsMenu(*window, {Qt::Key_D});
    ASSERT_EQ(prompter.textRequests().size(), 2);
    // The choices carry the plain names, without the menu's numbers and doubled ampersand.
    EXPECT_EQ(prompter.textRequests()[1].choices, QStringList({"Clear", "Online & Co"}));
    EXPECT_EQ(jk::patch::PatchSetNames(window->library()), QStringList({"Online & Co"}));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Deleted \"Clear\".");
}

TEST_F(SetsMenuTest, SavingOverASetAsksFirstAndCancelChangesNothing)
{
    const auto window = open();
    jk::patch::SavePatchSet(window->library(), "Online");
    // Fog is switched off after saving, so a save that went through by mistake would leave one
    // file in the set instead of two.
    ASSERT_TRUE(QFile::rename(world.storeFile(1, "fog.gob"), world.storeFile(0, "fog.gob")));

    // "online" finds "Online" whatever the case, and the question uses the stored spelling.
    prompter.expectText(QStringLiteral("online"))
        .expect("The set \"Online\" already exists. Replace it?", BoxButton::No);
    pressInSetsMenu(*window, {Qt::Key_S});
    // No text stands for a cancelled name box; no question may follow it.
    prompter.expectText(std::nullopt);
    pressInSetsMenu(*window, {Qt::Key_S});
    prompter.expectText(QStringLiteral("Online")).expect("Delete the set \"Online\"?", BoxButton::No);
    pressInSetsMenu(*window, {Qt::Key_D});
    EXPECT_EQ(jk::patch::PatchSetFiles(window->library(), "Online"), QStringList({"fog.gob", "sabers.gob"}));

    prompter.expectText(QStringLiteral("online"))
        .expect("The set \"Online\" already exists. Replace it?", BoxButton::Yes);
    pressInSetsMenu(*window, {Qt::Key_S});
    // Replacing takes over the new spelling and leaves one set, not two that differ in case.
    EXPECT_EQ(jk::patch::PatchSetNames(window->library()), QStringList({"online"}));
    EXPECT_EQ(jk::patch::PatchSetFiles(window->library(), "online"), QStringList({"sabers.gob"}));
}

TEST_F(SetsMenuTest, WhatAnApplyCouldNotDoIsShownInOneBox)
{
    const auto window = open();
    // Saved while the active store held two that clash, and one that is gone since.
    ASSERT_TRUE(QFile::rename(world.storeFile(0, "clear.gob"), world.storeFile(1, "clear.gob")));
    world.patch(1, "gone.gob", "Gone", "Level", {"gone.jkl"});
    // The set now names clear.gob, fog.gob, gone.gob and sabers.gob; afterwards just Sabers is
    // left on.
    jk::patch::SavePatchSet(window->library(), "Mixed");
    ASSERT_TRUE(QFile::remove(world.storeFile(1, "gone.gob")));
    ASSERT_TRUE(QFile::rename(world.storeFile(1, "clear.gob"), world.storeFile(0, "clear.gob")));
    ASSERT_TRUE(QFile::rename(world.storeFile(1, "fog.gob"), world.storeFile(0, "fog.gob")));

    // Both problems come in one box, a line each. Clear Skies can go on, so Fog, which clashes
    // with it, has to stay off.
    prompter.expect(
        "gone.gob of the set \"Mixed\" is in neither store\n"
        "fog.gob of the set \"Mixed\" clashes with clear.gob and stays off");
    pressInSetsMenu(*window, {Qt::Key_1});
    EXPECT_EQ(prompter.shown().last().icon, jk::BoxIcon::Warning);
    EXPECT_EQ(activeFiles(), QStringList({"clear.gob", "sabers.gob"}));
    EXPECT_EQ(states(*window), QStringList({"Canyon=0", "Clear Skies=1", "Fog=2", "Sabers=1"}));
}

// Another process's apply was killed: the window's start finishes it before
// it lists anything, and says so.
TEST_F(SetsMenuTest, AStartFinishesASwitchAKilledRunLeft)
{
    {
        jk::RecordingSoundPlayer silent;
        jk::patch::PatchLibrary library(silent);
        library.GameDir = world.game();
        jk::patch::SavePatchSet(library, "Before");
    }
    // After these three moves Canyon alone is on, so going back to "Before" takes three moves: two
    // on, one off.
    ASSERT_TRUE(QFile::rename(world.storeFile(1, "sabers.gob"), world.storeFile(0, "sabers.gob")));
    ASSERT_TRUE(QFile::rename(world.storeFile(1, "fog.gob"), world.storeFile(0, "fog.gob")));
    ASSERT_TRUE(QFile::rename(world.storeFile(0, "level.gob"), world.storeFile(1, "level.gob")));
    const jk::test::KilledChild child = jk::test::killHalfWay([&](const std::function<void()> &halfWay) {
        jk::RecordingSoundPlayer silent;
        jk::patch::PatchLibrary library(silent);
        library.GameDir = world.game();
        jk::patch::ApplyPatchSet(library, "Before", [&](const jk::patch::SwitchPoint &p) {
            // Stops after the first of the moves, which leaves the switch begun but not complete.
            if (p.stage == jk::patch::SwitchPoint::Moved && p.move == 0)
                halfWay();
        });
    });
    // Without both, no interrupted switch would be left and the rest would prove nothing.
    ASSERT_TRUE(child.reachedHalfWay && child.killed);

    // Queued before open() because the window reports this while it starts.
    prompter.expect("Finished an interrupted switch to the set \"Before\".");
    const auto window = open();
    // Canyon is off again too, so the start completed the moves in both directions.
    EXPECT_EQ(activeFiles(), QStringList({"fog.gob", "sabers.gob"}));
    EXPECT_EQ(states(*window), QStringList({"Canyon=0", "Clear Skies=2", "Fog=1", "Sabers=1"}));
}

} // namespace

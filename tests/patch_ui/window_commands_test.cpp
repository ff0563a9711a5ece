// The main window's import, removal, drop, launch option and launch commands,
// driven through the real widgets.

#include "tavrin_world.h"

#include "patchmgr/ui/main_window.h"
#include "platform/qt/qt_prompter.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "support/archive_builder.h"
#include "support/recording_shell.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/stub_program.h"

#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using jk::BoxButton;
using jk::tavrin::MainWindow;

// Fixture for the window's commands. The world on disk, the scripted prompter, the shell, the
// sound, open(), select() and column() come from the base class. This class adds ways to drop
// files, to build patches outside the stores, and to compare the stored launch options with the
// check marks in the menu.
class WindowCommandsTest : public jk::test::TavrinWindowTest {
protected:
    // A real drag and drop of local files onto the window.
    static bool drop(MainWindow &form, const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        return dropUrls(form, urls);
    }
    // Sends the two events of a drag in Qt's order, the enter and then the drop, both at the
    // window's centre. True means that the window accepted both; false does not tell which of the
    // two it refused.
    static bool dropUrls(MainWindow &form, const QList<QUrl> &urls)
    {
        // sendEvent returns only after the window has handled the event, so both events can point
        // at this local object.
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = form.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        // Qt sends no drop to a target that refused the enter event, so none is sent here either.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &dropped);
        return dropped.isAccepted();
    }

    // Builds a patch outside the stores and returns its path. The list shows the name given inside
    // the GOB, while the overwrite question goes by the file name: an alpha.gob that calls itself
    // "Alpha Two" still collides with the stored alpha.gob captioned "Alpha".
    QString download(const QString &file, const QByteArray &name, const QByteArray &type = "Level")
    {
        jk::test::GobBuilder gob;
        gob.info("Name=" + name + "\r\nType=" + type + "\r\n");
        // The one entry is named after the patch, "Alpha Two" giving "alpha two.jkl", so patches
        // whose names differ by more than case have no entry in common.
        gob.add(name.toLower() + ".jkl", "x");
        return gob.writeTo(world.tree.path("downloads/" + file));
    }

    // Reads the options from the registry and not from a window, so it also works once the window
    // is gone. nullopt means that the key or the value is missing, which differs from a value of
    // no bytes.
    std::optional<QByteArray> storedOptions()
    {
        jk::Registry reg;
        if (!reg.openKeyReadOnly(QStringLiteral("SOFTWARE\\Orbisk\\Tavrin")) || !reg.valueExists("CommandLine"))
            return std::nullopt;
        // This marker equals none of the five-byte values the tests expect, so a value of another
        // type fails the comparison with a readable text.
        if (reg.dataType("CommandLine") != jk::RegDataType::Binary)
            return QByteArray("wrong type");
        // The buffer has room beyond the five bytes the window stores. Only the size read is
        // copied, so the zeros behind the data never reach a comparison.
        char bytes[16] = {};
        const int size = reg.readBinaryData("CommandLine", bytes, sizeof bytes);
        return QByteArray(bytes, size);
    }

    // Puts a value in place before a window opens; the registry object is gone again on return.
    // ASSERT_TRUE needs a void function and on failure leaves only this helper: write is then not
    // called, but the test body goes on.
    void storeOptions(const std::function<void(jk::Registry &)> &write)
    {
        jk::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("SOFTWARE\\Orbisk\\Tavrin"), true));
        write(reg);
    }

    // The marks come in menu order, which is not the order of launchOptions: the third entry
    // belongs to option 3 and the fourth to option 2. A mark at index 2 here therefore goes with
    // launchOptions[3].
    static QList<bool> checks(const MainWindow &form)
    {
        QList<bool> marks;
        for (const QAction *item : form.optionsMenu->actions())
            marks.append(item->isChecked());
        return marks;
    }
};

// Three rounds with one window: the overwrite declined, the overwrite accepted, the file dialog
// cancelled. In the first and the third, a patch is put into the store behind the window's back,
// and its caption can reach the list only through a rescan.
TEST_F(WindowCommandsTest, AddPatchOverAnActivePatchAsksAndAlwaysRescans)
{
    // The first argument picks the store: 1 is the active one, the folder game/Tavrin/active, and
    // 0 the inactive one, game/Tavrin itself.
    world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    auto form = open();
    const QString newer = download(QStringLiteral("alpha.gob"), "Alpha Two");

    // The answers are scripted before the click, in the order in which the window will ask: the
    // file dialog first, then the overwrite question.
    prompter.expectFiles(QStringList{newer});
    prompter.expect(QStringLiteral("Patch alpha.gob already exists. Overwrite?"), BoxButton::No);
    world.patch(0, QStringLiteral("late.gob"), "Late", "Level", {"late.jkl"}); // shows that a rescan ran
    QTest::mouseClick(form->addButton, Qt::LeftButton);
    EXPECT_EQ(column(*form), (QStringList{"Alpha", "Late"}));
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
    ASSERT_EQ(prompter.dialogs().size(), 1);
    // Archives first, as players download patches; the GOBs alone beside them.
    EXPECT_EQ(jk::QtPrompter::qtFilter(prompter.dialogs()[0].filter),
              "Patches and archives (*.gob *.zip *.7z *.rar *.tar *.tar.gz *.tgz *.tar.bz2 *.tar.xz);;"
              "GOB Files (*.gob)");
    EXPECT_TRUE(prompter.dialogs()[0].multiple);
    EXPECT_TRUE(prompter.dialogs()[0].mustExist);

    prompter.expectFiles(QStringList{newer});
    prompter.expect(QStringLiteral("Patch alpha.gob already exists. Overwrite?"), BoxButton::Yes);
    // The menu action must lead to the same import as the button used in the first round.
    form->addPatchAction->trigger();
    EXPECT_EQ(column(*form), (QStringList{"Alpha Two", "Late"}));
    // The new file goes to the inactive store, and the active file of the same name must go away,
    // or the list would show both "Alpha" and "Alpha Two".
    EXPECT_FALSE(world.inStore(1, QStringLiteral("alpha.gob")));
    EXPECT_EQ(cell(*form, 0).data(jk::tavrin::PatchListModel::StateImageRole), 0); // an import starts inactive

    // nullopt plays a cancelled dialog: nothing is imported, but the rescan still runs and finds
    // "Later".
    prompter.expectFiles(std::nullopt);
    world.patch(0, QStringLiteral("later.gob"), "Later", "Level", {"later.jkl"});
    form->addPatchAction->trigger();
    EXPECT_EQ(column(*form), (QStringList{"Alpha Two", "Late", "Later"}));
}

TEST_F(WindowCommandsTest, DroppedFilesImportInOrderWithOneRescan)
{
    // Each of the three names is already taken in the active store, so each dropped GOB brings a
    // question whose place in the order can be checked.
    for (const char *file : {"c.gob", "a.gob", "b.gob"})
        world.patch(1, QString::fromLatin1(file), "Old " + QByteArray(file).left(1), "Level",
                    {QByteArray(file) + ".x"});
    auto form = open();
    // The order c, a, b is not alphabetical, so sorting the files before the import would change
    // the order of the questions.
    const QStringList paths{download("c.gob", "Charlie"), download("a.gob", "Alpha"), download("b.gob", "Bravo"),
                            world.tree.write(QStringLiteral("downloads/notes.txt"), "read me")};
    // The questions come in the order of the drop.
    for (const char *file : {"c.gob", "a.gob", "b.gob"})
        prompter.expect(QStringLiteral("Patch %1 already exists. Overwrite?").arg(QLatin1String(file)), BoxButton::Yes);
    // A file that is no patch by its name is refused with that reason.
    prompter.expect(QStringLiteral("Cannot import %1: not a GOB patch, the name does not end in .gob.").arg(paths[3]));
    // A rescan shows as a reset of the model. The spy is attached after open(), so filling the
    // list at start-up is not counted.
    QSignalSpy rescans(form->patchList->model(), &QAbstractItemModel::modelReset);
    // The drop as a whole counts as accepted although one of its four files is refused.
    EXPECT_TRUE(drop(*form, paths));
    EXPECT_EQ(rescans.size(), 1);
    // The list is ordered by caption, whatever the order of the drop.
    EXPECT_EQ(column(*form), (QStringList{"Alpha", "Bravo", "Charlie"}));
    EXPECT_FALSE(world.inStore(0, QStringLiteral("notes.txt")));
}

TEST_F(WindowCommandsTest, ARefusedFileInADropDoesNotStopTheRest)
{
    world.patch(1, QStringLiteral("kept.gob"), "Old Kept", "Level", {"kept.x"});
    auto form = open();
    const QString first = download("first.gob", "First");
    const QString missing = world.tree.path(QStringLiteral("downloads/missing.gob"));
    // This file lacks the .gob ending and also bears the name of the active store's folder inside
    // game/Tavrin.
    const QString active = world.tree.write(QStringLiteral("downloads/active"), "named like the store");
    const QString kept = download("kept.gob", "New Kept");
    const QString last = download("last.gob", "Last");
    // Each file after a refused one still comes with its own question.
    prompter.expect(QStringLiteral("Patch kept.gob already exists. Overwrite?"), BoxButton::Yes);
    // Both refusals share one box, one line each, and it comes after the question about kept.gob
    // although both files lie before kept.gob in the drop. Refusals are gathered and shown at the
    // end.
    prompter.expect(QStringLiteral("Cannot open file %1\nCannot import %2: not a GOB patch, the name does not end in "
                                   ".gob.")
                        .arg(missing, active));
    QSignalSpy rescans(form->patchList->model(), &QAbstractItemModel::modelReset);
    EXPECT_TRUE(drop(*form, {first, missing, active, kept, last}));
    EXPECT_EQ(rescans.size(), 1);
    EXPECT_EQ(column(*form), (QStringList{"First", "Last", "New Kept"}));
    // A file called "active" that was put into game/Tavrin by mistake could end up inside the
    // folder of that name, so this is the place to look.
    EXPECT_FALSE(QFileInfo::exists(world.tree.path(QStringLiteral("game/Tavrin/active/active"))));

    // Data without URLs must be refused at the enter event already. The event is built by hand
    // because dropUrls() sets URLs on its data.
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(WindowCommandsTest, ArchivesImportTheirGobsAndEveryPatchThatWentInIsSelected)
{
    using jk::test::ArchiveFormat;
    using jk::test::ArchiveItem;
    world.patch(0, QStringLiteral("zulu.gob"), "Zulu", "Level", {"z.jkl"});
    world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Level", {"a.jkl"});
    auto form = open();
    // Zulu is selected beforehand to show that an import replaces the selection and does not add
    // to it.
    select(*form, rowOf(*form, QStringLiteral("Zulu")));
    // Captions of the selected rows, sorted because selectedRows() promises no order.
    const auto selectedCaptions = [&] {
        QStringList captions;
        for (const QModelIndex &index : form->patchList->selectionModel()->selectedRows())
            captions.append(index.data().toString());
        captions.sort();
        return captions;
    };
    // Returns the bytes of a GOB without writing a file, so that they can be packed into an
    // archive.
    const auto gob = [](const QByteArray &name) {
        return jk::test::GobBuilder().info("Name=" + name + "\r\nType=Level\r\n").add(name + ".jkl", "x").build();
    };

    // Dropped: the GOBs go in, the readme does not, a damaged GOB is said.
    const QString zip = world.tree.write(
        QStringLiteral("downloads/pack.zip"),
        jk::test::buildArchive(ArchiveFormat::Zip, {ArchiveItem::file("pack/levels/mike.gob", gob("Mike")),
                                                    ArchiveItem::file("pack/readme.txt", "read me"),
                                                    ArchiveItem::file("pack/broken.gob", "not a GOB"),
                                                    ArchiveItem::file("pack/bravo.gob", gob("Bravo"))}));
    // One damaged entry must not stop the archive: bravo.gob comes after broken.gob and is still
    // expected in the store. The message names the entry with its path inside the archive.
    prompter.expect(QStringLiteral("Cannot read file pack/broken.gob in %1: the archive is damaged.").arg(zip));
    QSignalSpy rescans(form->patchList->model(), &QAbstractItemModel::modelReset);
    EXPECT_TRUE(drop(*form, {zip}));
    EXPECT_EQ(rescans.size(), 1);
    EXPECT_EQ(column(*form), (QStringList{"Alpha", "Bravo", "Mike", "Zulu"}));
    // The folders of the archive are dropped: pack/levels/mike.gob becomes mike.gob directly in
    // the inactive store. Neither the readme nor the broken GOB leaves a file.
    EXPECT_EQ(world.tree.list(QStringLiteral("game/Tavrin")),
              (QStringList{"active", "bravo.gob", "mike.gob", "zulu.gob"}));
    EXPECT_EQ(selectedCaptions(), (QStringList{"Bravo", "Mike"}));
    // The first of them is the row the commands act on.
    EXPECT_EQ(selectedCaption(*form), "Bravo");
    // "First" means first in the list: Mike comes before Bravo in the archive, but Bravo has the
    // higher row. The current index must agree with the selection.
    EXPECT_EQ(form->patchList->currentIndex().row(), rowOf(*form, QStringLiteral("Bravo")));

    // Chosen in the dialog, an archive and a GOB: both patches are selected.
    prompter.expectFiles(QStringList{
        world.tree.write(QStringLiteral("downloads/oscar.tar.xz"),
                         jk::test::buildArchive(ArchiveFormat::TarXz, {ArchiveItem::file("oscar.gob", gob("Oscar"))})),
        jk::test::GobBuilder().info("Name=Papa\r\n").writeTo(world.tree.path(QStringLiteral("downloads/papa.gob")))});
    QTest::mouseClick(form->addButton, Qt::LeftButton);
    EXPECT_EQ(column(*form), (QStringList{"Alpha", "Bravo", "Mike", "Oscar", "Papa", "Zulu"}));
    // Bravo and Mike from the import before are no longer selected.
    EXPECT_EQ(selectedCaptions(), (QStringList{"Oscar", "Papa"}));

    // A click on a row leaves that row alone selected.
    QTest::mouseClick(form->patchList->viewport(), Qt::LeftButton, {}, rowCentre(*form, rowOf(*form, "Alpha")));
    EXPECT_EQ(selectedCaptions(), QStringList{"Alpha"});
    // Alpha lies in the active store, so the button's text shows that the commands now follow the
    // clicked row and not the earlier selection.
    EXPECT_EQ(form->activateAction->text(), "De&activate");
}

TEST_F(WindowCommandsTest, RemoveAsksWithTheCaptionThenRescans)
{
    world.patch(1, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    world.patch(0, QStringLiteral("beta.gob"), "Beta", "Level", {"beta.jkl"});
    auto form = open();
    // The selection is emptied explicitly, so the next step does not depend on which row the
    // window selects when it opens.
    form->patchList->selectionModel()->clear();
    form->removePatchAction->trigger(); // nothing selected: no question
    select(*form, 0);
    prompter.expect(QStringLiteral("Delete Alpha?"), BoxButton::No);
    QTest::mouseClick(form->deleteButton, Qt::LeftButton);
    EXPECT_TRUE(world.inStore(1, QStringLiteral("alpha.gob")));
    prompter.expect(QStringLiteral("Delete Alpha?"), BoxButton::Yes);
    // The context menu's action asks the same question as the button. Yes also deletes a patch
    // that lies in the active store.
    form->contextDeleteAction->trigger();
    EXPECT_FALSE(world.inStore(1, QStringLiteral("alpha.gob")));
    EXPECT_EQ(column(*form), QStringList{"Beta"});
}

TEST_F(WindowCommandsTest, AFailedDeletionIsSaidAndTheListShowsTheDisk)
{
    world.patch(0, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    world.patch(0, QStringLiteral("beta.gob"), "Beta", "Level", {"beta.jkl"});
    auto form = open();
    const QString gone = world.storeFile(0, QStringLiteral("alpha.gob"));
    // The file goes after the list was filled, so row 0 still shows Alpha and can be selected.
    QFile::remove(gone); // removed behind the window's back
    select(*form, 0);
    prompter.expect(QStringLiteral("Delete Alpha?"), BoxButton::Yes);
    prompter.expect(QStringLiteral("Cannot delete file %1: No such file or directory.").arg(gone));
    form->contextDeleteAction->trigger();
    // The rescan runs after the failed deletion too; without it the row of the missing file would
    // stay.
    EXPECT_EQ(column(*form), QStringList{"Beta"});
}

TEST_F(WindowCommandsTest, ADroppedNameThatIsNotUtf8IsTheFileImported)
{
    auto form = open();
    // The name the drag carries, and the one a lossy decoding would make of it.
    const QByteArray gob = jk::test::GobBuilder().add("x.mat", "x").build();
    // The byte 0xe9 alone is not valid UTF-8. A decoder that replaces it yields U+FFFD, which is
    // ef bf bd in UTF-8.
    const QByteArray raw = world.tree.writeRaw("caf\xe9.gob", gob);
    // This decoy has just that replaced name. An import that went through a lossy decoding would
    // find it and succeed with the wrong content, which the last two checks would show.
    world.tree.writeRaw("caf\xef\xbf\xbd.gob", jk::test::GobBuilder().add("other.mat", "x").build());
    // The URL is put together from bytes, so the name travels as caf%E9.gob; the "/" is exempt
    // from encoding to keep the path's separators.
    EXPECT_TRUE(dropUrls(*form, {QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"))}));
    EXPECT_EQ(world.tree.listRaw("game/Tavrin"), (QList<QByteArray>{"active", "caf\xe9.gob"}));
    EXPECT_EQ(world.tree.readRaw("game/Tavrin/caf\xe9.gob"), gob);
}

TEST_F(WindowCommandsTest, StoresThatAreOneFolderAreRefusedInTheErrorBox)
{
    world.patch(0, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    world.patch(0, QStringLiteral("beta.gob"), "Beta", "Weapon", {"SABER.MAT"});
    const QString active = world.tree.path(QStringLiteral("game/Tavrin/active"));
    ASSERT_TRUE(QDir(active).removeRecursively());
    // A link to "." leads to the folder that holds it, so active now is game/Tavrin itself. The
    // real folder had to go first to free the name.
    ASSERT_TRUE(QFile::link(QStringLiteral("."), active));
    const QString refusal =
        QStringLiteral("The active store %1/ is the inactive store %2.").arg(active, world.tree.path("game/Tavrin/"));
    prompter.expect(refusal);
    auto form = open();
    // No rows although two GOBs lie in the folder: the refusal comes before anything is listed.
    EXPECT_EQ(form->model().rowCount(), 0);
    prompter.expect(refusal);
    // A refresh checks the stores again and must refuse again, hence the same box a second time.
    form->refreshAction->trigger();
    EXPECT_EQ(prompter.pending(), 0);
    // Nothing was moved or deleted in the folder that is both stores at once.
    EXPECT_EQ(world.tree.list(QStringLiteral("game/Tavrin")), (QStringList{"active", "alpha.gob", "beta.gob"}));
    EXPECT_TRUE(sound.played.isEmpty());
}

TEST_F(WindowCommandsTest, WithoutATrashTheWindowAsksWhetherToDeleteForGood)
{
    world.patch(0, QStringLiteral("alpha.gob"), "Alpha", "Weapon", {"saber.mat"});
    const QString path = world.storeFile(0, QStringLiteral("alpha.gob"));
    world.tree.write(QStringLiteral("blocked"), "a file where a folder would be");
    // The path leads through a regular file, so creating the folder fails with "Not a directory"
    // whatever rights the user running the test has.
    const jk::test::ScopedEnv noTrash("XDG_DATA_HOME", world.tree.path(QStringLiteral("blocked/data")));
    auto form = open();
    const QString question = QStringLiteral(
                                 "%1 cannot be moved to the trash: cannot make the trash folder %2: Not a "
                                 "directory.\nDelete it for good?")
                                 .arg(path, world.tree.path(QStringLiteral("blocked/data")));
    // No must come first: it leaves the file in place, so the second round still has something to
    // delete.
    for (const BoxButton answer : {BoxButton::No, BoxButton::Yes}) {
        select(*form, 0);
        // Two questions in a row: the usual one about the patch, then the one about deleting
        // without a trash.
        prompter.expect(QStringLiteral("Delete Alpha?"), BoxButton::Yes);
        prompter.expect(question, answer);
        form->contextDeleteAction->trigger();
        EXPECT_EQ(prompter.shown().last().caption, "Confirm");
        // No is the default, so pressing Enter without reading does not delete the file for good.
        EXPECT_EQ(prompter.shown().last().defaultButton, BoxButton::No);
        EXPECT_EQ(world.inStore(0, QStringLiteral("alpha.gob")), answer == BoxButton::No);
        EXPECT_EQ(column(*form), answer == BoxButton::No ? QStringList{"Alpha"} : QStringList{});
    }
}

TEST_F(WindowCommandsTest, OptionItemsFollowTheirTableAndSurviveARestart)
{
    {
        // The inner block ends the window's life, since the options are stored when it shuts down;
        // the check below the block relies on that.
        auto form = open();
        const QList<QAction *> items = form->optionsMenu->actions();
        ASSERT_EQ(items.size(), 5);
        const QStringList expected{"Show &framerate during gameplay", "Allow advanced &display configuration",
                                   "Enable de&veloper mode", "Display debugging &information during gameplay",
                                   "Show game interface && cut scenes in a &window"};
        // Option numbers by menu position. The third and fourth entries are swapped against the
        // numbering, so a menu position must not be used as an index into launchOptions.
        const int tags[] = {0, 1, 3, 2, 4};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(items[i]->text(), expected[i]);
            EXPECT_EQ(items[i]->data().toInt(), tags[i]);
        }
        EXPECT_EQ(items[2], form->developerModeOption);
        EXPECT_EQ(checks(*form), (QList<bool>{false, false, false, false, false}));
        // The key exists after the first start, before anything is written.
        EXPECT_TRUE(jk::Registry().keyExists(QStringLiteral("SOFTWARE\\Orbisk\\Tavrin")));
        items[2]->trigger();
        // Two triggers switch the option on and off again, so of the two options touched only
        // number 3 stays set.
        form->windowedGameOption->trigger();
        form->windowedGameOption->trigger();
        EXPECT_EQ(form->launchOptions, (jk::patch::LaunchOptionSet{false, false, false, true, false}));
    }
    // The length is given because the text starts with a zero byte and would otherwise end there.
    EXPECT_EQ(storedOptions(), QByteArray("\x00\x00\x00\x01\x00", 5));
    auto again = open();
    EXPECT_EQ(checks(*again), (QList<bool>{false, false, true, false, false}));
    EXPECT_TRUE(again->launchOptions[3]);
}

TEST_F(WindowCommandsTest, StoredValuesOfOtherShapes)
{
    // Three bytes switch on at most the first three options.
    {
        // The stored value is shorter than five bytes; options 3 and 4 have no byte and stay off.
        storeOptions([](jk::Registry &reg) { reg.writeBinaryData("CommandLine", "\x01\x01\x01", 3); });
        auto form = open();
        EXPECT_EQ(form->launchOptions, (jk::patch::LaunchOptionSet{true, true, true, false, false}));
        EXPECT_EQ(checks(*form), (QList<bool>{true, true, false, true, false})); // menu order 0, 1, 3, 2, 4
    }
    // A wrong type is an error at start-up; the options stay off and shutdown
    // stores five proper bytes in its place.
    storeOptions([](jk::Registry &reg) { reg.writeString("CommandLine", "-devmode"); });
    prompter.expect(QStringLiteral("Invalid data type for 'CommandLine'"));
    {
        auto form = open();
        EXPECT_EQ(checks(*form), (QList<bool>{false, false, false, false, false}));
        EXPECT_EQ(form->model().rowCount(), 0);
    }
    // Contrast this with the next test: here start-up failed while reading the options themselves,
    // and shutdown still writes them, all off.
    EXPECT_EQ(storedOptions(), QByteArray(5, '\0'));
}

TEST_F(WindowCommandsTest, StartUpThatFailedBeforeTheOptionsWritesNothing)
{
    // A mixed pattern, so that either writing zeros or writing all ones at shutdown would show.
    storeOptions([](jk::Registry &reg) { reg.writeBinaryData("CommandLine", "\x01\x00\x00\x01\x01", 5); });
    {
        jk::Registry reg(jk::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(jk::patch::GameRegistryKey, false));
        // A number where start-up expects a text makes it fail before it gets to the options. The
        // block closes this registry object before the window opens.
        reg.writeInteger(QStringLiteral("Install Path"), 7);
    }
    prompter.expect(QStringLiteral("Invalid data type for 'Install Path'"));
    // Opens the window and destroys it at once, so both start-up and shutdown have run.
    open().reset();
    EXPECT_EQ(storedOptions(), QByteArray("\x01\x00\x00\x01\x01", 5));
}

TEST_F(WindowCommandsTest, LaunchPassesTheActiveStoreAndClosesTheWindow)
{
    auto form = open();
    form->launchAction->trigger();
    ASSERT_EQ(shell.executed.size(), 1);
    // No option is set, so only the path is passed. It is relative to the working folder checked
    // below, uses backslashes and keeps the leading space.
    EXPECT_EQ(shell.executed[0].parameters, " -path Tavrin\\active\\");
    EXPECT_EQ(shell.executed[0].program, world.game() + "jk.exe");
    EXPECT_EQ(shell.executed[0].workingFolder, world.game());
    EXPECT_EQ(sound.played, QStringList{"LAUNCH"});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowCommandsTest, LaunchStartsJkExeThroughWineWithAllOptions)
{
    // The file is spelled JK.exe while the launch asks for jk.exe, so it has to be found
    // regardless of case.
    world.tree.write(QStringLiteral("game/JK.exe"));
    const jk::test::StubProgram wine(world.tree, QStringLiteral("bin/stub-wine"));
    jk::SystemShell system;
    {
        const jk::test::ScopedEnv useWine("WINE", wine.program());
        auto form = open(&system);
        // All options start off, so one trigger each switches them all on.
        for (QAction *item : form->optionsMenu->actions())
            item->trigger();
        QTest::mouseClick(form->launchButton, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
    }
    const QString game = world.tree.path(QStringLiteral("game"));
    // The stub reports its working folder first and then its arguments. The options follow their
    // numbers and not the menu: -dispstats, option 2, comes before -devmode, option 3.
    EXPECT_EQ(wine.waitForRun(), (QStringList{game, game + "/JK.exe", "-path", "Tavrin\\active\\", "-framerate",
                                              "-displayconfig", "-dispstats", "-devmode", "-windowgui"}));
    EXPECT_EQ(sound.played, QStringList{"LAUNCH"});
    EXPECT_EQ(storedOptions(), QByteArray(5, '\x01')); // stored on the way out
}

TEST_F(WindowCommandsTest, AGameThatCannotStartLeavesTavrinOpen)
{
    jk::SystemShell system;
    auto form = open(&system);
    // This world has no game program, so the real shell fails and the error box names the full
    // path it tried.
    prompter.expect(QStringLiteral("Cannot start %1jk.exe: No such file or directory.").arg(world.game()));
    form->launchAction->trigger();
    // The window closes only after a launch that worked; here it must stay.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(prompter.shown().last().icon, jk::BoxIcon::Error);
}

} // namespace

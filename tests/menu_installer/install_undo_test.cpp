// Installs undone: the game folder comes back byte for byte, a file the
// player changed since stays, and a file that a later install replaced
// again is left to that one.

#include "journal_fixture.h"

#include "menu/core/install_recorder.h"
#include "platform/files.h"
#include "support/zip_builder.h"

namespace jk::test {
namespace {

using menu::InstalledAddOn;
using menu::RemovalOutcome;

// ROBE unpacks into a folder the player already has, CAPE into a new one, and BETA.GOB lands on a
// player's file of the same name. Undoing them therefore has to keep one folder, delete another
// and bring a backup back, all within one snapshot comparison.
TEST_F(JournalTest, ZipThenGobOverADifferentNamesakeRemovedNewestFirstGiveTheTreeBack)
{
    tree.write("game/EPISODE/BETA.GOB", "the player's own beta");
    tree.write("game/EPISODE/OTHER.GOB", "other");
    tree.write("game/ROBE/notes.txt", "a folder of the skin's name was there already");
    tree.write("game/jk.exe", "exe");
    // The snapshot holds the mode as well as the bytes, so the restored file must come back with
    // 0640 and not with default permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("game/EPISODE/BETA.GOB")).constData(), 0640), 0);
    const TreeSnapshot before = gameTree();

    const QByteArray gob = noiseBytes(70000);
    // The archive names folders of its own, one of them with nothing in it. Snapshots list folders
    // too, so mats and empty must both be gone again at the end.
    tree.write("cd/SKINS/ROBE.ZIP", buildZip({ZipEntry::folder("mats"), ZipEntry::file("mats/robe.mat", "mat"),
                                              ZipEntry::file("robe.txt", "robe"), ZipEntry::folder("empty")}));
    tree.write("cd/SKINS/CAPE.ZIP", buildZip({ZipEntry::file("cape.mat", "cape")}));
    tree.write("cd/LEVELS/MULTI/BETA.GOB", gob);
    tree.write("cd/LEVELS/MULTI/BETA.TXT", "about the add-on's beta");
    // The names only select rows; choose() walks the listing sorted by name, so CAPE is installed
    // before ROBE although it is named second here.
    installRows("cd/SKINS", {"ROBE.ZIP", "CAPE.ZIP"});
    installRows("cd/LEVELS/MULTI", {"BETA.GOB"}, {arrow("cd/LEVELS/MULTI/BETA.GOB")});
    ASSERT_EQ(tree.read("game/EPISODE/BETA.GOB"), gob);

    // One install per row, oldest first, each with the files it placed.
    const QList<InstalledAddOn> all = installs();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].source, tree.path("cd/SKINS/CAPE.ZIP")); // the list's name order
    EXPECT_EQ(all[1].source, tree.path("cd/SKINS/ROBE.ZIP"));
    EXPECT_EQ(all[2].source, tree.path("cd/LEVELS/MULTI/BETA.GOB"));
    // Folder entries are not counted: ROBE.ZIP has four entries but two files. The GOB counts two
    // because BETA.TXT beside it is installed along with it.
    EXPECT_EQ((QList<int>{all[0].files, all[1].files, all[2].files}), (QList<int>{1, 2, 2}));
    EXPECT_LT(all[0].id, all[1].id);
    EXPECT_LT(all[1].id, all[2].id);
    EXPECT_LE(qAbs(all[2].time.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // The player's beta waits in a backup.
    ASSERT_EQ(backups().size(), 1);
    // The index is good only because the size was asserted just before; the name of the backup
    // file is left open.
    EXPECT_EQ(tree.read("game/.velmora/backups/" + backups()[0]), "the player's own beta");

    removeAll();
    EXPECT_EQ(gameTree(), before);
    EXPECT_EQ(backups(), QStringList{});
}

// Each case puts something different at EPISODE/BETA.GOB, installs over it and removes the install
// again. The snapshots compare names, link targets, modes and times, so a restored copy with the
// right bytes but a new time would fail.
TEST_F(JournalTest, WhatStoodAtTheGobsNameComesBackAsItWas)
{
    const struct {
        const char *name;
        // Returns void because the ASSERT macros used in some cases expand to a plain return.
        std::function<void(TempTree &)> stand; // what the player had there
    } cases[] = {
        {"nothing", [](TempTree &) {}},
        {"a file", [](TempTree &t) { t.write("game/EPISODE/BETA.GOB", "own"); }},
        {"a file in another letter case", [](TempTree &t) { t.write("game/EPISODE/beta.gob", "own, lower case"); }},
        {"a link to a file outside the game",
         [](TempTree &t) {
             t.write("elsewhere/beta.gob", "outside");
             t.mkdir("game/EPISODE");
             // The target is resolved from the link's own folder, game/EPISODE, so two steps up
             // lead to the tree's root and on to elsewhere/beta.gob.
             ASSERT_EQ(
                 ::symlink("../../elsewhere/beta.gob", QFile::encodeName(t.path("game/EPISODE/BETA.GOB")).constData()),
                 0);
         }},
        {"a dangling link",
         [](TempTree &t) {
             t.mkdir("game/EPISODE");
             // Nothing named gone.gob exists. A check that follows links would find the place
             // free, while the snapshot uses lstat and does record the link.
             ASSERT_EQ(::symlink("gone.gob", QFile::encodeName(t.path("game/EPISODE/BETA.GOB")).constData()), 0);
         }},
    };
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // This takes .velmora along, so a case starts without the installs and backups of the one
        // before. The folder elsewhere lies beside the game and has to be cleared separately.
        QDir(tree.path("game")).removeRecursively();
        QDir(tree.path("elsewhere")).removeRecursively();
        tree.mkdir("game");
        c.stand(tree);
        const TreeSnapshot before = gameTree();
        installRows("cd/LEVELS/MULTI", {"BETA.GOB"}, {arrow("cd/LEVELS/MULTI/BETA.GOB")});
        const QStringList episode = tree.list("game/EPISODE");
        // In the lower-case example a plain write of BETA.GOB would leave two entries on a file
        // system that tells letter cases apart. The CD folder has no BETA.TXT here, so one entry
        // is the right count.
        ASSERT_EQ(episode.size(), 1) << episode.join(' ').toStdString(); // replaced, never beside it
        EXPECT_EQ(tree.read("game/EPISODE/" + episode[0]), "the add-on's");
        // Only the case with the outside link creates this file, since elsewhere is deleted at the
        // start of each round.
        if (tree.exists("elsewhere/beta.gob")) {
            EXPECT_EQ(tree.read("elsewhere/beta.gob"), "outside"); // the link was replaced, not written through
        }
        removeAll();
        EXPECT_EQ(gameTree(), before);
    }
}

// Runs two removals of the same install: the first finds both files altered and leaves them, the
// second comes after the player deleted them and finishes the work.
TEST_F(JournalTest, AChangedFileIsKeptAndTheInstallStaysWithWhatIsLeft)
{
    tree.write("game/EPISODE/BETA.GOB", "the player's own beta");
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "add-on beta");
    tree.write("cd/LEVELS/MULTI/BETA.TXT", "add-on text");
    installRows("cd/LEVELS/MULTI", {"BETA.GOB"}, {arrow("cd/LEVELS/MULTI/BETA.GOB")});
    const int id = installs().value(0).id;

    // Same size, other bytes: the hash tells; and one that grew.
    tree.write("game/EPISODE/BETA.GOB", "ADD-ON BETA");
    tree.write("game/EPISODE/BETA.TXT", "add-on text, with the player's notes");
    RemovalOutcome outcome = remove(id);
    EXPECT_FALSE(outcome.complete);
    const QString gobPath = game("EPISODE/BETA.GOB"), textPath = game("EPISODE/BETA.TXT");
    // The list is compared in order, text file first. Only the GOB's note speaks of a backup,
    // because nothing stood at BETA.TXT before the install.
    EXPECT_EQ(outcome.notes,
              (QStringList{textPath + " wurde nach der Installierung verändert und bleibt erhalten.",
                           gobPath
                               + " wurde nach der Installierung verändert und bleibt erhalten. Was dort vorher "
                                 "stand, bleibt gesichert: löschen Sie "
                               + gobPath + " und entfernen Sie das Add-on noch einmal, um es zurückzuholen."}));
    EXPECT_EQ(tree.read("game/EPISODE/BETA.GOB"), "ADD-ON BETA");
    EXPECT_EQ(tree.read("game/EPISODE/BETA.TXT"), "add-on text, with the player's notes");
    ASSERT_EQ(installs().size(), 1);
    // Both files stay on the install's record, and the backup stays with them; without either, the
    // second removal could not restore the player's beta.
    EXPECT_EQ(installs()[0].files, 2);
    EXPECT_EQ(backups().size(), 1);

    // Once the player deletes them, what stood before comes back.
    ASSERT_TRUE(QFile::remove(gobPath));
    ASSERT_TRUE(QFile::remove(textPath));
    outcome = remove(id);
    EXPECT_TRUE(outcome.complete) << outcome.notes.join('\n').toStdString();
    EXPECT_EQ(tree.read("game/EPISODE/BETA.GOB"), "the player's own beta");
    // BETA.TXT replaced nothing, so after the second removal its name must be absent and not come
    // back as an empty or older file.
    EXPECT_EQ(tree.list("game/EPISODE"), QStringList{"BETA.GOB"});
    EXPECT_EQ(installs().size(), 0);
    EXPECT_EQ(backups(), QStringList{});
}

// Three installs of one name: the player's file, then v1, v2 and v3 over it.
// Whatever the order of removal, each message tells what is left to whom,
// and the last removal gives the player's file back.
TEST_F(JournalTest, AFileALaterInstallReplacedIsLeftToItInEveryOrder)
{
    // All six orders of three installs. The numbers are indexes into the list of installs, so 0
    // stands for version 1.
    const QList<QList<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const QList<int> &order : orders) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(order.begin(), order.end())));
        QDir(tree.path("game")).removeRecursively();
        QDir(tree.path("cd")).removeRecursively();
        tree.write("game/EPISODE/BETA.GOB", "the player's");
        tree.write("game/EPISODE/SIDE.GOB", "side");
        const TreeSnapshot before = gameTree();
        for (int v = 1; v <= 3; ++v) {
            // Each version gets a CD folder of its own, which keeps the file name the same while
            // the source paths differ.
            const QString folder = QStringLiteral("cd/V%1/LEVELS/MULTI").arg(v);
            tree.write(folder + "/BETA.GOB", "version " + QByteArray::number(v));
            installRows(folder, {"BETA.GOB"}, {arrow(folder + "/BETA.GOB")});
        }
        const QList<InstalledAddOn> all = installs();
        ASSERT_EQ(all.size(), 3);
        // Indexes of the installs not yet removed. Taking one out keeps the rest ascending, so
        // last() is the newest and the first index above the removed one is its nearest successor.
        QList<int> left = {0, 1, 2};
        for (const int which : order) {
            const RemovalOutcome outcome = remove(all[which].id);
            EXPECT_TRUE(outcome.complete);
            left.removeOne(which);
            // A later install still in effect takes the file over.
            const auto later = std::find_if(left.cbegin(), left.cend(), [&](int other) { return other > which; });
            // With the order 0, 2, 1: removing 0 leaves 1 and 2, so the note names install 1
            // although version 3 is on disk. Removing 2 then finds no later install, gives no note
            // and brings version 2 back. Removing 1 restores the player's file.
            if (later == left.cend()) {
                EXPECT_EQ(outcome.notes, QStringList{});
            } else {
                EXPECT_EQ(outcome.notes, QStringList{game("EPISODE/BETA.GOB") + " wurde von der späteren Installierung "
                                                     + QString::number(all[*later].id)
                                                     + " wieder ersetzt und bleibt ihr überlassen."});
            }
            // The newest install left stands; without one, the player's file.
            const QByteArray expected =
                left.isEmpty() ? QByteArray("the player's") : "version " + QByteArray::number(left.last() + 1);
            EXPECT_EQ(tree.read("game/EPISODE/BETA.GOB"), expected);
        }
        // SIDE.GOB is part of the snapshot too, so a removal that touched its neighbours would
        // show here.
        EXPECT_EQ(gameTree(), before);
        EXPECT_EQ(backups(), QStringList{});
    }
}

// Both archives are called ROBE.ZIP and so unpack into the same folder game/ROBE, but with
// different files in mats.
TEST_F(JournalTest, FoldersGoWhenTheirLastInstallGoesAndStayWithThePlayersFiles)
{
    tree.write("cd/SKINS/ROBE.ZIP", buildZip({ZipEntry::file("mats/robe.mat", "robe")}));
    tree.write("cd/OTHER/SKINS/ROBE.ZIP", buildZip({ZipEntry::file("mats/hood.mat", "hood")}));
    installRows("cd/SKINS", {"ROBE.ZIP"});
    installRows("cd/OTHER/SKINS", {"ROBE.ZIP"});
    const QList<InstalledAddOn> all = installs();
    ASSERT_EQ(all.size(), 2);
    // The second install counts only hood.mat; robe.mat, already in the same folder, stays with
    // the first.
    EXPECT_EQ(all[1].files, 1);

    // The first made ROBE/mats; the second's file keeps it until that one goes.
    EXPECT_TRUE(remove(all[0].id).complete);
    EXPECT_EQ(allBelow("game"), (QStringList{"ROBE", "ROBE/mats", "ROBE/mats/hood.mat"}));
    EXPECT_TRUE(remove(all[1].id).complete);
    EXPECT_EQ(allBelow("game"), QStringList{});

    // A file of the player's own keeps the folder, which is said.
    installRows("cd/SKINS", {"ROBE.ZIP"});
    tree.write("game/ROBE/mine.txt", "mine");
    const RemovalOutcome outcome = remove(installs()[0].id);
    // A folder that has to stay is worth a note but does not make the removal incomplete, unlike a
    // changed file.
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.notes, QStringList{"Das Verzeichnis " + game("ROBE") + " ist nicht leer und bleibt erhalten."});
    EXPECT_EQ(allBelow("game"), (QStringList{"ROBE", "ROBE/mine.txt"}));
}

TEST_F(JournalTest, AFolderAnotherInstallMadeMeanwhileIsNeitherMadeAgainNorClaimed)
{
    // Two installs at once both found no EPISODE folder; the one that takes
    // the journal's lock second finds the first one's there.
    const menu::InstallJournal journal = this->journal();
    menu::InstallRecorder first(journal, tree.path("cd/A.GOB"), game("EPISODE/"));
    menu::InstallRecorder second(journal, tree.path("cd/B.GOB"), game("EPISODE/"));
    const QString folder = game("EPISODE");
    int made = 0;
    // Counts its calls, which shows that makeFolder leaves the callback alone when the folder
    // exists.
    const auto make = [&] {
        files::createDir(folder);
        ++made;
    };
    // The result tells whether this recorder made the folder; the second gets false, which is no
    // error.
    EXPECT_TRUE(first.makeFolder(folder, make));
    EXPECT_FALSE(second.makeFolder(folder, make));
    EXPECT_EQ(made, 1);
    QList<int> claimed;
    // Had both installs claimed the folder, the list would hold two ids.
    for (const menu::JournalRecord &r : journal.read().records)
        if (r.kind == menu::JournalRecord::Kind::Folder)
            claimed << r.install;
    EXPECT_EQ(claimed, QList<int>{first.id()});
}

TEST_F(JournalTest, RowsThatPlaceNothingLeaveNoInstall)
{
    tree.write("cd/SKINS/EMPTY.ZIP", buildZip({}));
    tree.write("game/KEPT/kept.txt", "the player's");
    tree.write("cd/SKINS/KEPT.ZIP", buildZip({ZipEntry::file("kept.txt", "the archive's")}));
    // Queued ahead of the closing box that installRows adds. Both rows go through one install run,
    // so the messages come in row order.
    prompter.expect("Fehler: keine Dateien in der ZIP Datei.");
    prompter.expect("Error Msg from DLL: 1 file already exists and was kept: kept.txt");
    installRows("cd/SKINS", {"EMPTY.ZIP", "KEPT.ZIP"});
    EXPECT_EQ(installs().size(), 0);
    // No folder EMPTY may be left behind, and KEPT holds just what the player had.
    EXPECT_EQ(allBelow("game"), (QStringList{"KEPT", "KEPT/kept.txt"}));

    // With no installs recorded any number is unknown; that is reported through found and a note.
    const RemovalOutcome unknown = remove(7);
    EXPECT_FALSE(unknown.found);
    EXPECT_EQ(unknown.notes, QStringList{"Keine Installierung mit der Nummer 7."});
}

// The install is removed and then repeated from the same source, the situation in which a number
// counted from the current list would come up again.
TEST_F(JournalTest, NumbersAreNeverGivenTwice)
{
    tree.write("cd/LEVELS/MULTI/A.GOB", "a");
    installRows("cd/LEVELS/MULTI", {"A.GOB"}, {arrow("cd/LEVELS/MULTI/A.GOB")});
    const int first = installs()[0].id;
    EXPECT_TRUE(remove(first).complete);
    installRows("cd/LEVELS/MULTI", {"A.GOB"}, {arrow("cd/LEVELS/MULTI/A.GOB")});
    // A script that removes "its" number twice must not hit another install.
    EXPECT_GT(installs()[0].id, first);
    // The old number must miss even though the same file is installed again under a new one, and
    // the file must still be there afterwards.
    EXPECT_FALSE(remove(first).found);
    EXPECT_TRUE(tree.exists("game/EPISODE/A.GOB"));
}

} // namespace
} // namespace jk::test

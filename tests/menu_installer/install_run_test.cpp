// Whole runs of the installer over real files: GOB copies with their
// companion texts, ZIPs through the engine, the messages in their order.

#include "installer_fixture.h"

#include "support/current_folder.h"
#include "support/zip_builder.h"

#include <QFile>

namespace jk::test {
namespace {

// The closing message of a run. It is expected last wherever a run gets past the game folder
// check, even if rows failed on the way.
const QString Done = QStringLiteral("Installierung abgeschlossen!");

TEST_F(InstallerTest, FocusedRowWithoutGameFolderOnlyAsksForTheConfiguration)
{
    tree.write("cd/LEVELS/MULTI/ABC.GOB", "gob");
    gamePath.clear();
    prompter.expect(QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus."));
    installer.install(choose("cd/LEVELS/MULTI"));
    EXPECT_TRUE(sink.events.isEmpty());
    // The game folder starts out empty, so this also shows that EPISODE is not created before the
    // check.
    EXPECT_EQ(allBelow("game"), QStringList{});
    EXPECT_FALSE(installer.running());
}

TEST_F(InstallerTest, RowsChosenWithoutTheFocusStillNeedAGameFolder)
{
    // Without a game folder they would have no place but the file system's root.
    tree.write("cd/LEVELS/MULTI/ABC.GOB", "gob");
    // Cleared before choose() is called, because the destinations are worked out there; cleared
    // later, the row would still carry a path into the game folder.
    gamePath.clear();
    menu::InstallChoice choice = choose("cd/LEVELS/MULTI");
    // Without a focused row the check at the start does not apply, so the row's own empty
    // destination has to stop the copy. It counts as one failure.
    choice.focusedRow = -1;
    ASSERT_EQ(choice.rows.size(), 1);
    EXPECT_EQ(choice.rows[0].destination, QString());
    prompter.expect(QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus."));
    installer.install(choice);
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_EQ(installer.failures(), 1);
}

TEST_F(InstallerTest, EmptyListOpensAndClosesTheWindowAroundTheCompletionMessage)
{
    gamePath.clear(); // no focused row: the test is skipped
    prompter.expect(Done);
    installer.install({});
    EXPECT_EQ(sink.events, (QStringList{"show", "close"}));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].buttons, QList<BoxButton>{BoxButton::Ok});
}

TEST_F(InstallerTest, GobGoesToEpisodeWithItsCompanionText)
{
    // More than two blocks of 8192 bytes, with a shorter third, so the comparison below covers a
    // partial last block as well.
    const QByteArray data = noiseBytes(20000);
    tree.write("cd/LEVELS/MULTI/ABC.GOB", data);
    tree.write("cd/LEVELS/MULTI/abc.txt", "about ABC");
    // The companion is sought under the base name, which ends at the first dot: A.B.GOB leads to
    // A.TXT, not to B.TXT.
    tree.write("cd/LEVELS/MULTI/A.B.GOB", "ab");
    tree.write("cd/LEVELS/MULTI/A.TXT", "about A");
    tree.write("cd/LEVELS/MULTI/B.TXT", "not looked for");
    const QString source = tree.path("cd/LEVELS/MULTI/ABC.GOB");
    const QString other = tree.path("cd/LEVELS/MULTI/A.B.GOB");

    // A.B.GOB comes first although it is named second in the choice, because rows run in list
    // order. The box puts spaces around the arrow; the label further down has none.
    prompter.expect(other + " -> " + game("EPISODE/"));
    prompter.expect(source + " -> " + game("EPISODE/"));
    prompter.expect(Done);
    installer.install(choose("cd/LEVELS/MULTI", {"ABC.GOB", "A.B.GOB"}));

    EXPECT_EQ(tree.read("game/EPISODE/ABC.GOB"), data);
    EXPECT_EQ(tree.read("game/EPISODE/abc.txt"), "about ABC");
    EXPECT_EQ(tree.read("game/EPISODE/A.B.GOB"), "ab");
    EXPECT_EQ(tree.read("game/EPISODE/A.TXT"), "about A");
    // The full listing proves what single reads cannot: B.TXT stayed behind, and each text kept
    // the spelling it has on the CD.
    EXPECT_EQ(allBelow("game"),
              (QStringList{"EPISODE", "EPISODE/A.B.GOB", "EPISODE/A.TXT", "EPISODE/ABC.GOB", "EPISODE/abc.txt"}));
    // The label names source and target during the copy, then empties.
    EXPECT_TRUE(sink.events.contains("label " + source + "->" + game("EPISODE/")))
        << sink.events.join('\n').toStdString();
    EXPECT_EQ(sink.events.first(), "show");
    EXPECT_EQ(sink.events.last(), "close");
}

TEST_F(InstallerTest, CompanionTextComesFromTheCdFolderWhereverTheProgramRuns)
{
    // Started from a folder that holds texts of the same names.
    tree.write("home/X.TXT", "decoy");
    tree.write("home/Y.TXT", "decoy");
    const CurrentFolder startedHere(tree.path("home"));
    const QString x = tree.write("cd/LEVELS/MULTI/X.GOB", "x");
    const QString y = tree.write("cd/LEVELS/MULTI/Y.GOB", "y");
    tree.write("cd/LEVELS/MULTI/y.Txt", "about Y");
    // The filter lets only the two GOBs into the list, so the companion has to be looked up in the
    // folder itself and not among the rows.
    const menu::InstallChoice choice = choose("cd/LEVELS/MULTI", {}, "*.GOB");
    ASSERT_EQ(choice.rows.size(), 2);
    // The X.TXT in the current folder must not be taken: a lookup by bare file name would find it
    // there.
    EXPECT_EQ(choice.rows[0].companion, QString());
    EXPECT_EQ(choice.rows[1].companion, tree.path("cd/LEVELS/MULTI/y.Txt"));

    prompter.expect(x + " -> " + game("EPISODE/")).expect(y + " -> " + game("EPISODE/")).expect(Done);
    installer.install(choice);
    EXPECT_EQ(allBelow("game"), (QStringList{"EPISODE", "EPISODE/X.GOB", "EPISODE/Y.GOB", "EPISODE/y.Txt"}));
    EXPECT_EQ(tree.read("game/EPISODE/y.Txt"), "about Y");
}

TEST_F(InstallerTest, GobCopiesShowTheirBlocksOnTheBar)
{
    // Only changes of position are listed. BIG.GOB takes thirteen blocks, but the second 50 and
    // the repeated 100s do not show. The closing 0 is the reset after the copy, which for
    // EMPTY.GOB equals the start and so leaves a single 0.
    const struct {
        const char *name;
        qsizetype size;
        QList<int> positions;
    } cases[] = {
        {"EMPTY.GOB", 0, {0}},                               // stays at 0
        {"TWO.GOB", 16384, {0, 50, 100, 0}},                 // two blocks, one read of nothing
        {"BIG.GOB", 100000, {0, 8, 16, 25, 33, 50, 100, 0}}, // 100 from the seventh block on
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = noiseBytes(c.size, quint32(c.size));
        const QString source = tree.write(QStringLiteral("cd/LEVELS/") + c.name, data);
        // The sink goes on collecting from case to case, so the positions of the previous file
        // have to go first.
        sink.positions.clear();
        installer.copyWithProgress(source, game());
        EXPECT_EQ(sink.positions, c.positions);
        EXPECT_EQ(tree.read(QStringLiteral("game/") + c.name), data);
    }
}

TEST_F(InstallerTest, SameGobTwiceReplacesAndAReadOnlySourceGivesAnOrdinaryCopy)
{
    const QString source = tree.write("cd/LEVELS/MULTI/ABC.GOB", "first");
    // The source changes after the first run, so the old target must really be replaced for
    // "second, longer" to arrive.
    for (int run = 0; run < 2; ++run) {
        prompter.expect(source + " -> " + game("EPISODE/")).expect(Done);
        installer.install(choose("cd/LEVELS/MULTI"));
        tree.write("cd/LEVELS/MULTI/ABC.GOB", "second, longer");
        // From here on the source cannot be written to. If the copy took over its permissions, the
        // target would be read-only too, and the check on WriteOwner would fail.
        QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup);
    }
    EXPECT_EQ(tree.read("game/EPISODE/ABC.GOB"), "second, longer");
    EXPECT_TRUE(QFileInfo(game("EPISODE/ABC.GOB")).permissions() & QFile::WriteOwner);
    // A single name also means that no temporary or backup file is left beside the target.
    EXPECT_EQ(allBelow("game/EPISODE"), QStringList{"ABC.GOB"});
}

TEST_F(InstallerTest, ZipsUnpackIntoTheirCategoryFolders)
{
    // ICONS_AND_UTILS shows that a category word also counts inside a longer folder name, and that
    // ICONS again wins over UTILS.
    const struct {
        const char *folder, *archive, *destination;
    } cases[] = {
        {"cd/SKINS", "ROBE.ZIP", "game/ROBE"},
        {"cd/SKINS", "X.Y.ZIP", "game/X"},
        {"cd/ADDONS/EDITOR", "TOOL.ZIP", "game/EDITOREN"},
        {"cd/ICONS_AND_UTILS", "SET.ZIP", "game/ICONS"},
        {"cd/LEVELS/SINGLE", "MISSION.ZIP", "game/EPISODE"},
    };
    const QString before = QDir::currentPath();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive);
        tree.write(QString::fromLatin1(c.folder) + u'/' + QLatin1String(c.archive),
                   buildZip({ZipEntry::folder("sub"), ZipEntry::file("sub/inside.txt", c.archive)}));
        prompter.expect(Done);
        // The archive is chosen by name because cd/SKINS still holds ROBE.ZIP when X.Y.ZIP has its
        // turn.
        installer.install(choose(c.folder, {QLatin1String(c.archive)}));
        EXPECT_EQ(tree.read(QLatin1String(c.destination) + QStringLiteral("/sub/inside.txt")), c.archive);
        // The process stays where it was started.
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

TEST_F(InstallerTest, ZipRunShowsEntriesOnTheBarAndTheEnginesMessages)
{
    tree.write("cd/SKINS/ROBE.ZIP",
               buildZip({ZipEntry::file("big.bm", noiseBytes(100000)), ZipEntry::file("small.txt", noiseBytes(20000)),
                         ZipEntry::file("../escape.txt", "x")}));
    tree.write("cd/SKINS/EMPTY.ZIP", buildZip({}));
    tree.write("cd/SKINS/WORN.ZIP", "no archive at all");
    // The expected boxes follow the list order EMPTY, ROBE, WORN, not the order in which the
    // archives are written above.
    prompter.expect("Fehler: keine Dateien in der ZIP Datei.");
    prompter.expect("Error Msg from DLL: ../escape.txt: refused, path leaves the folder (\"..\")");
    // An unreadable archive gets the component's message, then counts as empty.
    prompter.expect("Error Msg from DLL: " + tree.path("cd/SKINS/WORN.ZIP") + ": Unrecognized archive format");
    prompter.expect("Fehler: keine Dateien in der ZIP Datei.");
    prompter.expect(Done);
    installer.install(choose("cd/SKINS"));

    EXPECT_EQ(tree.read("game/ROBE/big.bm"), noiseBytes(100000));
    // From game/ROBE the refused entry would have landed here, one level up. The refusal does not
    // stop the archive's other entries.
    EXPECT_FALSE(tree.exists("game/escape.txt"));
    // One for EMPTY.ZIP, one for the refused entry, and two for WORN.ZIP, which fails as
    // unreadable and then again as empty.
    EXPECT_EQ(installer.failures(), 4);
    // Archives that gave nothing leave no empty folder in the game.
    EXPECT_FALSE(tree.exists("game/EMPTY"));
    EXPECT_FALSE(tree.exists("game/WORN"));
    const int big = int(sink.events.indexOf("label big.bm"));
    // indexOf gives -1 for a missing label, and the positions read below would then belong to some
    // other event.
    ASSERT_GE(big, 0) << sink.events.join('\n').toStdString();
    EXPECT_EQ(sink.events.mid(big + 1, 3), (QStringList{"bar 1..3 at 1", "bar 1..3 at 2", "bar 1..3 at 3"}));
    const int small = int(sink.events.indexOf("label small.txt"));
    ASSERT_GE(small, 0);
    EXPECT_EQ(sink.events[small + 1], "bar 1..1 at 1");
    EXPECT_EQ(sink.events.last(), "close");
}

} // namespace
} // namespace jk::test

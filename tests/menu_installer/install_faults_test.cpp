// The faults the installer mends: rows without a destination, changes in the
// browser while a run pumps events, failing and changing sources, failing
// writes, folders that cannot be made, and names that are not UTF-8.

#include "installer_fixture.h"

#include "support/zip_builder.h"

#include <QFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::test {
namespace {

// The box that closes a run which reaches its end, even when rows were skipped on the way. A run
// that ends in an exception does not show it.
const QString Done = QStringLiteral("Installierung abgeschlossen!");

// B.ZIP stands between two GOBs, so the box for C.GOB after the one for B.ZIP is what proves that
// a skipped row does not cut the run short.
TEST_F(InstallerTest, RowWithoutDestinationIsSkippedAndTheRunGoesOn)
{
    // In a multi-player level folder a ZIP names no category.
    const QString a = tree.write("cd/LEVELS/MULTI/A.GOB", "a");
    // A whole archive with an entry, so that unpacking it by mistake would add b.txt to the
    // listing checked below.
    tree.write("cd/LEVELS/MULTI/B.ZIP", buildZip({ZipEntry::file("b.txt", "b")}));
    const QString c = tree.write("cd/LEVELS/MULTI/C.GOB", "c");
    prompter.expect(a + " -> " + game("EPISODE/"));
    prompter.expect(QStringLiteral("Kein Zielverzeichnis für B.ZIP: Datei übersprungen."));
    prompter.expect(c + " -> " + game("EPISODE/"));
    prompter.expect(Done);
    installer.install(choose("cd/LEVELS/MULTI"));
    EXPECT_EQ(allBelow("game"), (QStringList{"EPISODE", "EPISODE/A.GOB", "EPISODE/C.GOB"}));

    // As the first row it does not end the run either.
    prompter.expect(QStringLiteral("Kein Zielverzeichnis für B.ZIP: Datei übersprungen.")).expect(Done);
    installer.install(choose("cd/LEVELS/MULTI", {"B.ZIP"}));
}

// The run has to live on the choice taken before it began. The callback swaps the shared listing
// under it, and the boxes and files expected are still those of the first choice.
TEST_F(InstallerTest, RunKeepsWhatWasChosenWhenTheBrowserChangesMeanwhile)
{
    // 40 KB, so the copy pumps events several times.
    const QString first = tree.write("cd/LEVELS/MULTI/AAA.GOB", noiseBytes(40000));
    const QString second = tree.write("cd/LEVELS/MULTI/ZZZ.GOB", "z");
    tree.write("cd/LEVELS/MULTI/ZZZ.TXT", "about Z");
    tree.write("cd/SKINS/OTHER.ZIP", buildZip({ZipEntry::file("o.txt", "o")}));
    // The mask leaves ZZZ.TXT out of the rows; it reaches EPISODE only as the text that goes with
    // ZZZ.GOB.
    const menu::InstallChoice choice = choose("cd/LEVELS/MULTI", {}, "*.GOB");

    // Counts the passes through the callback. Just the first one acts, as later passes would
    // otherwise start the nested install again.
    int changes = 0;
    onEvents = [&] {
        if (changes++ > 0)
            return;
        // The user picks another folder, re-sorts, and asks again.
        listing.ReadFolder(tree.path("cd/SKINS"), "*.ZIP");
        listing.SortFiles(SortByName, false);
        // Asked for while the first run is still on, this install must come to nothing: no box is
        // scripted for it and no folder OTHER is expected below the game folder.
        installer.install(choose("cd/SKINS"));
    };
    prompter.expect(first + " -> " + game("EPISODE/"));
    prompter.expect(second + " -> " + game("EPISODE/"));
    prompter.expect(Done);
    installer.install(choice);

    // More than one pass means the run went on pumping events after the listing had changed under
    // it.
    EXPECT_GT(changes, 1);
    EXPECT_EQ(allBelow("game"), (QStringList{"EPISODE", "EPISODE/AAA.GOB", "EPISODE/ZZZ.GOB", "EPISODE/ZZZ.TXT"}));
    EXPECT_EQ(tree.read("game/EPISODE/ZZZ.TXT"), "about Z");
    EXPECT_FALSE(installer.running());
}

// The target keeps its old bytes although the copy breaks off part-way, so new bytes must not go
// into ABC.GOB itself before they are complete.
TEST_F(InstallerTest, FailingWriteKeepsTheEarlierCopyAndEndsTheRun)
{
    const QString source = tree.write("cd/LEVELS/MULTI/ABC.GOB", noiseBytes(30000));
    tree.write("game/EPISODE/ABC.GOB", "the earlier copy");
    files::testing::failWritesAfter(20000);
    // No box is expected: the scripted prompter fails on any.
    try {
        installer.install(choose("cd/LEVELS/MULTI"));
        // ADD_FAILURE records the failure without leaving the test, so the faults are cleared
        // below either way.
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        // The reason too: a full disk asks for room, not for another CD.
        EXPECT_EQ(e.message(),
                  "Datei " + game("EPISODE/ABC.GOB") + " kann nicht geschrieben werden: No space left on device");
    }
    files::testing::clearFaults();
    EXPECT_EQ(prompter.shown().size(), 0);
    EXPECT_EQ(tree.read("game/EPISODE/ABC.GOB"), "the earlier copy");
    EXPECT_EQ(allBelow("game/EPISODE"), QStringList{"ABC.GOB"}); // no partial file left
    // The progress window stays as it was: open, with its label and position.
    EXPECT_TRUE(sink.visible);
    EXPECT_EQ(sink.events.last(), "bar 0..100 at 100");
    EXPECT_FALSE(installer.running());

    // Once the disk takes it, the same install goes through.
    prompter.expect(source + " -> " + game("EPISODE/")).expect(Done);
    installer.install(choose("cd/LEVELS/MULTI"));
    EXPECT_EQ(tree.read("game/EPISODE/ABC.GOB"), noiseBytes(30000));
}

// A failed read names the source, where a failed write names the target. With 30000 bytes to read,
// failing after 8192 breaks the copy off in the middle.
TEST_F(InstallerTest, FailingReadIsSaidWithTheSourcesPath)
{
    const QString source = tree.write("cd/ABC.GOB", noiseBytes(30000));
    files::testing::failReadsAfter(8192);
    try {
        installer.copyWithProgress(source, game());
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "Datei " + source + " kann nicht gelesen werden: Input/output error");
    }
    EXPECT_EQ(allBelow("game"), QStringList{});
}

TEST_F(InstallerTest, ASourceChangedDuringTheCopyFailsAndTheEarlierCopyStays)
{
    // Larger than one transfer, so the copy lets events run before it ends.
    const qsizetype size = 17 * 8192;
    // From 139264 bytes the first case grows the source to 159264 and the second cuts it to 69632,
    // so a longer and a shorter source both have to be noticed.
    const struct {
        const char *what;
        std::function<void(QFile &)> change;
    } cases[] = {
        {"grown", [](QFile &file) { file.write(noiseBytes(20000, 7)); }},
        {"truncated", [&](QFile &file) { file.resize(size / 2); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = tree.write("cd/LEVELS/MULTI/ABC.GOB", noiseBytes(size));
        tree.write("game/EPISODE/ABC.GOB", "the earlier copy");
        int passes = 0;
        onEvents = [&] {
            if (passes++ > 0)
                return;
            // Append keeps what the file holds, where a plain open for writing would empty it. The
            // file closes when the callback returns, so buffered bytes are written out before the
            // copy reads on.
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::Append));
            c.change(file);
        };
        try {
            installer.install(choose("cd/LEVELS/MULTI"));
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), "Datei " + source + " wurde während des Kopierens verändert");
        }
        EXPECT_EQ(tree.read("game/EPISODE/ABC.GOB"), "the earlier copy");
        EXPECT_EQ(allBelow("game/EPISODE"), QStringList{"ABC.GOB"}); // no temporary file left
        EXPECT_EQ(prompter.shown().size(), 0);
        EXPECT_FALSE(installer.running());
    }
}

TEST_F(InstallerTest, SourcesThatCannotBeCopiedAreNamedWithTheirReason)
{
    tree.mkdir("cd");
    // A blocking open of a FIFO without a writer would hang, so it has to be refused by its kind.
    const QString fifo = tree.path("cd/PIPE.GOB");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = tree.mkdir("cd/FOLDER.GOB");
    const QString good = tree.write("cd/GOOD.GOB", "g");
    tree.mkdir("game/GOOD.GOB"); // a folder where the copy should go
    const QString kept = tree.write("game/KEPT/GOOD.GOB", "the player's, read-only");
    // Replacing a file by rename asks only for a writable folder, so mode 0444 protects this one
    // just when the installer heeds the file's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0444), 0);
    // A target that ends in a slash is a folder and gets the source's name added, as KEPT/ becomes
    // KEPT/GOOD.GOB. One without a slash, such as NOWHERE/X.GOB, is taken as the full name of the
    // copy.
    const struct {
        QString source, target, message;
    } cases[] = {
        {tree.path("cd/MISSING.GOB"), game(), "File not found: " + tree.path("cd/MISSING.GOB")},
        {fifo, game(), "Datei " + fifo + " kann nicht geöffnet werden: not a regular file"},
        {folder, game(), "Datei " + folder + " kann nicht geöffnet werden: not a regular file"},
        {good, game(), "Datei " + game("GOOD.GOB") + " kann nicht erstellt werden: Is a directory"},
        {good, game("NOWHERE/X.GOB"),
         "Datei " + game("NOWHERE/X.GOB") + " kann nicht erstellt werden: No such file or directory"},
        {good, game("KEPT/"), "Datei " + kept + " kann nicht erstellt werden: Permission denied"},
    };
    for (const auto &c : cases) {
        try {
            installer.copyWithProgress(c.source, c.target);
            ADD_FAILURE() << "no error for " << c.source.toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(allBelow("game"), (QStringList{"GOOD.GOB", "KEPT", "KEPT/GOOD.GOB"}));
    EXPECT_EQ(tree.read("game/KEPT/GOOD.GOB"), "the player's, read-only");
}

TEST_F(InstallerTest, MissingGameFolderEndsTheRunNamingTheFolder)
{
    tree.write("cd/LEVELS/MULTI/ABC.GOB", "a");
    gamePath = tree.path("nogame/");
    try {
        installer.install(choose("cd/LEVELS/MULTI"));
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "Das Jedi Knight Verzeichnis " + tree.path("nogame/") + " existiert nicht.");
    }
    EXPECT_TRUE(sink.visible);
    EXPECT_FALSE(tree.exists("nogame"));
}

// Where names differ by case, making EPISODE would put a second folder beside Episode; the box has
// to show the spelling found on the disk.
TEST_F(InstallerTest, ExistingEpisodeFolderInOtherCaseIsUsed)
{
    tree.mkdir("game/Episode");
    const QString source = tree.write("cd/LEVELS/MULTI/ABC.GOB", "a");
    prompter.expect(source + " -> " + game("Episode/")).expect(Done);
    installer.install(choose("cd/LEVELS/MULTI"));
    EXPECT_EQ(allBelow("game"), (QStringList{"Episode", "Episode/ABC.GOB"}));
}

TEST_F(InstallerTest, ArchiveWhoseNameIsNotUtf8IsInstalledUnderItsOwnBytes)
{
    // An archive copied from an old CD keeps its Latin-1 name ("R\xd6BE.ZIP").
    const QString made = tree.write("cd/SKINS/made.zip", buildZip({ZipEntry::file("robe.mat", "r")}));
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the B and E of "BE" would become part of the escape.
    const QByteArray native = QFile::encodeName(tree.path("cd/SKINS/")) + "R\xd6" "BE.ZIP";
    ASSERT_EQ(std::rename(QFile::encodeName(made).constData(), native.constData()), 0);
    prompter.expect(Done);
    installer.install(choose("cd/SKINS"));
    EXPECT_EQ(installer.failures(), 0);
    const QByteArray installed = QFile::encodeName(tree.path("game/")) + "R\xd6" "BE/robe.mat";
    EXPECT_EQ(::access(installed.constData(), F_OK), 0) << installed.constData();
}

} // namespace
} // namespace jk::test

// velmora-cli installed and remove run as programs, and several installs
// into one game folder at once.

#include "journal_fixture.h"

#include "menu/core/settings.h"
#include "support/lock_holder.h"
#include "support/program_run.h"
#include "support/scoped_env.h"
#include "support/zip_builder.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

namespace jk::test {
namespace {

class CliJournalTest : public JournalTest {
protected:
    // Shared by run() and by the tests that start the program in other ways, so that all of them
    // use the tree's registry and a UTF-8 locale.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JK_ADDONS_REGISTRY", tree.path("registry"));
        env.insert("LANG", "C.UTF-8");
        return env;
    }
    // The working directory is the tree's root, which is why the tests can pass the relative
    // "game" as the game folder.
    ProgramRun run(const QStringList &args)
    {
        return runProgram(QStringLiteral(VELMORA_CLI), args, tree.root(), environment());
    }
};

TEST_F(CliJournalTest, InstalledListsEachInstallAndRemoveUndoesIt)
{
    // The player already has a file of this name. The snapshot is taken with it in place, so the
    // final comparison holds only if the removal puts it back.
    tree.write("game/EPISODE/BETA.GOB", "the player's");
    const TreeSnapshot before = gameTree();
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "beta");
    tree.write("cd/LEVELS/MULTI/BETA.TXT", "text");
    tree.write("cd/LEVELS/MULTI/GAMMA.GOB", "gamma");
    // A name with a tab and a byte that is no UTF-8 still makes one line.
    const QString odd = tree.write("cd/SKINS/made.zip", buildZip({ZipEntry::file("robe.mat", "r")}));
    // The literal is split after d6 because B is a hex digit too: written together, the escape
    // would run on and take it in.
    const QByteArray oddName = QFile::encodeName(tree.path("cd/SKINS/")) + "R\xd6" "B\tE.ZIP";
    ASSERT_EQ(std::rename(QFile::encodeName(odd).constData(), oddName.constData()), 0);
    ASSERT_EQ(run({"--game", "game", "install", tree.path("cd/LEVELS/MULTI")}).exitCode, 0);
    ASSERT_EQ(run({"--game", "game", "install", tree.path("cd/SKINS")}).exitCode, 0);

    const ProgramRun listed = run({"--game", "game", "installed"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    const QList<menu::InstalledAddOn> all = installs();
    // What follows the number and time in each row. Each GOB is an install of its own, and BETA
    // counts 2 files because its TXT came along. The stray byte and the tab are written as \xd6
    // and \x09, so the tab cannot pass for a column break.
    const QStringList expected = {
        "\t" + tree.path("cd/LEVELS/MULTI/BETA.GOB") + "\t2",
        "\t" + tree.path("cd/LEVELS/MULTI/GAMMA.GOB") + "\t1",
        "\t" + tree.path("cd/SKINS/") + "R\\xd6B\\x09E.ZIP\t1",
    };
    for (int i = 0; i < 3; ++i) {
        const QString time = all[i].time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
        // Checks the expectation itself: an invalid time formats as an empty string, which could
        // otherwise match an equally empty column.
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(time).hasMatch());
        EXPECT_EQ(lines[i], QString::number(all[i].id) + '\t' + time + expected[i]);
    }

    // Changed since: kept, said, status 1.
    tree.write("game/EPISODE/GAMMA.GOB", "the player changed it");
    // The refused removal leaves the install on record, for the loop below removes the same number
    // again with success.
    const ProgramRun changed = run({"--game", "game", "remove", QString::number(all[1].id)});
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(changed.out, "message\t" + game("EPISODE/GAMMA.GOB")
                               + " wurde nach der Installierung verändert und bleibt erhalten.\n");
    // With the changed file gone, nothing is left to protect: a file already missing does not make
    // the later removal fail.
    QFile::remove(tree.path("game/EPISODE/GAMMA.GOB"));

    // Goes from the newest to the oldest, so each removal finds the game folder as its own install
    // left it, apart from GAMMA.GOB.
    for (int i = 2; i >= 0; --i) {
        const ProgramRun removed = run({"--game", "game", "remove", QString::number(all[i].id)});
        EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
        EXPECT_EQ(removed.out, "message\tDeinstallation abgeschlossen!\n");
    }
    EXPECT_EQ(gameTree(), before);
    const ProgramRun none = run({"--game", "game", "installed"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");

    // A well-formed number that no install has is a failed run with status 1. The list below holds
    // malformed command lines, which end with 2: a missing, zero, non-numeric, extra or signed
    // argument.
    const ProgramRun unknown = run({"--game", "game", "remove", "9"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "message\tKeine Installierung mit der Nummer 9.\n");
    for (const QStringList &wrong : {QStringList{"remove"},
                                     {"remove", "0"},
                                     {"remove", "x"},
                                     {"remove", "1", "2"},
                                     {"remove", "+1"},
                                     {"installed", "more"}})
        EXPECT_EQ(run(QStringList{"--game", "game"} + wrong).exitCode, 2) << wrong.join(' ').toStdString();
}

TEST_F(CliJournalTest, AGobThatCannotBeOpenedLeavesNoInstallBehind)
{
    // An earlier install gives the journal a row to preserve, so the checks below show that a
    // failure leaves existing records alone, not just that an empty journal stays empty.
    tree.write("cd/SKINS/ROBE.ZIP", buildZip({ZipEntry::file("robe.mat", "r")}));
    ASSERT_EQ(run({"--game", "game", "install", tree.path("cd/SKINS")}).exitCode, 0);
    const ProgramRun listed = run({"--game", "game", "installed"});
    ASSERT_EQ(listed.out.count('\n'), 1) << listed.out.toStdString();
    const TreeSnapshot before = gameTree();

    // EPISODE/ does not exist yet: the failed copy must not leave it, nor a
    // record of it, behind.
    const QByteArray multi = QFile::encodeName(tree.mkdir("cd/LEVELS/MULTI"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // The program has to fail on it instead of waiting.
    ASSERT_EQ(::mkfifo(multi + "/PIPE.GOB", 0644), 0);
    QStringList odd = {"PIPE.GOB"};
    if (::geteuid() != 0) { // root reads a file whatever its mode
        ASSERT_EQ(::chmod(QFile::encodeName(tree.write("cd/LEVELS/MULTI/SHUT.GOB", "shut")), 0), 0);
        odd << "SHUT.GOB";
    }
    for (const QString &name : odd) {
        SCOPED_TRACE(name.toStdString());
        // Each file is named alone, so the error surely belongs to it. Afterwards both the listing
        // and the game folder must equal what they were before the attempt.
        const ProgramRun failed = run({"--game", "game", "install", tree.path("cd/LEVELS/MULTI"), name});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_TRUE(
            failed.err.startsWith("Datei " + tree.path("cd/LEVELS/MULTI/") + name + " kann nicht geöffnet werden"))
            << failed.err.toStdString();
        EXPECT_EQ(run({"--game", "game", "installed"}).out, listed.out);
        EXPECT_EQ(gameTree(), before);
    }

    tree.write("cd/LEVELS/MULTI/GOOD.GOB", "good");
    // The name is needed because PIPE.GOB still lies in the same folder and would fail an install
    // of everything. This run shows that the failures above did not hinder later installs.
    ASSERT_EQ(run({"--game", "game", "install", tree.path("cd/LEVELS/MULTI"), "GOOD.GOB"}).exitCode, 0);
    const QList<menu::InstalledAddOn> all = installs();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].source, tree.path("cd/LEVELS/MULTI/GOOD.GOB"));
    EXPECT_EQ(all[1].files, 1);
    const ProgramRun removed = run({"--game", "game", "remove", QString::number(all[1].id)});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out, "message\tDeinstallation abgeschlossen!\n");
    // Only the new install is gone; the first one is still listed, and its files are unchanged.
    EXPECT_EQ(run({"--game", "game", "installed"}).out, listed.out);
    EXPECT_EQ(gameTree(), before);
}

TEST_F(CliJournalTest, WithoutGameTheSettingsNameTheGameFolder)
{
    const QString noGame = QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus.\n");
    // These two commands report the unset game folder on standard error, while install gives the
    // same text as a message on standard output.
    EXPECT_EQ(run({"installed"}).err, noGame);
    EXPECT_EQ(run({"remove", "1"}).err, noGame);

    tree.write("cd/LEVELS/MULTI/BETA.GOB", "beta");
    // The settings are still empty here, so this install depends on --game. The commands after the
    // save find it through the settings' full path: both ways lead to the same journal.
    ASSERT_EQ(run({"--game", "game", "install", tree.path("cd/LEVELS/MULTI")}).exitCode, 0);
    {
        ScopedEnv registry("JK_ADDONS_REGISTRY", tree.path("registry"));
        menu::Settings settings;
        settings.GamePath = game();
        menu::SaveSettings(settings);
    }
    const ProgramRun listed = run({"installed"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(tree.path("cd/LEVELS/MULTI/BETA.GOB"))) << listed.out.toStdString();
    EXPECT_EQ(run({"remove", QString::number(installs()[0].id)}).exitCode, 0);
    // The install had to create EPISODE/, so its removal takes the folder away again.
    EXPECT_FALSE(tree.exists("game/EPISODE"));
}

// What stands in the journal's folder under a name of its own (a killed
// run's file, a FIFO or a link someone put there) never holds a removal up,
// and nothing outside the journal's folder is written through it.
TEST_F(CliJournalTest, WhatStandsAtTheJournalsOwnNamesNeverHoldsARemovalUp)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "beta");
    tree.mkdir("game");
    const TreeSnapshot before = gameTree();
    // The target of the planted link. Its text is compared after each round, since a write that
    // followed the link would end up here.
    const QString outside = tree.write("outside.txt", "not the journal's");
    enum Kind { File, Fifo, Link };
    const struct {
        const char *name; // %1: the install's number
        Kind kind;
    } cases[] = {
        {"journal.new", File}, // what a killed removal left
        {"journal.new", Fifo},
        {"journal.new", Link},
        {"running-%1", Fifo}, // the mark of an install at work
    };
    for (const auto &c : cases) {
        ASSERT_EQ(run({"--game", "game", "install", tree.path("cd/LEVELS/MULTI")}).exitCode, 0);
        // Every round ends with no installs left, so the first entry is the one just made.
        const int id = installs()[0].id;
        // For the running mark, an id of 3 gives "running-3". The other name has no place marker,
        // and arg() then returns it unchanged with no more than a Qt warning.
        const QByteArray planted = QFile::encodeName(game(".velmora/" + QString::fromLatin1(c.name).arg(id)));
        SCOPED_TRACE(planted.toStdString() + " made a " + (c.kind == File ? "file" : c.kind == Fifo ? "FIFO" : "link"));
        // tree.write takes a path below the root, so the root and the slash after it are cut off:
        // "/tmp/t/game/.velmora/journal.new" with the root "/tmp/t" becomes
        // "game/.velmora/journal.new".
        if (c.kind == File)
            tree.write(QString::fromUtf8(planted.mid(tree.root().size() + 1)), "velmora-journal\t1\n");
        else
            ASSERT_EQ(c.kind == Fifo ? ::mkfifo(planted.constData(), 0644)
                                     : ::symlink(QFile::encodeName(outside).constData(), planted.constData()),
                      0);
        // Opening a planted FIFO in the ordinary way would block for want of a partner at its
        // other end, so a removal that did so would never return.
        const ProgramRun removed = run({"--game", "game", "remove", QString::number(id)});
        EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
        EXPECT_EQ(removed.out, "message\tDeinstallation abgeschlossen!\n");
        EXPECT_EQ(installs().size(), 0);
        EXPECT_EQ(gameTree(), before);
        EXPECT_EQ(tree.read("outside.txt"), "not the journal's");
        struct stat st {};
        // lstat looks at the name itself and does not follow a link, so a link left behind is
        // noticed whatever it points to.
        EXPECT_NE(::lstat(planted.constData(), &st), 0) << "still there";
    }
}

TEST_F(CliJournalTest, AnInstallWaitingForAStoppedHolderOfTheJournalSaysWhatItWaitsFor)
{
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "beta");
    // The folder must exist before the install starts, because the holder has to have its lock
    // first.
    tree.mkdir("game/.velmora");
    // Another process took the journal's lock and was stopped (kill -STOP).
    StoppedLockHolder holder(tree.path("game/.velmora"), "lock");
    ASSERT_TRUE(holder.stopped());
    const HeldRun held =
        runWhileHeld(holder, QStringLiteral(VELMORA_CLI), {"--game", "game", "install", tree.path("cd/LEVELS/MULTI")},
                     tree.root(), environment());
    EXPECT_TRUE(holder.finish());
    // The message names the folder with links resolved, which can differ from the tree's path if
    // the temporary folder is reached through a link.
    const QString folder = QFileInfo(tree.path("game/.velmora")).canonicalFilePath();
    EXPECT_EQ(held.saidWhileHeld,
              QString("Warte auf die Sperre %1, die Prozess %2 hält ...\n").arg(folder).arg(holder.pid()));
    // The notice must come from a process that is still waiting, not from one that gave up and was
    // ending.
    EXPECT_TRUE(held.runningWhenSaid);
    // Said once; then the install waited, and was done once the lock was free.
    EXPECT_EQ(held.run.exitCode, 0) << held.run.err.toStdString();
    // The complete error output equals what was said during the wait, so the notice was not
    // repeated and nothing was added after it.
    EXPECT_EQ(held.run.err, held.saidWhileHeld);
    EXPECT_EQ(tree.read("game/EPISODE/BETA.GOB"), "beta");
    EXPECT_EQ(installs().size(), 1);
}

// Four installs into one game folder at once, two of them placing GOBs of
// the same names: one lock on the journal keeps it whole, and every
// install comes out again, the newest first.
TEST_F(CliJournalTest, InstallsOfSeveralProcessesAtOnceAllComeOutAgain)
{
    for (int g = 0; g < 12; ++g) {
        const QString name = QStringLiteral("G%1.GOB").arg(g, 2, 10, QLatin1Char('0'));
        // Every third name, G00, G03, G06 and G09, is already the player's, so there are originals
        // to bring back as well as files to delete.
        if (g % 3 == 0)
            tree.write("game/EPISODE/" + name, "the player's " + name.toUtf8());
        tree.write("cd1/LEVELS/MULTI/" + name, noiseBytes(40000, quint32(g)));
        // The seeds lie 100 apart, so the two folders hold different contents under the same name
        // and the check below can tell whose file it finds.
        tree.write("cd2/LEVELS/MULTI/" + name, noiseBytes(40000, quint32(100 + g)));
    }
    QList<ZipEntry> robe, cape;
    for (int f = 0; f < 150; ++f) {
        robe << ZipEntry::file("mats/r" + QByteArray::number(f) + ".mat", noiseBytes(3000, quint32(f)));
        cape << ZipEntry::file("mats/c" + QByteArray::number(f) + ".mat", noiseBytes(3000, quint32(f + 500)));
    }
    tree.write("cd1/SKINS/ROBE.ZIP", buildZip(robe));
    tree.write("cd2/SKINS/CAPE.ZIP", buildZip(cape));
    const TreeSnapshot before = gameTree();

    // A QProcess can be neither copied nor moved, so the vector holds pointers to them and can
    // grow.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const char *folder : {"cd1/LEVELS/MULTI", "cd2/LEVELS/MULTI", "cd1/SKINS", "cd2/SKINS"}) {
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment());
        process->setWorkingDirectory(tree.root());
        // All four are started before the first is waited for; waiting inside this loop would run
        // them one after another.
        process->start(QStringLiteral(VELMORA_CLI), {"--game", "game", "install", tree.path(folder)});
    }
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    const QList<menu::InstalledAddOn> all = installs();
    // Each GOB is an install of its own and each ZIP is one as a whole: 12 + 12 + 2 = 26 records.
    // The files add up to 12 + 12 + 150 + 150 = 324, so no process lost or overwrote another's
    // entries.
    ASSERT_EQ(all.size(), 12 + 12 + 2);
    int placed = 0;
    for (const menu::InstalledAddOn &install : all)
        placed += install.files;
    EXPECT_EQ(placed, 12 + 12 + 150 + 150);
    for (int g = 0; g < 12; ++g) {
        const QByteArray now = tree.read(QStringLiteral("game/EPISODE/G%1.GOB").arg(g, 2, 10, QLatin1Char('0')));
        // Which install placed a name last is left open, but the file must be entirely one version
        // or the other. A mixture of both would match neither.
        EXPECT_TRUE(now == noiseBytes(40000, quint32(g)) || now == noiseBytes(40000, quint32(100 + g))) << g;
    }
    // The order matters where installs share a name. If cd2 replaced cd1's G00, removing cd2's
    // install brings back cd1's file, and removing cd1's then brings back the player's.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const ProgramRun removed = run({"--game", "game", "remove", QString::number(all[i].id)});
        EXPECT_EQ(removed.exitCode, 0) << removed.out.toStdString() << removed.err.toStdString();
    }
    EXPECT_EQ(gameTree(), before);
    // Once every original is back in its place, no backup copy may remain.
    EXPECT_EQ(backups(), QStringList{});
}

} // namespace
} // namespace jk::test

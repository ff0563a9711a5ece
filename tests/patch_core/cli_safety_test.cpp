// tavrin-cli run as the real program on worlds that once lost patches:
// names given as raw bytes, links between the stores, a game key without a
// folder, a trash that cannot be had, names that break a line.

#include "cli_environment.h"
#include "platform/files.h"
#include "support/gob_builder.h"
#include "support/lock_holder.h"
#include "support/program_run.h"
#include "support/scoped_mount.h"
#include "support/stub_program.h"
#include "support/temp_tree.h"
#include "world.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace jk::test;

namespace {

class CliSafety : public ::testing::Test {
protected:
    QProcessEnvironment environment() const { return cliEnvironment(tree); }
    // Started from a folder of its own, which must stay empty.
    ProgramRun cliBytes(const QList<QByteArray> &args) const
    {
        return runProgramBytes(TAVRIN_CLI, QList<QByteArray>{"--game", QFile::encodeName(game)} + args, cwd,
                               environment());
    }
    ProgramRun cli(const QStringList &args) const
    {
        return runProgram(TAVRIN_CLI, QStringList{"--game", game} + args, cwd, environment());
    }
    QByteArray gobNamed(const QByteArray &entry) const { return GobBuilder().add(entry, "x").build(); }

    TempTree tree;
    QString game = tree.mkdir("game");
    QString cwd = tree.mkdir("cwd");
};

TEST_F(CliSafety, NamesGivenAsBytesReachExactlyThatFile)
{
    tree.mkdir("game/Tavrin/active");
    // Two Latin-1 names and the UTF-8 name a lossy decoding would make of either.
    const QByteArray acute = "caf\xe9.gob", grave = "caf\xe8.gob", stand = "caf\xef\xbf\xbd.gob";
    for (const QByteArray &name : {acute, grave, stand})
        tree.writeRaw("game/Tavrin/" + name, gobNamed(name + ".mat"));

    const ProgramRun toggled = cliBytes({"toggle", grave});
    EXPECT_EQ(toggled.exitCode, 0) << toggled.errBytes.constData();
    EXPECT_TRUE(tree.existsRaw("game/Tavrin/active/" + grave));

    const ProgramRun deleted = cliBytes({"delete", "--yes", acute});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.errBytes.constData();
    EXPECT_EQ(tree.listRaw("game/Tavrin"), (QList<QByteArray>{"active", stand}));
    EXPECT_EQ(tree.listRaw("data/Trash/files"), QList<QByteArray>{acute});

    // A name that fits none is said with the bytes given.
    const ProgramRun none = cliBytes({"delete", "--yes", "caf\xe0.gob"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.errBytes.startsWith("No patch named caf\xe0.gob.\n")) << none.errBytes.constData();
    EXPECT_EQ(tree.listRaw("game/Tavrin"), (QList<QByteArray>{"active", stand}));
}

TEST_F(CliSafety, FileArgumentsOfEveryCommandKeepTheirBytes)
{
    const QByteArray otherGame = QFile::encodeName(tree.root()) + "g\xe9me";
    const QByteArray source = tree.writeRaw("in\xe9.txt", "level data");
    const QByteArray archive = QFile::encodeName(tree.root()) + "out\xe9.gob";
    const ProgramRun pack = runProgramBytes(TAVRIN_CLI, {"pack", archive, source}, cwd, environment());
    ASSERT_EQ(pack.exitCode, 0) << pack.errBytes.constData();
    EXPECT_EQ(tree.listRaw(), (QList<QByteArray>{"cwd", "game", "in\xe9.txt", "out\xe9.gob"}));
    // The Latin-1 name becomes the entry it meant, in the archive's code page.
    const ProgramRun show = runProgramBytes(TAVRIN_CLI, {"show", archive}, cwd, environment());
    EXPECT_TRUE(show.out.endsWith(QString::fromUtf8("File\tin\xc3\xa9.txt\n"))) << show.out.toStdString();

    ASSERT_EQ(::mkdir(otherGame.constData(), 0755), 0);
    const ProgramRun import = runProgramBytes(TAVRIN_CLI, {"--game", otherGame, "import", archive}, cwd, environment());
    EXPECT_EQ(import.exitCode, 0) << import.errBytes.constData();
    // The name as its bytes, readably escaped.
    EXPECT_EQ(import.outBytes, "imported\tout\\xe9.gob\n");
    EXPECT_TRUE(tree.existsRaw("g\xe9me/Tavrin/out\xe9.gob"));
    EXPECT_TRUE(tree.list("cwd").isEmpty());
}

TEST_F(CliSafety, CaptionsFromNamesThatAreNotUtf8ShowTheirBytes)
{
    tree.mkdir("game/Tavrin/active");
    // Two that a stand-in character would show alike, clashing; one that cannot be read.
    tree.writeRaw("game/Tavrin/caf\xe9.gob", gobNamed("x.mat"));
    tree.writeRaw("game/Tavrin/caf\xe8.gob", gobNamed("x.mat"));
    tree.writeRaw("game/Tavrin/d\xe9.gob", GobBuilder::tooShort());
    const auto sortedLines = [](const ProgramRun &run) {
        QList<QByteArray> lines = run.outBytes.split('\n');
        std::sort(lines.begin(), lines.end());
        return lines;
    };

    const ProgramRun scan = cliBytes({"scan"});
    EXPECT_EQ(scan.exitCode, 1); // the damaged one is said
    EXPECT_EQ(sortedLines(scan), (QList<QByteArray>{"", "0\tcaf\\xe8\tUnknown\tcaf\\xe9",
                                                    "0\tcaf\\xe9\tUnknown\tcaf\\xe8", "0\td\\xe9.gob\tDamaged\t"}));

    // The caption as shown, or by its bytes, names that one patch.
    const ProgramRun shownName = cliBytes({"conflicts", "caf\\xe9"});
    EXPECT_EQ(shownName.outBytes, "caf\\xe8\tx.mat\n") << shownName.errBytes.constData();
    const ProgramRun byBytes = cliBytes({"toggle", "caf\xe8"});
    EXPECT_EQ(byBytes.exitCode, 0) << byBytes.errBytes.constData();
    EXPECT_EQ(tree.listRaw("game/Tavrin/active"), QList<QByteArray>{"caf\xe8.gob"});
}

TEST_F(CliSafety, ShownCaptionsNameTheirPatchWithHexDigitsInEitherCase)
{
    tree.mkdir("game/Tavrin/active");
    tree.writeRaw("game/Tavrin/caf\xe9.gob", gobNamed("e.mat"));
    tree.writeRaw("game/Tavrin/caf\xe8.gob", gobNamed("f.mat"));
    // Shown "back\\xE9": a backslash of its own, which starts no escape.
    tree.writeRaw("game/Tavrin/back\\xE9.gob", gobNamed("g.mat"));
    const struct {
        QByteArray name;
        int exitCode;
    } cases[] = {
        // Only the hex digits of an escape may differ in case.
        {"caf\\xE9", 0}, {"caf\\xe8", 0}, {"back\\\\xE9", 0}, {"back\\\\xe9", 1}, {"CAF\\xe9", 1},
    };
    for (const auto &c : cases) {
        const ProgramRun run = cliBytes({"toggle", c.name});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name.constData() << ": " << run.errBytes.constData();
        if (c.exitCode)
            EXPECT_EQ(run.errBytes, "No patch named " + c.name + ".\n");
    }
    EXPECT_EQ(tree.listRaw("game/Tavrin/active"), (QList<QByteArray>{"back\\xE9.gob", "caf\xe8.gob", "caf\xe9.gob"}));
}

// A toggle that turns a clashing patch off writes its journal first; on a
// full disk nothing moves and the user is told so.
TEST_F(CliSafety, AToggleWhoseJournalDoesNotFitChangesNothing)
{
    const QString inactive = tree.mkdir("game/Tavrin");
    const ScopedMount disk(ScopedMount::Tmpfs, inactive, "size=64k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.failure();
    tree.mkdir("game/Tavrin/active");
    tree.writeRaw("game/Tavrin/active/p1.gob", gobNamed("x.mat"));
    tree.writeRaw("game/Tavrin/p3.gob", gobNamed("x.mat"));
    QFile filler(inactive + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {}
    filler.close();

    const ProgramRun toggled = cli({"toggle", "p3.gob"});
    EXPECT_EQ(toggled.exitCode, 1);
    EXPECT_EQ(toggled.err, "Cannot write file " + inactive
                               + "/.switch-journal: No space left on device. p3.gob was not turned on; the stores "
                                 "hold the patches they held before.\n");
    EXPECT_EQ(tree.list("game/Tavrin/active"), QStringList{"p1.gob"});
    EXPECT_TRUE(tree.exists("game/Tavrin/p3.gob"));
    // What the failed write left is no journal to finish.
    const ProgramRun scan = cli({"scan"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_EQ(scan.err, "");
}

TEST_F(CliSafety, TheGameStartsFromAFolderNamedByBytes)
{
    const QByteArray folder = QFile::encodeName(tree.root()) + "caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    tree.writeRaw("caf\xe9/jk.exe", "MZ");
    const StubProgram wine(tree, "bin/wine");
    QProcessEnvironment env = environment();
    env.insert("WINE", wine.program());

    const ProgramRun run = runProgramBytes(TAVRIN_CLI, {"--game", folder, "launch"}, cwd, env);

    EXPECT_EQ(run.exitCode, 0) << run.errBytes.constData();
    const QString game = jk::files::fromNativePath(folder);
    EXPECT_EQ(wine.waitForRun(), (QStringList{game, game + "/jk.exe", "-path", "Tavrin\\active\\"}));
}

TEST_F(CliSafety, TwinsAreNamedByTheirPaths)
{
    // What a move killed between its link and its unlink leaves.
    writePatch(tree, named(0, "W", {"w.mat"}), "game/");
    writePatch(tree, named(1, "W", {"w.mat"}), "game/");
    const ProgramRun twins = cli({"toggle", "W"});
    EXPECT_EQ(twins.exitCode, 1);
    EXPECT_EQ(twins.err, "W names more than one patch: Tavrin/active/W.gob, Tavrin/W.gob.\n");
    // Either path names one of them; a toggle of either completes the move
    // one way or the other, and the rows are the one patch left, not two.
    const struct {
        const char *path;
        QStringList inactive, active;
        QString rows;
    } cases[] = {
        {"Tavrin/W.gob", {"active"}, {"W.gob"}, "1\tW\tLevel\t\n"},
        {"Tavrin/active/W.gob", {"W.gob", "active"}, {}, "0\tW\tLevel\t\n"},
    };
    for (const auto &c : cases) {
        writePatch(tree, named(0, "W", {"w.mat"}), "game/");
        writePatch(tree, named(1, "W", {"w.mat"}), "game/");
        const ProgramRun one = cli({"toggle", c.path});
        EXPECT_EQ(one.exitCode, 0) << c.path << one.err.toStdString();
        // Turning the inactive twin on switched the other off first, under a
        // journal that stays, empty, for the next such toggle.
        QStringList inactive = tree.list("game/Tavrin");
        if (inactive.removeAll(".switch-journal"))
            EXPECT_EQ(tree.read("game/Tavrin/.switch-journal"), "") << c.path;
        EXPECT_EQ(inactive, c.inactive) << c.path;
        EXPECT_EQ(tree.list("game/Tavrin/active"), c.active) << c.path;
        EXPECT_EQ(one.out, c.rows) << c.path;
        EXPECT_EQ(one.err, "") << c.path;
    }
}

TEST_F(CliSafety, ACommandWaitingForAStoppedHolderOfTheStoresSaysWhatItWaitsFor)
{
    writePatch(tree, named(0, "W", {"w.mat"}), "game/");
    tree.mkdir("game/Tavrin/active");
    // Another process took the stores' lock and was stopped (kill -STOP).
    StoppedLockHolder holder(tree.path("game/Tavrin"), ".tavrin.lock");
    ASSERT_TRUE(holder.stopped());
    const HeldRun held = runWhileHeld(holder, TAVRIN_CLI, {"--game", game, "toggle", "W"}, cwd, environment());
    EXPECT_TRUE(holder.finish());
    const QString stores = QFileInfo(tree.path("game/Tavrin")).canonicalFilePath();
    EXPECT_EQ(held.saidWhileHeld,
              QString("Waiting for the lock on %1, held by process %2...\n").arg(stores).arg(holder.pid()));
    EXPECT_TRUE(held.runningWhenSaid);
    // Said once; then the command waited, and did its work once the lock was free.
    EXPECT_EQ(held.run.exitCode, 0) << held.run.err.toStdString();
    EXPECT_EQ(held.run.err, held.saidWhileHeld);
    EXPECT_EQ(held.run.out, "1\tW\tLevel\t\n");
    EXPECT_EQ(tree.list("game/Tavrin/active"), QStringList{"W.gob"});
}

TEST_F(CliSafety, StoresThatAreOneFolderAreRefused)
{
    writePatch(tree, named(0, "Alpha", {"a.mat"}), "game/");
    writePatch(tree, named(0, "Beta", {"A.MAT"}), "game/");
    ASSERT_TRUE(QFile::link(".", tree.path("game/Tavrin/active")));
    for (const QStringList &args : {QStringList{"scan"}, QStringList{"toggle", "Alpha"}}) {
        const ProgramRun run = cli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "The active store " + game + "/Tavrin/active/ is the inactive store " + game + "/Tavrin/.\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(tree.list("game/Tavrin"), (QStringList{"Alpha.gob", "Beta.gob", "active"}));
}

TEST_F(CliSafety, AGameKeyWithoutAFolderCreatesNothing)
{
    const struct {
        QByteArray value; // the "Install Path" line of system.reg, none when empty
        QString why;
    } cases[] = {
        {"", "the game's registry key has no \"Install Path\", or an empty one"},
        {"\"Install Path\"=\"\"\n", "the game's registry key has no \"Install Path\", or an empty one"},
        {"\"Install Path\"=\"" + QFile::encodeName(tree.path("gone")) + "\"\n",
         "the game folder " + tree.path("gone/") + " does not exist (\"Install Path\" of the game's registry key)"},
    };
    for (const auto &c : cases) {
        tree.write("wine/system.reg",
                   "WINE REGISTRY Version 2\n\n"
                   "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1602012345\n"
                       + c.value);
        const ProgramRun run = runProgram(TAVRIN_CLI, QStringList{"scan"}, cwd, environment());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "The game folder was not found: " + c.why + "; name it with --game DIR.\n");
        EXPECT_TRUE(tree.list("cwd").isEmpty()) << c.value.constData();
    }
}

TEST_F(CliSafety, ACommandsOwnResultDecidesItsStatus)
{
    writePatch(tree, named(0, "Fine", {"a.mat"}), "game/");
    const QString bad = tree.write("game/Tavrin/active/bad.gob", GobBuilder::tooShort());
    const QString damaged = "Cannot read file " + bad + ": the archive is damaged.\n";
    const QString download = tree.write("dl/New.gob", gobNamed("n.mat"));
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"toggle", "Fine"}, 0},
        {{"import", download}, 0},
        {{"delete", "--yes", "New.gob"}, 0},
        {{"scan"}, 1}, // what a scan answers for includes the damaged archive
    };
    for (const auto &c : cases) {
        const ProgramRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(damaged)) << run.err.toStdString();
    }
    EXPECT_TRUE(tree.exists("game/Tavrin/active/Fine.gob"));
}

TEST_F(CliSafety, ARefusedImportDoesNotStopTheOthers)
{
    const QString first = tree.write("dl/first.gob", gobNamed("f.mat"));
    const QString named = tree.write("dl/active", gobNamed("n.mat"));
    const QString last = tree.write("dl/last.gob", gobNamed("l.mat"));
    const ProgramRun run = cli({"import", first, named, last});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot import " + named + ": not a GOB patch, the name does not end in .gob.\n");
    EXPECT_EQ(tree.list("game/Tavrin"), (QStringList{"active", "first.gob", "last.gob"}));
    EXPECT_TRUE(tree.list("game/Tavrin/active").isEmpty());
}

TEST_F(CliSafety, ADanglingLinkIsListedAndCanBeDeleted)
{
    tree.mkdir("game/Tavrin/active");
    ASSERT_TRUE(QFile::link("moved-away.gob", tree.path("game/Tavrin/y.gob")));
    const ProgramRun scan = cli({"scan"});
    EXPECT_EQ(scan.exitCode, 1);
    EXPECT_EQ(scan.out, "0\ty.gob\tBroken link\t\n");
    EXPECT_EQ(scan.err, "Cannot open file " + game + "/Tavrin/y.gob: No such file or directory.\n");
    const ProgramRun removed = cli({"delete", "--yes", "y.gob"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(removed.out, "");
    EXPECT_EQ(removed.err, scan.err); // from the scan before, not after
    EXPECT_FALSE(QFileInfo(tree.path("game/Tavrin/y.gob")).isSymLink());
}

TEST_F(CliSafety, NoTrashMeansNoDeletionUnlessPermanent)
{
    writePatch(tree, named(0, "Keep", {"k.mat"}), "game/");
    tree.write("data", "a file where the data folder would be");
    const QString path = game + "/Tavrin/Keep.gob";
    const ProgramRun refused = cli({"delete", "--yes", "Keep"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Cannot move file " + path + " to the trash: cannot make the trash folder "
                               + tree.path("data/Trash") + ": Not a directory; delete it for good with --permanent.\n");
    EXPECT_EQ(refused.out, "0\tKeep\tLevel\t\n");
    EXPECT_TRUE(tree.exists("game/Tavrin/Keep.gob"));
    EXPECT_TRUE(tree.list("cwd").isEmpty());

    const ProgramRun forGood = cli({"delete", "--yes", "--permanent", "Keep"});
    EXPECT_EQ(forGood.exitCode, 0) << forGood.err.toStdString();
    EXPECT_FALSE(tree.exists("game/Tavrin/Keep.gob"));
    EXPECT_EQ(cli({"delete", "--sure", "Keep"}).exitCode, 2);
}

TEST_F(CliSafety, NamesInMessagesCannotDriveTheTerminal)
{
    // ESC ] retitles a terminal, ESC [2J clears it, CR LF starts a line of
    // its own, U+009B is a CSI in one character; a Latin-1 byte and a
    // backslash are no controls and go out as they are.
    const QByteArray odd = "x\x1b]0;owned\x07\x1b[2J\r\nfake \xe9\\\xc2\x9bH";
    const QByteArray shown = "x\\x1b]0;owned\\x07\\x1b[2J\\r\\nfake \xe9\\\\xc2\\x9bH";
    tree.mkdir("game/Tavrin/active");
    tree.writeRaw("game/Tavrin/active/" + odd + ".gob", GobBuilder::tooShort());
    const QByteArray damaged =
        "Cannot read file " + QFile::encodeName(game) + "/Tavrin/active/" + shown + ".gob: the archive is damaged.\n";
    const struct {
        QList<QByteArray> args;
        QByteArray err;
    } cases[] = {
        {{"scan"}, damaged},
        {{"toggle", odd + "2"}, damaged + "No patch named " + shown + "2.\n"},
    };
    for (const auto &c : cases) {
        const ProgramRun run = cliBytes(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args.first().constData();
        EXPECT_EQ(run.errBytes, c.err) << c.args.first().constData();
    }
}

TEST_F(CliSafety, ScanRowsStayOneLineEach)
{
    tree.mkdir("game/Tavrin/active");
    tree.writeRaw("game/Tavrin/two\nlines.gob", gobNamed("a.mat"));
    tree.writeRaw("game/Tavrin/tab\there.gob", gobNamed("b.mat"));
    tree.writeRaw("game/Tavrin/back\\slash\x01.gob", gobNamed("c.mat"));
    // U+009B is a CSI of one character to some terminals.
    tree.writeRaw("game/Tavrin/csi\xc2\x9bK.gob", gobNamed("e.mat"));
    writePatch(tree, {0, "typed.gob", {"d.mat"}, "Name=Typed\r\nType=Skin\tLevel\r\n"}, "game/");
    const ProgramRun scan = cli({"scan"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    EXPECT_EQ(scan.out,
              "0\tback\\\\slash\\x01\tUnknown\t\n"
              "0\tcsi\\xc2\\x9bK\tUnknown\t\n"
              "0\ttab\\there\tUnknown\t\n"
              "0\ttwo\\nlines\tUnknown\t\n"
              "0\tTyped\tSkin\\tLevel\t\n");
}

TEST_F(CliSafety, ShowRowsStayOneLineEach)
{
    // Entry names and a patchinfo.txt that, written raw, would clear the
    // screen, retitle the window or fake rows; a backslash and a letter of
    // the archive's code page.
    const QString gob = tree.path("odd.gob");
    GobBuilder()
        .info("Name=Es\x1b]0;owned\x07\r\nType=Skin\tLevel\r\n")
        .add("a\x1b[2J.mat")
        .add("b\rFile\tfake.mat")
        .add("c\nFile\tfake.mat")
        .add("mat\\d\xe9.mat")
        .writeTo(gob);
    const ProgramRun show = runProgram(TAVRIN_CLI, {"show", gob}, cwd, environment());
    EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_EQ(show.out, QString::fromUtf8("Name\tEs\\x1b]0;owned\\x07\n"
                                          "Property\tFile Name=odd.gob\n"
                                          "Property\tName=Es\\x1b]0;owned\\x07\n"
                                          "Property\tType=Skin\\tLevel\n"
                                          "File\ta\\x1b[2J.mat\n"
                                          "File\tb\\rFile\\tfake.mat\n"
                                          "File\tc\\nFile\\tfake.mat\n"
                                          "File\tmat\\\\d\xc3\xa9.mat\n"));
}

} // namespace

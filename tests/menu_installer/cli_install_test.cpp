// velmora-cli install run as a program.

#include "installer_fixture.h"

#include "menu/core/settings.h"
#include "support/program_run.h"
#include "support/scoped_env.h"
#include "support/zip_builder.h"

#include <QFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::test {
namespace {

using CliRun = ProgramRun;

class CliInstallTest : public InstallerTest {
protected:
    // Starts the program in the tree's root with the registry variable pointing into the tree, so
    // the settings it reads are those a test saved there and not the user's own.
    CliRun run(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JK_ADDONS_REGISTRY", tree.path("registry"));
        return runProgram(QStringLiteral(VELMORA_CLI), args, tree.root(), env);
    }
};

TEST_F(CliInstallTest, PrintsEveryMessageInTheWindowsOrder)
{
    const QString a = tree.write("cd/LEVELS/MULTI/A.GOB", "a");
    tree.write("cd/LEVELS/MULTI/A.TXT", "about a");
    tree.write("cd/LEVELS/MULTI/B.GOB", "b");
    const QString c = tree.write("cd/LEVELS/MULTI/C.GOB", "c");
    // The arguments come as C, then A, and in another letter case, yet the messages run A, then C:
    // names match regardless of case and the work follows the folder's order. B.GOB is not named
    // and stays out. A.TXT comes along with its GOB without a message of its own.
    const CliRun named = run({"--game", game(), "install", tree.path("cd/LEVELS/MULTI"), "c.gob", "A.GOB"});
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(named.out, "message\t" + a + " -> " + game("EPISODE/") + "\nmessage\t" + c + " -> " + game("EPISODE/")
                             + "\nmessage\tInstallierung abgeschlossen!\n");
    EXPECT_EQ(allBelow("game"), (QStringList{"EPISODE", "EPISODE/A.GOB", "EPISODE/A.TXT", "EPISODE/C.GOB"}));

    tree.write("cd/SKINS/ROBE.ZIP", buildZip({ZipEntry::file("../up.txt", "x"), ZipEntry::file("robe.mat", "r")}));
    tree.write("cd/SKINS/EMPTY.ZIP", buildZip({}));
    // EMPTY.ZIP is reached before ROBE.ZIP, so its message stands first. The empty archive and the
    // refused entry make the two failures, which set status 1 although the run goes through to its
    // closing message.
    const CliRun all = run({"--game", game(), "install", tree.path("cd/SKINS")});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.err, "Not everything was installed: 2 failure(s), each in a message above\n");
    EXPECT_EQ(all.out,
              QStringLiteral("message\tFehler: keine Dateien in der ZIP Datei.\n"
                             "message\tError Msg from DLL: ../up.txt: refused, path leaves the folder (\"..\")\n"
                             "message\tInstallierung abgeschlossen!\n"));
    // A refused entry does not cost the archive its other files: robe.mat still lands in the
    // folder named after the ZIP.
    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "r");
}

TEST_F(CliInstallTest, GameFolderComesFromTheSettingsWhenNotGiven)
{
    tree.write("cd/LEVELS/MULTI/A.GOB", "a");
    // A game folder that was never chosen is reported as a message row on standard output, unlike
    // the missing folder given with --game, which is an error on standard error.
    const CliRun unset = run({"install", tree.path("cd/LEVELS/MULTI")});
    EXPECT_EQ(unset.exitCode, 1);
    EXPECT_EQ(unset.out,
              QString::fromUtf8("message\tWählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus.\n"));

    {
        // SaveSettings runs inside the test process, so it needs the variable too, with the same
        // value that run() hands to the program. Otherwise the two would use different settings.
        ScopedEnv registry("JK_ADDONS_REGISTRY", tree.path("registry"));
        menu::Settings settings;
        settings.GamePath = game();
        menu::SaveSettings(settings);
    }
    const CliRun set = run({"install", tree.path("cd/LEVELS/MULTI")});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(tree.exists("game/EPISODE/A.GOB"));
}

TEST_F(CliInstallTest, ErrorsEndTheRunOnStandardError)
{
    tree.write("cd/LEVELS/MULTI/A.GOB", "a");
    const CliRun noGame = run({"--game", tree.path("nogame/"), "install", tree.path("cd/LEVELS/MULTI")});
    EXPECT_EQ(noGame.exitCode, 1);
    EXPECT_EQ(noGame.out, "");
    EXPECT_EQ(noGame.err, "Das Jedi Knight Verzeichnis " + tree.path("nogame/") + " existiert nicht.\n");

    // One unknown name fails the run before anything is placed: not even EPISODE/ is made.
    const CliRun unknown = run({"--game", game(), "install", tree.path("cd/LEVELS/MULTI"), "NONE.GOB"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("NONE.GOB")) << unknown.err.toStdString();
    EXPECT_FALSE(tree.exists("game/EPISODE"));

    // Status 2 marks a wrong command line, here --game given to list, as opposed to 1 for a run
    // that failed.
    EXPECT_EQ(run({"--game", game(), "list", tree.path("cd")}).exitCode, 2);
}

TEST_F(CliInstallTest, MessagesNameFilesByTheirBytes)
{
    // A GOB named in Latin-1, in a game folder named so too: every message
    // and error carries the names' own bytes, as the disk has them.
    const QString made = tree.write("cd/LEVELS/MULTI/made.gob", "a");
    const QByteArray cd = QFile::encodeName(tree.path("cd/LEVELS/MULTI"));
    // The byte c9 followed by N is not valid UTF-8, so the name cannot be written through a
    // QString. The file is made under a plain name and then renamed by its bytes.
    ASSERT_EQ(std::rename(QFile::encodeName(made).constData(), (cd + "/AR\xc9NA.GOB").constData()), 0);
    QByteArray game = QFile::encodeName(tree.root());
    game += game.endsWith('/') ? "g\xe9" : "/g\xe9";
    ASSERT_EQ(::mkdir(game.constData(), 0755), 0);
    // Hides the fixture's run() within this test: the arguments go over as bytes, since a trip
    // through QString would lose the Latin-1 ones.
    const auto run = [&](const QList<QByteArray> &args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JK_ADDONS_REGISTRY", tree.path("registry"));
        return runProgramBytes(QStringLiteral(VELMORA_CLI), QList<QByteArray>{"--game", game} + args, tree.root(), env);
    };
    const ProgramRun installed = run({"install", cd, "AR\xc9NA.GOB"});
    EXPECT_EQ(installed.exitCode, 0) << installed.errBytes.constData();
    EXPECT_EQ(installed.outBytes,
              "message\t" + cd + "/AR\xc9NA.GOB -> " + game + "/EPISODE/\nmessage\tInstallierung abgeschlossen!\n");

    // This name differs from the real one in a single byte, c8 for c9. Decoded as UTF-8, both
    // would turn into the same replacement character, so only a comparison of bytes can tell them
    // apart and name the right one.
    const ProgramRun unknown = run({"install", cd, "AR\xc8NA.GOB"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.errBytes, "Not listed in " + cd + ": AR\xc8NA.GOB\n");

    // The file held one byte, so cutting it to none is enough to make it differ from what was
    // installed.
    ASSERT_EQ(::truncate((game + "/EPISODE/AR\xc9NA.GOB").constData(), 0), 0); // the player changed it
    // The first install into a fresh game folder has the number 1. As its file is kept, the status
    // is 1 and no closing message follows.
    const ProgramRun removed = run({"remove", "1"});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_EQ(removed.outBytes,
              "message\t" + game + "/EPISODE/AR\xc9NA.GOB wurde nach der Installierung ver\xc3\xa4ndert und bleibt "
                                    "erhalten.\n");
}

TEST_F(CliInstallTest, ControlCharactersInMessagesAreEscaped)
{
    // A name that, written raw, would clear the screen and fake a row of its own.
    const QString odd = QStringLiteral("E\x1b[2J\r\nmessage\tfake.GOB");
    // The form expected in the output: each control character becomes a visible escape, so the
    // name stays within one line and one column.
    const QString shown = QStringLiteral("E\\x1b[2J\\r\\nmessage\\tfake.GOB");
    tree.write("cd/LEVELS/MULTI/" + odd, "a");
    const QString oddZip = QStringLiteral("R\x1b[2J\r\nmessage\tx.ZIP");
    tree.write("cd/SKINS/" + oddZip, "no archive");

    const CliRun gob = run({"--game", game(), "install", tree.path("cd/LEVELS/MULTI")});
    EXPECT_EQ(gob.exitCode, 0) << gob.err.toStdString();
    EXPECT_EQ(gob.out, "message\t" + tree.path("cd/LEVELS/MULTI/") + shown + " -> " + game("EPISODE/")
                           + "\nmessage\tInstallierung abgeschlossen!\n");
    // Escaping touches the output alone; on the disk the file keeps its raw name.
    ASSERT_TRUE(tree.exists("game/EPISODE/" + odd));

    // The file is no archive, so two messages appear: the reader's error, with the escaped name in
    // it, and then the note that no files were found.
    const CliRun zip = run({"--game", game(), "install", tree.path("cd/SKINS")});
    EXPECT_EQ(zip.exitCode, 1);
    EXPECT_EQ(zip.out, "message\tError Msg from DLL: " + tree.path("cd/SKINS/")
                           + "R\\x1b[2J\\r\\nmessage\\tx.ZIP: Unrecognized archive format\n"
                             "message\tFehler: keine Dateien in der ZIP Datei.\n"
                             "message\tInstallierung abgeschlossen!\n");

    // The player changed it: the removal's note names it, escaped as well.
    tree.write("game/EPISODE/" + odd, "changed");
    // The GOB was installed first and so is number 1, whatever the failed ZIP run did after it.
    const CliRun removed = run({"--game", game(), "remove", "1"});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_EQ(removed.out, "message\t" + game("EPISODE/") + shown
                               + QString::fromUtf8(" wurde nach der Installierung verändert und bleibt erhalten.\n"));
}

} // namespace
} // namespace jk::test

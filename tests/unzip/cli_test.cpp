// velmora-cli run as a program, in a folder without an engine of its own.

#include "unzip_fixture.h"

#include "support/program_run.h"

namespace jk::test {
namespace {

using CliRun = ProgramRun;

CliRun runCli(const QStringList &args, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LANG"); // the engine may not depend on the user's locale
    env.remove("LC_ALL");
    return runProgram(QStringLiteral(VELMORA_CLI), args, folder, env);
}

TEST_F(UnzipTest, CliUnzipExtractsWhatItMayAndPrintsEachRefusal)
{
    // Byte 0x84 is ä in the DOS code page, and the entry has no UTF-8 flag, so the name must be
    // decoded from DOS. The refused entry stands in the middle to show that the one after it is
    // still extracted.
    const QString archive = writeArchive(
        {ZipEntry::file("\x84.txt", "dos"), ZipEntry::file("../up.txt", "x"), ZipEntry::file("maps/a.jkl", "a")});
    const CliRun run = runCli({"unzip", archive, tree.path("game/new")}, tree.root());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error Msg from DLL: ../up.txt: refused, path leaves the folder (\"..\")\n");
    EXPECT_EQ(tree.read(QString::fromUtf8("game/new/ä.txt")), "dos");
    EXPECT_EQ(tree.read("game/new/maps/a.jkl"), "a");
    // From game/new, "../up.txt" would land here.
    EXPECT_FALSE(tree.exists("game/up.txt"));

    // Both files of the first run are in place now, hence the count of 2; the refused entry is not
    // part of it.
    const CliRun again = runCli({"unzip", archive, tree.path("game/new")}, tree.root());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("Error Msg from DLL: 2 files already exist and were kept: "))
        << again.err.toStdString();

    // Files kept from before are not the archive's, so the second run fails, as an install does.
    const QString clean = writeArchive({ZipEntry::file("b.txt", "b")}, "cd/clean.zip");
    EXPECT_EQ(runCli({"unzip", clean, tree.path("game/new")}, tree.root()).exitCode, 0);
    const CliRun kept = runCli({"unzip", clean, tree.path("game/new")}, tree.root());
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(kept.err, "Error Msg from DLL: 1 file already exists and was kept: b.txt\n");
}

TEST_F(UnzipTest, CliUnzipIntoAFolderNamedInBytesThatAreNotUtf8)
{
    const QString archive = writeArchive({ZipEntry::file("maps/a.jkl", "a")});
    // The folder given, and the one a lossy decoding of it would name.
    const QByteArray root = QFile::encodeName(tree.root());
    // A lone 0xE9 is not valid UTF-8. The first case has it in the last folder of the path, the
    // second in a parent that must be created on the way.
    for (const QByteArray &dest : {QByteArray("dest\xe9"), QByteArray("deep\xe9/er")}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const CliRun run =
            runProgramBytes(QStringLiteral(VELMORA_CLI), {"unzip", QFile::encodeName(archive), root + dest}, {}, env);
        EXPECT_EQ(run.exitCode, 0) << run.errBytes.constData();
        EXPECT_EQ(tree.readRaw(dest + "/maps/a.jkl"), "a") << dest.constData();
    }
    // EF BF BD is U+FFFD in UTF-8, the character a lossy decoding puts in place of a bad byte. A
    // folder of that name would mean the path went through such a decoding.
    EXPECT_FALSE(tree.existsRaw("dest\xef\xbf\xbd"));
    EXPECT_FALSE(tree.existsRaw("deep\xef\xbf\xbd"));
}

TEST_F(UnzipTest, CliEntriesPrintsTheCountThenTheNames)
{
    // The last name is written as two literals because b and e are hex digits, which the escape
    // \x9a would otherwise swallow. The byte is Ü in the DOS code page.
    const QString archive = writeArchive({ZipEntry::folder("maps"), ZipEntry::file("maps/a.jkl", "a"),
                                          ZipEntry::file("\x9a"
                                                         "ber.txt",
                                                         "u")});
    const CliRun run = runCli({"entries", archive}, tree.root());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QString::fromUtf8("3\nmaps/\nmaps/a.jkl\nÜber.txt\n"));

    // An unreadable archive still prints its count, 0, to standard output; the reason goes to
    // standard error.
    const CliRun bad = runCli({"entries", tree.write("cd/bad.zip", "garbage")}, tree.root());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, "0\n");
    EXPECT_TRUE(bad.err.startsWith("Error Msg from DLL: " + tree.path("cd/bad.zip") + ": ")) << bad.err.toStdString();

    // Without a destination the command line itself is wrong, which has its own status, 2, apart
    // from the 1 of a failed run.
    EXPECT_EQ(runCli({"unzip", archive}, tree.root()).exitCode, 2);
}

} // namespace
} // namespace jk::test

/*
 * Runs the built command-line program as a child process and compares its exit code, standard
 * output and standard error. The list command prints a mask line, a description line and then one
 * tab-separated row per file with name, size and time. Folders are built first in a temporary
 * tree, with raw system calls where a name is not valid UTF-8 or a FIFO is needed.
 */
#include "support/iso_builder.h"
#include "support/program_run.h"
#include "support/temp_tree.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

jk::test::ProgramRun velmoraCli(const QStringList &args)
{
    // VELMORA_CLI has to be a macro that expands to a string literal, because QStringLiteral takes
    // nothing else.
    return jk::test::runProgram(QStringLiteral(VELMORA_CLI), args);
}

TEST(VelmoraCliList, PrintsMaskDescriptionAndRowsInNameOrder)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/LEVELS/MULTI/Multi.ger"), "Mehrspieler");
    tree.write(QStringLiteral("cd/LEVELS/MULTI/zeta.GOB"), QByteArray(1234567, 'z'));
    const QString alpha = tree.write(QStringLiteral("cd/LEVELS/MULTI/Alpha.gob"), "ab");
    tree.write(QStringLiteral("cd/LEVELS/MULTI/other.zip"), "z");
    QFile file(alpha);
    // setFileTime needs an open file. The time is local, so the row matches only if the program
    // prints local time as well.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(14, 3, 7)), QFileDevice::FileModificationTime));
    file.close();

    const jk::test::ProgramRun run = velmoraCli({QStringLiteral("list"), tree.path(QStringLiteral("cd/LEVELS/MULTI"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Skipping empty parts removes the one after the final line feed. A line with an empty
    // description would survive, because it still has its label and tab.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("mask\t*.GOB"));
    EXPECT_EQ(lines[1], QStringLiteral("description\tMulti.ger"));
    // Seconds round down to even, as the listing keeps them.
    EXPECT_EQ(lines[2], QStringLiteral("Alpha.gob\t2\t2026-12-15 14:03:06"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("zeta.GOB\t1234567\t"))) << lines[3].toStdString();
}

TEST(VelmoraCliList, NamesThatWouldBreakARowAreEscaped)
{
    jk::test::TempTree tree;
    tree.mkdir(QStringLiteral("raw"));
    // A CD folder whose own name is Latin-1 too: named by its bytes.
    const QByteArray cd = "raw/cd\xe9";
    // ::mkdir takes the bytes as they are, and e9 alone is not valid UTF-8, so a QString might not
    // carry it unchanged. It makes one level at a time, which is why raw comes first and LEVELS
    // last. The name is appended directly, so root() must end in a slash.
    ASSERT_EQ(::mkdir(QFile::encodeName(tree.root()).append(cd).constData(), 0755), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(tree.root()).append(cd + "/LEVELS").constData(), 0755), 0);
    for (const QByteArray &name : {QByteArray("two\nlines.gob"), QByteArray("tab\there.gob"),
                                   QByteArray("back\\slash.gob"), QByteArray("caf\xe9.gob")})
        tree.writeRaw(cd + "/LEVELS/" + name, "x");
    const jk::test::ProgramRun run = jk::test::runProgramBytes(
        QStringLiteral(VELMORA_CLI), {"list", QFile::encodeName(tree.root()) + cd + "/LEVELS"});
    EXPECT_EQ(run.exitCode, 0) << run.errBytes.constData();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    QStringList names;
    // Cutting at the first tab works only because tabs in names are escaped: an unescaped one
    // would leave just "tab" of that name.
    for (const QString &line : lines.mid(2))
        names << line.section(u'\t', 0, 0);
    names.sort();
    // In the output one backslash is written as two, so an escaped line feed cannot be mistaken
    // for a name that contains a backslash and an n.
    EXPECT_EQ(names, (QStringList{"back\\\\slash.gob", "caf\\xe9.gob", "tab\\there.gob", "two\\nlines.gob"}));
}

TEST(VelmoraCliList, FailuresGoToStandardError)
{
    jk::test::TempTree tree;
    tree.mkdir(QStringLiteral("cd"));
    // 1 for a failure, 2 for a wrong command line.
    const struct {
        QStringList args;
        int exitCode;
        QString error;
    } cases[] = {
        {{QStringLiteral("list"), tree.path(QStringLiteral("missing"))},
         1,
         QStringLiteral("Folder not found: ") + tree.path(QStringLiteral("missing"))},
        {{QStringLiteral("list")}, 2, QStringLiteral("usage: velmora-cli list FOLDER")},
        {{QStringLiteral("frobnicate")}, 2, QStringLiteral("usage: velmora-cli unzip")},
        {{QStringLiteral("--frob")}, 2, QStringLiteral("usage: velmora-cli unzip")},
        {{}, 2, QStringLiteral("usage: velmora-cli unzip")},
    };
    for (const auto &c : cases) {
        const jk::test::ProgramRun run = velmoraCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.startsWith(c.error)) << run.err.toStdString();
    }
    // An empty folder is a success. The mask depends on the whole path, so *.ZIP also needs a
    // temporary folder whose own path lacks the word LEVEL.
    const jk::test::ProgramRun empty = velmoraCli({QStringLiteral("list"), tree.path(QStringLiteral("cd"))});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, QStringLiteral("mask\t*.ZIP\ndescription\t\n"));
}

TEST(VelmoraCliList, AFifoForADescriptionIsRefusedAloneAndTheFolderIsListed)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/LEVELS/MULTI/A.GOB"), "a");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("cd/LEVELS/MULTI/MULTI.GER"))).constData(), 0644), 0);
    // The same CD as an image: Rock Ridge keeps the FIFO a FIFO.
    const QString image = tree.path(QStringLiteral("ADDONS.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), image, jk::test::IsoNames::RockRidge);
    // The image file is used as if it were a folder, with the path inside it appended, and both
    // passes must give the same message and rows.
    for (const QString &cd : {tree.path(QStringLiteral("cd")), image}) {
        SCOPED_TRACE(cd.toStdString());
        const jk::test::ProgramRun run = velmoraCli({QStringLiteral("list"), cd + QStringLiteral("/LEVELS/MULTI")});
        // The failure shows in the exit code and on standard error, but the rows are still
        // printed, with the description field left empty.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Cannot read file " + cd + "/LEVELS/MULTI/MULTI.GER: not a regular file\n");
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("mask\t*.GOB\ndescription\t\nA.GOB\t1\t")))
            << run.out.toStdString();
    }
}

TEST(VelmoraCli, NamesInMessagesCannotDriveTheTerminal)
{
    // ESC [2J clears a terminal, CR LF starts a line of its own; a Latin-1
    // byte and a backslash are no controls and go out as they are.
    jk::test::TempTree tree;
    const QByteArray cd = QFile::encodeName(tree.root()) + "cd\x1b[2J\r\nfake\x07 \xe9\\";
    // Expected form: ESC, CR, LF and BEL become visible escapes. Unlike in the listing's rows, the
    // backslash is not doubled and the byte e9 is not escaped.
    const QByteArray shown = QFile::encodeName(tree.root()) + "cd\\x1b[2J\\r\\nfake\\x07 \xe9\\";
    for (const QByteArray &folder : {cd, cd + "/LEVELS", cd + "/LEVELS/MULTI"})
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkfifo((cd + "/LEVELS/MULTI/MULTI.GER").constData(), 0644), 0);
    const struct {
        QList<QByteArray> args;
        QByteArray err; // the start of what is said
    } cases[] = {
        {{"list", cd + "/LEVELS/MULTI"}, "Cannot read file " + shown + "/LEVELS/MULTI/MULTI.GER: not a regular file\n"},
        {{"list", cd + "/NONE"}, "Folder not found: " + shown + "/NONE\n"},
        // The engine's own message, through its text of the name.
        {{"unzip", cd + "/NONE.ZIP", cd + "/out"}, "Error Msg from DLL: " + shown.left(shown.indexOf(" \xe9"))},
    };
    for (const auto &c : cases) {
        const jk::test::ProgramRun run = jk::test::runProgramBytes(QStringLiteral(VELMORA_CLI), c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args.first().constData();
        EXPECT_TRUE(run.errBytes.startsWith(c.err)) << run.errBytes.constData();
        EXPECT_FALSE(run.errBytes.contains('\x1b') || run.errBytes.contains('\r')) << run.errBytes.constData();
    }
}

TEST(VelmoraCliList, ADescriptionOfGigabytesCostsOnlyItsHead)
{
    jk::test::TempTree tree;
    const QString giant = tree.write(QStringLiteral("cd/LEVELS/MULTI/MULTI.GER"));
    ASSERT_TRUE(QFile::resize(giant, qint64(8) << 30)); // takes no disk
    tree.write(QStringLiteral("cd/LEVELS/MULTI/A.GOB"), "a");
    const jk::test::ProgramRun run = velmoraCli({QStringLiteral("list"), tree.path(QStringLiteral("cd/LEVELS/MULTI"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("mask\t*.GOB\ndescription\tMULTI.GER\nA.GOB\t1\t")))
        << run.out.toStdString();
}

// A real allocation that fails in the program: under AddressSanitizer, any
// allocation above 1 MB then fails as memory that ran out, and the
// description's head is one.
TEST(VelmoraCliList, AnAllocationThatFailsIsReportedNotAnAbort)
{
#ifndef __SANITIZE_ADDRESS__
    // GTEST_SKIP returns from the test, so in other builds the rest is compiled but does not run.
    GTEST_SKIP() << "needs a build with AddressSanitizer to make an allocation fail";
#endif
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/LEVELS/MULTI/MULTI.GER"), QByteArray(2 << 20, 'x'));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // allocator_may_return_null makes a refused allocation return null instead of ending the
    // process, which gives the program the chance to report it. detect_leaks=0 keeps a leak report
    // from altering the exit code and the end of the error output.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QStringLiteral("detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=1"));
    const jk::test::ProgramRun run = jk::test::runProgram(
        QStringLiteral(VELMORA_CLI), {QStringLiteral("list"), tree.path(QStringLiteral("cd/LEVELS/MULTI"))}, {}, env);
    EXPECT_EQ(run.exitCode, 1);
    // After the sanitizer's own warning.
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("\nOut of memory\n"))) << run.err.toStdString();
}

TEST(VelmoraCli, HelpAndVersion)
{
    const jk::test::ProgramRun help = velmoraCli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Help that was asked for goes to standard output with exit code 0, whereas the usage text
    // after a wrong command line goes to standard error with code 2.
    EXPECT_EQ(help.err, QString());
    for (const char *word :
         {"unzip", "entries", "list", "install", "--game", "JK_ADDONS_REGISTRY", "WINEPREFIX", "WINE"})
        EXPECT_TRUE(help.out.contains(QLatin1String(word))) << word;
    const jk::test::ProgramRun version = velmoraCli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("velmora-cli "))) << version.out.toStdString();
}

} // namespace

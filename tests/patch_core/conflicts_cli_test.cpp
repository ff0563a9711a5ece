// `tavrin-cli conflicts NAME`, run as the real program on small worlds.

#include "cli_environment.h"
#include "support/gob_builder.h"
#include "support/temp_tree.h"
#include "world.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace jk::test;

namespace {

// A status of -1 means no normal exit: the program did not start, ran out of time or crashed.
struct CliResult {
    int status = -1;
    QString out, err;
};

// Adds only --game in front, so args must still carry the command word itself; this lets a test
// leave out the patch name.
CliResult conflicts(const TempTree &tree, const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(cliEnvironment(tree));
    process.setWorkingDirectory(tree.root());
    process.start(TAVRIN_CLI, QStringList{"--game", tree.path("game")} + args);
    // False also when the program failed to start. The limit of 30 seconds turns a hang into a
    // failed expectation on status.
    if (!process.waitForFinished(30000))
        return {};
    // After a crash exitCode() has no meaning, so -1 replaces it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(TavrinCliConflicts, OneLinePerSharedEntryInListAndArchiveOrder)
{
    TempTree tree;
    // Hub shares three entries with Ann and one with Zed. The accented pair, bytes E9 and C9,
    // shows that case is ignored beyond ASCII too.
    for (const SamplePatch &sample :
         {named(0, "Hub", {"cog\\b.cog", "Mat\\A.mat", "caf\xe9.mat", "own.mat"}), named(1, "Zed", {"MAT\\a.MAT"}),
          named(0, "Ann", {"COG\\B.COG", "mat\\a.mat", "CAF\xc9.MAT"}), named(0, "Solo", {"solo.mat"})})
        writePatch(tree, sample, "game/");

    CliResult hub = conflicts(tree, {"conflicts", "Hub"});
    EXPECT_EQ(hub.status, 0) << hub.err.toStdString();
    // Rows follow the list order of the other patches, then the entry order in Hub's archive, and
    // use Hub's spelling.
    EXPECT_EQ(hub.out, QString::fromUtf8("Ann\tcog\\b.cog\nAnn\tMat\\A.mat\nAnn\tcaf\xc3\xa9.mat\nZed\tMat\\A.mat\n"));
    EXPECT_EQ(hub.err, "");

    CliResult solo = conflicts(tree, {"conflicts", "Solo"});
    EXPECT_EQ(solo.status, 0) << solo.err.toStdString();
    EXPECT_EQ(solo.out, "");

    // An empty err leaves the message unchecked, as for the usage error of the last row.
    const struct {
        QStringList args;
        int status;
        QString err;
    } errors[] = {
        {{"conflicts", "Nobody"}, 1, "No patch named Nobody.\n"},
        {{"conflicts", "hu"}, 1, "No patch named hu.\n"}, // no part of a caption
        {{"conflicts"}, 2, {}},
    };
    for (const auto &c : errors) {
        CliResult run = conflicts(tree, c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        if (!c.err.isEmpty()) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

TEST(TavrinCliConflicts, EntryNamesStayOneLineEach)
{
    // An entry name can hold any byte: a line feed must not fake a row, an
    // escape must not reach the terminal.
    TempTree tree;
    // The two patches' names differ only in case, so both entries clash and reach the output.
    writePatch(tree, named(0, "Left", {"mat\\a\nFake\tb.mat", "x\x1b[2J.mat"}), "game/");
    writePatch(tree, named(0, "Right", {"MAT\\A\nfake\tB.MAT", "X\x1b[2J.MAT"}), "game/");
    CliResult run = conflicts(tree, {"conflicts", "Left"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The real tab separates the columns and the real line feed ends the row; those inside names
    // are written as \t and \n.
    EXPECT_EQ(run.out, "Right\tmat\\a\\nFake\\tb.mat\nRight\tx\\x1b[2J.mat\n");
}

TEST(TavrinCliConflicts, DamagedArchivesAreReportedAndTheRestAnswered)
{
    TempTree tree;
    writePatch(tree, named(0, "Left", {"x.mat"}), "game/");
    writePatch(tree, named(0, "Right", {"X.MAT"}), "game/");
    // The damaged file lies in the store of switched-off patches, which is read as well. Scan
    // exits with 1 for such a file; conflicts does not.
    const QString bad = tree.write("game/Tavrin/bad.gob", GobBuilder::tooShort());
    CliResult run = conflicts(tree, {"conflicts", "Left"});
    // Said, but the question asked was answered.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Right\tx.mat\n");
    EXPECT_EQ(run.err, "Cannot read file " + bad + ": the archive is damaged.\n");
}

} // namespace

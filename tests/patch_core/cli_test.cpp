// Runs the built tavrin-cli on small worlds.

#include "support/gob_builder.h"
#include "support/temp_tree.h"
#include "world.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace jk::test;

namespace {

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

CliRun runCli(const TempTree &tree, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JK_ADDONS_REGISTRY", tree.path("registry"));
    env.insert("WINEPREFIX", tree.path("wine"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(tree.root());
    process.start(TAVRIN_CLI, args);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(TavrinCli, ScanCreatesStoresSortsAndSwitchesOff)
{
    TempTree tree;
    tree.mkdir("game");
    // No stores yet: the scan creates them first and lists nothing.
    CliRun empty = runCli(tree, {"--game", tree.path("game"), "scan"});
    EXPECT_EQ(empty.status, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.out, "");
    EXPECT_TRUE(tree.exists("game/Tavrin/active"));

    for (const PatchSpec &spec : {named(1, "Zed", {"x.mat"}, "Skin"), named(1, QString::fromUtf8("\xc3\x89lan"), {"X.MAT"}),
                                  named(0, "Mid", {"y.mat"}, "")})
        writePatch(tree, spec, "game/");

    CliRun run = runCli(tree, {"--game", tree.path("game"), "scan"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // ASCII upper-casing leaves the accented letter after Z.
    EXPECT_EQ(run.out, QString::fromUtf8("0\tMid\t\t\n"
                                         "1\tZed\tSkin\t\xc3\x89lan\n"
                                         "2\t\xc3\x89lan\tLevel\tZed\n"));
    EXPECT_TRUE(tree.exists(QString::fromUtf8("game/Tavrin/\xc3\x89lan.gob")));
}

TEST(TavrinCli, ScanReportsDamagedArchivesAndListsTheRest)
{
    TempTree tree;
    writePatch(tree, named(0, "Fine", {"a.mat"}));
    const QString bad = tree.write("Tavrin/active/bad.gob", GobBuilder::tooShort());
    // Without --game and without the game's key, the current folder holds the stores.
    CliRun run = runCli(tree, {"scan"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "0\tFine\tLevel\t\n");
    EXPECT_EQ(run.err, "Cannot read file Tavrin/active/bad.gob: the archive is damaged.\n");
}

TEST(TavrinCli, PackThenShowRoundTrips)
{
    TempTree tree;
    const QString info = tree.write("in/patchinfo.txt", "Name=Packed\r\nType=Level\r\nauthor=me\r\n");
    const QString level = tree.write("in/01narsh.jkl", "level");
    const QString cog = tree.write("in/door.cog", "");
    const QString gob = tree.path("out.gob");
    CliRun pack = runCli(tree, {"pack", gob, level, info, cog});
    ASSERT_EQ(pack.status, 0) << pack.err.toStdString();

    CliRun show = runCli(tree, {"show", gob});
    EXPECT_EQ(show.status, 0);
    EXPECT_EQ(show.out, "Name\tPacked\n"
                        "Property\tauthor=me\n"
                        "Property\tFile Name=out.gob\n"
                        "Property\tName=Packed\n"
                        "Property\tType=Level\n"
                        "File\t01narsh.jkl\n"
                        "File\tdoor.cog\n");
}

TEST(TavrinCli, ErrorsGoToStandardErrorWithExitOne)
{
    TempTree tree;
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{"show", tree.path("missing.gob")}, "Cannot open file " + tree.path("missing.gob") + ".\n"},
        {{"show", tree.write("short.gob", GobBuilder::tooShort())},
         "Cannot read file " + tree.path("short.gob") + ": the archive is damaged.\n"},
        {{"pack", tree.path("o.gob"), tree.path("nothing")}, "Cannot open file " + tree.path("nothing") + ".\n"},
        {{"--game", tree.path("no/game"), "scan"}, "Invalid filename.\n"},
    };
    for (const auto &c : cases) {
        CliRun run = runCli(tree, c.args);
        EXPECT_EQ(run.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(runCli(tree, {"frobnicate"}).status, 2);
}

} // namespace

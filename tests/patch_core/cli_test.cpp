// Runs the built tavrin-cli on small worlds.

#include "cli_environment.h"
#include "platform/registry.h"
#include "support/archive_builder.h"
#include "support/gob_builder.h"
#include "support/program_run.h"
#include "support/scoped_env.h"
#include "support/stub_program.h"
#include "support/temp_tree.h"
#include "world.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace jk::test;

namespace {

using CliRun = ProgramRun;

// Each test drives the program through here: the CLI runs with the tree's root as working
// directory and the environment built for that tree, and the caller gets exit code, stdout and
// stderr back. Because the working directory is the tree, a stray relative path lands inside it,
// where a test can look for it.
CliRun runCli(const TempTree &tree, const QStringList &args, const QString &wine = {})
{
    QProcessEnvironment env = cliEnvironment(tree);
    // Empty leaves WINE as cliEnvironment set it; the launch test passes a stub here so that no
    // real Wine starts.
    if (!wine.isEmpty())
        env.insert("WINE", wine);
    return runProgram(TAVRIN_CLI, args, tree.root(), env);
}

TEST(TavrinCli, ScanCreatesStoresSortsAndSwitchesOff)
{
    TempTree tree;
    // The game folder itself has to exist: scan creates the stores below it, but refuses when the
    // folder named by --game is missing.
    tree.mkdir("game");
    // No stores yet: the scan creates them first and lists nothing.
    CliRun empty = runCli(tree, {"--game", tree.path("game"), "scan"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.out, "");
    EXPECT_TRUE(tree.exists("game/Tavrin/active"));

    // Zed and Élan both start in the active store and share x.mat, since entry names match without
    // regard to case. Mid starts switched off, shares nothing and has an empty type, which comes
    // out as an empty column.
    for (const SamplePatch &sample :
         {named(1, "Zed", {"x.mat"}, "Skin"), named(1, QString::fromUtf8("\xc3\x89lan"), {"X.MAT"}),
          named(0, "Mid", {"y.mat"}, "")})
        writePatch(tree, sample, "game/");

    // Columns are state, caption, type and the captions of clashing patches. State 0 is off, 1 is
    // on, 2 is off while clashing with a patch that is on. Zed sorts ahead and stays on, so the
    // scan moves Élan.gob out of active and reports it as 2.
    CliRun run = runCli(tree, {"--game", tree.path("game"), "scan"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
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
    // The broken file sits in active, so it is listed with state 1, under its file name because no
    // caption can be read from it.
    const QString bad = tree.write("Tavrin/active/bad.gob", GobBuilder::tooShort());
    CliRun run = runCli(tree, {"--game", tree.root(), "scan"});
    EXPECT_EQ(run.exitCode, 1);
    // The damaged one is listed too, so it can be deleted.
    EXPECT_EQ(run.out, "1\tbad.gob\tDamaged\t\n0\tFine\tLevel\t\n");
    EXPECT_EQ(run.err, "Cannot read file " + bad + ": the archive is damaged.\n");
    // Delete finds the damaged patch by file name and prints the list that remains; with the bad
    // file gone the status is 0 again.
    CliRun removed = runCli(tree, {"--game", tree.root(), "delete", "--yes", "bad.gob"});
    EXPECT_EQ(removed.out, "0\tFine\tLevel\t\n");
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
}

TEST(TavrinCli, PackThenShowRoundTrips)
{
    TempTree tree;
    // The lines of patchinfo.txt come back from show as Property rows, and the file itself is left
    // out of the File rows.
    const QString info = tree.write("in/patchinfo.txt", "Name=Packed\r\nType=Level\r\nauthor=me\r\n");
    const QString level = tree.write("in/01narsh.jkl", "level");
    // An empty file is a valid entry and must still be listed.
    const QString cog = tree.write("in/door.cog", "");
    const QString gob = tree.path("out.gob");
    CliRun pack = runCli(tree, {"pack", gob, level, info, cog});
    // Without the archive, show could only report a missing file, so the test stops here.
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();

    CliRun show = runCli(tree, {"show", gob});
    EXPECT_EQ(show.exitCode, 0);
    // File Name is not in the text given to pack; it carries the archive's own name. Properties
    // come out sorted without regard to case: author, File Name, Name, Type.
    EXPECT_EQ(show.out,
              "Name\tPacked\n"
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
    // Each row expects exit 1, a silent stdout and the exact message. The short.gob row writes its
    // file while the table is built, so it is in place before the loop runs.
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{"show", tree.path("missing.gob")}, "Cannot open file " + tree.path("missing.gob") + ".\n"},
        {{"show", tree.write("short.gob", GobBuilder::tooShort())},
         "Cannot read file " + tree.path("short.gob") + ": the archive is damaged.\n"},
        {{"pack", tree.path("o.gob"), tree.path("nothing")},
         "Cannot read file " + tree.path("nothing") + ": No such file or directory.\n"},
        {{"--game", tree.path("no/game"), "scan"},
         "Cannot create folder " + tree.path("no/game/Tavrin/") + ": the game folder " + tree.path("no/game/")
             + " does not exist (given by --game)\n"},
        {{"scan"}, "The game folder was not found; name it with --game DIR.\n"},
    };
    for (const auto &c : cases) {
        CliRun run = runCli(tree, c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // An unknown command is a usage error with status 2, kept apart from the 1 of a command that
    // was understood but failed.
    EXPECT_EQ(runCli(tree, {"frobnicate"}).exitCode, 2);
    // The bare scan above ran in the tree's root without --game; it must not take the working
    // directory for the game folder and create stores there.
    EXPECT_FALSE(tree.exists("Tavrin")) << "nothing is created where the command ran";
}

TEST(TavrinCli, HelpVersionAndWrongCommandLines)
{
    TempTree tree;
    const CliRun help = runCli(tree, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // Only fragments are looked for, so the help can be reworded around them; the last one ties
    // the text to state 2 of the scan list.
    for (const char *word : {"scan", "toggle", "import", "delete", "launch", "show", "pack", "--game",
                             "JK_ADDONS_REGISTRY", "WINEPREFIX", "WINE", "2 inactive and clashing"})
        EXPECT_TRUE(help.out.contains(QLatin1String(word))) << word;

    const CliRun version = runCli(tree, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("tavrin-cli ")) << version.out.toStdString();

    // An unknown command, an unknown option, no arguments, a surplus argument, and --help joined
    // with a command: the usage goes to stderr, so a script reading stdout gets no stray rows.
    for (const QStringList &wrong : {QStringList{"frobnicate"}, QStringList{"--frob"}, QStringList{},
                                     QStringList{"scan", "extra"}, QStringList{"--help", "scan"}}) {
        const CliRun run = runCli(tree, wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("usage: tavrin-cli")) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
}

TEST(TavrinCli, ToggleImportAndDeleteWorkOnTheStores)
{
    TempTree tree;
    const QString game = tree.path("game");
    // Alpha starts on and Beta off, and they hold the same entry in different case, so switching
    // one on must switch the other off.
    for (const SamplePatch &sample : {named(1, "Alpha", {"a.mat"}), named(0, "Beta", {"A.MAT"})})
        writePatch(tree, sample, "game/");

    CliRun toggle = runCli(tree, {"--game", game, "toggle", "Beta"});
    EXPECT_EQ(toggle.exitCode, 0) << toggle.err.toStdString();
    EXPECT_EQ(toggle.out, "2\tAlpha\tLevel\tBeta\n1\tBeta\tLevel\tAlpha\n");
    EXPECT_TRUE(tree.exists("game/Tavrin/active/Beta.gob"));
    EXPECT_TRUE(tree.exists("game/Tavrin/Alpha.gob"));

    // Same file name as the installed Beta.gob, but a new caption and no entries. The overwrite
    // question goes by file name; the later scan shows the new caption.
    GobBuilder replacement;
    replacement.info("Name=Beta Two\r\nType=Skin\r\n");
    const QString download = replacement.writeTo(tree.path("dl/Beta.gob"));
    // Not a terminal and no flag: the overwrite question cannot be asked.
    CliRun keep = runCli(tree, {"--game", game, "import", download});
    EXPECT_EQ(keep.exitCode, 1);
    EXPECT_EQ(
        keep.err,
        "Cannot ask \"Patch Beta.gob already exists. Overwrite?\" without a terminal; answer with --yes or --no.\n");
    EXPECT_TRUE(tree.exists("game/Tavrin/active/Beta.gob"));
    // Kept: nothing went in, and the status says so.
    CliRun no = runCli(tree, {"--game", game, "import", "--no", download});
    EXPECT_EQ(no.exitCode, 1);
    EXPECT_EQ(no.out, "");
    EXPECT_EQ(no.err, "");
    EXPECT_TRUE(tree.exists("game/Tavrin/active/Beta.gob"));
    CliRun replace = runCli(tree, {"--game", game, "import", "--yes", download});
    EXPECT_EQ(replace.exitCode, 0) << replace.err.toStdString();
    EXPECT_EQ(replace.out, "imported\tBeta.gob\n");
    // An overwritten patch does not keep its place in active: the new Beta.gob arrives switched
    // off, as the 0 in the next scan shows.
    EXPECT_FALSE(tree.exists("game/Tavrin/active/Beta.gob"));
    CliRun listed = runCli(tree, {"--game", game, "scan"});
    // Alpha falls from 2 to 0 because the new Beta has no a.mat to clash with.
    EXPECT_EQ(listed.out, "0\tAlpha\tLevel\t\n0\tBeta Two\tSkin\t\n");

    CliRun refuse = runCli(tree, {"--game", game, "delete", "Alpha"});
    EXPECT_TRUE(tree.exists("game/Tavrin/Alpha.gob"));
    EXPECT_EQ(refuse.exitCode, 1);
    EXPECT_EQ(refuse.err, "Cannot ask \"Delete Alpha?\" without a terminal; answer with --yes.\n");
    CliRun remove = runCli(tree, {"--game", game, "delete", "--yes", "Alpha"});
    EXPECT_EQ(remove.exitCode, 0) << remove.err.toStdString();
    EXPECT_EQ(remove.out, "0\tBeta Two\tSkin\t\n");
    EXPECT_FALSE(tree.exists("game/Tavrin/Alpha.gob"));

    CliRun unknown = runCli(tree, {"--game", game, "toggle", "Nobody"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "No patch named Nobody.\n");
}

TEST(TavrinCli, ImportFromArchivesSaysEachGobThatWentInAndEachRefusal)
{
    TempTree tree;
    const QString game = tree.mkdir("game");
    // Without info text the type shows as Unknown and the caption falls back to the file name less
    // .gob. The GOBs in the archives below reuse these bytes, so the imported patches all share
    // a.mat.
    const QByteArray gob = GobBuilder().add("a.mat", "x").build();
    // dup.gob and DUP.gob count as the same name although folder and case differ. Neither is
    // preferred: both are refused, each naming the other. one.gob still goes in, and readme.txt is
    // passed over silently.
    const QString pack =
        tree.write("dl/pack.zip", buildArchive(ArchiveFormat::Zip, {
                                                                       ArchiveItem::file("pack/one.gob", gob),
                                                                       ArchiveItem::file("pack/a/dup.gob", gob),
                                                                       ArchiveItem::file("pack/readme.txt", "hello"),
                                                                       ArchiveItem::file("pack/b/DUP.gob", gob),
                                                                   }));
    const QString raw =
        tree.write("dl/raw.tar", buildArchive(ArchiveFormat::Tar, {ArchiveItem::file("l\xe9vel.gob", gob)}));
    const QString none = tree.write(
        "dl/none.7z", buildArchive(ArchiveFormat::SevenZip, {ArchiveItem::file("readme.txt", "no patch here")}));
    // A refusal does not stop the run: raw.tar is imported after pack.zip had two refusals, yet
    // the status is 1.
    const CliRun run = runCli(tree, {"--game", game, "import", pack, raw, none});
    EXPECT_EQ(run.exitCode, 1);
    // A name escaped as scan escapes it: its bytes can be read back.
    EXPECT_EQ(run.outBytes, "imported\tone.gob\nimported\tl\\xe9vel.gob\n");
    const QString holds = ": the archive holds another GOB of that name (";
    // No period after ")", as the error boxes' rule has it.
    EXPECT_EQ(run.err, "Cannot import pack/a/dup.gob from " + pack + holds + "pack/b/DUP.gob)\n"
                           "Cannot import pack/b/DUP.gob from " + pack + holds + "pack/a/dup.gob)\n"
                           + none + ": holds no GOB patch.\n");

    const CliRun clean = runCli(
        tree, {"--game", game, "import",
               tree.write("dl/clean.tar.gz", buildArchive(ArchiveFormat::TarGz, {ArchiveItem::file("two.gob", gob)}))});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    EXPECT_EQ(clean.out, "imported\ttwo.gob\n");
    // None of the three is on, so each has state 0, but the last column still names the other two,
    // joined by "; ".
    EXPECT_EQ(runCli(tree, {"--game", game, "scan"}).outBytes,
              "0\tl\\xe9vel\tUnknown\tone; two\n0\tone\tUnknown\tl\\xe9vel; two\n"
              "0\ttwo\tUnknown\tl\\xe9vel; one\n");
}

TEST(TavrinCli, LaunchStartsTheGameThroughWineWithTheStoredOptions)
{
    TempTree tree;
    tree.write("game/jk.exe");
    // The stub takes the place of Wine and records how it was called, so jk.exe need not be
    // runnable.
    const StubProgram wine(tree, "bin/stub-wine");
    {
        // Points this process's own Registry at a place in the tree. Both objects go out of scope
        // before the CLI starts and reads the stored options.
        const jk::test::ScopedEnv registry("JK_ADDONS_REGISTRY", tree.path("registry"));
        jk::Registry reg;
        ASSERT_TRUE(reg.openKey("SOFTWARE\\Orbisk\\Tavrin", true));
        // The length is passed because the data begins with a zero byte, where a C string would
        // already end.
        reg.writeBinaryData("CommandLine", "\x00\x01\x00\x01", 4);
    }
    CliRun run = runCli(tree, {"--game", tree.path("game"), "launch"}, wine.program());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The -path value is relative to the game folder and uses backslashes, the Windows form.
    EXPECT_EQ(wine.waitForRun(), (QStringList{tree.path("game"), tree.path("game/jk.exe"), "-path", "Tavrin\\active\\",
                                              "-displayconfig", "-devmode"}));

    // Only the text up to the colon is compared; the reason after it is left open.
    CliRun missing = runCli(tree, {"--game", tree.path("nowhere"), "launch"}, wine.program());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("Cannot start " + tree.path("nowhere/jk.exe") + ": "))
        << missing.err.toStdString();
}

} // namespace

TEST(TavrinCli, NamesAreCaptionsOrFileNamesAndNeverGuessed)
{
    TempTree tree;
    const QString game = tree.path("game");
    // The two captions differ in case alone, and the patches share no entry, so no clash
    // interferes with the lookup.
    writePatch(tree, {0, "fog.gob", {"f.mat"}, "Name=Dense Fog\r\n"}, "game/");
    writePatch(tree, {0, "fog2.gob", {"g.mat"}, "Name=DENSE FOG\r\n"}, "game/");

    const CliRun byFile = runCli(tree, {"--game", game, "toggle", "fog2.gob"});
    EXPECT_EQ(byFile.exitCode, 0) << byFile.err.toStdString();
    EXPECT_TRUE(tree.exists("game/Tavrin/active/fog2.gob"));

    // Captions match without regard to case, so this fits both patches. The --yes flag confirms a
    // deletion but does not settle which patch is meant: the command fails and both files stay.
    const CliRun ambiguous = runCli(tree, {"--game", game, "delete", "--yes", "dense fog"});
    EXPECT_EQ(ambiguous.exitCode, 1);
    EXPECT_EQ(ambiguous.err, "dense fog names more than one patch: Tavrin/active/fog2.gob, Tavrin/fog.gob.\n");
    EXPECT_TRUE(tree.exists("game/Tavrin/fog.gob"));
    EXPECT_TRUE(tree.exists("game/Tavrin/active/fog2.gob"));
}

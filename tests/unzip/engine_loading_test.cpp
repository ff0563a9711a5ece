// Which engine the component loads, and what it says when it cannot: only
// the engine installed with the program, never a file of its name in the
// current folder, on a CD or in an archive just unpacked.

#include "unzip_fixture.h"

#include "menu/catalogue/file_listing.h"
#include "menu/core/installer.h"
#include "support/current_folder.h"
#include "support/program_run.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>

namespace jk::test {
namespace {

const QString builtEngine = QStringLiteral(JK_UNZDLL_BUILD_PATH);
const QString markerEngine = QStringLiteral(JK_UNZDLL_MARKER);

TEST_F(UnzipTest, TheEngineIsTheOneInstalledBesideTheProgram)
{
    // A program of this build tree takes the engine built with it; an
    // installed one its lib/jk-addons/ folder, whether the file is there or not.
    tree.mkdir("prefix/bin");
    tree.mkdir("bare/bin");
    tree.write("prefix/lib/jk-addons/UNZDLL.DLL", "an engine");
    const struct {
        const char *what;
        QString programDir;
        QStringList engines;
    } cases[] = {
        {"the build tree", QCoreApplication::applicationDirPath(), {builtEngine}},
        {"installed", tree.path("prefix/bin"), {tree.path("prefix/lib/jk-addons/UNZDLL.DLL")}},
        {"installed without it", tree.path("bare/bin"), {tree.path("bare/lib/jk-addons/UNZDLL.DLL")}},
        {"a folder that is gone", tree.path("gone/bin"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZipMaster::EnginesOf(c.programDir), c.engines) << c.what;
    EXPECT_EQ(zip.Engines, QStringList{builtEngine});

    ASSERT_TRUE(zip.Load_Unz_Dll());
    EXPECT_EQ(zip.UnzDllPath(), builtEngine);
    EXPECT_TRUE(messages.isEmpty());
    zip.Unload_Unz_Dll();
    EXPECT_FALSE(zip.UnzDllLoaded());
    zip.Unload_Unz_Dll(); // nothing loaded: nothing happens
    EXPECT_FALSE(zip.UnzDllLoaded());
}

TEST_F(UnzipTest, AnEngineThatCannotBeUsedIsSaidWithItsPathAndReason)
{
    const struct {
        const char *what;
        QByteArray bytes; // empty: the module of another interface version
        const char *reason;
    } cases[] = {
        {"a Windows module", QByteArray("MZ\x90\x00\x03", 5) + QByteArray(300, '\0') + "PE", ""},
        {"a text file", "not a module", ""},
        {"another interface version", {}, "another interface version"},
    };
    const QString installed = tree.path("lib/jk-addons/UNZDLL.DLL");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(installed);
        if (c.bytes.isEmpty()) {
            tree.mkdir("lib/jk-addons");
            ASSERT_TRUE(QFile::copy(QStringLiteral(JK_UNZDLL_OTHER_VERSION), installed));
        } else {
            tree.write("lib/jk-addons/UNZDLL.DLL", c.bytes);
        }
        messages.clear();
        zip.Engines = {installed};
        EXPECT_FALSE(zip.Load_Unz_Dll());
        ASSERT_EQ(messageTexts(ZipMsgEngine).size(), 1);
        const QString text = messageTexts(ZipMsgEngine).first();
        EXPECT_TRUE(text.contains(installed + ": ")) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();

        // The next installed one serves without a word.
        messages.clear();
        zip.Engines = {installed, builtEngine};
        ASSERT_TRUE(zip.Load_Unz_Dll());
        EXPECT_EQ(zip.UnzDllPath(), builtEngine);
        EXPECT_TRUE(messages.isEmpty());
        zip.Unload_Unz_Dll();
    }
}

TEST_F(UnzipTest, WithoutAnyEngineEachCallTriesAgainAndSaysWhy)
{
    zip.Engines = {tree.path("lib/jk-addons/UNZDLL.DLL")};
    const QString archive = writeArchive({ZipEntry::file("a.txt", "a")});
    extract(archive);
    EXPECT_FALSE(tree.exists("game/dest/a.txt"));
    EXPECT_EQ(zip.LastResult(), TZipMaster::ZipNoEngine);
    // Once for the directory read, once for the extraction.
    const QStringList texts = messageTexts(ZipMsgEngine);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].endsWith(tree.path("lib/jk-addons/UNZDLL.DLL") + ": not found")) << texts[0].toStdString();

    // Installed afterwards: the next extraction finds it.
    QDir().mkpath(tree.path("lib/jk-addons"));
    ASSERT_TRUE(QFile::copy(builtEngine, tree.path("lib/jk-addons/UNZDLL.DLL")));
    zip.setZipFileName(archive);
    EXPECT_EQ(zip.Count(), 1);
    EXPECT_EQ(zip.Extract(tree.path("game/dest")), 1);
    EXPECT_TRUE(tree.exists("game/dest/a.txt"));

    // No engine at all, and a name that would be looked up in the current folder.
    zip.Unload_Unz_Dll();
    const struct {
        QStringList engines;
        QString said;
    } none[] = {
        {{}, "No engine is installed with the program."},
        {{"UNZDLL.DLL"}, "UNZDLL.DLL: not an absolute path"},
    };
    for (const auto &c : none) {
        messages.clear();
        zip.Engines = c.engines;
        EXPECT_FALSE(zip.Load_Unz_Dll());
        ASSERT_EQ(messageTexts(ZipMsgEngine).size(), 1);
        EXPECT_TRUE(messageTexts(ZipMsgEngine).first().endsWith(c.said))
            << messageTexts(ZipMsgEngine).first().toStdString();
    }
}

TEST_F(UnzipTest, AnEngineLoadedForTheCallIsUnloadedAfterwardsAndALoadedOneStays)
{
    const QString archive = writeArchive({ZipEntry::file("a.txt", "a")});
    extract(archive);
    EXPECT_TRUE(tree.exists("game/dest/a.txt"));
    EXPECT_FALSE(zip.UnzDllLoaded());

    ASSERT_TRUE(zip.Load_Unz_Dll());
    zip.Extract(tree.mkdir("game/second"));
    EXPECT_TRUE(tree.exists("game/second/a.txt"));
    EXPECT_TRUE(zip.UnzDllLoaded());
}

class NoProgressWindow : public menu::ProgressSink {
public:
    void showProgress() override {}
    void closeProgress() override {}
    void setLabel(const QString &) override {}
    void setBar(int, int, int) override {}
};

// The attack: native code named UNZDLL.DLL in the folder the program is
// started from, in the CD folder, and inside an archive that is unpacked
// into the game before a second archive of the same run.
TEST_F(UnzipTest, CodeNamedLikeTheEngineOnACdInAnArchiveOrHereNeverRuns)
{
    const QString marker = tree.path("marker");
    ScopedEnv markerEnv("JK_TEST_ENGINE_MARKER", marker);
    const QByteArray module = [] {
        QFile file(markerEngine);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(module.isEmpty());
    const QString home = QDir::cleanPath(tree.mkdir("home"));
    tree.write("home/UNZDLL.DLL", module);
    tree.write("cd/SKINS/UNZDLL.DLL", module);
    tree.write("cd/SKINS/A.ZIP", buildZip({ZipEntry::file("UNZDLL.DLL", module), ZipEntry::file("a.mat", "a")}));
    tree.write("cd/SKINS/B.ZIP", buildZip({ZipEntry::file("b.mat", "b")}));
    const QString cd = QDir::cleanPath(tree.path("cd/SKINS"));
    const QString game = tree.mkdir("game") + u'/';

    {
        CurrentFolder startedHere(home);
        ScriptedPrompter prompter;
        NoProgressWindow window;
        menu::Installer installer(prompter, window, zip);
        TFileListing listing;
        listing.ReadFolder(cd, "*.ZIP");
        listing.SortFiles(SortByName, true);
        prompter.expect(QStringLiteral("Installierung abgeschlossen!"));
        installer.install(menu::takeChoice(listing, {0, 1}, 0, cd, game));
        EXPECT_EQ(installer.failures(), 0);
        EXPECT_EQ(prompter.pending(), 0);
        EXPECT_EQ(zip.UnzDllPath(), QString()); // loaded for each call only
    }
    EXPECT_EQ(tree.read("game/A/UNZDLL.DLL"), module); // the second archive came after it
    EXPECT_EQ(tree.read("game/B/b.mat"), "b");
    EXPECT_FALSE(QFile::exists(marker));

    // velmora-cli, started in a folder that holds one, on the same CD.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JK_TEST_ENGINE_MARKER", marker);
    env.insert("JK_ADDONS_REGISTRY", tree.path("registry"));
    const QString game2 = tree.mkdir("game2") + u'/';
    const struct {
        QStringList args;
        int exitCode;
    } runs[] = {
        {{"--game", game2, "install", cd}, 0},
        {{"entries", cd + "/A.ZIP"}, 0},
        {{"unzip", cd + "/B.ZIP", tree.path("unpacked")}, 0},
        {{"list", cd}, 0},
    };
    for (const auto &run : runs) {
        const ProgramRun done = runProgram(QStringLiteral(VELMORA_CLI), run.args, home, env);
        EXPECT_EQ(done.exitCode, run.exitCode) << run.args.join(u' ').toStdString() << '\n' << done.err.toStdString();
    }
    EXPECT_EQ(tree.read("game2/A/UNZDLL.DLL"), module);
    EXPECT_EQ(tree.read("unpacked/b.mat"), "b");
    EXPECT_FALSE(QFile::exists(marker));

    // The mark is real: loading the module on purpose leaves it.
    QLibrary loaded(tree.path("home/UNZDLL.DLL"));
    ASSERT_TRUE(loaded.load()) << loaded.errorString().toStdString();
    EXPECT_EQ(tree.read("marker"), "loaded\n");
}

} // namespace
} // namespace jk::test

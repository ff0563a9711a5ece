#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/startup.h"
#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using jk::menu::startMenu;
using jk::test::ScriptedPrompter;

const QString Notice =
    QStringLiteral("Das Programm ist noch nicht konfiguriert.\rKlicken Sie bitte auf Einstellungen.");

class StartupTest : public ::testing::Test, protected jk::test::MenuWorld {};

TEST_F(StartupTest, FirstStartShowsTheNoticeOnceAndWritesNothing)
{
    const QString cd = makeCd();
    ScriptedPrompter prompter;
    prompter.expect(Notice);
    auto program = startMenu(prompter, engine, {}, cd, cd);
    ASSERT_TRUE(program.browser);
    EXPECT_TRUE(program.serve);
    EXPECT_EQ(engine.loads, 1);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, QString());
    EXPECT_EQ(prompter.shown()[0].buttons, QList<jk::BoxButton>{jk::BoxButton::Ok});

    const jk::menu::Settings &s = program.browser->settings;
    EXPECT_EQ(s.GamePath + s.GameExe + s.GameParams, QString());
    EXPECT_TRUE(s.AutoStart);
    EXPECT_TRUE(s.CdChange);
    EXPECT_EQ(program.browser->langExt(), QStringLiteral(".GER"));
    EXPECT_EQ(program.browser->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_FALSE(jk::menu::SettingsKeyExists());

    // Started from its own folder: no folder change ran, the list is empty.
    EXPECT_EQ(program.browser->fileMask(), QStringLiteral("#"));
    program.browser.reset();
    EXPECT_EQ(engine.unloads, 1);
}

TEST_F(StartupTest, MissingEngineEndsTheProgramAfterTheMessage)
{
    // The CD and the folder started from hold files of the engine's name;
    // only the one installed with the program counts, and it is missing.
    const QString cd = makeCd();
    const QString elsewhere = tree.mkdir(QStringLiteral("elsewhere"));
    tree.write(QStringLiteral("elsewhere/UNZDLL.DLL"), "MZ");
    engine.isInstalled = false;
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    ScriptedPrompter prompter;
    prompter.expect(QStringLiteral("UNZDLL.DLL not found!"));
    auto program = startMenu(prompter, engine, {}, cd, elsewhere);
    EXPECT_FALSE(program.serve);
    EXPECT_EQ(engine.loads, 0);
    // Start-up still ran to its end: the folder list moved to the program's folder.
    EXPECT_EQ(program.browser->folderList->directory(), cd);
    EXPECT_EQ(program.browser->langExt(), QStringLiteral(".GER"));
}

TEST_F(StartupTest, StoredLanguageServesCreationThenGermanTakesOver)
{
    const QString cd = makeCd();
    tree.write(QStringLiteral("cd/cd.ENG"), "English CD");
    {
        jk::Registry reg(jk::RootKey::CurrentUser);
        ASSERT_TRUE(reg.openKey(jk::menu::SettingsKey, true));
        reg.writeString(QStringLiteral("lang_ext"), QStringLiteral(".ENG"));
        reg.writeString(QStringLiteral("cd_change"), QStringLiteral("wrong type"));
        reg.writeInteger(QStringLiteral("start"), 0);
    }
    // Started from another folder: the folder list's move to the program's
    // folder runs the folder handling during creation.
    ScriptedPrompter prompter;
    prompter.expect(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Nimbrel\\Velmora\\1.0: Invalid data type for 'cd_change'"));
    auto program = startMenu(prompter, engine, {}, cd, tree.root());
    EXPECT_TRUE(program.serve);
    EXPECT_EQ(engine.loads, 1);
    EXPECT_EQ(program.browser->ExeDir, cd);
    EXPECT_EQ(program.browser->description->toPlainText(), QStringLiteral("English CD"));
    EXPECT_TRUE(program.browser->settings.CdChange);
    EXPECT_FALSE(program.browser->settings.AutoStart);
    EXPECT_EQ(program.browser->langExt(), QStringLiteral(".GER"));
    // Nothing was rewritten: the wrong value is still there for the user to see.
    jk::Registry reg(jk::RootKey::CurrentUser);
    ASSERT_TRUE(reg.openKeyReadOnly(jk::menu::SettingsKey));
    EXPECT_EQ(reg.readString(QStringLiteral("cd_change")), QStringLiteral("wrong type"));
    EXPECT_EQ(reg.readString(QStringLiteral("lang_ext")), QStringLiteral(".ENG"));
}

TEST_F(StartupTest, CdFolderArgumentStandsForTheProgramsFolder)
{
    const QString cd = makeCd();
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    const QString startedIn = QDir::currentPath();
    ScriptedPrompter prompter;
    auto program = startMenu(prompter, engine, {cd + QStringLiteral("/")}, QStringLiteral("/usr/bin"), tree.root());
    EXPECT_TRUE(program.serve);
    EXPECT_EQ(engine.loads, 1);
    EXPECT_EQ(program.browser->ExeDir, cd);
    EXPECT_EQ(program.browser->folderList->directory(), cd);
    EXPECT_EQ(program.browser->browser().folder(), cd);
    // The list starts there: no folder change ran, and the process did not move.
    EXPECT_EQ(program.browser->fileMask(), QStringLiteral("#"));
    EXPECT_EQ(QDir::currentPath(), startedIn);
}

TEST_F(StartupTest, AFolderInsideTheCdGivenAsArgumentIsListedAtOnce)
{
    const QString cd = makeCd();
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    ScriptedPrompter prompter;
    auto program =
        startMenu(prompter, engine, {cd + QStringLiteral("/SKINS")}, QStringLiteral("/usr/bin"), tree.root());
    ASSERT_TRUE(program.serve);
    EXPECT_EQ(program.browser->folderList->directory(), cd + QStringLiteral("/SKINS"));
    EXPECT_EQ(program.browser->fileMask(), QStringLiteral("*.ZIP"));
    EXPECT_EQ(program.browser->fileList->model()->rowCount(), 3);
    EXPECT_EQ(program.browser->description->toPlainText(), QStringLiteral("Neue Gewänder"));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(StartupTest, TheInstalledEngineServesWhereverTheProgramIsStarted)
{
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    // Installed: bin/ with lib/jk-addons/ beside it, started from a home
    // folder with no engine near it, as the desktop's menu starts it.
    const QString cd = makeCd();
    const QString home = tree.mkdir(QStringLiteral("home"));
    tree.mkdir(QStringLiteral("prefix/bin"));
    tree.mkdir(QStringLiteral("prefix/lib/jk-addons"));
    const QString installed = tree.path(QStringLiteral("prefix/lib/jk-addons/UNZDLL.DLL"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JK_TEST_UNZDLL), installed));
    jk::TZipMaster zip;
    zip.Engines = jk::TZipMaster::EnginesOf(tree.path(QStringLiteral("prefix/bin")));
    ScriptedPrompter prompter;
    jk::menu::showZipMessages(zip, prompter);
    jk::menu::ZipMasterLoader loader(zip);
    {
        auto program = startMenu(prompter, loader, {}, tree.path(QStringLiteral("prefix/bin")), home);
        EXPECT_TRUE(program.serve);
        EXPECT_EQ(zip.UnzDllPath(), installed);
        // The same from the CD folder, whose UNZDLL.DLL is a Windows file.
        program.browser.reset();
        EXPECT_FALSE(zip.UnzDllLoaded());
        auto onCd = startMenu(prompter, loader, {cd}, tree.path(QStringLiteral("prefix/bin")), home);
        EXPECT_TRUE(onCd.serve);
        EXPECT_EQ(zip.UnzDllPath(), installed);
    }
    EXPECT_FALSE(zip.UnzDllLoaded());

    // An installed engine that cannot be loaded is said, and the program goes on.
    QFile::remove(installed);
    tree.write(QStringLiteral("prefix/lib/jk-addons/UNZDLL.DLL"), "not a module");
    QString said;
    zip.OnMessage = [&](int, const QString &text) { said = text; };
    ASSERT_FALSE(zip.Load_Unz_Dll());
    ASSERT_TRUE(said.contains(installed + QStringLiteral(": "))) << said.toStdString();
    prompter.expect(QStringLiteral("Error Msg from DLL: ") + said);
    jk::menu::showZipMessages(zip, prompter);
    auto broken = startMenu(prompter, loader, {}, tree.path(QStringLiteral("prefix/bin")), home);
    EXPECT_TRUE(broken.serve);
    EXPECT_FALSE(zip.UnzDllLoaded());
    broken.browser.reset();

    // None installed: the message, then the end, even with the CD's file at hand.
    QFile::remove(installed);
    prompter.expect(QStringLiteral("UNZDLL.DLL not found!"));
    auto missing = startMenu(prompter, loader, {cd}, tree.path(QStringLiteral("prefix/bin")), cd);
    EXPECT_FALSE(missing.serve);
    EXPECT_EQ(prompter.pending(), 0);
}

TEST_F(StartupTest, CodeNamedLikeTheEngineHereOrOnTheCdNeverRuns)
{
    // A native module of the engine's name that leaves a mark when loaded.
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    const QString cd = makeCd();
    QFile::remove(tree.path(QStringLiteral("cd/UNZDLL.DLL")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JK_TEST_MARKER_ENGINE), tree.path(QStringLiteral("cd/UNZDLL.DLL"))));
    const QString home = tree.mkdir(QStringLiteral("home"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JK_TEST_MARKER_ENGINE), tree.path(QStringLiteral("home/UNZDLL.DLL"))));
    const QString marker = tree.path(QStringLiteral("marker"));
    jk::test::ScopedEnv markerEnv("JK_TEST_ENGINE_MARKER", marker);
    const jk::test::CurrentFolder startedHere(home);

    jk::TZipMaster zip; // as the program has it: the engine of this build
    ScriptedPrompter prompter;
    jk::menu::showZipMessages(zip, prompter);
    jk::menu::ZipMasterLoader loader(zip);
    for (const QStringList &args : {QStringList{}, QStringList{cd}}) {
        auto program = startMenu(prompter, loader, args, cd, home);
        EXPECT_TRUE(program.serve);
        EXPECT_EQ(zip.UnzDllPath(), QStringLiteral(JK_TEST_UNZDLL));
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(StartupTest, UnenterableCdFolderIsReportedAndEndsTheProgram)
{
    const QString file = tree.write(QStringLiteral("a-file"));
    const struct {
        QString folder, message;
    } cases[] = {
        {tree.path(QStringLiteral("no-cd")),
         QStringLiteral("Cannot change to folder %1: No such file or directory").arg(tree.path("no-cd"))},
        {tree.path(QStringLiteral("no-cd/SKINS")),
         QStringLiteral("Cannot change to folder %1: No such file or directory").arg(tree.path("no-cd/SKINS"))},
        // A file is taken for a CD image.
        {file, QStringLiteral("Cannot read CD image %1: the file is empty, not an ISO 9660 image").arg(file)},
    };
    for (const auto &c : cases) {
        ScriptedPrompter prompter;
        prompter.expect(c.message + u'.');
        auto program = startMenu(prompter, engine, {c.folder}, tree.root(), tree.root());
        EXPECT_FALSE(program.serve);
        EXPECT_FALSE(program.browser);
    }
}

} // namespace

#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/directory_list.h"
#include "menu/ui/startup.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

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
    QDir::setCurrent(cd);
    ScriptedPrompter prompter;
    prompter.expect(Notice);
    auto program = startMenu(prompter, engine, {}, cd);
    ASSERT_TRUE(program.MainForm);
    EXPECT_TRUE(program.serve);
    EXPECT_EQ(engine.loads, 1);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, QString());
    EXPECT_EQ(prompter.shown()[0].buttons, QList<jk::BoxButton>{jk::BoxButton::Ok});

    const jk::menu::Settings &s = program.MainForm->settings;
    EXPECT_EQ(s.GamePath + s.GameExe + s.GameParams, QString());
    EXPECT_TRUE(s.AutoStart);
    EXPECT_TRUE(s.CdChange);
    EXPECT_EQ(program.MainForm->LangExt(), QStringLiteral(".GER"));
    EXPECT_EQ(program.MainForm->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_FALSE(jk::menu::SettingsKeyExists());

    // Started from its own folder: no folder change ran, the list is empty.
    EXPECT_EQ(program.MainForm->FileMask(), QStringLiteral("#"));
    program.MainForm.reset();
    EXPECT_EQ(engine.unloads, 1);
}

TEST_F(StartupTest, MissingEngineEndsTheProgramAfterTheMessage)
{
    const QString cd = makeCd();
    // The engine lies in the program's folder, but the current folder is another.
    const QString elsewhere = tree.mkdir(QStringLiteral("elsewhere"));
    QDir::setCurrent(elsewhere);
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    ScriptedPrompter prompter;
    prompter.expect(QStringLiteral("UNZDLL.DLL not found!"));
    auto program = startMenu(prompter, engine, {}, cd);
    EXPECT_FALSE(program.serve);
    EXPECT_EQ(engine.loads, 0);
    // Start-up still ran to its end: the folder list moved to the program's folder.
    EXPECT_EQ(QDir::currentPath(), cd);
    EXPECT_EQ(program.MainForm->LangExt(), QStringLiteral(".GER"));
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
    // Started from another folder that holds an engine: the folder list's
    // move to the program's folder runs the folder handling during creation.
    tree.write(QStringLiteral("UNZDLL.DLL"), "MZ");
    QDir::setCurrent(tree.root());
    ScriptedPrompter prompter;
    prompter.expect(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Nimbrel\\Velmora\\1.0: Invalid data type for 'cd_change'"));
    auto program = startMenu(prompter, engine, {}, cd);
    EXPECT_TRUE(program.serve);
    EXPECT_EQ(engine.loads, 1);
    EXPECT_EQ(program.MainForm->ExeDir, cd);
    EXPECT_EQ(program.MainForm->Memo1->toPlainText(), QStringLiteral("English CD"));
    EXPECT_TRUE(program.MainForm->settings.CdChange);
    EXPECT_FALSE(program.MainForm->settings.AutoStart);
    EXPECT_EQ(program.MainForm->LangExt(), QStringLiteral(".GER"));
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
    QDir::setCurrent(tree.root()); // no engine here; the CD has one
    ScriptedPrompter prompter;
    auto program = startMenu(prompter, engine, {cd + QStringLiteral("/")}, QStringLiteral("/usr/bin"));
    EXPECT_TRUE(program.serve);
    EXPECT_EQ(engine.loads, 1);
    EXPECT_EQ(program.MainForm->ExeDir, cd);
    EXPECT_EQ(QDir::currentPath(), cd);
    EXPECT_EQ(program.MainForm->Dirs->Directory(), cd);
}

TEST_F(StartupTest, ZipComponentLoadsTheEngineOrSaysWhyNot)
{
    // The CD's UNZDLL.DLL is a Windows file we cannot load.
    const QString cd = makeCd();
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    QDir::setCurrent(cd);
    {
        // Without our own engine to fall back on, the component says why, once,
        // and the program goes on.
        jk::TZipMaster zip;
        zip.FallbackEngines.clear();
        QString said;
        zip.OnMessage = [&](int, const QString &text) { said = text; };
        ASSERT_FALSE(zip.Load_Unz_Dll());
        ASSERT_TRUE(said.contains(cd + QStringLiteral("/UNZDLL.DLL"))) << said.toStdString();

        ScriptedPrompter prompter;
        prompter.expect(QStringLiteral("Error Msg from DLL: ") + said);
        jk::menu::showZipMessages(zip, prompter);
        jk::menu::ZipMasterLoader loader(zip);
        auto program = startMenu(prompter, loader, {}, cd);
        EXPECT_TRUE(program.serve);
        EXPECT_FALSE(zip.UnzDllLoaded());
    }
    {
        // With our own engine installed, it is loaded without a word and
        // unloaded with the window.
        jk::TZipMaster zip;
        zip.FallbackEngines = {QStringLiteral(JK_TEST_UNZDLL)};
        ScriptedPrompter prompter;
        jk::menu::showZipMessages(zip, prompter);
        jk::menu::ZipMasterLoader loader(zip);
        auto program = startMenu(prompter, loader, {}, cd);
        EXPECT_TRUE(zip.UnzDllLoaded());
        program.MainForm.reset();
        EXPECT_FALSE(zip.UnzDllLoaded());
    }
}

TEST_F(StartupTest, UnenterableCdFolderIsReportedAndEndsTheProgram)
{
    const QString missing = tree.path(QStringLiteral("no-cd"));
    ScriptedPrompter prompter;
    prompter.expect(QStringLiteral("Cannot change to folder %1: No such file or directory.").arg(missing));
    auto program = startMenu(prompter, engine, {missing}, tree.root());
    EXPECT_FALSE(program.serve);
    EXPECT_FALSE(program.MainForm);
}

} // namespace

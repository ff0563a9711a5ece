/*
 * Checks how a PatchLibrary learns its game folder and what its stores do when that folder is
 * missing. The folder comes from the game's registry key, from a Wine prefix's system.reg, or from
 * a choice saved by ChooseGameDir. A test shapes the scratch registry or prefix inside one
 * temporary tree, reads the folder, then checks GameDir and, in some tests, the error CreateStores
 * raises. Registry values carry over between the steps of one test, so a step that needs another
 * source empties the registry folder first.
 */
#include "patchmgr/core/game_folder.h"
#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using jk::patch::GameRegistryKey;
using jk::patch::PatchLibrary;

namespace {

// A registry of the test's own, and no Wine prefix to fall back on.
class GameDirTest : public ::testing::Test {
protected:
    GameDirTest() : library(sound) {}

    // The callback gets the open key, so a test can write a wrong type or a different value as
    // easily as a path. A failed ASSERT here leaves this helper alone; the calling test carries
    // on.
    void setInstallPath(const std::function<void(jk::Registry &)> &write)
    {
        jk::Registry reg(jk::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(GameRegistryKey, true));
        write(reg);
    }

    // Declared first because the two guards below create their folders in it while they are being
    // initialised.
    jk::test::TempTree tree;
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.mkdir("registry")};
    jk::test::ScopedEnv winePrefix{"WINEPREFIX", tree.mkdir("wine")};
    jk::RecordingSoundPlayer sound;
    PatchLibrary library;
};

TEST_F(GameDirTest, InstallPathGetsOneTrailingSlash)
{
    const struct {
        QString value;
        QString gameDir;
    } cases[] = {
        {"/games/jk", "/games/jk/"},
        {"/games/jk/", "/games/jk/"},
        {"", ""},
    };
    for (const auto &c : cases) {
        setInstallPath([&](jk::Registry &reg) { reg.writeString("Install Path", c.value); });
        // The leftover value makes the empty row tell: an empty "Install Path" must replace
        // "stale/" with "", neither keeping it nor turning into a lone "/".
        library.GameDir = "stale/";
        library.ReadGameDir();
        EXPECT_EQ(library.GameDir, c.gameDir) << c.value.toStdString();
    }
}

TEST_F(GameDirTest, MissingKeyOrValueLeavesTheCurrentFolder)
{
    library.ReadGameDir();
    EXPECT_EQ(library.GameDir, "");
    setInstallPath([](jk::Registry &reg) { reg.writeString("Executable", "jk.exe"); });
    library.ReadGameDir();
    EXPECT_EQ(library.GameDir, "");
    // With GameDir empty the store path is relative, so it would resolve against the process's
    // current folder.
    EXPECT_EQ(library.StorePath(1), "Tavrin/active/");
}

TEST_F(GameDirTest, InstallPathOfAnotherTypeIsAnError)
{
    // A missing value is passed over quietly, as the test above shows; a value of the wrong type
    // has to raise instead.
    setInstallPath([](jk::Registry &reg) { reg.writeInteger("Install Path", 7); });
    try {
        library.ReadGameDir();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Invalid data type for 'Install Path'");
    }
}

} // namespace

namespace {

TEST_F(GameDirTest, WinePrefixEntryMapsThroughTheDriveLinks)
{
    // The scratch registry holds no game key, so the read falls back to this file. It doubles its
    // backslashes and C++ doubles them again: the four in the literal are two in the file and one
    // in the path, C:\GAMES\Jedi Knight.
    tree.write("wine/system.reg",
               "WINE REGISTRY Version 2\n"
               ";; All keys relative to \\\\Machine\n\n"
               "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1602012345\n"
               "#time=1d6a0b1c2d3e4f5\n"
               "\"Install Path\"=\"C:\\\\GAMES\\\\Jedi Knight\"\n");
    // The disk says "Games" where the registry says "GAMES", so the mapping has to match folder
    // names without regard to letter case.
    const QString game = tree.mkdir("wine/drive_c/Games/Jedi Knight");
    tree.mkdir("wine/dosdevices");
    // The link is relative to dosdevices and leads to wine/drive_c. The expected folder is spelled
    // through drive_c, not through the link.
    ASSERT_TRUE(QFile::link("../drive_c", tree.path("wine/dosdevices/c:")));
    library.ReadGameDir();
    EXPECT_EQ(library.GameDir, game + "/");
    library.CreateStores();
    EXPECT_TRUE(QFileInfo(game + "/Tavrin/active").isDir());
}

} // namespace

namespace {

TEST_F(GameDirTest, AMissingGameFolderIsNamedWithWhereItCameFrom)
{
    // Turns the outcome into text, with a marker for success, so that a call that raises nothing
    // fails the comparison instead of passing unnoticed.
    const auto storeError = [&] {
        try {
            library.CreateStores();
        } catch (const jk::Error &error) {
            return error.message();
        }
        return QStringLiteral("<no error>");
    };
    setInstallPath([&](jk::Registry &reg) { reg.writeString("Install Path", tree.path("gone")); });
    library.ReadGameDir();
    EXPECT_EQ(storeError(), "Cannot create folder " + tree.path("gone/Tavrin/") + ": the game folder "
                                + tree.path("gone/") + " does not exist (\"Install Path\" of the game's registry key)");

    // From a Wine prefix: the Windows path the prefix holds is named too.
    for (const QString &name : tree.list("registry"))
        QFile::remove(tree.path("registry/" + name));
    // The registry folder has just been emptied; a value left there would answer before the prefix
    // is looked at.
    tree.write("wine/system.reg",
               "WINE REGISTRY Version 2\n\n"
               "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1602012345\n"
               "\"Install Path\"=\"C:\\\\Missing\\\\JK\"\n");
    tree.mkdir("wine/drive_c");
    tree.mkdir("wine/dosdevices");
    ASSERT_TRUE(QFile::link("../drive_c", tree.path("wine/dosdevices/c:")));
    library.ReadGameDir();
    EXPECT_TRUE(storeError().endsWith(
        " does not exist (\"Install Path\" of the game's registry key, C:\\Missing\\JK in the Wine prefix)"))
        << storeError().toStdString();
}

TEST_F(GameDirTest, AChosenFolderWinsAndNoGameAtAllIsSaid)
{
    EXPECT_FALSE(jk::patch::FindGameDir(library)) << "no chosen folder, no game key";
    EXPECT_EQ(library.GameDir, "");

    const QString game = tree.mkdir("games/jk");
    setInstallPath([&](jk::Registry &reg) { reg.writeString("Install Path", tree.path("elsewhere")); });
    // "Install Path" names another folder at this point, so GameDir can equal the game folder
    // through the choice alone.
    jk::patch::ChooseGameDir(library, game);
    EXPECT_EQ(library.GameDir, game + "/");

    // A fresh library has no folder in memory, so what it finds must come from the stored choice.
    PatchLibrary later(sound);
    EXPECT_TRUE(jk::patch::FindGameDir(later));
    EXPECT_EQ(later.GameDir, game + "/") << "the choice outlives the run and beats the game's key";
    jk::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(jk::patch::TavrinRegistryKey));
    EXPECT_EQ(reg.dataType("GameDir"), jk::RegDataType::String);
    // The choice is stored as it was given, without the slash; the slash is added when it is read
    // back.
    EXPECT_EQ(reg.readString("GameDir"), game);
}

TEST_F(GameDirTest, AKeyWithoutAUsableInstallPathIsNoGame)
{
    // Each would have put the stores below the current folder.
    const QString file = tree.write("jk.exe");
    const struct {
        std::function<void(jk::Registry &)> write;
        QString why;
    } cases[] = {
        {[](jk::Registry &reg) { reg.writeString("Executable", "jk.exe"); },
         "the game's registry key has no \"Install Path\", or an empty one"},
        {[](jk::Registry &reg) { reg.writeString("Install Path", ""); },
         "the game's registry key has no \"Install Path\", or an empty one"},
        {[&](jk::Registry &reg) { reg.writeString("Install Path", tree.path("gone")); },
         "the game folder " + tree.path("gone/") + " does not exist (\"Install Path\" of the game's registry key)"},
        {[&](jk::Registry &reg) { reg.writeString("Install Path", file); },
         "the game folder " + file + "/ does not exist (\"Install Path\" of the game's registry key)"},
        // No Wine prefix maps the drive: the path is no folder here.
        {[](jk::Registry &reg) { reg.writeString("Install Path", "C:\\Games\\JK"); },
         "the game folder C:/Games/JK/ does not exist (\"Install Path\" of the game's registry key, C:\\Games\\JK "
         "in the Wine prefix)"},
    };
    for (const auto &c : cases) {
        // Cleared for each case: an "Install Path" left by an earlier one would answer for a case
        // that writes just "Executable".
        for (const QString &name : tree.list("registry"))
            QFile::remove(tree.path("registry/" + name));
        setInstallPath(c.write);
        QString why = "stale";
        // Both results start out stale, so a refusal has to empty GameDir and write its own
        // reason.
        library.GameDir = "stale/";
        EXPECT_FALSE(jk::patch::FindGameDir(library, &why)) << c.why.toStdString();
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(library.GameDir, "");
    }
    // A folder that is there is a game.
    setInstallPath([&](jk::Registry &reg) { reg.writeString("Install Path", tree.mkdir("jk")); });
    QString why = "stale";
    EXPECT_TRUE(jk::patch::FindGameDir(library, &why));
    // Success empties the reason too, so old text cannot be taken for a failure.
    EXPECT_EQ(why, "");
    EXPECT_EQ(library.GameDir, tree.path("jk/"));
}

TEST_F(GameDirTest, AChosenFolderThatIsGoneIsNamedWithItsValue)
{
    jk::patch::ChooseGameDir(library, tree.path("gone"));
    PatchLibrary later(sound);
    // A chosen folder counts as found even when it does not exist, unlike an "Install Path" that
    // leads nowhere. The error comes later, from CreateStores, and names the value to correct.
    ASSERT_TRUE(jk::patch::FindGameDir(later));
    try {
        later.CreateStores();
        FAIL() << "stores created in a missing folder";
    } catch (const jk::Error &error) {
        EXPECT_TRUE(
            error.message().endsWith("does not exist (\"GameDir\" under HKEY_CURRENT_USER\\SOFTWARE\\Orbisk\\Tavrin)"))
            << error.what();
    }
}

} // namespace

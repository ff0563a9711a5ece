#include "menu/core/game_config.h"
#include "support/temp_tree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using jk::menu::splitExecutable;

// The registry's "Executable" value split into folder and file name, the
// folder mapped through a prefix whose c: drive is linked and d: is not.
TEST(GameConfigTest, ExecutableSplitsAtTheLastDelimiterAndMapsThroughTheDriveLinks)
{
    jk::test::TempTree tree;
    const QString drive = tree.mkdir(QStringLiteral("wine/drive_c/games/jedi"));
    tree.mkdir(QStringLiteral("wine/dosdevices"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), tree.path(QStringLiteral("wine/dosdevices/c:"))));
    const QString prefix = tree.path(QStringLiteral("wine"));
    const QString driveC = tree.path(QStringLiteral("wine/drive_c/"));

    struct Case {
        QString value;
        QString folder;
        QString exe;
    };
    const Case cases[] = {
        // Found in the real letter case, with the delimiter kept.
        {"C:\\GAMES\\Jedi\\JK.EXE", drive + "/", "JK.EXE"},
        {"c:\\Games\\Jedi\\Jk.exe", drive + "/", "Jk.exe"},
        {"C:\\JK.EXE", driveC, "JK.EXE"},
        // A folder not there yet keeps its missing part as written.
        {"C:\\Games\\Neu\\JK.EXE", driveC + "games/Neu/", "JK.EXE"},
        // No link for D: the value fills the fields as stored.
        {"D:\\Games\\Jedi\\JK.EXE", "D:\\Games\\Jedi\\", "JK.EXE"},
        {"JK.EXE", "", "JK.EXE"},
        {"", "", ""},
        {"C:\\Games\\Jedi\\", drive + "/", ""},
        {"\\\\server\\share\\JK.EXE", "\\\\server\\share\\", "JK.EXE"},
        // A native path from our own hive splits at its last "/".
        {"/opt/jk/JK.EXE", "/opt/jk/", "JK.EXE"},
    };
    for (const Case &c : cases) {
        const auto split = splitExecutable(c.value, prefix);
        EXPECT_EQ(split.folder, c.folder) << c.value.toStdString();
        EXPECT_EQ(split.exe, c.exe) << c.value.toStdString();
    }
}

TEST(GameConfigTest, DelimiterIsAppendedOnlyWhereItIsMissing)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"/games/JK", "/games/JK/"},
        {"/games/JK/", "/games/JK/"},
        {"JK", "JK/"},
        {"/", "/"},
        // A Windows folder, typed or left unmapped, ends in its own delimiter.
        {"D:\\Games\\JK\\", "D:\\Games\\JK\\"},
        {"C:\\SPIELE\\JK", "C:\\SPIELE\\JK\\"},
        {"C:", "C:\\"},
        // Elsewhere a backslash is an ordinary character of a name.
        {"/games/JK\\", "/games/JK\\/"},
    };
    for (const auto &[folder, expected] : cases)
        EXPECT_EQ(jk::menu::withDelimiter(folder), expected) << folder.toStdString();
}

} // namespace

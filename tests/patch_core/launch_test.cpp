// Launch options in the registry and the game's command line.

#include "patchmgr/core/game_launcher.h"
#include "patchmgr/core/launch_options.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "support/recording_shell.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

using jk::patch::LaunchOptionSet;

namespace {

// Each test gets its own registry below a temporary folder. The path handed to the environment
// variable comes from the tree, so the tree has to stay declared before it: members are built in
// declaration order and destroyed in reverse.
class LaunchOptionsTest : public ::testing::Test {
protected:
    // The ASSERT leaves only this helper. If the key cannot be opened the callback is skipped, but
    // the calling test still runs on and fails in its own checks.
    static void store(const std::function<void(jk::Registry &)> &write)
    {
        jk::Registry reg;
        ASSERT_TRUE(reg.openKey(jk::patch::TavrinRegistryKey, true));
        write(reg);
    }

    jk::test::TempTree tree;
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path("registry")};
};

TEST_F(LaunchOptionsTest, StoredBytesBecomeOptions)
{
    // Byte i of the value sets option i. In the second case 02 ff 00 00 07 gives on, on, off, off,
    // on, so a byte is tested against zero and not against one.
    const struct {
        QByteArray bytes;
        LaunchOptionSet options;
    } cases[] = {
        {QByteArray("\x01\x00\x00\x01\x00", 5), {true, false, false, true, false}},
        {QByteArray("\x02\xff\x00\x00\x07", 5), {true, true, false, false, true}}, // any non-zero is on
        {QByteArray("\x01\x01\x01", 3), {true, true, true, false, false}},         // short: the rest stays off
        {QByteArray(), {}},
    };
    // All cases write the same value in one registry, so the three-byte case also relies on the
    // shorter data fully replacing the five bytes stored before it.
    for (const auto &c : cases) {
        store([&](jk::Registry &reg) { reg.writeBinaryData("CommandLine", c.bytes.constData(), int(c.bytes.size())); });
        LaunchOptionSet options{};
        jk::patch::ReadLaunchOptions(options);
        EXPECT_EQ(options, c.options) << c.bytes.toHex().toStdString();
    }
}

TEST_F(LaunchOptionsTest, ReadingCreatesTheKeyAndWritingStoresFiveBytes)
{
    LaunchOptionSet options{};
    jk::patch::ReadLaunchOptions(options);
    EXPECT_EQ(options, LaunchOptionSet{});
    jk::Registry reg;
    EXPECT_TRUE(reg.keyExists("SOFTWARE\\Orbisk\\Tavrin"));

    jk::patch::WriteLaunchOptions({false, true, false, false, true});
    ASSERT_TRUE(reg.openKeyReadOnly("SOFTWARE\\Orbisk\\Tavrin"));
    EXPECT_EQ(reg.dataType("CommandLine"), jk::RegDataType::Binary);
    // The buffer has room for eight bytes, so a value stored too long would show up as a count
    // other than 5.
    unsigned char bytes[8] = {};
    EXPECT_EQ(reg.readBinaryData("CommandLine", bytes, 8), 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(bytes), 5), QByteArray("\x00\x01\x00\x00\x01", 5));
}

TEST_F(LaunchOptionsTest, WrongTypeOrLongerValueIsAnErrorBeforeAnythingIsSet)
{
    // The binary writer stores six bytes, the first length past the five options. Shorter data is
    // accepted, longer data is refused like a wrong type.
    const std::function<void(jk::Registry &)> writers[] = {
        [](jk::Registry &reg) { reg.writeString("CommandLine", "-devmode"); },
        [](jk::Registry &reg) { reg.writeInteger("CommandLine", 1); },
        [](jk::Registry &reg) { reg.writeBinaryData("CommandLine", "\x01\x01\x01\x01\x01\x01", 6); },
    };
    for (const auto &write : writers) {
        store(write);
        LaunchOptionSet options{};
        try {
            jk::patch::ReadLaunchOptions(options);
            ADD_FAILURE() << "no error";
        } catch (const jk::Error &error) {
            EXPECT_EQ(error.message(), "Invalid data type for 'CommandLine'");
        }
        EXPECT_EQ(options, LaunchOptionSet{});
    }
}

TEST(GameLauncher, ParametersNameTheActiveStoreThenTheSwitchesInNumberOrder)
{
    // The text starts with a blank and names the active store even when no option is on. The
    // switches then follow in the order of the option fields.
    const struct {
        LaunchOptionSet options;
        QString parameters;
    } cases[] = {
        {{}, " -path Tavrin\\active\\"},
        {{true, false, false, true, false}, " -path Tavrin\\active\\ -framerate -devmode"},
        {{true, true, true, true, true},
         " -path Tavrin\\active\\ -framerate -displayconfig -dispstats -devmode -windowgui"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jk::patch::LaunchParameters(c.options), c.parameters);
}

TEST(GameLauncher, StartsTheGameInItsFolderOrSaysWhyNot)
{
    jk::test::TempTree tree;
    // On disk the name is in upper case, which the expected program path below has to repeat.
    tree.write("game/JK.EXE");
    const QString game = tree.path("game/");
    jk::test::RecordingShell shell;
    jk::patch::StartGame(shell, game, {false, false, false, false, true});
    ASSERT_EQ(shell.executed.size(), 1);
    EXPECT_EQ(shell.executed[0].program, game + "JK.EXE"); // the name as it is on disk
    EXPECT_EQ(shell.executed[0].parameters, " -path Tavrin\\active\\ -windowgui");
    EXPECT_EQ(shell.executed[0].workingFolder, game);
    EXPECT_EQ(shell.executed[0].show, jk::ShowCommand::Show);

    // The expected error is not the second text, which has quotes around the path. It joins the
    // plain path with the bare reason in the third field. Nothing exists in /g/, so the name stays
    // in lower case.
    shell.answer = {false, "Cannot start \"/g/jk.exe\": No such file or directory", "No such file or directory"};
    try {
        jk::patch::StartGame(shell, "/g/", {});
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot start /g/jk.exe: No such file or directory");
    }
    // Without a game folder the program is looked up in the current folder.
    shell.answer = {true, {}, {}};
    jk::patch::StartGame(shell, "", {});
    EXPECT_EQ(shell.executed.last().workingFolder, "");
    // The test does not control what the current folder holds, so the letter case of the name is
    // left open.
    EXPECT_TRUE(shell.executed.last().program.compare("jk.exe", Qt::CaseInsensitive) == 0);
}

} // namespace

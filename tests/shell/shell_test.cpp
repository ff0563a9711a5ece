/*
 * Checks the command line splitter against a table and SystemShell against real child processes. A
 * StubProgram plays the native program, Wine or the opener, and waitForRun() returns what it
 * recorded: the working folder first, then each argument. WINE and JK_OPENER are set before the
 * call under test, to the stub or to a path that leads nowhere, and a run is awaited only once
 * started has been asserted.
 */
#include "platform/files.h"
#include "platform/shell.h"
#include "support/current_folder.h"
#include "support/scoped_env.h"
#include "support/stub_program.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using jk::ShowCommand;
using jk::SystemShell;
using jk::test::ScopedEnv;
using jk::test::StubProgram;
using jk::test::TempTree;

TEST(SplitWindowsCommandLine, FollowsTheWindowsRules)
{
    struct Case {
        QString text;
        QStringList arguments;
    };
    // A quote behind backslashes halves them, and an odd one left over makes the quote literal:
    // three and a quote give one backslash and a quote, two and a quote give one backslash and
    // open a group. A doubled quote is a literal quote inside a group, but outside one it opens
    // and closes an empty group, so a""b gives ab.
    const Case cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"tab\tseparated", {"tab", "separated"}},
        // The game's own line: leading blank, trailing backslash kept as is.
        {" -path Tavrin\\active\\ -devmode", {"-path", "Tavrin\\active\\", "-devmode"}},
        {"C:\\Games\\JK dir\\", {"C:\\Games\\JK", "dir\\"}},
        {"a\\\\b", {"a\\\\b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unclosed group", {"unclosed group"}},
        {"a\"\"b", {"ab"}},
        {"\"a\"\"b\"", {"a\"b"}},
        // Backslashes count only in front of a quote.
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"C:\\Program Files\\\\\" next", {"C:\\Program Files\\", "next"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jk::splitWindowsCommandLine(c.text), c.arguments) << c.text.toStdString();
}

// GoogleTest builds a new fixture for each test, so no files or records carry over from one to the
// next.
class SystemShellTest : public ::testing::Test {
protected:
    // A process sees its working folder with links resolved, so expected folders are put in that
    // form too. The folder must exist, as canonicalFilePath() returns an empty string otherwise.
    QString canonical(const QString &folder) const { return QFileInfo(folder).canonicalFilePath(); }

    TempTree tree;
    SystemShell shell;
};

TEST_F(SystemShellTest, NativeProgramGetsSplitArgumentsAndWorkingFolder)
{
    const StubProgram program(tree, "bin/recorder");
    const QString folder = tree.mkdir("work dir");

    // The raw string passes its quotes and backslash through to the splitter: the quoted pair
    // stays one argument, the escaped quote becomes literal, and the closing "" must arrive as an
    // empty fifth entry of the record.
    const jk::ShellResult result =
        shell.execute(program.program(), R"(one "two three" four\"five "")", folder, ShowCommand::ShowNormal);

    ASSERT_TRUE(result.started) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const QStringList expected = {canonical(folder), "one", "two three", "four\"five", ""};
    EXPECT_EQ(program.waitForRun(), expected);
}

TEST_F(SystemShellTest, WindowsProgramStartsThroughWineInTheGameFolder)
{
    const StubProgram fakeWine(tree, "bin/fake wine");
    // The stub's path contains a blank, so this passes only if the variable is taken as one
    // program path and not split.
    ScopedEnv wine("WINE", fakeWine.program());
    const QString game = tree.mkdir("game") + "/";
    tree.write("game/jk.exe", "MZ");

    const jk::ShellResult result =
        shell.execute(game + "jk.exe", " -path Tavrin\\active\\ -devmode", game, ShowCommand::Show);

    ASSERT_TRUE(result.started) << result.error.toStdString();
    // Wine gets the program's path as its first argument, ahead of the split ones. The trailing
    // backslash must survive, as no quote follows it.
    const QStringList expected = {canonical(game), tree.path("game/jk.exe"), "-path", "Tavrin\\active\\", "-devmode"};
    EXPECT_EQ(fakeWine.waitForRun(), expected);
}

TEST_F(SystemShellTest, RelativeWindowsProgramResolvesAgainstTheCurrentFolder)
{
    const StubProgram fakeWine(tree, "bin/wine");
    ScopedEnv wine("WINE", fakeWine.program());
    const QString game = tree.mkdir("game");
    tree.write("game/JK.EXE", "MZ");
    jk::ShellResult result;
    {
        // Only execute() needs the moved folder, as the relative name and the empty working folder
        // both fall back on it. The record can be read after the move is undone, because the child
        // already has its own working folder.
        const jk::test::CurrentFolder inGame(game);
        ASSERT_EQ(QDir::currentPath(), canonical(game));
        result = shell.execute("JK.EXE", " -path Tavrin\\active\\", {}, ShowCommand::Show);
    }

    ASSERT_TRUE(result.started) << result.error.toStdString();
    const QStringList expected = {canonical(game), canonical(game) + "/JK.EXE", "-path", "Tavrin\\active\\"};
    EXPECT_EQ(fakeWine.waitForRun(), expected);
}

TEST_F(SystemShellTest, FoldersWhoseNamesAreNotUtf8AreReachedByTheirBytes)
{
    const StubProgram recorder(tree, "bin/recorder");
    ScopedEnv wine("WINE", recorder.program());
    // A lone \xe9 is not valid UTF-8, so an ordinary conversion to QString and back would lose the
    // byte and miss the folder. The name is joined without a separator, which relies on root()
    // ending in one.
    const QByteArray bytes = jk::files::nativePath(tree.root()) + "caf\xe9";
    ASSERT_EQ(::mkdir(bytes.constData(), 0755), 0);
    tree.writeRaw("caf\xe9/JK.EXE", "MZ");
    const QString folder = jk::files::fromNativePath(bytes);

    // A native program run there, then the game through Wine, its path with the folder's bytes.
    ASSERT_TRUE(shell.execute(recorder.program(), "-x", folder, ShowCommand::ShowNormal).started);
    EXPECT_EQ(recorder.waitForRun(), (QStringList{folder, "-x"}));
    // The same stub serves as native program and as Wine, so the first record has to go, or the
    // second wait could be answered by it.
    QFile::remove(recorder.recordPath());
    const jk::ShellResult game = shell.execute(folder + "/JK.EXE", "-devmode", folder, ShowCommand::Show);
    ASSERT_TRUE(game.started) << game.error.toStdString();
    EXPECT_EQ(recorder.waitForRun(), (QStringList{folder, folder + "/JK.EXE", "-devmode"}));
}

TEST_F(SystemShellTest, FailuresAreReportedWithAReason)
{
    ScopedEnv wine("WINE", tree.path("no such wine"));
    const QString folder = tree.mkdir("work");
    const QString plainFile = tree.write("plain.sh", "#!/bin/sh\n");
    const QString notAProgram = tree.write("garbage", "not a program\n");
    ASSERT_TRUE(QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::ExeOwner));
    tree.write("work/jk.exe", "MZ");
    tree.mkdir("work/folder.exe");
    // Opening a FIFO for reading normally blocks until a writer comes, so the file's type has to
    // be found out without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("work/fifo.exe")).constData(), 0644), 0);

    struct Case {
        QString program, folder, mentions;
        QString reason = {}; // when it matters which
    };
    const Case cases[] = {
        {tree.path("missing-program"), folder, "missing-program"},
        {plainFile, folder, "plain.sh"},  // not executable
        {notAProgram, folder, "garbage"}, // executable, but no program the system can run
        {"jk-no-such-program-on-path", folder, "jk-no-such-program-on-path"},
        {"/bin/true", tree.path("no such folder"), "no such folder"},
        {tree.path("work/missing.exe"), folder, "missing.exe"},
        {tree.path("work/jk.exe"), folder, "Wine"}, // $WINE points nowhere
        // There, but nothing Wine could start: not said to be missing.
        {tree.path("work/folder.exe"), folder, "folder.exe", "not a regular file"},
        {tree.path("work/fifo.exe"), folder, "fifo.exe", "not a regular file"},
    };
    for (const Case &c : cases) {
        const jk::ShellResult result = shell.execute(c.program, "-x", c.folder, ShowCommand::ShowNormal);
        EXPECT_FALSE(result.started) << c.program.toStdString();
        EXPECT_TRUE(result.error.contains(c.mentions)) << result.error.toStdString();
        // The reason travels alone too, so a caller can name the program its own way.
        EXPECT_FALSE(result.reason.isEmpty()) << c.program.toStdString();
        // The error is some lead text, then a colon and a blank, then the reason, as in "...: not
        // a regular file". A change to that join breaks every row here.
        EXPECT_TRUE(result.error.endsWith(": " + result.reason)) << result.error.toStdString();
        if (!c.reason.isEmpty())
            EXPECT_EQ(result.reason, c.reason) << c.program.toStdString();
    }
}

TEST_F(SystemShellTest, OpenHandsTheAddressToTheOpener)
{
    const StubProgram fakeOpener(tree, "bin/opener");
    ScopedEnv opener("JK_OPENER", fakeOpener.program());

    const jk::ShellResult result = shell.open("mailto:someone@example.org");

    ASSERT_TRUE(result.started) << result.error.toStdString();
    const QStringList lines = fakeOpener.waitForRun();
    // Two lines are the working folder and the address, so the address went over as a single
    // argument. The assertion also guards the index below.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[1], "mailto:someone@example.org");
}

TEST_F(SystemShellTest, OpenWithoutAnOpenerIsNotStarted)
{
    ScopedEnv opener("JK_OPENER", tree.path("no-opener"));

    const jk::ShellResult result = shell.open("mailto:someone@example.org");

    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.error.contains("no-opener")) << result.error.toStdString();
}

} // namespace

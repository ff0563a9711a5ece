#include "platform/shell.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using jk::ShowCommand;
using jk::SystemShell;
using jk::test::ScopedEnv;
using jk::test::TempTree;

TEST(SplitWindowsCommandLine, FollowsTheWindowsRules)
{
    struct Case { QString text; QStringList arguments; };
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

class SystemShellTest : public ::testing::Test {
protected:
    // A script that writes its working folder and then its arguments, one a
    // line, to `recordName` below the tree; the file appears complete.
    QString writeRecorder(const QString &relative, const QString &recordName)
    {
        const QString record = tree.path(recordName);
        const QString path = tree.write(
            relative,
            QStringLiteral("#!/bin/sh\n"
                           "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                           "> '%1.part' && mv '%1.part' '%1'\n")
                .arg(record)
                .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The recorded lines once the started program has written them.
    QStringList waitForRecord(const QString &recordName)
    {
        const QString record = tree.path(recordName);
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000))
            return {QStringLiteral("<no record>")};
        QStringList lines = QString::fromUtf8(tree.read(recordName)).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QString canonical(const QString &folder) const
    {
        return QFileInfo(folder).canonicalFilePath();
    }

    TempTree tree;
    SystemShell shell;
};

TEST_F(SystemShellTest, NativeProgramGetsSplitArgumentsAndWorkingFolder)
{
    const QString program = writeRecorder("bin/recorder", "record.txt");
    const QString folder = tree.mkdir("work dir");

    const jk::ShellResult result =
        shell.execute(program, R"(one "two three" four\"five "")", folder, ShowCommand::ShowNormal);

    ASSERT_TRUE(result.started) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const QStringList expected = {canonical(folder), "one", "two three", "four\"five", ""};
    EXPECT_EQ(waitForRecord("record.txt"), expected);
}

TEST_F(SystemShellTest, WindowsProgramStartsThroughWineInTheGameFolder)
{
    ScopedEnv wine("WINE", writeRecorder("bin/fake wine", "record.txt"));
    const QString game = tree.mkdir("game") + "/";
    tree.write("game/jk.exe", "MZ");

    const jk::ShellResult result = shell.execute(game + "jk.exe", " -path Tavrin\\active\\ -devmode",
                                                 game, ShowCommand::Show);

    ASSERT_TRUE(result.started) << result.error.toStdString();
    const QStringList expected = {canonical(game), tree.path("game/jk.exe"), "-path",
                                  "Tavrin\\active\\", "-devmode"};
    EXPECT_EQ(waitForRecord("record.txt"), expected);
}

TEST_F(SystemShellTest, RelativeWindowsProgramResolvesAgainstTheCurrentFolder)
{
    ScopedEnv wine("WINE", writeRecorder("bin/wine", "record.txt"));
    const QString game = tree.mkdir("game");
    tree.write("game/JK.EXE", "MZ");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(game));

    const jk::ShellResult result = shell.execute("JK.EXE", " -path Tavrin\\active\\", {}, ShowCommand::Show);
    QDir::setCurrent(before);

    ASSERT_TRUE(result.started) << result.error.toStdString();
    const QStringList expected = {canonical(game), canonical(game) + "/JK.EXE", "-path",
                                  "Tavrin\\active\\"};
    EXPECT_EQ(waitForRecord("record.txt"), expected);
}

TEST_F(SystemShellTest, FailuresAreReportedWithAReason)
{
    ScopedEnv wine("WINE", tree.path("no such wine"));
    const QString folder = tree.mkdir("work");
    const QString plainFile = tree.write("plain.sh", "#!/bin/sh\n");
    tree.write("work/jk.exe", "MZ");

    struct Case { QString program, folder, mentions; };
    const Case cases[] = {
        {tree.path("missing-program"), folder, "missing-program"},
        {plainFile, folder, "plain.sh"},                          // not executable
        {"jk-no-such-program-on-path", folder, "jk-no-such-program-on-path"},
        {"/bin/true", tree.path("no such folder"), "no such folder"},
        {tree.path("work/missing.exe"), folder, "missing.exe"},
        {tree.path("work/jk.exe"), folder, "Wine"},               // $WINE points nowhere
    };
    for (const Case &c : cases) {
        const jk::ShellResult result = shell.execute(c.program, "-x", c.folder, ShowCommand::ShowNormal);
        EXPECT_FALSE(result.started) << c.program.toStdString();
        EXPECT_TRUE(result.error.contains(c.mentions)) << result.error.toStdString();
        // The reason travels alone too, so a caller can name the program its own way.
        EXPECT_FALSE(result.reason.isEmpty()) << c.program.toStdString();
        EXPECT_TRUE(result.error.endsWith(": " + result.reason)) << result.error.toStdString();
    }
}

TEST_F(SystemShellTest, OpenHandsTheAddressToTheOpener)
{
    ScopedEnv opener("JK_OPENER", writeRecorder("bin/opener", "record.txt"));

    const jk::ShellResult result = shell.open("mailto:someone@example.org");

    ASSERT_TRUE(result.started) << result.error.toStdString();
    const QStringList lines = waitForRecord("record.txt");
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

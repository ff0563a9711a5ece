// tavrin-cli's sets and set save|apply|delete, run as the real program: what
// they print and answer, a name given as bytes, an apply killed half-way and
// finished by the next command, two applies at once.

#include "cli_environment.h"
#include "patchmgr/core/patch_sets.h"
#include "set_world.h"
#include "support/killed_child.h"
#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace jk::test;
using namespace jk::patch;

namespace {

// Runs the built tavrin-cli against a game folder in a temporary tree and checks its output, its
// exit code and the files left in the stores. Store 1 is the active one, store 0 the inactive one.
// A test lays out patches through world, saves a set, moves the files about by hand and then
// applies the set, so the apply has real work to do. Each command is a process of its own, so what
// one command knows of an earlier one comes from disk.
class SetsCli : public ::testing::Test {
protected:
    QProcessEnvironment environment() const { return cliEnvironment(world.tree); }
    ProgramRun cli(const QStringList &args) const
    {
        return runProgram(TAVRIN_CLI, QStringList{"--game", world.game()} + args, world.tree.root(), environment());
    }
    // The file must lie in the store opposite to `to`, since the source is store 1 - to. A failed
    // ASSERT leaves only this helper, and the test goes on.
    void move(const QString &file, int to)
    {
        ASSERT_TRUE(QFile::rename(world.store(1 - to) + file, world.store(to) + file));
    }

    SetWorld world;
};

TEST_F(SetsCli, SaveListApplyAndDelete)
{
    world.add(1, 1, {"cog\\shared.cog"});
    world.add(2, 1, {"cog\\shared.cog"});
    world.add(3, 0);
    world.add(4, 1);
    EXPECT_EQ(cli({"sets"}).out, "");
    // The active store holds p1 and p2, which clash: the set keeps both names.
    for (const char *name : {"Single player", "Online"})
        EXPECT_EQ(cli({"set", "save", name}).exitCode, 0);
    // From here the set and the disk disagree in every way: p4 is gone, p1 and p2 are switched
    // off, and p3 is on although the set does not name it.
    ASSERT_TRUE(QFile::remove(world.store(1) + "p4.gob"));
    move("p1.gob", 0);
    move("p2.gob", 0);
    move("p3.gob", 1);
    EXPECT_EQ(cli({"sets"}).out, "Online\nSingle player\n");

    // A set that cannot be met in full is still applied as far as possible, but answers 1: p1 goes
    // on, p2 stays off because it clashes with p1, and p3 goes off.
    const ProgramRun applied = cli({"set", "apply", "Online"});
    EXPECT_EQ(applied.exitCode, 1);
    EXPECT_EQ(applied.err,
              "p4.gob of the set \"Online\" is in neither store.\n"
              "p2.gob of the set \"Online\" clashes with p1.gob and stays off.\n");
    EXPECT_EQ(applied.out, "1\tP1\tLevel\tP2\n2\tP2\tLevel\tP1\n0\tP3\tLevel\t\n");
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));

    // Saving under a name in use replaces that set, which now names p1 alone. Applying it as
    // "online" also shows that letter case does not matter in the lookup.
    ASSERT_EQ(cli({"set", "save", "Online"}).exitCode, 0);
    const ProgramRun clean = cli({"set", "apply", "online"});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    EXPECT_EQ(clean.err, "");

    EXPECT_EQ(cli({"set", "delete", "Single player"}).exitCode, 0);
    EXPECT_EQ(cli({"sets"}).out, "Online\n");
    const struct {
        QStringList args;
        int status;
        const char *err;
    } refused[] = {
        {{"set", "apply", "Single player"}, 1, "No set named Single player.\n"},
        {{"set", "delete", "Gone"}, 1, "No set named Gone.\n"},
        {{"set", "save", ""}, 1, "Cannot use \"\" as a set name: it is empty.\n"},
        {{"set", "rename", "Online"}, 2, nullptr},
        {{"set", "apply"}, 2, nullptr},
        {{"sets", "Online"}, 2, nullptr},
    };
    // Status 1 means a well-formed command that could not be done, 2 a wrong command line. A null
    // err asks only for the usage text.
    for (const auto &c : refused) {
        const ProgramRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.args.join(' ').toStdString();
        if (c.err)
            EXPECT_EQ(run.err, c.err);
        else
            EXPECT_TRUE(run.err.startsWith("usage: tavrin-cli")) << run.err.toStdString();
    }
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
}

TEST_F(SetsCli, ASetNameGivenAsBytesIsKeptAsThoseBytes)
{
    world.add(1, 1);
    // A lone 0xe9 is not valid UTF-8, so a trip through QString would lose it. The arguments
    // therefore go to the program as bytes and the output is compared as bytes.
    const QByteArray latin1 = "Caf\xe9";
    ProgramRun saved = runProgramBytes(TAVRIN_CLI, {"--game", QFile::encodeName(world.game()), "set", "save", latin1},
                                       world.tree.root(), environment());
    EXPECT_EQ(saved.exitCode, 0) << saved.errBytes.constData();
    EXPECT_EQ(cli({"sets"}).outBytes, latin1 + "\n");
    // Without this move the apply would have nothing to change, and the last check would pass even
    // if it did nothing.
    move("p1.gob", 0);
    const ProgramRun applied =
        runProgramBytes(TAVRIN_CLI, {"--game", QFile::encodeName(world.game()), "set", "apply", latin1},
                        world.tree.root(), environment());
    EXPECT_EQ(applied.exitCode, 0) << applied.errBytes.constData();
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
}

TEST_F(SetsCli, TheNextCommandFinishesAKilledApplyAndSaysSo)
{
    for (int n = 1; n <= 6; ++n)
        world.add(n, n <= 3 ? 1 : 0);
    // Low holds p1 to p3. The moves below swap the two halves, so applying it needs all six files
    // moved.
    ASSERT_EQ(cli({"set", "save", "Low"}).exitCode, 0);
    for (const char *file : {"p1.gob", "p2.gob", "p3.gob"})
        move(file, 0);
    for (const char *file : {"p4.gob", "p5.gob", "p6.gob"})
        move(file, 1);
    // The apply stops right after the move numbered 3, with some files already in their new store
    // and others not.
    const KilledChild child = killHalfWay([&](const std::function<void()> &halfWay) {
        ApplyPatchSet(*world.library(), "Low", [&](const SwitchPoint &p) {
            if (p.stage == SwitchPoint::Moved && p.move == 3)
                halfWay();
        });
    });
    ASSERT_TRUE(child.reachedHalfWay && child.killed);
    // Even a command that only lists the sets finishes it first.
    const ProgramRun listed = cli({"sets"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.err, "Finished an interrupted switch to the set \"Low\".\n");
    EXPECT_EQ(listed.out, "Low\n");
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob", "p2.gob", "p3.gob"}));
    // The recovery is reported once: the next command finds nothing left to finish.
    EXPECT_EQ(cli({"scan"}).err, "");
    world.expectWhole();
}

// Two processes apply two sets at once, again and again: each apply is whole,
// so the stores always end holding one of the sets.
TEST_F(SetsCli, TwoAppliesAtOnceLeaveOneSetWhole)
{
    for (int n = 1; n <= 40; ++n)
        world.add(n, n % 2);
    ASSERT_EQ(cli({"set", "save", "Odd"}).exitCode, 0);
    QStringList odd = world.gobs(1), even;
    // The even patches are not active yet, so their list is built by hand. Sorting it as text puts
    // p10.gob before p2.gob, as in the listing it is compared with.
    for (int n = 2; n <= 40; n += 2)
        even.append(QStringLiteral("p%1.gob").arg(n));
    even.sort();
    for (int n = 1; n <= 40; ++n)
        move(QStringLiteral("p%1.gob").arg(n), n % 2 ? 0 : 1);
    ASSERT_EQ(cli({"set", "save", "Even"}).exitCode, 0);

    for (int round = 0; round < 6; ++round) {
        QProcess first, second;
        for (QProcess *process : {&first, &second})
            process->setProcessEnvironment(environment());
        // Both processes are started before either is waited for, so that they can overlap. Both
        // must answer 0: meeting another apply is no reason to fail.
        first.start(TAVRIN_CLI, {"--game", world.game(), "set", "apply", "Odd"});
        second.start(TAVRIN_CLI, {"--game", world.game(), "set", "apply", "Even"});
        for (QProcess *process : {&first, &second}) {
            ASSERT_TRUE(process->waitForFinished(60000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().constData();
        }
        // Either order of the two applies is fine, but a mixture of odd and even patches is not.
        const QStringList active = world.gobs(1);
        EXPECT_TRUE(active == odd || active == even) << active.join(' ').toStdString();
        world.expectWhole();
    }
}

} // namespace

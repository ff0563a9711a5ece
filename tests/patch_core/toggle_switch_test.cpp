// A toggle that switches clashing patches off is one step: killed at any
// point (a real second process, SIGKILL), the next hold of the stores (the
// library's, or tavrin-cli's) finishes it; a move that fails puts the ones
// before it back. Also with a twin of the patch in the active store, and
// with the active store on another file system.

#include "cli_environment.h"
#include "patchmgr/core/patch_sets.h"
#include "set_world.h"
#include "support/errors.h"
#include "support/file_faults.h"
#include "support/program_run.h"
#include "world.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace jk::test;
using namespace jk::patch;
using jk::files::testing::clearFaults;

namespace {

// The row of the patch with that caption in that store; -1 when none.
int rowIn(const PatchLibrary &library, const QString &caption, int store)
{
    for (size_t i = 0; i < library.Rows().size(); ++i)
        if (library.Rows()[i].patch->Name == caption && library.Rows()[i].patch->Active == store)
            return int(i);
    return -1;
}

class ToggleSwitchTest : public DiskWorldTest {
protected:
    // Turns the patch `caption` of the inactive store on in a child process
    // killed where `stop` says, or half-way through the copy of its move
    // `copyMove` at byte `atByte`.
    void killToggleWhere(const QString &caption, const std::function<bool(const SwitchPoint &)> &stop,
                         int copyMove = -1, qint64 atByte = 0)
    {
        killChangeWhere(
            [&](const SwitchHook &hook) {
                const auto library = world.library();
                library->RefreshPatchList();
                library->TogglePatch(rowIn(*library, caption, 0), hook);
            },
            stop, copyMove, atByte);
    }
};

// P1 and P2 active, each clashing with the inactive, large P3; P4 active
// and clashing with none. Turning P3 on moves p1 and p2 out (moves 0 and
// 1), then p3 in (move 2).
class ClashingToggleTest : public ToggleSwitchTest {
protected:
    void SetUp() override
    {
        ToggleSwitchTest::SetUp();
        if (IsSkipped())
            return;
        world.add(1, 1, {"one.cog"});
        world.add(2, 1, {"two.cog"});
        world.add(3, 0, {"one.cog", "two.cog"}, 300000);
        world.add(4, 1);
        ASSERT_EQ(SavePatchSet(*world.library(), "Before"), Before);
        failRenames();
    }

    // Back to the stores before the toggle, in one piece.
    void putBack()
    {
        ApplyPatchSet(*world.library(), "Before");
        ASSERT_EQ(world.gobs(1), Before);
        failRenames();
    }

    const QStringList Before = {"p1.gob", "p2.gob", "p4.gob"};
    const QStringList After = {"p3.gob", "p4.gob"};
    const QString Finished =
        QStringLiteral("Finished an interrupted switch: p3.gob is on, p1.gob, p2.gob, which clash with it, are off.");
};

TEST_P(ClashingToggleTest, AToggleKilledAtAnyPointIsFinishedByTheNextScan)
{
    const struct {
        SwitchPoint::Stage stage;
        int move;
    } points[] = {
        {SwitchPoint::JournalWritten, -1},
        {SwitchPoint::Moved, 0},
        {SwitchPoint::Moved, 1}, // the others off, P3 not yet on
        {SwitchPoint::Moved, 2},
    };
    for (const auto &at : points) {
        SCOPED_TRACE(testing::Message() << "stage " << at.stage << " move " << at.move);
        killToggleWhere("P3", [&](const SwitchPoint &p) { return p.stage == at.stage && p.move == at.move; });
        expectFinished(Finished, After);
        putBack();
    }
}

using CrossDeviceToggleTest = ClashingToggleTest;

TEST_P(CrossDeviceToggleTest, ACopyKilledBeforeItsSourceWentIsFinished)
{
    // Out of the active store and into it: the copy in place, the source still there.
    for (int move : {0, 2}) {
        SCOPED_TRACE(move);
        killToggleWhere("P3", [&](const SwitchPoint &p) { return p.stage == SwitchPoint::Copied && p.move == move; });
        expectFinished(Finished, After);
        putBack();
    }
    // Half-way through the large patch's copy.
    killToggleWhere("P3", {}, 2, 100000);
    expectFinished(Finished, After);
}

// The large patch cannot be copied: the patches switched off go back on,
// the rows still are the stores, and the error says both what failed and
// that nothing changed.
TEST_P(CrossDeviceToggleTest, AToggleThatFailsHalfWayPutsTheOthersBack)
{
    const auto library = world.library();
    library->RefreshPatchList();
    const QStringList rows = describeRows(*library);
    jk::files::testing::failWritesAfter(200000);
    const QString message = errorOf([&] { library->TogglePatch(rowNamed(*library, "P3")); });
    EXPECT_TRUE(message.startsWith("Cannot write file " + world.store(1))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(". p3.gob was not turned on; the stores hold the patches they held before"))
        << message.toStdString();
    clearFaults();
    EXPECT_EQ(world.gobs(1), Before);
    EXPECT_EQ(describeRows(*library), rows);
    EXPECT_TRUE(world.sound.played.isEmpty());
    world.expectWhole();

    // Killed while it put them back, it is put back by the next scan.
    jk::files::testing::failWritesAfter(200000);
    failRenames();
    killToggleWhere("P3", [](const SwitchPoint &p) { return p.undo && p.stage == SwitchPoint::Moved && p.move == 0; });
    expectFinished("Finished putting back a failed switch: p3.gob stays off.", Before);
}

TEST_P(ClashingToggleTest, TavrinCliFinishesAKilledToggleBeforeItsOwn)
{
    killToggleWhere("P3", [](const SwitchPoint &p) { return p.stage == SwitchPoint::Moved && p.move == 1; });
    clearFaults();
    const ProgramRun run =
        runProgram(TAVRIN_CLI, {"--game", world.game(), "toggle", "P4"}, world.tree.root(), cliEnvironment(world.tree));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, Finished + "\n");
    EXPECT_EQ(run.out, "2\tP1\tLevel\tP3\n2\tP2\tLevel\tP3\n1\tP3\tLevel\tP1; P2\n0\tP4\tLevel\t\n");
    EXPECT_EQ(world.gobs(1), QStringList{"p3.gob"});
    world.expectWhole();
}

// P5 lies in both stores with the same bytes, as a move killed between its
// link and its unlink leaves; P1 is inactive. Turning on either patch the
// active P5 clashes with drops it onto its twin (move 0), then moves the
// patch in (move 1).
class TwinToggleTest : public ToggleSwitchTest {
protected:
    // `shared`: P1 and P5 clash.
    void makeTwins(bool shared)
    {
        clearFaults();
        for (int store = 0; store < 2; ++store)
            for (const char *file : {"p1.gob", "p5.gob"})
                QFile::remove(world.store(store) + file);
        const QList<QByteArray> entries = shared ? QList<QByteArray>{"w.cog"} : QList<QByteArray>{};
        world.add(1, 0, entries);
        world.add(5, 1, entries);
        ASSERT_TRUE(QFile::copy(world.store(1) + "p5.gob", world.store(0) + "p5.gob"));
        failRenames();
    }
};

TEST_P(TwinToggleTest, AToggleThatDropsATwinIsOneStepToo)
{
    const struct {
        const char *label;
        bool shared;
        const char *toggled; // a caption in the inactive store
        QStringList inactive, active;
        QString notice;
    } cases[] = {
        {"its own twin", false, "P5", {"p1.gob"}, {"p5.gob"}, "Finished an interrupted switch: p5.gob is on."},
        {"the twin of the patch it clashes with",
         true,
         "P1",
         {"p5.gob"},
         {"p1.gob"},
         "Finished an interrupted switch: p1.gob is on, p5.gob, which clashes with it, is off."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        makeTwins(c.shared);
        {
            const auto library = world.library();
            ASSERT_TRUE(library->RefreshPatchList().isEmpty());
            const int twin = rowIn(*library, "P5", 1);
            const ToggleResult done = library->TogglePatch(rowIn(*library, c.toggled, 0));
            EXPECT_TRUE(done.activated);
            EXPECT_TRUE(done.movedTwin);
            EXPECT_EQ(done.switchedOff, std::vector<int>{twin});
            clearFaults();
            EXPECT_EQ(world.gobs(0), c.inactive);
            EXPECT_EQ(world.gobs(1), c.active);
            world.expectWhole();
        }
        for (int move = -1; move <= 1; ++move) {
            SCOPED_TRACE(move);
            makeTwins(c.shared);
            killToggleWhere(c.toggled, [&](const SwitchPoint &p) {
                return p.stage == (move < 0 ? SwitchPoint::JournalWritten : SwitchPoint::Moved) && p.move == move;
            });
            expectFinished(c.notice, c.active);
            EXPECT_EQ(world.gobs(0), c.inactive);
        }
    }
}

// A twin with other bytes cannot be dropped: the toggle stops there, P1
// (switched off before it) goes back on, and the next scan has nothing
// left to finish or put back.
TEST_P(TwinToggleTest, ATwinWithOtherBytesStopsTheToggleAndPutsBack)
{
    clearFaults();
    world.add(1, 1, {"w.cog"});
    world.add(5, 0, {"w.cog"});
    // Clashing with the inactive P5 by its own entry, not with P1.
    const QByteArray other = GobBuilder().add("own5.cog", "other bytes").build();
    world.tree.write("game/Tavrin/active/p5.gob", other);
    const QByteArray inactive = world.tree.read("game/Tavrin/p5.gob");
    const QByteArray p1 = world.tree.read("game/Tavrin/active/p1.gob");
    failRenames();
    const auto library = world.library();
    ASSERT_TRUE(library->RefreshPatchList().isEmpty());
    const QStringList rows = describeRows(*library);
    EXPECT_EQ(errorOf([&] { library->TogglePatch(rowIn(*library, "P5", 0)); }),
              "Cannot move file " + world.store(1) + "p5.gob: " + world.store(0)
                  + "p5.gob already holds a file of that name. p5.gob was not turned on; the stores hold the "
                    "patches they held before");
    clearFaults();
    EXPECT_EQ(world.gobs(0), QStringList{"p5.gob"});
    EXPECT_EQ(world.gobs(1), (QStringList{"p1.gob", "p5.gob"}));
    EXPECT_EQ(world.tree.read("game/Tavrin/active/p5.gob"), other);
    EXPECT_EQ(world.tree.read("game/Tavrin/p5.gob"), inactive);
    EXPECT_EQ(world.tree.read("game/Tavrin/active/p1.gob"), p1);
    EXPECT_EQ(describeRows(*library), rows);
    EXPECT_TRUE(library->RefreshPatchList().isEmpty());
    EXPECT_TRUE(library->TakeFinishedSwitches().empty());
    EXPECT_FALSE(QFileInfo::exists(world.store(0) + ".switch-undo"));
}

INSTANTIATE_TEST_SUITE_P(Disks, ClashingToggleTest, ::testing::Values(Disk::Same, Disk::Tmpfs, Disk::RenamesFail),
                         diskName);
INSTANTIATE_TEST_SUITE_P(Disks, CrossDeviceToggleTest, ::testing::Values(Disk::Tmpfs, Disk::RenamesFail), diskName);
INSTANTIATE_TEST_SUITE_P(Disks, TwinToggleTest, ::testing::Values(Disk::Same, Disk::Tmpfs, Disk::RenamesFail),
                         diskName);

// One rename is one step: a toggle that moves a single file writes no journal.
TEST(ToggleJournal, AToggleOfOneFileWritesNone)
{
    SetWorld world;
    world.add(1, 1, {"shared.cog"});
    world.add(2, 0, {"shared.cog"});
    world.add(3, 0);
    const auto library = world.library();
    library->RefreshPatchList();
    library->TogglePatch(rowNamed(*library, "P3")); // on, clashing with none
    library->TogglePatch(rowNamed(*library, "P1")); // off
    library->TogglePatch(rowNamed(*library, "P2")); // on, its clash already off
    EXPECT_EQ(world.gobs(1), (QStringList{"p2.gob", "p3.gob"}));
    EXPECT_FALSE(QFileInfo::exists(world.store(0) + ".switch-journal"));
    world.expectWhole();
}

} // namespace

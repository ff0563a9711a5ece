// A switch of patch sets is one step: killed at any point (a real second
// process, SIGKILL), on one file system or with the active store on
// another, the next hold of the stores finishes it; a move that fails puts
// everything back. After each, the stores hold exactly one set, every patch
// once, byte for byte.

#include "patchmgr/core/patch_sets.h"
#include "platform/errors.h"
#include "set_world.h"
#include "support/errors.h"
#include "support/file_faults.h"
#include "support/killed_child.h"
#include "support/scoped_mount.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace jk::test;
using namespace jk::patch;
using jk::files::testing::clearFaults;

namespace {

const QStringList SetA = {"p1.gob", "p2.gob", "p3.gob", "p4.gob"};
const QStringList SetB = {"p3.gob", "p4.gob", "p5.gob", "p6.gob", "p7.gob"};

// Sets A (p1..p4) and B (p3..p7) saved, A active; p8 in neither. Applying
// B moves p1 and p2 out (moves 0 and 1), then p5, p6, p7 in (moves 2 to 4).
// p7 is large, so copying it takes many blocks.
class SetSwitchTest : public DiskWorldTest {
protected:
    void SetUp() override
    {
        DiskWorldTest::SetUp();
        if (IsSkipped())
            return;
        for (int n = 1; n <= 8; ++n)
            world.add(n, n >= 3 && n <= 7 ? 1 : 0, {}, n == 7 ? 300000 : 0);
        const auto library = world.library();
        ASSERT_EQ(SavePatchSet(*library, "B"), SetB);
        for (const char *out : {"p5.gob", "p6.gob", "p7.gob"})
            move(out, 1, 0);
        for (const char *in : {"p1.gob", "p2.gob"})
            move(in, 0, 1);
        ASSERT_EQ(SavePatchSet(*library, "A"), SetA);
        failRenames();
    }

    // Applies B in a child process killed where `stop` says, or half-way through the copy of p7.
    void killApplyWhere(const std::function<bool(const SwitchPoint &)> &stop, qint64 atByteOfMove4 = -1)
    {
        killChangeWhere([&](const SwitchHook &hook) { ApplyPatchSet(*world.library(), "B", hook); }, stop,
                        atByteOfMove4 >= 0 ? 4 : -1, atByteOfMove4);
    }
};

const QString FinishedB = QStringLiteral("Finished an interrupted switch to the set \"B\".");

TEST_P(SetSwitchTest, AnApplyKilledAfterAnyMoveIsFinishedByTheNextScan)
{
    const struct {
        SwitchPoint::Stage stage;
        int move;
    } points[] = {
        {SwitchPoint::JournalWritten, -1}, {SwitchPoint::Moved, 0}, {SwitchPoint::Moved, 1},
        {SwitchPoint::Moved, 2},           {SwitchPoint::Moved, 4},
    };
    for (const auto &at : points) {
        SCOPED_TRACE(testing::Message() << "stage " << at.stage << " move " << at.move);
        killApplyWhere([&](const SwitchPoint &p) { return p.stage == at.stage && p.move == at.move; });
        expectFinished(FinishedB, SetB);
        // Back to A for the next point, in one piece.
        ApplyPatchSet(*world.library(), "A");
        ASSERT_EQ(world.gobs(1), SetA);
        failRenames();
    }
}

// Only where a move is a copy: a rename writes no bytes and has no half-way.
using CrossDeviceSwitchTest = SetSwitchTest;

TEST_P(CrossDeviceSwitchTest, ACopyKilledBeforeItsSourceWentIsFinished)
{
    // Moves 1 (out of the active store) and 4 (into it): the copy in place, the source still there.
    for (int move : {1, 4}) {
        SCOPED_TRACE(move);
        killApplyWhere([&](const SwitchPoint &p) { return p.stage == SwitchPoint::Copied && p.move == move; });
        expectFinished(FinishedB, SetB);
        ApplyPatchSet(*world.library(), "A");
        failRenames();
    }
    // Half-way through the large patch's copy.
    killApplyWhere({}, 100000);
    expectFinished(FinishedB, SetB);
}

TEST_P(SetSwitchTest, AFinishKilledInTurnIsFinishedByTheNext)
{
    killApplyWhere([](const SwitchPoint &p) { return p.stage == SwitchPoint::Moved && p.move == 1; });
    // The process that finishes it is killed too, two moves further on.
    const KilledChild second = killHalfWay([&](const std::function<void()> &halfWay) {
        (void)finishSwitch({world.store(0), world.store(1)}, [&](const SwitchPoint &p) {
            if (p.stage == SwitchPoint::Moved && p.move == 3)
                halfWay();
        });
    });
    ASSERT_TRUE(second.reachedHalfWay && second.killed);
    expectFinished(FinishedB, SetB);
}

// The large patch cannot be copied: what moved before goes back, and the
// error says both what failed and that nothing changed.
TEST_P(CrossDeviceSwitchTest, AMoveThatFailsPutsTheStoresBack)
{
    jk::files::testing::failWritesAfter(200000);
    const QString message = errorOf([&] { ApplyPatchSet(*world.library(), "B"); });
    EXPECT_TRUE(message.startsWith("Cannot write file " + world.store(1))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(". The set \"B\" was not applied; the stores hold the patches they held before"))
        << message.toStdString();
    clearFaults();
    EXPECT_EQ(world.gobs(1), SetA);
    world.expectWhole();
}

TEST_P(CrossDeviceSwitchTest, AnUndoKilledHalfWayIsFinishedByTheNextScan)
{
    jk::files::testing::failWritesAfter(200000);
    killApplyWhere([](const SwitchPoint &p) { return p.undo && p.stage == SwitchPoint::Moved && p.move == 1; });
    expectFinished("Finished putting back a failed switch to the set \"B\".", SetA);
}

INSTANTIATE_TEST_SUITE_P(Disks, SetSwitchTest, ::testing::Values(Disk::Same, Disk::Tmpfs, Disk::RenamesFail), diskName);
INSTANTIATE_TEST_SUITE_P(Disks, CrossDeviceSwitchTest, ::testing::Values(Disk::Tmpfs, Disk::RenamesFail), diskName);

// A real full disk: the active store is a small tmpfs, the set's large patch does not fit.
TEST(SetSwitchFull, AnActiveStoreThatFillsUpIsPutBack)
{
    SetWorld world;
    world.add(2, 1, {}, 100000);
    const auto library = world.library();
    SavePatchSet(*library, "Large");
    ASSERT_TRUE(QFile::rename(world.store(1) + "p2.gob", world.store(0) + "p2.gob"));
    const ScopedMount tmpfs(ScopedMount::Tmpfs, world.store(1), "size=64k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs on the active store: " << tmpfs.failure();
    world.add(1, 1);

    const QString message = errorOf([&] { ApplyPatchSet(*library, "Large"); });
    EXPECT_TRUE(message.endsWith(". The set \"Large\" was not applied; the stores hold the patches they held before"))
        << message.toStdString();
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
    world.expectWhole();
}

TEST(SetSwitchJournal, ADamagedJournalStopsEveryChangeAndSaysWhere)
{
    const struct {
        QByteArray text;
        const char *why;
    } cases[] = {
        {"anything", "it is not a journal of Tavrin's"},
        {"Tavrin set switch 1\nundo 0\nend\n", "its frame cannot be read"},
        {"Tavrin set switch 1\nset B\nundo 0\nmove 1 0 1 2 3 1 file ../../x.gob\nend\n", "a move cannot be read"},
        {"Tavrin set switch 1\nset B\nundo 0\nmove 1 7 1 2 3 1 file p1.gob\nend\n", "a move cannot be read"},
        {"Tavrin set switch 1\nset B\nundo 0\nmove 1 0 x 2 3 1 file p1.gob\nend\n", "a move cannot be read"},
        {"Tavrin set switch 1\nset B\nundo 0\nmove 1 0\nend\n", "a move is cut short"},
        {"Tavrin set switch 1\ntoggles p1.gob\nundo 0\nend\n", "its frame cannot be read"},
        {"Tavrin set switch 1\ntoggle p1.gob\nundo 0\ntwins 1 0 1 2 3 1 file p1.gob\nend\n", "a move cannot be read"},
        // A name the disk cannot spell would reach the file its first part names.
        {"Tavrin set switch 1\nset B\nundo 0\nmove 1 0 1 2 3 1 file p1.gob%00.gob\nend\n", "a move cannot be read"},
        // Only patches move: not the journal itself, nor the active store.
        {"Tavrin set switch 1\nset B\nundo 0\nmove 0 1 1 2 3 1 file .switch-journal\nend\n", "a move cannot be read"},
        {"Tavrin set switch 1\nset B\nundo 0\nmove 0 1 1 2 3 1 file active\nend\n", "a move cannot be read"},
    };
    for (const auto &c : cases) {
        SetWorld world;
        world.add(1, 1);
        const QString journal = world.tree.write("game/Tavrin/.switch-journal", c.text);
        const auto library = world.library();
        EXPECT_EQ(
            errorOf([&] { library->RefreshPatchList(); }),
            QStringLiteral("Cannot finish the interrupted switch between the stores: the journal %1 is damaged (%2); "
                           "the stores stay as they are until it is deleted")
                .arg(journal, c.why));
        EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
    }
}

// The journal is written in place and never through a link; whatever else
// takes its name is refused before any move, also by a scan.
TEST(SetSwitchJournal, AJournalThatIsNoPlainFileIsRefusedBeforeAnyMove)
{
    for (const bool fifo : {false, true}) {
        SetWorld world;
        world.add(1, 1);
        const QString journal = world.store(0) + ".switch-journal";
        if (fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0644), 0);
        } else {
            const QString elsewhere = world.tree.write(
                "elsewhere", "Tavrin set switch 1\nset B\nundo 0\nmove 1 0 1 2 3 1 file p1.gob\nend\n");
            ASSERT_TRUE(QFile::link(elsewhere, journal));
        }
        const auto library = world.library();
        EXPECT_EQ(
            errorOf([&] { library->RefreshPatchList(); }),
            QStringLiteral("Cannot finish the interrupted switch between the stores: the journal %1 is damaged (it is "
                           "not a regular file); the stores stay as they are until it is deleted")
                .arg(journal))
            << (fifo ? "a FIFO" : "a link");
        EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
    }
}

// Killed while its journal was written, a switch made no move: the next
// hold of the stores drops what was written and tells of nothing.
TEST(SetSwitchJournal, AJournalCutShortWhileWrittenIsDropped)
{
    SetWorld world;
    world.add(1, 1);
    world.add(2, 0);
    SwitchJournal journal{SwitchKind::Set, "B", false, {}};
    journal.moves.push_back({1, 0, "p1.gob", jk::files::entryIdentity(world.store(1) + "p1.gob")});
    journal.moves.push_back({0, 1, "p2.gob", jk::files::entryIdentity(world.store(0) + "p2.gob")});
    const QByteArray whole = journalText(journal);
    for (const qsizetype cut :
         {qsizetype(1), qsizetype(10), whole.indexOf("move"), whole.size() - 4, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        world.tree.write("game/Tavrin/.switch-journal", whole.left(cut));
        const auto library = world.library();
        EXPECT_TRUE(library->RefreshPatchList().isEmpty());
        EXPECT_TRUE(library->TakeFinishedSwitches().empty());
        EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
        world.expectWhole();
    }
}

// A window that listed the stores before another process's apply was
// killed must not toggle from its old rows once the switch is finished.
TEST(SetSwitchJournal, AToggleFromRowsOlderThanAFinishedSwitchIsRefused)
{
    SetWorld world;
    world.add(1, 1);
    world.add(2, 0);
    world.add(3, 0);
    const auto window = world.library();
    SavePatchSet(*window, "One");
    window->RefreshPatchList();
    ASSERT_TRUE(QFile::rename(world.store(1) + "p1.gob", world.store(0) + "p1.gob"));
    ASSERT_TRUE(QFile::rename(world.store(0) + "p2.gob", world.store(1) + "p2.gob"));
    ASSERT_TRUE(QFile::rename(world.store(0) + "p3.gob", world.store(1) + "p3.gob"));
    SavePatchSet(*window, "Two");
    window->RefreshPatchList();

    const KilledChild child = killHalfWay([&](const std::function<void()> &halfWay) {
        ApplyPatchSet(*world.library(), "One", [&](const SwitchPoint &p) {
            if (p.stage == SwitchPoint::Moved && p.move == 0)
                halfWay();
        });
    });
    ASSERT_TRUE(child.reachedHalfWay && child.killed);
    EXPECT_EQ(errorOf([&] { window->TogglePatch(0); }),
              "Finished an interrupted switch to the set \"One\". The list was from before; nothing was toggled");
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
    EXPECT_TRUE(window->TakeFinishedSwitches().empty());
    world.expectWhole();
}

} // namespace

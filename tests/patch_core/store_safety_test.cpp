// The stores shared by several processes: one writer at a time, copies
// killed half-way, odd entries in a store.

#include "cli_environment.h"
#include "patchmgr/core/patch_import.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "support/file_faults.h"
#include "support/gob_builder.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"
#include "world.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace jk::test;

namespace {

// Puts the patch stores through what can go wrong on disk: two tavrin-cli processes changing them
// at once, a copy killed part-way, and entries that cannot be read, moved or named normally. The
// race tests start both processes before waiting for either, then check that exactly one x.gob is
// left and that its bytes are those of a whole import. The remaining tests drive PatchLibrary
// directly. They check that a failure is reported by its message while the other patches stay
// listed and no file is overwritten.
QByteArray version(int n)
{
    GobBuilder gob;
    // The entry name, the length and the fill byte all depend on n, so the bytes on disk tell
    // which import wrote them. For n = 1 the entry is v1.txt with 4097 times 'b'.
    gob.add("v" + QByteArray::number(n) + ".txt", QByteArray(4000 + n * 97, char('a' + n % 26)));
    gob.info("Name=X\r\nType=Level\r\n");
    return gob.build();
}

// Returns at once with the process started. The caller owns it and must pass it to finish, which
// waits for it and deletes it.
QProcess *startCli(const TempTree &tree, const QStringList &args)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(cliEnvironment(tree));
    process->setWorkingDirectory(tree.root());
    process->start(TAVRIN_CLI, QStringList{"--game", tree.path("game")} + args);
    return process;
}

int finish(QProcess *process)
{
    const bool done = process->waitForFinished(60000);
    // A timeout or a crash becomes -1, so it cannot be taken for an exit code of the program.
    const int status = done && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    if (status != 0)
        ADD_FAILURE() << process->readAllStandardError().constData();
    // Deleting a QProcess that is still running kills it, so a timed-out command does not live on
    // into the next test.
    delete process;
    return status;
}

// Every file of either store whose name is x.gob in any letter case, as "store/name".
QStringList namesakes(const TempTree &tree)
{
    QStringList found;
    for (int store = 0; store < 2; ++store)
        for (const QString &name : tree.list("game/" + storeFolder(store)))
            if (name.compare("x.gob", Qt::CaseInsensitive) == 0)
                found.append(storeFolder(store) + name);
    return found;
}

// Each round imports a new version of x.gob while a toggle moves the old one to the other store.
// The file may end in either store, but a second copy, or the old content, would mean that one
// process undid the other's work.
TEST(StoreRaces, AToggleNeverLosesAConcurrentImport)
{
    TempTree tree;
    tree.mkdir("game/Tavrin/active");
    tree.write("game/Tavrin/x.gob", version(0));
    for (int round = 1; round <= 12; ++round) {
        const QString download = tree.write("dl/x.gob", version(round));
        QProcess *import = startCli(tree, {"import", "--yes", download});
        QProcess *toggle = startCli(tree, {"toggle", "X"});
        EXPECT_EQ(finish(import), 0) << round;
        EXPECT_EQ(finish(toggle), 0) << round;
        // The import reported success: its version is on disk, once.
        const QStringList held = namesakes(tree);
        ASSERT_EQ(held.size(), 1) << held.join(", ").toStdString();
        EXPECT_EQ(tree.read("game/" + held[0]), version(round)) << round;
    }
}

TEST(StoreRaces, TwoImportsOfOneNameInOtherCaseLeaveOne)
{
    TempTree tree;
    tree.mkdir("game/Tavrin/active");
    for (int round = 0; round < 12; ++round) {
        // Even versions go by x.gob and odd ones by X.GOB: round 3 imports 6 and 7. The name left
        // on disk therefore says which content must be in it.
        const QString lower = tree.write("dl/a/x.gob", version(2 * round));
        const QString upper = tree.write("dl/b/X.GOB", version(2 * round + 1));
        QProcess *first = startCli(tree, {"import", "--yes", lower});
        QProcess *second = startCli(tree, {"import", "--yes", upper});
        EXPECT_EQ(finish(first), 0) << round;
        EXPECT_EQ(finish(second), 0) << round;
        const QStringList held = namesakes(tree);
        ASSERT_EQ(held.size(), 1) << held.join(", ").toStdString();
        const QByteArray content = tree.read("game/" + held[0]);
        // Rules out a mixture of the two files before the next check ties the content to the name.
        EXPECT_TRUE(content == version(2 * round) || content == version(2 * round + 1)) << round;
        // The name and the content belong together: whichever import came last won whole.
        EXPECT_EQ(content, held[0].endsWith("x.gob") ? version(2 * round) : version(2 * round + 1));
    }
}

TEST(StoreLeftovers, ACopyKilledHalfWayIsClearedByTheNextScan)
{
    TempTree tree;
    tree.mkdir("Tavrin/active");
    const QString source = tree.write("dl/big.gob", QByteArray(200000, 'b'));
    // The child reports through this pipe that it is inside the copy, so the parent kills it at a
    // known point and not after a guessed delay.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Half-way through the copy: say so, then wait to be killed.
        jk::files::testing::onCopyWrite([&](qint64) {
            const char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            // pause returns after a handled signal, hence the loop: the child must stay inside the
            // copy until SIGKILL.
            for (;;)
                ::pause();
        });
        // Nothing may escape from the child into the test framework. The _exit below also ends it
        // without running the exit handlers inherited from the parent.
        try {
            jk::files::copyFile(source, tree.path("Tavrin/big.gob"));
        } catch (...) {}
        ::_exit(1);
    }
    // Only the child writes: a child that ends without writing gives 0, not a hang.
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has written its byte, or gives 0 once the child is gone and the last
    // write end is closed.
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    // Without that byte the child never got into the copy, and the checks below would say nothing
    // about one cut short.
    ASSERT_EQ(got, 1);
    EXPECT_TRUE(WIFSIGNALED(status));
    const QStringList left = tree.list("Tavrin");
    // Just the active folder and the unfinished copy under its temporary name: big.gob itself must
    // not appear before it is complete. The leading dot sorts the copy first.
    ASSERT_EQ(left.size(), 2) << left.join(", ").toStdString();
    EXPECT_TRUE(left[0].startsWith(".~copy-")) << left[0].toStdString();

    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library(sound);
    library.GameDir = tree.root();
    EXPECT_TRUE(library.RefreshPatchList().isEmpty());
    // The refresh has removed the unfinished copy without reporting it as a failure.
    EXPECT_EQ(tree.list("Tavrin"), QStringList{"active"});
}

class OddEntries : public ::testing::Test {
protected:
    OddEntries() : library(sound)
    {
        library.GameDir = tree.root();
        tree.mkdir("Tavrin/active");
    }
    // Members are built in this order and destroyed in reverse. The library is constructed from
    // sound, so sound has to be declared before it.
    TempTree tree;
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library;
};

TEST_F(OddEntries, AFifoInAStoreIsReportedAndSkipped)
{
    writePatch(tree, named(0, "Fine", {"a.mat"}));
    // A plain open of a FIFO for reading waits until someone writes to it, so a scan that treated
    // this as a patch file would hang.
    const QString fifo = tree.path("Tavrin/active/x.gob");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(library.RefreshPatchList(),
              QStringList{"Cannot open file " + library.StorePath(1) + "x.gob: not a regular file"});
    EXPECT_EQ(describeRows(library), QStringList{"0|Fine|Level|"});
    // Toggling and deleting the other patch never touch the FIFO.
    library.TogglePatch(0);
    EXPECT_TRUE(tree.exists("Tavrin/active/Fine.gob"));
}

TEST_F(OddEntries, AnUnreadableStoreIsAnErrorAndTheOtherStoreIsListed)
{
    writePatch(tree, named(0, "Fine", {"a.mat"}));
    // A link that loops: no user, not even root, can read it.
    ::rmdir(QFile::encodeName(tree.path("Tavrin/active")).constData());
    ASSERT_TRUE(QFile::link(tree.path("Tavrin/active"), tree.path("Tavrin/active")));
    // One failure for the folder that cannot be read, and Fine from the other store is still
    // listed.
    const QStringList failures = library.RefreshPatchList();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("Cannot read folder " + library.StorePath(1) + ": "))
        << failures[0].toStdString();
    EXPECT_EQ(describeRows(library), QStringList{"0|Fine|Level|"});
}

TEST_F(OddEntries, AMoveNeverReplacesAnotherPatchOfTheSameName)
{
    // The same file name in both stores with other content: activating the
    // inactive one must not destroy the active one.
    writePatch(tree, named(1, "Same", {"a.mat"}));
    // The file name is the same but the Name inside differs, so the loop below can tell the two
    // rows apart.
    writePatch(tree, {0, "Same.gob", {"b.mat"}, "Name=Other\r\n"});
    const QByteArray active = tree.read("Tavrin/active/Same.gob");
    const QByteArray inactive = tree.read("Tavrin/Same.gob");
    library.RefreshPatchList();
    int row = 0;
    while (library.Rows()[size_t(row)].patch->Name != "Other")
        ++row;
    try {
        library.TogglePatch(row);
        // Reached only if the toggle went through, which would mean the active file had been
        // replaced.
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot move file " + library.StorePath(0) + "Same.gob: " + library.StorePath(1)
                                       + "Same.gob already holds a file of that name");
    }
    // A refused move leaves both files byte for byte as they were.
    EXPECT_EQ(tree.read("Tavrin/active/Same.gob"), active);
    EXPECT_EQ(tree.read("Tavrin/Same.gob"), inactive);
}

TEST_F(OddEntries, AScanSwitchOffThatWouldReplaceAnotherPatchLeavesItActive)
{
    // Two active patches clash; the later one has a namesake of other
    // content in the inactive store, so switching it off must fail.
    writePatch(tree, named(1, "Alpha", {"a.mat"}));
    // A.MAT matches Alpha's a.mat in another letter case, so the scan tries to switch Beta off and
    // meets the Beta.gob already in the inactive store.
    writePatch(tree, named(1, "Beta", {"A.MAT"}));
    writePatch(tree, {0, "Beta.gob", {"z.mat"}, "Name=Zeta\r\n"});
    const QStringList failures = library.RefreshPatchList();
    EXPECT_EQ(failures, QStringList{"Cannot move file " + library.StorePath(1) + "Beta.gob: " + library.StorePath(0)
                                    + "Beta.gob already holds a file of that name"});
    // As the move failed, Beta stays active and both rows go on showing the clash. The list
    // follows what is on disk, not what the scan wanted.
    EXPECT_EQ(describeRows(library), (QStringList{"1|Alpha|Level|Beta", "1|Beta|Level|Alpha", "0|Zeta|Unknown|"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Beta.gob", "1/Alpha.gob", "1/Beta.gob"}));
}

TEST_F(OddEntries, ANameThatIsNotUtf8IsListedMovedAndDeleted)
{
    const QByteArray raw = GobBuilder().add("a.mat", "x").build();
    // The byte 0xe9 alone is not valid UTF-8 and cannot be had from a QString, so the path is put
    // together as bytes and the file made with open.
    const QByteArray path = QFile::encodeName(tree.path("Tavrin/")) + "lat\xe9.gob";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, raw.constData(), size_t(raw.size())), raw.size());
    ::close(fd);
    EXPECT_TRUE(library.RefreshPatchList().isEmpty());
    ASSERT_EQ(library.Rows().size(), 1u);
    // The archive has no info entry, so the row takes its name from the file, with the unreadable
    // byte shown as the replacement character.
    EXPECT_EQ(library.Rows()[0].patch->Name, QString("lat") + QChar::ReplacementCharacter);
    library.TogglePatch(0);
    struct stat st;
    // Looks the moved file up by its original bytes. A move that went by the displayed name would
    // have lost the 0xe9.
    EXPECT_EQ(::stat((QFile::encodeName(tree.path("Tavrin/active/")) + "lat\xe9.gob").constData(), &st), 0);
    ScriptedPrompter prompter;
    prompter.expect(QString("Delete lat") + QChar::ReplacementCharacter + "?", jk::BoxButton::Yes);
    EXPECT_TRUE(jk::patch::DeletePatch(library, prompter, 0));
    EXPECT_EQ(tree.list("Tavrin/active"), QStringList{});
}

} // namespace

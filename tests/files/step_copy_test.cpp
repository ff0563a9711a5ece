// The copy a window moves forward transfer by transfer, and the whole-file
// and bounded reads: what the installer and the description pane stand on.
#include "file_test_util.h"
#include "platform/file_reader.h"
#include "platform/file_step_copy.h"
#include "platform/files.h"
#include "platform/finally.h"
#include "support/file_faults.h"
#include "support/killed_child.h"
#include "support/temp_tree.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>

namespace {

using jk::files::StepCopy;
using jk::test::errorOf;
using jk::test::TempTree;
using Fault = StepCopy::Fault;

// The same size gives the same bytes on each call, so a test can build the expected content again.
// The i / 253 term shifts the pattern as it goes on: byte 0 is 0 and byte 4096 is 16, where i * 7
// alone would give 0 for both. A block that is repeated or put in the wrong place therefore shows
// up in a comparison.
QByteArray noise(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 253) & 0xff);
    return data;
}

// Steps until the end or a fault; the bytes written after each step.
QList<qint64> runSteps(StepCopy &copy)
{
    QList<qint64> written;
    // The loop ends alike at the end of the source and on a failed step, and a failed step adds no
    // entry. Callers that need to know which it was must ask fault().
    while (!copy.atEnd() && copy.step())
        written << copy.written();
    return written;
}

TEST(StepCopy, MovesOneTransferAStepAndReplacesTheTargetAtTheEnd)
{
    TempTree tree;
    const QByteArray data = noise(10000);
    const QString source = tree.write("cd/A.GOB", data);
    const QString target = tree.write("game/A.GOB", "earlier copy");
    struct Case {
        const char *label;
        qint64 readFault; // -1: none, and the kernel moves the bytes
        bool hashed;      // the bytes hashed as they pass, and placed after a finish of its own
    };
    // The limit of 1 << 20 lies far beyond the 10000 bytes of the source, so no read fails; having
    // one set is what takes the bytes through the buffer.
    for (const Case &c : {Case{"kernel", -1, false}, Case{"buffer", 1 << 20, false}, Case{"hashed", -1, true}}) {
        SCOPED_TRACE(c.label);
        // The setting outlives the copy, so each round sets its own, -1 included, before the copy
        // is built.
        jk::files::testing::failReadsAfter(c.readFault);
        StepCopy copy(source, target, 4096);
        ASSERT_EQ(copy.fault(), Fault::None);
        // Asked for before the first step, so that the hash covers the data from its first byte.
        if (c.hashed)
            copy.hashWhatIsWritten();
        EXPECT_EQ(copy.sourceSize(), 10000);
        const QList<qint64> steps = runSteps(copy);
        // 10000 bytes at 4096 a step make two full transfers and one of 1808.
        EXPECT_EQ(steps, (QList<qint64>{4096, 8192, 10000}));
        EXPECT_EQ(tree.read("game/A.GOB"), "earlier copy"); // not before the commit
        if (c.hashed) {
            EXPECT_EQ(copy.writtenHash(), QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
            // finish() and place() are the two halves of what commit() does in one call, and the
            // target changes only with the second.
            ASSERT_TRUE(copy.finish());
            EXPECT_EQ(tree.read("game/A.GOB"), "earlier copy"); // finished, not yet placed
            ASSERT_TRUE(copy.place());
        } else {
            ASSERT_TRUE(copy.commit());
        }
        EXPECT_EQ(tree.read("game/A.GOB"), data);
        // No temporary file may remain beside the target.
        EXPECT_EQ(tree.list("game"), QStringList{"A.GOB"});
        // Puts the old content back, because the next round checks that it survives until the
        // commit.
        tree.write("game/A.GOB", "earlier copy");
    }
    jk::files::testing::clearFaults();
}

// Sources and targets that can't be used are found out while the copy is being built: fault and
// error are set before any step, and step() and commit() then both refuse. A FIFO and a folder as
// source give ENOTSUP, while a folder as target gives EISDIR.
TEST(StepCopy, RefusesWhatCannotBeCopiedAndLeavesNothingBehind)
{
    TempTree tree;
    const QString good = tree.write("cd/GOOD.GOB", "g");
    const QString fifo = tree.path("cd/PIPE.GOB");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    tree.mkdir("game/FOLDER.GOB");
    const QString readOnly = tree.write("game/RO.GOB", "kept");
    // Replacing a name needs write permission on its folder only, not on the old file, so a
    // read-only target has to be refused expressly.
    jk::test::setMode(readOnly, 0444);
    // The reason goes with the fault, for the caller's message.
    const struct {
        QString source, target;
        Fault fault;
        int error;
    } cases[] = {
        {tree.path("cd/MISSING.GOB"), tree.path("game/X.GOB"), Fault::OpenSource, ENOENT},
        {fifo, tree.path("game/X.GOB"), Fault::OpenSource, ENOTSUP},
        {tree.path("cd"), tree.path("game/X.GOB"), Fault::OpenSource, ENOTSUP},
        {good, tree.path("game/FOLDER.GOB"), Fault::CreateTarget, EISDIR},
        {good, readOnly, Fault::CreateTarget, EACCES},
        {good, tree.path("game/NOWHERE/X.GOB"), Fault::CreateTarget, ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.toStdString() + " -> " + c.target.toStdString());
        StepCopy copy(c.source, c.target, 4096);
        EXPECT_EQ(copy.fault(), c.fault);
        EXPECT_EQ(copy.error(), c.error);
        EXPECT_FALSE(copy.step());
        EXPECT_FALSE(copy.commit());
    }
    // Neither X.GOB nor a temporary file may appear, whichever side was refused.
    EXPECT_EQ(tree.list("game"), (QStringList{"FOLDER.GOB", "RO.GOB"}));
    EXPECT_EQ(tree.read("game/RO.GOB"), "kept");
}

TEST(StepCopy, AFullDiskIsAWriteFaultAndKeepsTheEarlierFile)
{
    TempTree tree;
    const QString disk = tree.mkdir("disk");
    // Mounting takes privileges a test run often lacks, hence a skip and not a failure.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Declared after the tree and so run before the tree's own clean-up, also when an assertion
    // leaves the test early. MNT_DETACH takes the mount out of the folder even if something still
    // uses it.
    const jk::Finally unmount([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
    // Four times what the disk holds, so the space must run out before the end of the source.
    const QString source = tree.write("big.gob", noise(256 * 1024));
    // Written after the mount, so that it lies on the small disk and not in the folder hidden
    // beneath it.
    const QString target = tree.write("disk/big.gob", "earlier");
    {
        // The inner block ends the copy's life before the folder is listed, so what its destructor
        // does is part of what is checked.
        StepCopy copy(source, target, 16 * 8192);
        ASSERT_EQ(copy.fault(), Fault::None);
        runSteps(copy);
        EXPECT_EQ(copy.fault(), Fault::WriteTarget);
        EXPECT_EQ(copy.error(), ENOSPC);
        EXPECT_FALSE(copy.commit());
    }
    EXPECT_EQ(tree.read("disk/big.gob"), "earlier");
    EXPECT_EQ(tree.list("disk"), QStringList{"big.gob"});
}

TEST(StepCopy, AFlushTheDiskRefusesFailsTheCopyAndKeepsTheEarlierFile)
{
    TempTree tree;
    const QString source = tree.write("big.gob", noise(64 * 1024));
    const QString target = tree.write("disk/big.gob", "earlier");
    jk::files::testing::failSyncsWith(EIO);
    // Clears the fault also when the assertion below leaves the test early; otherwise later tests
    // would meet it.
    const jk::Finally clear([] { jk::files::testing::clearFaults(); });
    {
        StepCopy copy(source, target, 16 * 8192);
        runSteps(copy);
        // All bytes went through without a fault. The refused flush comes to light only in
        // commit(), so a caller can't take finished steps for a finished copy.
        ASSERT_EQ(copy.fault(), Fault::None);
        EXPECT_FALSE(copy.commit());
        EXPECT_EQ(copy.fault(), Fault::WriteTarget);
        EXPECT_EQ(copy.error(), EIO);
    }
    EXPECT_EQ(tree.read("disk/big.gob"), "earlier");
    EXPECT_EQ(tree.list("disk"), QStringList{"big.gob"});
}

TEST(StepCopy, ASourceThatChangesWhileItIsCopiedFailsTheCopy)
{
    TempTree tree;
    const QByteArray data = noise(10000);
    const struct {
        const char *what;
        // Append and ReadWrite both keep the content that is there. WriteOnly alone would empty
        // the file on opening and turn each case into a truncation.
        QIODevice::OpenMode open;
        // Each change leaves the first 4096 bytes, already copied by then, as they were.
        // Truncating to 5000 cuts into the second transfer, and the rewrite at 8000 keeps the size
        // at 10000, so the size alone can't give it away.
        std::function<void(QFile &)> change;
    } changes[] = {
        {"grown", QIODevice::Append, [](QFile &file) { file.write(noise(20000)); }},
        {"truncated", QIODevice::ReadWrite, [](QFile &file) { file.resize(5000); }},
        {"rewritten in place", QIODevice::ReadWrite, [](QFile &file) { file.seek(8000), file.write("XXXX"); }},
    };
    struct Mode {
        const char *label;
        qint64 readFault; // -1: none, and the kernel moves the bytes
    };
    for (const Mode &mode : {Mode{"kernel", -1}, Mode{"buffer", 1 << 20}}) {
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(mode.label) + ", " + c.what);
            // Written again for each case, as the one before has changed both its content and its
            // time.
            const QString source = tree.write("cd/A.GOB", data);
            // Long ago, so that a change in the same clock tick still shows.
            jk::test::setLastWrite(source, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
            tree.write("game/A.GOB", "earlier copy");
            jk::files::testing::failReadsAfter(mode.readFault);
            {
                StepCopy copy(source, tree.path("game/A.GOB"), 4096);
                // One transfer must be done before the change, so that the source changes under a
                // copy already at work.
                ASSERT_TRUE(copy.step());
                QFile file(source);
                ASSERT_TRUE(file.open(c.open));
                c.change(file);
                // Closing flushes what QFile still buffers, so the change has reached the file
                // before the copy goes on.
                file.close();
                runSteps(copy);
                // Which step notices the change is left open; what counts is that commit() refuses
                // and names the source as the cause.
                EXPECT_FALSE(copy.commit());
                EXPECT_EQ(copy.fault(), Fault::SourceChanged);
            }
            EXPECT_EQ(tree.read("game/A.GOB"), "earlier copy");
            EXPECT_EQ(tree.list("game"), QStringList{"A.GOB"});
        }
    }
    jk::files::testing::clearFaults();
}

// A real second process, killed half-way through its copy.
TEST(StepCopy, WhatAKilledCopyLeftIsRemovedByTheNextCopyIntoTheFolder)
{
    TempTree tree;
    const QString source = tree.write("cd/A.GOB", noise(100000));
    const QString target = tree.path("game/A.GOB");
    tree.mkdir("game");
    // This runs in the child. After one step 4096 of the 100000 bytes are written, and the child
    // is killed at halfWay(), so its copy never gets to tidy up. Should the step fail, halfWay()
    // isn't called and the first assertion below reports it.
    const jk::test::KilledChild child = jk::test::killHalfWay([&](const std::function<void()> &halfWay) {
        StepCopy copy(source, target, 4096);
        if (copy.step())
            halfWay();
    });
    ASSERT_TRUE(child.reachedHalfWay);
    ASSERT_TRUE(child.killed);
    const QStringList left = tree.list("game");
    ASSERT_EQ(left.size(), 1);
    // The name of a temporary file carries the process id of its writer, by which a later copy can
    // tell that the writer is gone.
    const QString prefix = QStringLiteral(".~install-%1-").arg(child.pid);
    EXPECT_TRUE(left[0].startsWith(prefix) && left[0].endsWith(".tmp")) << left[0].toStdString();

    // Names that are not such leftovers, or whose writer may still be at work, stay.
    const QStringList others = {
        QStringLiteral(".~install-%1-0123abcd.tmp").arg(::getpid()), // this process runs
        prefix + "0123abcd.tmp.old",                                 // another name
        prefix + "0123ABCD.tmp",                                     // another name
        prefix + "0123abc.tmp",                                      // another name
        QStringLiteral(".~copy-0123abcd.tmp"),                       // another program's
        prefix + "deadbeef.tmp",                                     // locked: a writer of another machine
    };
    for (const QString &name : others)
        tree.write("game/" + name, "keep");
    // The name fits in full, so only its being a folder saves it.
    tree.mkdir("game/" + prefix + "00000000.tmp"); // a folder
    // The id in this name belongs to the killed child, so the lock alone speaks for a writer still
    // at work. A flock() lock belongs to the open that took it, so it also holds against other
    // opens in this same process. It has to stay open until the copy below is done.
    const int locked = ::open(QFile::encodeName(tree.path("game/" + prefix + "deadbeef.tmp")).constData(), O_RDONLY);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    // Taken before the copy, so that exactly two differences are allowed: the child's leftover
    // goes and A.GOB comes. Appending breaks the order, hence the sort.
    QStringList expected = tree.list("game");
    expected.removeOne(left[0]);
    expected << "A.GOB";
    expected.sort();
    {
        // A single transfer is enough here, since 1 << 20 is more than the 100000 bytes.
        StepCopy copy(source, target, 1 << 20);
        runSteps(copy);
        ASSERT_TRUE(copy.commit());
    }
    ::close(locked);
    EXPECT_EQ(tree.list("game"), expected);
    EXPECT_EQ(tree.read("game/A.GOB"), noise(100000));
}

// The result is a number and not an error raised: 0 for a path that can be reached, 2 when only
// the last name is missing, and 3 when what stands above it is no folder.
TEST(ReachCode, NamesMissingAndUnreachablePaths)
{
    TempTree tree;
    const QString file = tree.write("a.gob");
    EXPECT_EQ(jk::files::reachCode(file), 0);
    EXPECT_EQ(jk::files::reachCode(tree.path("gone.gob")), 2);
    EXPECT_EQ(jk::files::reachCode(file + "/below"), 3); // a file is not a folder
}

TEST(ReadWholeFile, ReadsPlainFilesAndRefusesTheRest)
{
    TempTree tree;
    const QByteArray big = noise(200000); // past one read
    EXPECT_EQ(jk::files::readWholeFile(tree.write("big.txt", big)), big);
    // An empty file is a valid result and must not be taken for a failed read.
    EXPECT_EQ(jk::files::readWholeFile(tree.write("empty.txt")), QByteArray());

    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so code
    // that opened it that way would hang the test instead of failing it.
    const QString fifo = tree.path("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const struct {
        QString path, message;
    } cases[] = {
        {fifo, "Cannot read file " + fifo + ": not a regular file"},
        {tree.root(), "Cannot read file " + tree.root() + ": not a regular file"},
        {tree.path("gone.txt"), "Cannot read file " + tree.path("gone.txt") + ": No such file or directory"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { jk::files::readWholeFile(c.path); }), c.message);
}

TEST(ReadFileHead, ReadsNoFurtherThanItsLimit)
{
    TempTree tree;
    // 8 GB that take no disk: reading all of it would take half a minute.
    const QString giant = tree.write("giant.ger");
    // Growing the file leaves a hole that reads as zeros, which the check of the bytes below
    // relies on. The cast comes before the shift because 8 << 30 doesn't fit an int.
    ASSERT_TRUE(QFile::resize(giant, qint64(8) << 30));
    const jk::files::FileHead head = jk::files::readFileHead(giant, 1 << 20);
    EXPECT_EQ(head.bytes, QByteArray(1 << 20, '\0'));
    // The size is that of the whole file, not of the part read, so leftOut() is the difference:
    // 8589934592 - 1048576 = 8588886016.
    EXPECT_EQ(head.size, qint64(8) << 30);
    EXPECT_EQ(head.leftOut(), (qint64(8) << 30) - (1 << 20));

    const QByteArray text = noise(200000); // past one read
    // The limits lie above, exactly at and one below the size of 200000, and at zero. At 199999
    // one byte is left out; at 0 nothing is read, yet the size is still known.
    const struct {
        qint64 limit;
        QByteArray bytes;
        qint64 leftOut;
    } cases[] = {
        {1 << 20, text, 0},
        {200000, text, 0},
        {199999, text.left(199999), 1},
        {0, {}, 200000},
    };
    const QString path = tree.write("text.ger", text);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        const jk::files::FileHead part = jk::files::readFileHead(path, c.limit);
        EXPECT_EQ(part.bytes, c.bytes);
        EXPECT_EQ(part.leftOut(), c.leftOut);
    }

    const QString fifo = tree.path("pipe.ger");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(errorOf([&] { jk::files::readFileHead(fifo, 10); }), "Cannot read file " + fifo + ": not a regular file");
}

TEST(ChangeCurrentFolder, MovesOrNamesTheReason)
{
    TempTree tree;
    const jk::test::CurrentFolder keep;
    const QString folder = tree.mkdir("some folder");
    jk::files::changeCurrentFolder(folder);
    // The system reports the current folder with links resolved, so the expected path must be
    // resolved as well, in case the temporary folder lies behind a link.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    const QString file = tree.write("file");
    EXPECT_EQ(errorOf([&] { jk::files::changeCurrentFolder(file); }),
              "Cannot change to folder " + file + ": Not a directory");
    // The refused change leaves the process in the folder it had reached before.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
}

} // namespace

/*
 * Checks how jk::files moves and copies files: what ends up at the destination, what stays at the
 * source and the exact error text. The tests work on real files in a temporary tree and read the
 * folders back, so a leftover partial or temporary file shows up in the listing. The plain tests
 * come first. CopyFault then injects read, write and rename failures through process-wide switches
 * that must be cleared after each test. SmallDisk repeats the full-disk and cross-device cases on
 * a mounted file system and is skipped where mounting is not possible.
 */
#include "file_test_util.h"
#include "platform/files.h"
#include "support/file_faults.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"

#include <QDateTime>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using jk::test::errorOf;
using jk::test::TempTree;
namespace files = jk::files;

// Makes repeatable bytes in which a lost, doubled or swapped block shows. i * 131 alone repeats
// every 256 bytes, so all blocks of 8192 would be alike; i / 251 shifts them. Byte 0 is 0, while
// byte 8192 is 32, as 8192 * 131 is a multiple of 256 and 8192 / 251 gives 32.
QByteArray pattern(qsizetype size)
{
    // The memory starts unset, which is fine only because the loop writes each byte. Size 0 gives
    // an empty array.
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 251) & 0xff);
    return data;
}

TEST(MoveFile, RenamesWhenTheDestinationIsFree)
{
    TempTree tree;
    const QString source = tree.write("Tavrin/Pack.gob", "pack");
    // The destination folder is made beforehand, so the test depends only on the move itself.
    tree.mkdir("Tavrin/active");
    files::moveFile(source, tree.path("Tavrin/active/Pack.gob"));
    EXPECT_FALSE(tree.exists("Tavrin/Pack.gob"));
    EXPECT_EQ(tree.read("Tavrin/active/Pack.gob"), "pack");
}

TEST(MoveFile, ANamesakeIsNeverOverwritten)
{
    // The destination holds a file of that name, in any letter case: the
    // same bytes complete the move, other bytes refuse it and touch nothing.
    const struct {
        QString held;
        // The last case begins with all the bytes of the source, so a comparison that stopped at
        // the source's end would take the two for equal and drop the source.
        QByteArray heldContent;
        bool completes;
    } cases[] = {
        {"Pack.gob", "same patch", true},          {"PACK.GOB", "same patch", true},
        {"Pack.gob", "another patch", false},      {"pack.GOB", "another patch", false},
        {"Pack.gob", "same patch, longer", false},
    };
    for (const auto &c : cases) {
        TempTree tree;
        const QString source = tree.write("Tavrin/Pack.gob", "same patch");
        // Keeps the path as spelled on the disk. The refusal must name this file, for example
        // "pack.GOB", and not the "Pack.gob" that was asked for.
        const QString held = tree.write("Tavrin/active/" + c.held, c.heldContent);
        const auto move = [&] { files::moveFile(source, tree.path("Tavrin/active/Pack.gob")); };
        if (c.completes) {
            EXPECT_NO_THROW(move()) << c.held.toStdString();
            EXPECT_FALSE(tree.exists("Tavrin/Pack.gob"));
        } else {
            EXPECT_EQ(errorOf(move), "Cannot move file " + source + ": " + held + " already holds a file of that name");
            EXPECT_EQ(tree.read("Tavrin/Pack.gob"), "same patch");
        }
        // Exactly one file under its old spelling: a completed move onto "PACK.GOB" neither
        // renames it nor puts a "Pack.gob" beside it.
        EXPECT_EQ(tree.list("Tavrin/active"), QStringList{c.held});
        EXPECT_EQ(tree.read("Tavrin/active/" + c.held), c.heldContent);
    }
}

TEST(MoveFile, TheSourceIsNeverRemovedAsItsOwnNamesake)
{
    // The destination's namesake may be the source itself, reached through a
    // link: removing the source would lose the only copy. Another hard link
    // or a link as the source is safe to let go.
    const auto linkToActive = [](TempTree &t) {
        t.mkdir("Tavrin/active");
        ASSERT_TRUE(QFile::rename(t.path("Tavrin/Z.gob"), t.path("Tavrin/active/Z.gob")));
        // The first argument is the link's text, which is resolved from the link's own folder.
        // Tavrin/Z.gob therefore leads to Tavrin/active/Z.gob, which now holds the only bytes.
        ASSERT_TRUE(QFile::link("active/Z.gob", t.path("Tavrin/Z.gob")));
    };
    const struct {
        const char *what;
        std::function<void(TempTree &)> setUp;
        QString from, to; // below Tavrin/
        bool completes;
    } cases[] = {
        {"active linked to its parent", [](TempTree &t) { ASSERT_TRUE(QFile::link(".", t.path("Tavrin/active"))); },
         "Z.gob", "active/Z.gob", false},
        {"a link to the active file", linkToActive, "active/Z.gob", "Z.gob", false},
        {"the link itself moving onto its file", linkToActive, "Z.gob", "active/Z.gob", true},
        {"a hard link left by a killed move",
         [](TempTree &t) {
             t.mkdir("Tavrin/active");
             // Both names now belong to one inode, so removing active/Z.gob leaves the bytes in
             // place under Z.gob. That is why this case completes, although source and target are
             // the same file here too.
             ASSERT_EQ(::link(QFile::encodeName(t.path("Tavrin/Z.gob")).constData(),
                              QFile::encodeName(t.path("Tavrin/active/Z.gob")).constData()),
                       0);
         },
         "active/Z.gob", "Z.gob", true},
    };
    for (const auto &c : cases) {
        TempTree tree;
        tree.write("Tavrin/Z.gob", "only copy");
        // Runs after the file is written, because the set-ups rename it or link to it.
        c.setUp(tree);
        const QString source = tree.path("Tavrin/" + c.from), target = tree.path("Tavrin/" + c.to);
        if (c.completes) {
            EXPECT_NO_THROW(files::moveFile(source, target)) << c.what;
            // exists() follows links and is false for one whose target is gone, so isSymLink() is
            // needed to notice a link that stayed behind.
            EXPECT_FALSE(QFileInfo::exists(source) || QFileInfo(source).isSymLink()) << c.what;
            EXPECT_EQ(tree.read("Tavrin/" + c.to), "only copy") << c.what;
        } else {
            EXPECT_EQ(errorOf([&] { files::moveFile(source, target); }),
                      "Cannot move file " + source + ": " + target + " is the same file")
                << c.what;
            // Read through the source path, so this fails both when the file is gone and when the
            // way to it is broken.
            EXPECT_EQ(tree.read("Tavrin/" + c.from), "only copy") << c.what;
        }
    }
}

TEST(MoveFile, ABindMountOfTheDestinationIsTheSameFolder)
{
    TempTree tree;
    tree.write("Tavrin/Z.gob", "only copy");
    // Mounts Tavrin onto its own subfolder active, so Tavrin/active/Z.gob and Tavrin/Z.gob are one
    // file. No link appears in either path, so resolving links cannot reveal it. Linux also
    // refuses a rename between two mounts with EXDEV, so a move that then copied and removed the
    // source would destroy the only copy.
    const jk::test::ScopedMount mount(jk::test::ScopedMount::Bind, tree.mkdir("Tavrin/active"), tree.path("Tavrin"));
    if (!mount.mounted())
        GTEST_SKIP() << mount.failure();
    // Checks the comparison on its own first, so a failure shows whether sameEntry or its use in
    // the move is at fault.
    EXPECT_TRUE(files::sameEntry(tree.path("Tavrin/Z.gob"), tree.path("Tavrin/active/Z.gob")));
    EXPECT_EQ(errorOf([&] { files::moveFile(tree.path("Tavrin/Z.gob"), tree.path("Tavrin/active/Z.gob")); }),
              "Cannot move file " + tree.path("Tavrin/Z.gob") + ": " + tree.path("Tavrin/active/Z.gob")
                  + " is the same file");
    EXPECT_EQ(tree.read("Tavrin/Z.gob"), "only copy");
}

TEST(MoveFile, MissingSourceIsRefusedWithTheReason)
{
    TempTree tree;
    const QString missing = tree.path("Tavrin/Gone.gob");
    EXPECT_EQ(errorOf([&] { files::moveFile(missing, tree.path("x.gob")); }),
              "Cannot move file " + missing + ": No such file or directory");
    // A read-only file moves: the rename does not write it.
    const QString readOnly = tree.write("Tavrin/Ro.gob", "ro");
    // Mode 0444 takes away write permission for the file, but a rename needs it only for the
    // folders.
    jk::test::setMode(readOnly, 0444);
    tree.mkdir("active");
    files::moveFile(readOnly, tree.path("active/Free.gob"));
    EXPECT_EQ(tree.read("active/Free.gob"), "ro");
}

// Returns the text stored in a link, unresolved. QFile::symLinkTarget gives an absolute path
// instead, which would hide whether a relative link stayed relative.
QString linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    // readlink adds no closing zero, so the length must come from n. It is -1 for a path that is
    // missing or no link, which gives a null string.
    return n < 0 ? QString() : QString::fromUtf8(buffer, n);
}

TEST(MoveFile, ALinkMovesAsALinkToTheSameFile)
{
    TempTree tree;
    const QString real = tree.write("downloads/Real.gob", "linked patch");
    tree.mkdir("Tavrin/active");
    // One relative and one absolute link: the first has to be rewritten when its folder changes,
    // while the second is right from anywhere.
    ASSERT_TRUE(QFile::link("../downloads/Real.gob", tree.path("Tavrin/Rel.gob")));
    ASSERT_TRUE(QFile::link(real, tree.path("Tavrin/Abs.gob")));
    for (const QString name : {"Rel.gob", "Abs.gob"}) {
        files::moveFile(tree.path("Tavrin/" + name), tree.path("Tavrin/active/" + name));
        EXPECT_FALSE(QFileInfo::exists(tree.path("Tavrin/" + name)));
        EXPECT_TRUE(QFileInfo(tree.path("Tavrin/active/" + name)).isSymLink());
        EXPECT_EQ(tree.read("Tavrin/active/" + name), "linked patch") << name.toStdString();
    }
    EXPECT_EQ(QFile::symLinkTarget(tree.path("Tavrin/active/Rel.gob")), real);
    // From Tavrin/active the file is one level further away, so "../downloads" has to become
    // "../../downloads". With the old text the link would look for Tavrin/downloads, which does
    // not exist.
    EXPECT_EQ(linkText(tree.path("Tavrin/active/Rel.gob")), "../../downloads/Real.gob");
    // And back again.
    files::moveFile(tree.path("Tavrin/active/Rel.gob"), tree.path("Tavrin/Rel.gob"));
    // The way back must drop the extra "../" again, so repeated moves do not make the text grow.
    EXPECT_EQ(linkText(tree.path("Tavrin/Rel.gob")), "../downloads/Real.gob");
    EXPECT_EQ(tree.read("downloads/Real.gob"), "linked patch");
}

TEST(MoveFile, RelativeDestinationIsTakenFromTheCurrentFolder)
{
    TempTree tree;
    const QString source = tree.write("Pack.gob", "p");
    tree.mkdir("Tavrin/active");
    // The source path is absolute, so only the destination depends on the current folder.
    jk::test::CurrentFolder cwd(tree.root());
    files::moveFile(source, "Tavrin/active/Pack.gob");
    EXPECT_EQ(tree.read("Tavrin/active/Pack.gob"), "p");
}

TEST(CopyFile, ContentSurvivesAroundTheBufferSize)
{
    TempTree tree;
    // The sizes lie on and next to a block of 8192 bytes. 0 copies nothing, 3 * 8192 ends exactly
    // on a block, and 100000 is twelve blocks and 1696 bytes more, so its last block is a short
    // one.
    for (qsizetype size : {0, 1, 8191, 8192, 8193, 3 * 8192, 100000}) {
        const QByteArray data = pattern(size);
        const QString source = tree.write("in.bin", data);
        tree.write("out.bin", pattern(50000)); // an old, longer file is replaced whole
        files::copyFile(source, tree.path("out.bin"));
        EXPECT_EQ(tree.read("out.bin"), data) << size;
    }
    // After seven copies only the two files remain, so no temporary file was left behind.
    EXPECT_EQ(tree.list(), (QStringList{"in.bin", "out.bin"}));
}

TEST(CopyFile, IntoAnExistingFolderKeepsTheSourceName)
{
    TempTree tree;
    const QString source = tree.write("cd/LEVEL.GOB", "level");
    tree.mkdir("game/episode");
    files::copyFile(source, tree.path("game/episode"));
    files::copyFile(source, tree.path("game/episode/")); // a trailing '/' changes nothing
    // A single entry shows that the second copy replaced the first and that the folder itself was
    // not replaced by a file.
    EXPECT_EQ(tree.list("game/episode"), QStringList{"LEVEL.GOB"});
    EXPECT_EQ(tree.read("game/episode/LEVEL.GOB"), "level");
    EXPECT_EQ(tree.read("cd/LEVEL.GOB"), "level");
}

TEST(CopyFile, SourceThatCannotBeOpenedIsNamedAsPassed)
{
    TempTree tree;
    // POSIX lets a folder be opened for reading, so the open alone does not refuse it. The message
    // below therefore carries its own wording instead of a system error.
    tree.mkdir("folder.gob");
    jk::test::CurrentFolder cwd(tree.root());
    EXPECT_EQ(errorOf([] { files::copyFile("missing.gob", "out.gob"); }),
              "Cannot open file missing.gob: No such file or directory");
    EXPECT_EQ(errorOf([] { files::copyFile("folder.gob", "out.gob"); }),
              "Cannot open file folder.gob: not a regular file");
    // Neither failure may create the target, so the source has to be checked before anything is
    // written under that name.
    EXPECT_FALSE(tree.exists("out.gob"));
}

TEST(CopyFile, TargetThatCannotBeCreatedIsNamedByItsFullPath)
{
    TempTree tree;
    const QString source = tree.write("Pack.gob", "new");
    {
        jk::test::CurrentFolder cwd(tree.root());
        // A relative target is reported as an absolute path with "./" removed, unlike a source,
        // which is quoted as it was passed.
        EXPECT_EQ(errorOf([] { files::copyFile("Pack.gob", "nowhere/./Pack.gob"); }),
                  "Cannot create file " + tree.path("nowhere/Pack.gob") + ": No such file or directory");
    }
    // Windows will not create over a read-only file; the old one stays.
    const QString readOnly = tree.write("dest/Pack.gob", "old");
    // Root may write to a file of mode 0444, and replacing a file by a rename does not ask for its
    // mode at all. The refusal therefore needs an explicit look at the mode.
    jk::test::setMode(readOnly, 0444);
    EXPECT_EQ(errorOf([&] { files::copyFile(source, readOnly); }),
              "Cannot create file " + readOnly + ": the file is read-only");
    EXPECT_EQ(tree.read("dest/Pack.gob"), "old");
    // A folder of the source's name inside the destination folder.
    tree.mkdir("into/Pack.gob");
    // The target is a folder, so the source's name is added to it, and the resulting path is what
    // the error has to name.
    EXPECT_EQ(errorOf([&] { files::copyFile(source, tree.path("into")); }),
              "Cannot create file " + tree.path("into/Pack.gob") + ": Is a directory");
    EXPECT_EQ(tree.list("dest"), QStringList{"Pack.gob"});
    EXPECT_EQ(tree.list("into"), QStringList{"Pack.gob"});
}

TEST(CopyFile, CopyIsANewFileWithItsOwnTimeAndPlainAttributes)
{
    TempTree tree;
    const QString source = tree.write("Pack.gob", "p");
    jk::test::setLastWrite(source, QDateTime(QDate(2001, 5, 4), QTime(3, 2, 1)));
    jk::test::setMode(source, 0444);
    // Two seconds of slack allow for file systems that store times coarsely. The source is dated
    // 2001, so a time carried over from it would still fall far below this.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    files::copyFile(source, tree.path("copy.gob"));
    EXPECT_GE(QFileInfo(tree.path("copy.gob")).lastModified(), before);
    // The source has no write permission, so a set owner bit proves that its mode was not copied
    // along.
    EXPECT_TRUE(jk::test::modeOf(tree.path("copy.gob")) & S_IWUSR);
}

class CopyFault : public ::testing::Test {
protected:
    // The faults outlive a test, as they are not part of the fixture. TearDown also runs after a
    // failed assertion, so a limit cannot reach the next test.
    void TearDown() override { files::testing::clearFaults(); }
    TempTree tree;
};

TEST_F(CopyFault, FailedWriteLeavesTheOldTargetWholeAndNoTemporaryFile)
{
    const QByteArray data = pattern(30000);
    const QString source = tree.write("in/Pack.gob", data);
    const QString target = tree.write("out/Pack.gob", "old target");
    // Fails at the first byte, inside the first block, right after it, and inside the third block,
    // which spans bytes 16384 to 24575 of the 30000.
    for (qint64 limit : {0, 100, 8192, 20000}) {
        files::testing::failWritesAfter(limit);
        EXPECT_EQ(errorOf([&] { files::copyFile(source, target); }),
                  "Cannot write file " + target + ": No space left on device")
            << limit;
        EXPECT_EQ(tree.read("out/Pack.gob"), "old target") << limit;
        EXPECT_EQ(tree.list("out"), QStringList{"Pack.gob"}) << limit;
    }
    // The limit counts bytes per copy: a copy that fits goes through.
    files::testing::failWritesAfter(data.size());
    files::copyFile(source, target);
    EXPECT_EQ(tree.read("out/Pack.gob"), data);
}

TEST_F(CopyFault, FailedReadLeavesNoTarget)
{
    const QString source = tree.write("in/Pack.gob", pattern(20000));
    tree.mkdir("out");
    // Fails the very first read, the one after a full block, and one inside the second block. In
    // the last two cases data may already have been written when the error comes, and it has to be
    // removed again.
    for (qint64 limit : {0, 8192, 9000}) {
        files::testing::failReadsAfter(limit);
        EXPECT_EQ(errorOf([&] { files::copyFile(source, tree.path("out")); }),
                  "Cannot read file " + source + ": Input/output error");
        EXPECT_TRUE(tree.list("out").isEmpty()) << limit;
    }
}

TEST_F(CopyFault, MoveAcrossFileSystemsCopiesWholeThenRemovesTheSource)
{
    // EXDEV is what rename reports between two file systems. Injecting it forces the way through
    // copy and remove although both folders lie on one disk.
    files::testing::failRenamesWith(EXDEV);
    const QString source = tree.write("Tavrin/Pack.gob", pattern(30000));
    tree.mkdir("Tavrin/active");
    files::moveFile(source, tree.path("Tavrin/active/Pack.gob"));
    EXPECT_FALSE(tree.exists("Tavrin/Pack.gob"));
    EXPECT_EQ(tree.read("Tavrin/active/Pack.gob"), pattern(30000));
    EXPECT_EQ(tree.list("Tavrin/active"), QStringList{"Pack.gob"});
}

TEST_F(CopyFault, MoveWhoseCopyFailsKeepsTheSourceAndLeavesNoCopy)
{
    files::testing::failRenamesWith(EXDEV);
    const QString source = tree.write("Tavrin/Pack.gob", pattern(10000));
    tree.mkdir("Tavrin/active");
    const QString target = tree.path("Tavrin/active/Pack.gob");
    // Half of the 10000 bytes fit, so the copy breaks off with data already written.
    files::testing::failWritesAfter(5000);
    EXPECT_EQ(errorOf([&] { files::moveFile(source, target); }),
              "Cannot write file " + target + ": No space left on device");
    EXPECT_EQ(tree.read("Tavrin/Pack.gob"), pattern(10000));
    EXPECT_TRUE(tree.list("Tavrin/active").isEmpty());
    // A read-only source would stay behind after the copy: refused before copying.
    files::testing::failWritesAfter(-1);
    jk::test::setMode(source, 0444);
    EXPECT_EQ(errorOf([&] { files::moveFile(source, target); }),
              "Cannot move file " + source + ": the file is read-only");
    EXPECT_TRUE(tree.list("Tavrin/active").isEmpty());
}

// A real, small file system: full-disk and cross-device cases as the
// system produces them. Needs the right to mount (CI runs as root).
class SmallDisk : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no test writes to a plain folder
    // in the belief that it is the small disk.
    void SetUp() override
    {
        if (!mount_.mounted())
            GTEST_SKIP() << mount_.failure();
    }
    TempTree tree;
    // The order of these members matters: disk_ needs tree, and mount_ needs disk_. They are
    // destroyed in reverse, so the mount goes before the tree that holds its folder.
    QString disk_ = tree.mkdir("disk");
    jk::test::ScopedMount mount_{jk::test::ScopedMount::Tmpfs, disk_};
};

TEST_F(SmallDisk, FullDiskFailsTheCopyAndKeepsTheOldFile)
{
    // The source lies outside the small disk and is 256 KiB, more than the disk can take.
    const QString source = tree.write("big.gob", pattern(256 * 1024));
    const QString target = tree.write("disk/big.gob", "old target");
    // The real disk's own reason, not the stand-in's.
    EXPECT_EQ(errorOf([&] { files::copyFile(source, target); }),
              "Cannot write file " + target + ": No space left on device");
    EXPECT_EQ(tree.read("disk/big.gob"), "old target");
    // Only the old file may be listed. A partial copy left here would also go on using up the
    // scarce space.
    EXPECT_EQ(tree.list("disk"), QStringList{"big.gob"});
}

TEST_F(SmallDisk, MoveAcrossFileSystemsIsAMove)
{
    const QString source = tree.write("Pack.gob", pattern(10000));
    // The two paths are on different file systems, so a plain rename cannot do this and the bytes
    // have to be copied.
    files::moveFile(source, disk_ + "/Pack.gob");
    EXPECT_EQ(tree.read("disk/Pack.gob"), pattern(10000));
    EXPECT_FALSE(tree.exists("Pack.gob"));

    // Onto a full disk: the source stays, no partial copy is left.
    const QString big = tree.write("big.gob", pattern(256 * 1024));
    EXPECT_EQ(errorOf([&] { files::moveFile(big, disk_ + "/big.gob"); }),
              "Cannot write file " + disk_ + "/big.gob: No space left on device");
    EXPECT_EQ(tree.read("big.gob"), pattern(256 * 1024));
    // Pack.gob from the first half is still there, so clearing up after the failed copy removed
    // nothing but its own file.
    EXPECT_EQ(tree.list("disk"), QStringList{"Pack.gob"});
}

TEST_F(SmallDisk, ASourceOnAReadOnlyMediumStaysAndItsCopyGoes)
{
    tree.write("disk/Pack.gob", pattern(5000));
    // Made read-only after the file is written, as the write above would fail otherwise.
    ASSERT_TRUE(mount_.makeReadOnly());
    const QString source = disk_ + "/Pack.gob";
    tree.mkdir("active");
    // The source can be read but not removed, so the move cannot be completed. The copy has to go
    // again, or the patch would exist in both places after a move reported as failed.
    EXPECT_EQ(errorOf([&] { files::moveFile(source, tree.path("active/Pack.gob")); }),
              "Cannot move file " + source + ": Read-only file system");
    EXPECT_TRUE(tree.list("active").isEmpty());
    EXPECT_EQ(tree.read("disk/Pack.gob"), pattern(5000));
}

} // namespace

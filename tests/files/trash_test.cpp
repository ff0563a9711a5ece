// The desktops' trash: where a deleted file goes, the note that lets it come
// back, and what happens where no trash can be had.

#include "file_test_util.h"
#include "platform/file_sys.h"
#include "platform/file_trash.h"
#include "platform/files.h"
#include "support/current_folder.h"
#include "support/scoped_env.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jk::test::errorOf;
using jk::test::ScopedEnv;
using jk::test::TempTree;
namespace files = jk::files;

const QByteArray Uid = QByteArray::number(::getuid());

// The note's lines, without its time.
QByteArray noteOf(const TempTree &tree, const QString &info)
{
    const QByteArray text = tree.read(info);
    const qsizetype date = text.indexOf("DeletionDate=");
    return date < 0 ? text : text.left(date);
}

class HomeTrash : public ::testing::Test {
protected:
    TempTree tree;
    ScopedEnv dataHome{"XDG_DATA_HOME", tree.path("home/data")};
    // Whatever goes wrong must never leave files/ or info/ here.
    jk::test::CurrentFolder cwd{tree.mkdir("cwd")};
};

TEST_F(HomeTrash, AFileGoesToTheHomeTrashWithANoteToPutItBack)
{
    const QString path = tree.write("Tavrin/Old Patch.gob", "bytes");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    EXPECT_EQ(files::moveToTrash(path), tree.path("home/data/Trash/files/Old Patch.gob"));
    EXPECT_FALSE(tree.exists("Tavrin/Old Patch.gob"));
    EXPECT_EQ(tree.read("home/data/Trash/files/Old Patch.gob"), "bytes");
    const QByteArray text = tree.read("home/data/Trash/info/Old Patch.gob.trashinfo");
    EXPECT_EQ(noteOf(tree, "home/data/Trash/info/Old Patch.gob.trashinfo"),
              "[Trash Info]\nPath=" + QFile::encodeName(tree.path("Tavrin/")) + "Old%20Patch.gob\n");
    const QDateTime when =
        QDateTime::fromString(QString::fromLatin1(text.mid(text.indexOf("DeletionDate=") + 13, 19)), Qt::ISODate);
    EXPECT_TRUE(when.isValid() && when >= before && when <= QDateTime::currentDateTime()) << text.constData();
    // The trash folders are the user's alone.
    EXPECT_EQ(jk::test::modeOf(tree.path("home/data/Trash")) & 0777, 0700u);
    EXPECT_TRUE(tree.list("cwd").isEmpty());
}

TEST_F(HomeTrash, NamesakesGetNamesOfTheirOwnAndOddBytesAreKept)
{
    for (int round = 1; round <= 3; ++round)
        files::moveToTrash(tree.write("Tavrin/x.gob", QByteArray::number(round)));
    EXPECT_EQ(tree.list("home/data/Trash/files"), (QStringList{"x.2.gob", "x.3.gob", "x.gob"}));
    EXPECT_EQ(tree.read("home/data/Trash/files/x.3.gob"), "3");
    EXPECT_EQ(tree.list("home/data/Trash/info"),
              (QStringList{"x.2.gob.trashinfo", "x.3.gob.trashinfo", "x.gob.trashinfo"}));

    // A Latin-1 name: the bytes in files/, percent-escaped in the note.
    const QByteArray raw = tree.writeRaw("Tavrin/caf\xe9.gob", "latin");
    const QString trashed = files::moveToTrash(jk::files::sys::decode(raw.constData()));
    EXPECT_EQ(files::nativePath(trashed), QFile::encodeName(tree.path("home/data/Trash/files/")) + "caf\xe9.gob");
    EXPECT_EQ(tree.readRaw("home/data/Trash/info/caf\xe9.gob.trashinfo").mid(0, 13 + 5 + 1), "[Trash Info]\nPath=/");
    EXPECT_TRUE(tree.readRaw("home/data/Trash/info/caf\xe9.gob.trashinfo").contains("/Tavrin/caf%E9.gob\n"));
}

TEST_F(HomeTrash, AHomeTrashThatCannotBeMadeLeavesTheFile)
{
    const QString path = tree.write("Tavrin/keep.gob", "bytes");
    tree.write("home/data", "a file where the folder would be");
    EXPECT_EQ(errorOf([&] { files::moveToTrash(path); }), "Cannot move file " + path
                                                              + " to the trash: cannot make the trash folder "
                                                              + tree.path("home/data/Trash") + ": Not a directory");
    EXPECT_EQ(tree.read("Tavrin/keep.gob"), "bytes");
    EXPECT_TRUE(tree.list("cwd").isEmpty());
    // A gone file says so too.
    EXPECT_EQ(errorOf([&] { files::moveToTrash(tree.path("Tavrin/none.gob")); }),
              "Cannot move file " + tree.path("Tavrin/none.gob") + " to the trash: No such file or directory");
}

TEST_F(HomeTrash, OnlyPlainFilesGoToTheTrash)
{
    // A link holds nothing of its own: it is removed, its file stays.
    tree.mkdir("Tavrin");
    const QString real = tree.write("downloads/real.gob", "real");
    ASSERT_TRUE(QFile::link(real, tree.path("Tavrin/link.gob")));
    EXPECT_EQ(files::trashFile(tree.path("Tavrin/link.gob")), QString());
    EXPECT_FALSE(QFileInfo(tree.path("Tavrin/link.gob")).isSymLink());
    EXPECT_EQ(tree.read("downloads/real.gob"), "real");
    // A dangling one goes the same way.
    ASSERT_TRUE(QFile::link("gone.gob", tree.path("Tavrin/dangling.gob")));
    EXPECT_EQ(files::trashFile(tree.path("Tavrin/dangling.gob")), QString());
    EXPECT_FALSE(QFileInfo(tree.path("Tavrin/dangling.gob")).isSymLink());
    // A read-only file and a folder are refused as a deletion refuses them.
    const QString readOnly = tree.write("Tavrin/ro.gob", "ro");
    jk::test::setMode(readOnly, 0444);
    EXPECT_EQ(errorOf([&] { files::trashFile(readOnly); }),
              "Cannot delete file " + readOnly + ": the file is read-only");
    const QString folder = tree.mkdir("Tavrin/folder.gob");
    EXPECT_EQ(errorOf([&] { files::trashFile(folder); }), "Cannot delete file " + folder + ": Is a directory");
    EXPECT_EQ(tree.list("Tavrin"), (QStringList{"folder.gob", "ro.gob"}));
    EXPECT_FALSE(tree.exists("home/data/Trash/files/link.gob"));
}

// A file on another volume: the volume's own trash, never the home trash
// (which would mean a copy) and never a folder made up where the program runs.
class VolumeTrash : public HomeTrash {
protected:
    void SetUp() override
    {
        if (!mount_.mounted())
            GTEST_SKIP() << mount_.failure();
    }
    QString volume_ = tree.mkdir("volume");
    jk::test::ScopedMount mount_{jk::test::ScopedMount::Tmpfs, volume_};
};

TEST_F(VolumeTrash, AVolumeWithoutATrashGetsTheUsersOwn)
{
    const QString path = tree.write("volume/Tavrin/x.gob", "on the volume");
    EXPECT_EQ(files::moveToTrash(path), volume_ + "/.Trash-" + Uid + "/files/x.gob");
    EXPECT_EQ(tree.read("volume/.Trash-" + Uid + "/files/x.gob"), "on the volume");
    // Relative to the volume's top, so it holds wherever the volume is mounted.
    EXPECT_EQ(noteOf(tree, "volume/.Trash-" + Uid + "/info/x.gob.trashinfo"), "[Trash Info]\nPath=Tavrin/x.gob\n");
    EXPECT_EQ(jk::test::modeOf(volume_ + "/.Trash-" + Uid) & 0777, 0700u);
    EXPECT_FALSE(tree.exists("home/data/Trash"));
    EXPECT_TRUE(tree.list("cwd").isEmpty());
}

TEST_F(VolumeTrash, TheAdministratorsStickyTrashComesFirstWhenItIsSafe)
{
    tree.mkdir("volume/.Trash");
    ::chmod(QFile::encodeName(volume_ + "/.Trash").constData(), 01777);
    EXPECT_EQ(files::moveToTrash(tree.write("volume/a.gob", "a")), volume_ + "/.Trash/" + Uid + "/files/a.gob");
    // Without the sticky bit anyone could remove others' files: not used.
    ::chmod(QFile::encodeName(volume_ + "/.Trash").constData(), 0777);
    EXPECT_EQ(files::moveToTrash(tree.write("volume/b.gob", "b")), volume_ + "/.Trash-" + Uid + "/files/b.gob");
}

TEST_F(VolumeTrash, AVolumeWhoseTrashCannotBeMadeLeavesTheFile)
{
    const QString path = tree.write("volume/x.gob", "stays");
    // The name of the user's trash is taken by a file, and by a link to a folder.
    tree.write("volume/.Trash-" + Uid, "not a folder");
    EXPECT_EQ(errorOf([&] { files::moveToTrash(path); }),
              "Cannot move file " + path + " to the trash: " + volume_ + "/.Trash-" + Uid + " is not a folder");
    QFile::remove(tree.path("volume/.Trash-" + Uid));
    ASSERT_TRUE(QFile::link(tree.mkdir("volume/elsewhere"), tree.path("volume/.Trash-" + Uid)));
    EXPECT_EQ(errorOf([&] { files::moveToTrash(path); }),
              "Cannot move file " + path + " to the trash: " + volume_ + "/.Trash-" + Uid + " is not a folder");
    EXPECT_EQ(tree.read("volume/x.gob"), "stays");
    EXPECT_TRUE(tree.list("volume/elsewhere").isEmpty());
    EXPECT_FALSE(tree.exists("home/data/Trash"));
    EXPECT_TRUE(tree.list("cwd").isEmpty());
}

} // namespace

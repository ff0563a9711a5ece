// Files that are not what a name promises: FIFOs and devices, names that are
// not UTF-8. None of them may hang a call or be out of reach.

#include "file_test_util.h"
#include "platform/file_reader.h"
#include "platform/files.h"
#include "support/temp_tree.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jk::test::errorOf;
using jk::test::TempTree;
namespace files = jk::files;

TEST(OddFiles, NonRegularFilesAreNeverOpened)
{
    TempTree tree;
    const QString fifo = tree.path("pipe.gob");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", tree.path("zero.gob")));
    tree.mkdir("out");
    // Each would block for a writer or never end if it were opened and read.
    for (const QString &path : {fifo, tree.path("zero.gob"), QStringLiteral("/dev/zero")}) {
        const files::FileReader reader(path);
        EXPECT_FALSE(reader.isOpen()) << path.toStdString();
        EXPECT_TRUE(reader.notRegular()) << path.toStdString();
        EXPECT_EQ(errorOf([&] { files::copyFile(path, tree.path("out/copy.gob")); }),
                  "Cannot open file " + path + ": not a regular file");
    }
    EXPECT_TRUE(tree.list("out").isEmpty());
    EXPECT_FALSE(files::FileReader(tree.path("missing.gob")).notRegular());
    // Deleting a FIFO opens nothing either.
    EXPECT_TRUE(files::deleteFile(fifo));
}

TEST(OddFiles, NamesThatAreNotUtf8ReachTheirFiles)
{
    const QByteArray names[] = {"lat\xe9.gob", "\xff\xfe.gob", "ok\xc3\xa9\xe9.gob", "half\xc3.gob",
                                "\xed\xb2\x80.gob" /* an encoded surrogate is not UTF-8 */};
    for (const QByteArray &raw : names) {
        TempTree tree;
        tree.writeRaw(raw, "odd");
        const QList<files::SearchRec> found = files::findFiles(tree.root(), "*.gob");
        ASSERT_EQ(found.size(), 1) << raw.toHex().constData();
        const QString name = found[0].name;
        EXPECT_EQ(files::FileReader(tree.root() + name).size(), 3);
        EXPECT_EQ(files::findNameNoCase(tree.root(), name), name);
        EXPECT_TRUE(files::displayName(name).contains(QChar::ReplacementCharacter));
        EXPECT_FALSE(files::displayName(name).contains(QChar(0xDCE9)));

        tree.mkdir("active");
        files::moveFile(tree.root() + name, tree.path("active/") + name);
        EXPECT_TRUE(tree.existsRaw("active/" + raw)) << raw.toHex().constData();
        files::copyFile(tree.path("active/") + name, tree.root());
        EXPECT_TRUE(tree.existsRaw(raw));
        files::removeFile(tree.path("active/") + name);
        EXPECT_FALSE(tree.existsRaw("active/" + raw));
    }
    // Valid names, astral characters among them, are plain UTF-8 both ways.
    TempTree tree;
    const QString plain = QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xae.gob");
    tree.write(plain, "x");
    EXPECT_EQ(files::findFiles(tree.root(), "*.gob")[0].name, plain);
    EXPECT_EQ(files::displayName(plain), plain);
}

TEST(OddFiles, DeletionFailuresSayWhy)
{
    TempTree tree;
    const QString readOnly = tree.write("ro.gob", "x");
    jk::test::setMode(readOnly, 0444);
    const QString folder = tree.mkdir("folder.gob");
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {readOnly, "Cannot delete file " + readOnly + ": the file is read-only"},
        {folder, "Cannot delete file " + folder + ": Is a directory"},
        {tree.path("gone.gob"), "Cannot delete file " + tree.path("gone.gob") + ": No such file or directory"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { files::removeFile(c.path); }), c.error);
    EXPECT_EQ(tree.list(), (QStringList{"folder.gob", "ro.gob"}));
}

} // namespace

/*
 * Checks the smaller file services: taking paths apart, telling files from folders, deleting,
 * creating folders and reading at an offset. Most report failure through their return value or
 * state; createDir throws jk::InOutError with a number and a text instead. Each test works in its
 * own temporary tree, and the only process-wide state touched is the current folder.
 */
#include "file_test_util.h"
#include "platform/errors.h"
#include "platform/file_reader.h"
#include "platform/files.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace {

using jk::test::TempTree;
namespace files = jk::files;

TEST(FilePaths, ExpandAndExtract)
{
    TempTree tree;
    jk::test::CurrentFolder cwd(tree.root());
    // Asked from Qt rather than taken from tree.root(), which ends in '/' and may name the same
    // folder through a link.
    const QString here = QDir::currentPath();
    // Neither Tavrin nor x exists in this tree, so "." and ".." are resolved in the text alone.
    EXPECT_EQ(files::expandFileName("Tavrin/./x/../Pack.gob"), here + "/Tavrin/Pack.gob");
    EXPECT_EQ(files::expandFileName("/a//b/"), "/a/b");
    EXPECT_EQ(files::expandFileName(""), here);
    EXPECT_EQ(files::extractFileName("/game/Tavrin/Pack.GOB"), "Pack.GOB");
    EXPECT_EQ(files::extractFileName("Pack.GOB"), "Pack.GOB");
    // The name is what follows the last '/', so a path ending in one has an empty name.
    EXPECT_EQ(files::extractFileName("/game/"), "");
}

TEST(FilePaths, ExistenceTellsFilesFromFolders)
{
    TempTree tree;
    const QString file = tree.write("f.gob");
    const QString folder = tree.mkdir("d");
    EXPECT_TRUE(files::fileExists(file));
    EXPECT_FALSE(files::fileExists(folder));
    // A missing path answers false to both questions, so "not a file" does not mean "a folder".
    EXPECT_FALSE(files::fileExists(tree.path("none")));
    EXPECT_FALSE(files::fileExists(""));
    EXPECT_TRUE(files::directoryExists(folder));
    EXPECT_FALSE(files::directoryExists(file));
    EXPECT_FALSE(files::directoryExists(tree.path("none")));
}

TEST(DeleteFile, DeletesOnlyWritableFiles)
{
    TempTree tree;
    EXPECT_TRUE(files::deleteFile(tree.write("plain.gob")));
    EXPECT_FALSE(tree.exists("plain.gob"));

    const QString readOnly = tree.write("ro.gob");
    jk::test::setMode(readOnly, 0444);
    // unlink asks for write permission on the folder only and would remove this file; deleteFile
    // has to look at the file's own mode to refuse.
    EXPECT_FALSE(files::deleteFile(readOnly));
    EXPECT_TRUE(tree.exists("ro.gob"));

    EXPECT_FALSE(files::deleteFile(tree.mkdir("folder")));
    EXPECT_TRUE(tree.exists("folder"));
    EXPECT_FALSE(files::deleteFile(tree.path("missing.gob")));
    EXPECT_FALSE(files::deleteFile(""));
}

TEST(CreateDir, CreatesOneLevelAndReportsWindowsCodes)
{
    TempTree tree;
    files::createDir(tree.path("Tavrin"));
    files::createDir(tree.path("Tavrin/active"));
    EXPECT_TRUE(files::directoryExists(tree.path("Tavrin/active")));

    const QString file = tree.write("file");
    struct Case {
        QString path;
        int code;
        const char *text;
    };
    // Code 3 stands for a parent that is missing, is a file, or is not given at all; 183 for a
    // name already taken by a folder or a file; 206 for a name of 300 characters, beyond the 255
    // bytes Linux file systems usually allow.
    const Case cases[] = {
        {tree.path("missing/Tavrin"), 3, "Invalid filename"},
        {tree.path("file/Tavrin"), 3, "Invalid filename"},
        {"", 3, "Invalid filename"},
        {tree.path("Tavrin"), 183, "I/O error 183"},
        {file, 183, "I/O error 183"},
        {tree.path(QString(300, u'x')), 206, "I/O error 206"},
    };
    for (const Case &c : cases) {
        try {
            files::createDir(c.path);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const jk::InOutError &e) {
            EXPECT_EQ(e.code(), c.code) << c.path.toStdString();
            EXPECT_EQ(e.message(), c.text) << c.path.toStdString();
        }
    }
}

TEST(FileReader, ReadsExactlyWhatLiesInsideTheFile)
{
    TempTree tree;
    const files::FileReader reader(tree.write("p.gob", "0123456789"));
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.size(), 10);
    char bytes[10] = {};
    // Offsets 3 to 6 of the ten digits, hence "3456".
    ASSERT_TRUE(reader.readAt(3, bytes, 4));
    EXPECT_EQ(QByteArray(bytes, 4), "3456");
    // Offset and length together may reach the size but not pass it: 10 + 0 is allowed, 8 + 3 is
    // refused outright rather than cut to the two bytes left.
    EXPECT_TRUE(reader.readAt(10, bytes, 0));
    EXPECT_FALSE(reader.readAt(8, bytes, 3)) << "a read running past the end";
    EXPECT_FALSE(reader.readAt(11, bytes, 1));
    EXPECT_FALSE(reader.readAt(-1, bytes, 1));

    EXPECT_FALSE(files::FileReader(tree.path("none.gob")).isOpen());
    EXPECT_FALSE(files::FileReader(tree.mkdir("folder.gob")).isOpen()) << "a folder is not a file";
    // Opening never throws here; notRegular tells a folder from a file that is merely missing.
    EXPECT_TRUE(files::FileReader(tree.path("folder.gob")).notRegular());
}

} // namespace

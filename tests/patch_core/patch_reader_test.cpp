/*
 * Builds small GOB archives in a temporary folder, loads each into a fresh TPatch and compares the
 * name, file list and properties, or the exact error text. GobBuilder supplies well-formed bytes,
 * and withInt overwrites single numbers in them to damage an archive at a chosen spot. Failed
 * loads are also checked for what they leave in the patch, so a reader that fills it before
 * checking the archive fails here. The last tests cover looking up and setting properties in
 * memory, then the writer, whose archives must read back through the same LoadFromFile.
 */
#include "patchmgr/core/gob_writer.h"
#include "patchmgr/core/patch.h"
#include "platform/errors.h"
#include "support/errors.h"
#include "support/gob_builder.h"
#include "support/temp_tree.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using jk::patch::TPatch;
using jk::test::errorOf;
using jk::test::GobBuilder;
using jk::test::TempTree;

namespace {

// One archive and what loading it must give. The file name matters as much as the bytes, because
// it becomes the "File Name" property and, when the description gives no name, the patch name too.
struct ReaderCase {
    const char *label;
    QString fileName;
    GobBuilder gob;
    QString name;
    // In archive order, without the entry that was taken as the description.
    QStringList files;
    QStringList properties; // in sorted order
};

// The properties hold the description's lines plus what the reader adds: a "File Name" line with
// the real file name, replacing any line of that key, and "Type=Unknown" when no Type key is
// present in any case. An empty "Type=" counts as present, while an empty "Name=" still falls back
// to the file name. That fallback cuts four characters without looking for a dot, so "abcdefg"
// gives "abc".
std::vector<ReaderCase> readerCases()
{
    // Fills the name field of an index entry completely, so there is no zero byte to stop at and
    // the reader must stop at the field's end.
    const QByteArray name128(128, 'n');
    return {
        {"count zero", "empty.gob", GobBuilder(), "empty", {}, {"File Name=empty.gob", "Type=Unknown"}},
        {"entries without description",
         "lvl.gob",
         GobBuilder().add("jkl\\01narshadda.jkl").add("mat\\A.MAT"),
         "lvl",
         {"jkl\\01narshadda.jkl", "mat\\A.MAT"},
         {"File Name=lvl.gob", "Type=Unknown"}},
        {"upper-case PATCHINFO.TXT is the description",
         "p.gob",
         GobBuilder().add("a.3do").info("Name=Big Guns\r\nType=Weapon\r\n", "PATCHINFO.TXT"),
         "Big Guns",
         {"a.3do"},
         {"File Name=p.gob", "Name=Big Guns", "Type=Weapon"}},
        {"description with a folder part is an ordinary entry",
         "p.gob",
         GobBuilder().info("Name=X\r\n", "misc\\patchinfo.txt"),
         "p",
         {"misc\\patchinfo.txt"},
         {"File Name=p.gob", "Type=Unknown"}},
        {"empty Name falls back to the file name",
         "sabers.gob",
         GobBuilder().info("Name=\r\nType=Skin\r\n"),
         "sabers",
         {},
         {"File Name=sabers.gob", "Name=", "Type=Skin"}},
        {"fallback drops four characters whatever they are",
         "abcdefg",
         GobBuilder(),
         "abc",
         {},
         {"File Name=abcdefg", "Type=Unknown"}},
        {"two blank lines keep one, sorted first",
         "p.gob",
         GobBuilder().info("Name=N\r\n\r\nType=T\r\n\r\nAuthor=me\r\n"),
         "N",
         {},
         {"", "Author=me", "File Name=p.gob", "Name=N", "Type=T"}},
        {"own File Name line is replaced",
         "real.gob",
         GobBuilder().info("File Name=fake.gob\r\nType=Level\r\n"),
         "real",
         {},
         {"File Name=real.gob", "Type=Level"}},
        {"lower-case type key counts",
         "p.gob",
         GobBuilder().info("type=Cog\nname=Lower"),
         "Lower",
         {},
         {"File Name=p.gob", "name=Lower", "type=Cog"}},
        {"empty type value stays empty", "p.gob", GobBuilder().info("Type="), "p", {}, {"File Name=p.gob", "Type="}},
        {"space before equals is part of the key",
         "p.gob",
         GobBuilder().info("Name =Spaced"),
         "p",
         {},
         {"File Name=p.gob", "Name =Spaced", "Type=Unknown"}},
        {"LF-only and lone CR lines",
         "p.gob",
         GobBuilder().info("Name=A\nType=B\rZed=C"),
         "A",
         {},
         {"File Name=p.gob", "Name=A", "Type=B", "Zed=C"}},
        {"text ends at the first zero byte",
         "p.gob",
         GobBuilder().info(QByteArray("Name=Cut\r\nType=T\0Hidden=1", 25)),
         "Cut",
         {},
         {"File Name=p.gob", "Name=Cut", "Type=T"}},
        {"last description wins",
         "p.gob",
         GobBuilder().info("Name=First\r\nType=A").add("x.bm").info("Name=Second"),
         "Second",
         {"x.bm"},
         {"File Name=p.gob", "Name=Second", "Type=Unknown"}},
        {"128-byte name without a zero",
         "p.gob",
         GobBuilder().add(name128),
         "p",
         {QString(128, u'n')},
         {"File Name=p.gob", "Type=Unknown"}},
        {"Windows-1252 names and text",
         "p.gob",
         GobBuilder().add("caf\xe9\\\x80.mat").info("Name=Jedi \xe9lite\r\n"),
         QString::fromUtf8("Jedi \xc3\xa9lite"),
         {QString::fromUtf8("caf\xc3\xa9\\\xe2\x82\xac.mat")},
         {"File Name=p.gob", QString::fromUtf8("Name=Jedi \xc3\xa9lite"), "Type=Unknown"}},
        {"properties sort without regard to case",
         "p.gob",
         GobBuilder().info("zeta=1\r\nAlpha=2\r\nbeta=3\r\nType=T"),
         "p",
         {},
         {"Alpha=2", "beta=3", "File Name=p.gob", "Type=T", "zeta=1"}},
    };
}

TEST(PatchReader, ReadsRecords)
{
    TempTree tree;
    for (const ReaderCase &c : readerCases()) {
        SCOPED_TRACE(c.label);
        // Each archive is written under the case's own file name, since the expected name and
        // "File Name" line derive from it.
        const QString path = c.gob.writeTo(tree.path(c.fileName));
        TPatch patch;
        patch.LoadFromFile(path);
        EXPECT_EQ(patch.Name, c.name);
        EXPECT_EQ(patch.Files, c.files);
        EXPECT_EQ(patch.Properties, c.properties);
        // Loading leaves a patch at store 0; nothing in the archive says which folder it lies in.
        EXPECT_EQ(patch.Active, 0);
    }
}

// Takes the bytes by value, and data() detaches them from the caller's array, so one built archive
// can serve several cases. The four bytes at offset must lie inside the array; nothing here checks
// that.
QByteArray withInt(QByteArray bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
    return bytes;
}

TEST(PatchReader, DamagedArchivesRaiseWithTheirPath)
{
    const GobBuilder good = GobBuilder().add("a.mat", "data").info("Name=N\r\n").add("b.mat");
    const QByteArray built = good.build();
    // The description is the second entry: 16 bytes of header, then 136 for a.mat, gives 152. An
    // entry starts with its data position, followed four bytes later by the length, so its length
    // is at 156. The entry before it is sound, which means the reader has already met a good name
    // when it reaches the damage.
    const int infoEntry = 16 + 136;
    const struct {
        const char *label;
        QByteArray bytes;
    } cases[] = {
        {"shorter than the header", GobBuilder::tooShort()},
        {"header without count", built.left(14)},
        {"index cut short", GobBuilder::truncatedIndex(good)},
        {"count far larger than the file", GobBuilder::countLargerThanFile(good)},
        {"count one larger than the index", GobBuilder::countLargerThanFile(good, 4)},
        {"negative count", GobBuilder::countLargerThanFile(good, -1)},
        {"description past the end", GobBuilder::entryPastEnd(good)},
        {"description with negative length", withInt(built, infoEntry + 4, -5)},
        {"description with negative position", withInt(built, infoEntry, -100)},
        {"description length to the 2 GiB limit", withInt(built, infoEntry + 4, 0x7fffffff)},
    };
    TempTree tree;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = tree.write("bad.gob", c.bytes);
        TPatch patch;
        try {
            patch.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const jk::Error &error) {
            // The path is part of the message, so a user with many patches can tell which file is
            // damaged.
            EXPECT_EQ(error.message(), "Cannot read file " + path + ": the archive is damaged");
        }
        // A failed load must not leave a partial list, not even the a.mat read before a bad
        // description.
        EXPECT_TRUE(patch.Files.isEmpty());
        EXPECT_TRUE(patch.Properties.isEmpty());
    }
}

TEST(PatchReader, EntriesOnlyThePatchinfoDataIsRead)
{
    // Other entries may point anywhere: the reader never touches their data.
    GobBuilder gob = GobBuilder().add("a.mat", "xyz").info("Name=Ok");
    // Offsets 16 and 20 are the position and length of the first entry, a.mat. Added together the
    // two values exceed a signed 32-bit number, so a range check applied to this entry would
    // reject an archive that has to load.
    QByteArray bytes = withInt(gob.build(), 16, 0x7ffffff0);
    bytes = withInt(bytes, 20, 0x7ffffff0);
    TempTree tree;
    TPatch patch;
    patch.LoadFromFile(tree.write("p.gob", bytes));
    EXPECT_EQ(patch.Name, "Ok");
    EXPECT_EQ(patch.Files, QStringList{"a.mat"});
}

TEST(PatchReader, DescriptionIsReadWhereverItLies)
{
    // The index read runs on to the end of its page: a description right
    // after the index, across that page's end or far beyond it reads the same.
    const qsizetype indexEnd = 16 + 2 * 136;
    // The description is 24 bytes long and the index ends at 288. With 4096 - 288 - 5 = 3803 bytes
    // before it, the text starts at 4091 and has 5 bytes on the first page and 19 on the next.
    // With 3784 it starts at 4072 and ends exactly at 4096.
    const struct {
        const char *label;
        qsizetype before; // data bytes between the index and the description
    } cases[] = {{"right after the index", 0},
                 {"across the page's end", 4096 - indexEnd - 5},
                 {"ending at the page's end", 4096 - indexEnd - 24},
                 {"pages beyond", 3 * 4096}};
    TempTree tree;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = GobBuilder()
                                 .add("filler.bm", QByteArray(c.before, 'f'))
                                 .info("Name=Where\r\nType=Level\r\n")
                                 .writeTo(tree.path("p.gob"));
        TPatch patch;
        patch.LoadFromFile(path);
        EXPECT_EQ(patch.Name, "Where");
        EXPECT_EQ(patch.Properties, (QStringList{"File Name=p.gob", "Name=Where", "Type=Level"}));
        EXPECT_EQ(patch.Files, QStringList{"filler.bm"});
    }
}

TEST(PatchReader, LargeInputsCostWhatIsKept)
{
    TempTree tree;
    // A description past 1 MiB is no real patch's: damaged, not read.
    const struct {
        // Whole description in bytes. "Name=Big\r\n" takes 10 of them, hence the filler of
        // infoSize - 10, which puts the two cases exactly on the limit and one byte over it.
        qsizetype infoSize;
        bool damaged;
    } cases[] = {{1 << 20, false}, {(1 << 20) + 1, true}};
    for (const auto &c : cases) {
        const QString path = GobBuilder()
                                 .add("a.mat")
                                 .info("Name=Big\r\n" + QByteArray(c.infoSize - 10, 'x'))
                                 .writeTo(tree.path("info.gob"));
        TPatch patch;
        if (c.damaged)
            EXPECT_EQ(errorOf([&] { patch.LoadFromFile(path); }),
                      "Cannot read file " + path + ": the archive is damaged");
        else
            EXPECT_NO_THROW(patch.LoadFromFile(path)) << c.infoSize;
    }

    // A sparse file claiming millions of entries, all empty: damaged at the
    // first chunk, without reading or keeping the rest.
    {
        QFile sparse(tree.path("sparse.gob"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // The last four bytes are the entry count, lowest byte first: 0x00e4e1c0, which is
        // 15000000.
        const char header[16] = {'G',  'O', 'B', ' ', 0x14,       0,          0,          0,
                                 0x0c, 0,   0,   0,   char(0xc0), char(0xe1), char(0xe4), 0};
        sparse.write(header, 16);
        // The size agrees with the count, so comparing the two cannot reject this file; the reader
        // has to notice the empty names. The added bytes read as zeros and need not take up disk
        // space where the file system supports sparse files.
        ASSERT_TRUE(sparse.resize(16 + qint64(15000000) * 136));
        sparse.close();
        TPatch patch;
        EXPECT_EQ(errorOf([&] { patch.LoadFromFile(tree.path("sparse.gob")); }),
                  "Cannot read file " + tree.path("sparse.gob") + ": the archive is damaged");
        EXPECT_TRUE(patch.Files.isEmpty());
    }

    // An index far larger than one read chunk, names spread over all of it:
    // every name arrives, in order, with the description found in the middle.
    GobBuilder many;
    // The description goes in after e5000.mat and is left out of Files. If it were counted,
    // position 9999 would hold e9998.mat, so the check on the last name also proves that nothing
    // shifted.
    for (int i = 0; i < 10000; ++i) {
        many.add("e" + QByteArray::number(i) + ".mat");
        if (i == 5000)
            many.info("Name=Many\r\n");
    }
    TPatch patch;
    patch.LoadFromFile(many.writeTo(tree.path("many.gob")));
    // Stops the test on a wrong size, because at() below needs those positions to exist.
    ASSERT_EQ(patch.Files.size(), 10000);
    EXPECT_EQ(patch.Files.at(4097), "e4097.mat");
    EXPECT_EQ(patch.Files.at(9999), "e9999.mat");
    EXPECT_EQ(patch.Name, "Many");
}

TEST(PatchReader, UnopenableFilesRaiseCannotOpen)
{
    TempTree tree;
    const QString folder = tree.mkdir("folder.gob");
    for (const QString &path : {tree.path("missing.gob"), folder}) {
        TPatch patch;
        try {
            patch.LoadFromFile(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const jk::Error &error) {
            // A folder exists but cannot be read as an archive, so its message carries the reason;
            // the expected text for the missing file ends with the path.
            EXPECT_EQ(error.message(), "Cannot open file " + path + (path == folder ? ": not a regular file" : ""));
        }
        // The name derived from the file name must not be set when the file could not be opened.
        EXPECT_TRUE(patch.Name.isEmpty());
    }
}

TEST(PatchProperties, LookupAndSetFollowTheFirstMatchingKey)
{
    TPatch patch;
    // The key is the text before the first '=', compared without regard to case but with its
    // spaces, so "Type " is a different key from "Type" and "a=b" stays whole as a value. A line
    // without '=', such as "Info", has no key at all.
    patch.Properties = {"Info", "type=Level", "TYPE=Second", "Type =Spaced", "Name=a=b"};
    EXPECT_EQ(patch.Value("Type"), "Level");
    EXPECT_EQ(patch.Value("Name"), "a=b");
    EXPECT_EQ(patch.Value("Info"), "");
    EXPECT_FALSE(patch.HasKey("Info"));
    EXPECT_TRUE(patch.HasKey("Type "));

    // Replaces the first matching line in place, with the key spelled as given here, and leaves
    // the second one alone. A key not yet present is appended at the end, without sorting the list
    // again.
    patch.SetValue("Type", "Skin");
    patch.SetValue("Author", "me");
    EXPECT_EQ(patch.Properties,
              (QStringList{"Info", "Type=Skin", "TYPE=Second", "Type =Spaced", "Name=a=b", "Author=me"}));
}

TEST(GobWriter, WrittenArchivesReadBack)
{
    TempTree tree;
    const QString path = tree.path("made.gob");
    // Includes a name outside ASCII, which must survive the conversion to single bytes and back,
    // and one of 128 characters with no data, the longest the name field holds.
    jk::patch::writeGob(path, {{"cog\\door.cog", "x"},
                               {QString::fromUtf8("caf\xc3\xa9.mat"), QByteArray(300, 'm')},
                               {"patchinfo.txt", "Name=Made\r\nType=Level\r\n"},
                               {QString(128, u'q'), {}}});
    TPatch patch;
    patch.LoadFromFile(path);
    EXPECT_EQ(patch.Name, "Made");
    EXPECT_EQ(patch.Files, (QStringList{"cog\\door.cog", QString::fromUtf8("caf\xc3\xa9.mat"), QString(128, u'q')}));
    EXPECT_EQ(patch.Value("Type"), "Level");
}

TEST(GobWriter, RejectsNamesTheFormatCannotHold)
{
    // One character too long for the field, empty, and a character that Windows-1252 lacks. The
    // name is refused while the bytes are being built, before any file is involved.
    for (const QString &name : {QString(129, u'x'), QString(), QString::fromUtf8("\xe6\x97\xa5.mat")}) {
        EXPECT_EQ(errorOf([&] { jk::patch::buildGob({{name, {}}}); }), "Invalid entry name '" + name + "'");
    }
}

} // namespace

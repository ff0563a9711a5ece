/*
 * Checks the folder listing against real files in temporary trees: which entries a mask lets in,
 * what is read for them, how a new reading replaces the last, the sort orders and the index
 * errors. Most tests fill a tree, read a folder and then compare names, sizes or totals; the
 * fixture SortedListing does the first two steps for the tests on sorting. The helpers for paths,
 * dates, size text and comparison are also called directly, with tables of cases.
 */
#include "menu/catalogue/file_listing.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/errors.h"
#include "support/temp_tree.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jk::test::TempTree;

QStringList names(const jk::TFileListing &listing)
{
    QStringList result;
    for (int i = 0; i < listing.Count(); ++i)
        result << listing.GetFileName(i);
    return result;
}

// For tests that have not called SortFiles and so expect no particular order. This sort goes by
// character code, capitals first: Pack.ZIP comes before alias.zip.
QStringList sortedNames(const jk::TFileListing &listing)
{
    QStringList result = names(listing);
    result.sort();
    return result;
}

// The file must be open for its time to be set. A failed ASSERT leaves only this helper, not the
// test that called it, which then runs on with the wrong time.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Each entry tries one rule: letter case, an ending that is not last, a folder whose name fits the
// mask, a dot name, and links to a file, to a folder and to nothing.
TEST(FileListing, MixedFolderListsOnlyMatchingFiles)
{
    TempTree tree;
    tree.write("Pack.ZIP", "12345");
    tree.write("readme.txt", "x");
    tree.write("old.zip.bak", "x");
    tree.mkdir("X.ZIP");
    tree.write("h.zip", "123");
    tree.write(".secret.zip", "x");
    tree.write("target.bin", "1234567");
    ASSERT_EQ(symlink("target.bin", tree.path("alias.zip").toLocal8Bit().constData()), 0);
    ASSERT_EQ(symlink("X.ZIP", tree.path("folderlink.zip").toLocal8Bit().constData()), 0);
    ASSERT_EQ(symlink("missing", tree.path("dangling.zip").toLocal8Bit().constData()), 0);
    // Without write permission the file should gain the ReadOnly attribute beside Archive.
    ASSERT_EQ(chmod(tree.path("h.zip").toLocal8Bit().constData(), 0444), 0);

    jk::TFileListing listing;
    EXPECT_EQ(listing.ReadFolder(tree.root(), "*.ZIP"), 3);
    EXPECT_EQ(sortedNames(listing), QStringList({"Pack.ZIP", "alias.zip", "h.zip"}));
    // The link counts with the 7 bytes of its target, not with its own length.
    EXPECT_EQ(listing.TotalSize, 5 + 3 + 7);
    EXPECT_EQ(listing.Folder, tree.root());
    for (int i = 0; i < listing.Count(); ++i) {
        const jk::TFileObject *item = listing.Items(i);
        // Reading leaves the full path empty; GetFullPath gives it on request.
        EXPECT_TRUE(item->FullPath.isEmpty());
        EXPECT_EQ(item->ImageIndex, 0);
        const quint32 expected =
            item->FileName == "h.zip" ? jk::files::Archive | jk::files::ReadOnly : jk::files::Archive;
        EXPECT_EQ(item->Attributes, expected) << item->FileName.toStdString();
    }
}

TEST(FileListing, DotNamesNeverTakePart)
{
    TempTree tree;
    tree.write(".secret.zip");
    tree.write(".hidden");
    jk::TFileListing listing;
    // Even a mask that spells out the whole dot name must not bring the file in.
    for (const QString &mask : QStringList{"", "*", "*.*", "secret", ".secret.zip"})
        EXPECT_EQ(listing.ReadFolder(tree.root(), mask), 0) << mask.toStdString();
}

TEST(FileListing, ReadingAgainReplacesEverything)
{
    TempTree tree;
    tree.write("first/a.zip", "1234");
    tree.write("first/b.zip", "12");
    tree.write("second/c.zip", "1");

    jk::TFileListing listing;
    ASSERT_EQ(listing.ReadFolder(tree.path("first"), "*.zip"), 2);
    EXPECT_EQ(listing.TotalSize, 6);

    EXPECT_EQ(listing.ReadFolder(tree.path("second"), "*.zip"), 1);
    EXPECT_EQ(names(listing), QStringList({"c.zip"}));
    EXPECT_EQ(listing.TotalSize, 1);
    EXPECT_EQ(listing.Folder, tree.path("second"));

    // A missing folder raises nothing: the list empties, the total returns to 0 and the folder
    // asked for is still recorded.
    EXPECT_EQ(listing.ReadFolder(tree.path("nowhere"), "*.zip"), 0);
    EXPECT_EQ(listing.Count(), 0);
    EXPECT_EQ(listing.TotalSize, 0);
    EXPECT_EQ(listing.Folder, tree.path("nowhere"));
}

TEST(FileListing, FullPathWithAndWithoutTrailingDelimiter)
{
    TempTree tree;
    tree.write("SINGLE/Pack.ZIP");
    const QString expected = tree.path("SINGLE/Pack.ZIP");
    // Both spellings must give the same full path with a single delimiter, while Folder keeps the
    // text exactly as passed.
    for (const QString &folder : QStringList{tree.path("SINGLE"), tree.path("SINGLE/")}) {
        jk::TFileListing listing;
        ASSERT_EQ(listing.ReadFolder(folder, "*.ZIP"), 1);
        EXPECT_EQ(listing.GetFullPath(0), expected);
        EXPECT_EQ(listing.Folder, folder);
    }
}

// Despite its name the function appends a slash here, and a lone root stays as it is.
TEST(FileListing, AddBackslashAppendsTheNativeDelimiterOnce)
{
    EXPECT_EQ(jk::AddBackslash("/"), "/");
    EXPECT_EQ(jk::AddBackslash("/cd/SINGLE"), "/cd/SINGLE/");
    EXPECT_EQ(jk::AddBackslash("/cd/SINGLE/"), "/cd/SINGLE/");
    EXPECT_EQ(jk::AddBackslash("rel"), "rel/");
}

// The valid range is 0 to Count() - 1. It is tried on an empty list, one past the end, below zero
// and after clearing, and the message must carry the index asked for.
TEST(FileListing, IndexesOutsideTheListRaise)
{
    TempTree tree;
    tree.write("a.zip");
    jk::TFileListing listing;
    using jk::test::errorOf;
    EXPECT_EQ(errorOf([&] { listing.GetFileName(0); }), "List index out of bounds (0)");
    ASSERT_EQ(listing.ReadFolder(tree.root(), "*.zip"), 1);
    EXPECT_EQ(errorOf([&] { listing.GetFileName(1); }), "List index out of bounds (1)");
    EXPECT_EQ(errorOf([&] { listing.GetFullPath(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(errorOf([&] { listing.Items(1); }), "List index out of bounds (1)");
    listing.ClearFiles();
    EXPECT_EQ(listing.Count(), 0);
    EXPECT_EQ(errorOf([&] { listing.Items(0); }), "List index out of bounds (0)");
}

TEST(FileListing, SizeIsTheLow32BitsAndTheTotalWraps)
{
    TempTree tree;
    // 4294967301 bytes, of which the low 32 bits are 5. truncate() sets the length without writing
    // the data.
    const qint64 big = (qint64(1) << 32) + 5;
    const qint64 negative = qint64(3) << 30; // 3 GiB reads as a negative 32-bit size
    ASSERT_EQ(truncate(tree.write("big.zip").toLocal8Bit().constData(), big), 0);
    ASSERT_EQ(truncate(tree.write("neg.zip").toLocal8Bit().constData(), negative), 0);
    jk::TFileListing listing;
    ASSERT_EQ(listing.ReadFolder(tree.root(), "*.zip"), 2);
    // Sorted so that big.zip is surely item 0 and neg.zip item 1.
    listing.SortFiles(jk::SortByName, true);
    EXPECT_EQ(listing.Items(0)->FileSize, 5);
    // 3221225472 less 4294967296 is -1073741824; with the 5 of the other file the total is
    // -1073741819.
    EXPECT_EQ(listing.Items(1)->FileSize, qint32(quint32(negative)));
    EXPECT_EQ(listing.TotalSize, qint32(quint32(negative) + 5u));
}

// Four files whose names, sizes and dates all differ, so those three orders have no ties; only the
// extensions of b.zip and c.ZIP are equal when case is ignored. A failed ASSERT in SetUp keeps the
// test body from running.
class SortedListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
        add("b.zip", 10, base.addDays(3));
        add("A.gob", 0, base.addDays(1));
        add("noext", 5, base.addDays(2));
        add("c.ZIP", 3, base);
        ASSERT_EQ(listing.ReadFolder(tree.root(), "*"), 4);
    }

    void add(const QString &name, int size, const QDateTime &modified)
    {
        // The time is set after the content, as writing would change it again.
        setModified(tree.write(name, QByteArray(size, 'x')), modified);
    }

    // Sorts the shared listing in place, so a later call starts from the order the earlier one
    // left.
    QStringList sorted(quint8 order, bool ascending)
    {
        listing.SortFiles(order, ascending);
        return names(listing);
    }

    TempTree tree;
    jk::TFileListing listing;
};

TEST_F(SortedListing, FourOrdersBothWays)
{
    EXPECT_EQ(sorted(jk::SortByName, true), QStringList({"A.gob", "b.zip", "c.ZIP", "noext"}));
    EXPECT_EQ(sorted(jk::SortByName, false), QStringList({"noext", "c.ZIP", "b.zip", "A.gob"}));
    EXPECT_EQ(sorted(jk::SortBySize, true), QStringList({"A.gob", "c.ZIP", "noext", "b.zip"}));
    EXPECT_EQ(sorted(jk::SortBySize, false), QStringList({"b.zip", "noext", "c.ZIP", "A.gob"}));
    EXPECT_EQ(sorted(jk::SortByDate, true), QStringList({"c.ZIP", "A.gob", "noext", "b.zip"}));
    EXPECT_EQ(sorted(jk::SortByDate, false), QStringList({"b.zip", "noext", "A.gob", "c.ZIP"}));
}

TEST_F(SortedListing, ExtensionOrderPutsBareNamesFirstAndIgnoresCase)
{
    // Only the first two places are certain: no extension, then .gob. The two equal ones may come
    // in either order, so they are sorted before the comparison.
    QStringList ascending = sorted(jk::SortByExt, true);
    EXPECT_EQ(ascending.mid(0, 2), QStringList({"noext", "A.gob"}));
    ascending = ascending.mid(2);
    ascending.sort();
    EXPECT_EQ(ascending, QStringList({"b.zip", "c.ZIP"})); // ".zip" and ".ZIP" are equal

    const QStringList descending = sorted(jk::SortByExt, false);
    EXPECT_EQ(descending.mid(2), QStringList({"A.gob", "noext"}));
}

TEST_F(SortedListing, UnknownOrderCodesKeepTheOrder)
{
    // The order left by size, largest first, would show any sorting or turning round by the calls
    // below, which ask for ascending.
    const QStringList before = sorted(jk::SortBySize, false);
    for (quint8 code : {0, 5, 255})
        EXPECT_EQ(sorted(code, true), before) << int(code);
    // The direction is kept whatever the code, and by each listing alone.
    jk::TFileListing other;
    other.SortFiles(0, true);
    listing.SortFiles(9, false);
    EXPECT_FALSE(listing.SortAscending);
    EXPECT_TRUE(other.SortAscending);
}

TEST(FileListing, SortingAnEmptyListingDoesNothing)
{
    jk::TFileListing listing;
    for (quint8 code = 0; code <= 5; ++code)
        listing.SortFiles(code, code % 2 == 0);
    EXPECT_EQ(listing.Count(), 0);
}

// Times are cut down to an even second, and the date is a count of days with the time as its
// fraction: 10:15:37 becomes 10:15:36, which is 36936 of 86400 seconds, so 45429.4275.
TEST(FileListing, DatesKeepTwoSecondSteps)
{
    const qint64 day = 45429; // 2024-05-17 counted from 1899-12-30
    struct Case {
        QTime written;
        QTime shown;
    };
    // The case just before midnight must stay on its day, which rounding up would not do.
    const Case cases[] = {
        {QTime(10, 15, 37), QTime(10, 15, 36)},
        {QTime(10, 15, 36), QTime(10, 15, 36)},
        {QTime(23, 59, 59), QTime(23, 59, 58)},
        {QTime(0, 0, 1), QTime(0, 0, 0)},
    };
    for (const Case &c : cases) {
        // Built in local time, and the expected value is too, so the result must be local day and
        // time in whatever zone the test runs.
        const QDateTime written(QDate(2024, 5, 17), c.written);
        const double expected = day + c.shown.msecsSinceStartOfDay() / 86400000.0;
        EXPECT_DOUBLE_EQ(jk::FileDateFromTime(written.toSecsSinceEpoch()), expected)
            << c.written.toString().toStdString();
    }

    TempTree tree;
    // The same through a real file; the extra 900 milliseconds must not push the time up to second
    // 38.
    setModified(tree.write("dated.zip"), QDateTime(QDate(2024, 5, 17), QTime(10, 15, 37, 900)));
    jk::TFileListing listing;
    ASSERT_EQ(listing.ReadFolder(tree.root(), "*.zip"), 1);
    const double fileDate = listing.Items(0)->FileDate;
    EXPECT_DOUBLE_EQ(fileDate, day + QTime(10, 15, 36).msecsSinceStartOfDay() / 86400000.0);
}

TEST(FormatFileSize, GroupsByTheLocaleThroughSinglePrecision)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        qint32 size;
        QLocale locale;
        QString text;
    };
    // Single precision holds whole numbers exactly up to 16777216 and only even ones just above.
    // 16777217 and 16777219 lie halfway between two of these and go to the one with the even
    // mantissa, 16777216 and 16777220.
    const Case cases[] = {
        {0, german, "0"},
        {999, german, "999"},
        {1234567, german, "1.234.567"},
        {1234567, english, "1,234,567"},
        {16777216, english, "16,777,216"},
        {16777217, german, "16.777.216"},
        {16777219, english, "16,777,220"},
        {-1234, english, "-1,234"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jk::FormatFileSize(c.size, c.locale), c.text) << c.size;
}

TEST(CompareInt, ThreeWayWithoutOverflow)
{
    struct Case {
        qint32 a, b;
        int result;
    };
    // The pairs of extremes would overflow if the function subtracted. The results must be exactly
    // -1, 0 or 1, not just of the right sign.
    const Case cases[] = {
        {1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {INT_MIN, INT_MAX, -1}, {INT_MAX, INT_MIN, 1}, {-5, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jk::CompareInt(c.a, c.b), c.result) << c.a << " " << c.b;
}

} // namespace

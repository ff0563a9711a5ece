/*
 * Checks how files are found by name: wildcard matching, the listing of a folder under a pattern
 * and an attribute mask, and the lookups that ignore case, for one name and for a whole path.
 * Tables of cases are held against the results, and listings are sorted or searched by name, so
 * the order in which a folder is read doesn't matter. The listing tests share a fixture that
 * builds its folder anew for each test, while the lookup tests build trees of their own. The file
 * system must tell upper from lower case, since one folder holds two names that differ in nothing
 * else.
 */
#include "file_test_util.h"
#include "platform/file_pattern.h"
#include "platform/files.h"
#include "support/temp_tree.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using jk::test::TempTree;
namespace files = jk::files;

TEST(FitsPattern, WindowsWildcardsWithoutRegardToCase)
{
    struct Case {
        const char *name, *pattern;
        bool fits;
    };
    // A pattern has to cover the whole name. A star may have to run past the first place that
    // fits: in "a.gob.gob" it must take "a.gob", or the rest is left over. A question mark takes
    // exactly one character, so "?.gob" refuses both "xy.gob" and ".gob". No character serves
    // twice, which is why "aa" fails "a*a*a".
    const Case cases[] = {
        {"LEVEL.GOB", "*.gob", true},
        {"level.gob", "*.GOB", true},
        {"a.gob.bak", "*.gob", false},
        {"a.gob.gob", "*.gob", true},
        {"x.gob", "?.gob", true},
        {"xy.gob", "?.gob", false},
        {".gob", "?.gob", false},
        {"readme", "*.*", true}, // "*.*" fits names without a dot too
        {".", "*.*", true},
        {"..", "*", true},
        {"abc", "abc.*", true},
        {"abc.txt", "abc.*", true},
        {"abcd", "abc.*", false},
        {"aXbXc", "a*b*c", true},
        {"aa", "a*a*a", false},
        {"aaa", "a*a*a", true},
        {"name", "", false},
        {"\xc3\x84rger.zip", "\xc3\xa4*.ZIP", true}, // non-ASCII letters fold too
    };
    for (const Case &c : cases)
        EXPECT_EQ(files::fitsPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.fits)
            << c.name << " vs " << c.pattern;
}

QStringList namesOf(const QList<files::SearchRec> &recs)
{
    QStringList names;
    for (const files::SearchRec &r : recs)
        names << r.name;
    // Plain QString order puts the dot before capitals and capitals before small letters, so
    // expected lists must be written that way: ".hidden.gob", "LEVEL.GOB", "b.gob".
    std::sort(names.begin(), names.end());
    return names;
}

// The result points into the list passed in, so keep that list alive and unchanged while using it.
// It is null when no entry has exactly this name, case included.
const files::SearchRec *recNamed(const QList<files::SearchRec> &recs, const QString &name)
{
    for (const files::SearchRec &r : recs)
        if (r.name == name)
            return &r;
    return nullptr;
}

class FindFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.write("store/LEVEL.GOB", "12345");
        tree.write("store/b.gob");
        tree.write("store/readme.txt");
        tree.write("store/.hidden.gob");
        jk::test::setMode(tree.write("store/ro.gob"), 0444);
        // A folder whose name fits "*.gob", so that only the mask can keep it out of a listing.
        tree.mkdir("store/sub.gob");
    }
    QString store() const { return tree.path("store"); }
    TempTree tree;
};

TEST_F(FindFiles, MaskAdmitsHiddenAndFoldersOnlyWhenAskedFor)
{
    using namespace files;
    struct Case {
        quint32 mask;
        QStringList names;
    };
    // The mask adds to the plain files rather than selecting among them: with 0 the three visible
    // files still come, the read-only one too. Hidden and Directory each let in one more entry,
    // and AnyFile lets in both.
    const Case cases[] = {
        {AnyFile, {".hidden.gob", "LEVEL.GOB", "b.gob", "ro.gob", "sub.gob"}},
        {0, {"LEVEL.GOB", "b.gob", "ro.gob"}},
        {ReadOnly | Archive, {"LEVEL.GOB", "b.gob", "ro.gob"}},
        {Directory, {"LEVEL.GOB", "b.gob", "ro.gob", "sub.gob"}},
        {Hidden, {".hidden.gob", "LEVEL.GOB", "b.gob", "ro.gob"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(findFiles(store(), "*.gob", c.mask)), c.names) << c.mask;
}

TEST_F(FindFiles, AttributesSizeAndTime)
{
    const QDateTime stamp(QDate(2003, 7, 14), QTime(10, 15, 37));
    jk::test::setLastWrite(tree.path("store/LEVEL.GOB"), stamp);
    // Made here and not in the fixture, where it would turn up in the lists the mask test expects.
    // A FIFO carries the same attributes as a plain file, so only the regular flag tells them
    // apart.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("store/pipe.gob")).constData(), 0644), 0);
    const QList<files::SearchRec> recs = files::findFiles(store(), "*");

    struct Case {
        const char *name;
        quint32 attributes;
        bool regular;
    };
    const Case cases[] = {
        {"LEVEL.GOB", files::Archive, true},
        {"ro.gob", files::Archive | files::ReadOnly, true},
        {".hidden.gob", files::Archive | files::Hidden, true},
        {"pipe.gob", files::Archive, false},
        {"sub.gob", files::Directory, false},
        {".", files::Directory, false},
        {"..", files::Directory, false},
    };
    for (const Case &c : cases) {
        const files::SearchRec *rec = recNamed(recs, c.name);
        // Ends the test on a missing entry, before the pointer is used. The unchecked lookups
        // after the loop rely on this too, as both of their names are in the table.
        ASSERT_NE(rec, nullptr) << c.name;
        EXPECT_EQ(rec->attributes, c.attributes) << c.name;
        EXPECT_EQ(rec->regular, c.regular) << c.name;
    }
    const files::SearchRec *level = recNamed(recs, "LEVEL.GOB");
    EXPECT_EQ(level->size, 5);
    EXPECT_EQ(level->lastWrite, stamp);
    // Two QDateTime values are equal when they mean the same instant, so a time given in UTC would
    // pass the line above.
    EXPECT_EQ(level->lastWrite.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(recNamed(recs, "sub.gob")->size, 0);
}

TEST_F(FindFiles, DotEntriesOnlyWhenThePatternAndMaskLetThemIn)
{
    const QStringList all = namesOf(files::findFiles(store(), "*.*"));
    EXPECT_TRUE(all.contains(".") && all.contains("..") && all.contains("readme.txt"));
    // Both dot entries are folders, so a mask without Directory drops them although "*" fits their
    // names.
    EXPECT_FALSE(namesOf(files::findFiles(store(), "*", 0)).contains("."));
    EXPECT_FALSE(namesOf(files::findFiles(store(), "*.gob")).contains(".."));
}

TEST_F(FindFiles, MissingFolderOrEmptyPatternFindsNothing)
{
    EXPECT_TRUE(files::findFiles(tree.path("nothing"), "*").isEmpty());
    // A file given in place of the folder also yields an empty list and no error.
    EXPECT_TRUE(files::findFiles(tree.path("store/LEVEL.GOB"), "*").isEmpty());
    EXPECT_TRUE(files::findFiles(store(), "").isEmpty());
}

TEST_F(FindFiles, EmptyFolderMeansTheCurrentOne)
{
    jk::test::CurrentFolder cwd(store());
    EXPECT_EQ(namesOf(files::findFiles("", "*.txt")), QStringList{"readme.txt"});
}

TEST(FindNameNoCase, ExactMatchWinsOtherwiseAnyCaseFinds)
{
    TempTree tree;
    tree.write("a/Level.gob");
    tree.write("b/pack.gob");
    tree.write("b/PACK.gob");
    struct Case {
        const char *folder, *name, *found;
    };
    // Folder b holds both spellings, so asking for "pack.gob" shows that the exact name wins even
    // though "PACK.gob" sorts first. An empty result stands for nothing found, be it the name, the
    // folder or an empty request.
    const Case cases[] = {
        {"a", "LEVEL.GOB", "Level.gob"},
        {"a", "Level.gob", "Level.gob"},
        {"a", "other.gob", ""},
        {"b", "pack.gob", "pack.gob"},
        {"b", "PACK.gob", "PACK.gob"},
        {"b", "Pack.GOB", "PACK.gob"}, // no exact match: the first in binary order
        {"missing", "x", ""},
        {"a", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(files::findNameNoCase(tree.path(c.folder), c.name), c.found) << c.folder << "/" << c.name;
}

TEST(ResolvePathNoCase, ExistingComponentsTakeTheirRealNames)
{
    TempTree tree;
    tree.write("Game/Tavrin/Active/Pack.GOB");
    const QString root = tree.root();
    struct Case {
        QString written, resolved;
    };
    // Components below one that doesn't exist stay as written: "missing/game" keeps its small g
    // although the root holds "Game". Doubled slashes, dot components and a closing slash are
    // kept, so only letter case ever differs between the two columns.
    const Case cases[] = {
        {root + "game/tavrin/active/pack.gob", root + "Game/Tavrin/Active/Pack.GOB"},
        {root + "GAME/TAVRIN/new/x.gob", root + "Game/Tavrin/new/x.gob"},
        {root + "game//tavrin/", root + "Game//Tavrin/"},
        {root + "game/./tavrin/../TAVRIN/ACTIVE", root + "Game/./Tavrin/../Tavrin/Active"},
        {root + "missing/game", root + "missing/game"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(files::resolvePathNoCase(c.written), c.resolved) << c.written.toStdString();

    jk::test::CurrentFolder cwd(root);
    EXPECT_EQ(files::resolvePathNoCase("game/TAVRIN/active/"), "Game/Tavrin/Active/");
    EXPECT_EQ(files::resolvePathNoCase(""), "");
}

} // namespace

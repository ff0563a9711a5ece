#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "support/current_folder.h"
#include "world.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace jk::test;
using jk::patch::PatchLibrary;
using jk::patch::PatchRow;

namespace {

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() : library(sound)
    {
        library.GameDir = tree.root();
        library.rowChanged = [this](int row) { changed.append(row); };
        library.rowsReset = [this] { ++resets; };
    }

    void build(const QList<SamplePatch> &world)
    {
        tree.mkdir("Tavrin/active");
        for (const SamplePatch &sample : world)
            writePatch(tree, sample);
    }

    int rowOf(const QString &caption) const
    {
        for (size_t i = 0; i < library.rows().size(); ++i)
            if (library.rows()[i].caption == caption)
                return int(i);
        return -1;
    }

    TempTree tree;
    jk::RecordingSoundPlayer sound;
    PatchLibrary library;
    QList<int> changed;
    int resets = 0;
};

struct ScanCase {
    const char *label;
    QList<SamplePatch> world;
    QStringList rows; // "state|caption|type|conflicts" in list order
    QStringList disk; // store contents after the scan
    int clicks = 0;
    bool descending = false;
};

std::vector<ScanCase> scanCases()
{
    return {
        {"three patches share one entry",
         {named(0, "C", {"cog\\a.cog"}), named(0, "A", {"x.mat", "cog\\a.cog"}), named(0, "B", {"COG\\A.COG"})},
         {"0|A|Level|B; C", "0|B|Level|A; C", "0|C|Level|A; B"},
         {"0/A.gob", "0/B.gob", "0/C.gob"}},
        {"letter case is ignored, folder parts are not",
         {named(0, "A", {"mat\\x.mat"}), named(0, "B", {"MAT\\X.MAT"}), named(0, "C", {"other\\x.mat"})},
         {"0|A|Level|B", "0|B|Level|A", "0|C|Level|"},
         {"0/A.gob", "0/B.gob", "0/C.gob"}},
        {"accented letters fold too, neighbouring symbols do not",
         // Windows-1252: \xc9/\xe9 are É/é, \x8a/\x9a are Š/š; '[' and '{' differ by the case bit only.
         {named(0, "A", {"caf\xc9\\\x8a.mat", "[x].mat"}), named(0, "B", {"CAF\xe9\\\x9a.MAT"}),
          named(0, "C", {"{x}.mat"})},
         {"0|A|Level|B", "0|B|Level|A", "0|C|Level|"},
         {"0/A.gob", "0/B.gob", "0/C.gob"}},
        {"a patch without entries clashes with nothing",
         {named(1, "Empty", {}), named(1, "Full", {"x.mat"})},
         {"1|Empty|Level|", "1|Full|Level|"},
         {"1/Empty.gob", "1/Full.gob"}},
        {"the same file in both stores",
         {{0, "dup.gob", {"x.mat"}, {}}, {1, "dup.gob", {"x.mat"}, {}}},
         {"2|dup|Unknown|dup", "1|dup|Unknown|dup"},
         {"0/dup.gob", "1/dup.gob"}},
        {"inactive rows show the clash only with an active one",
         {named(1, "On", {"a.mat"}), named(0, "Hit", {"a.mat", "b.mat"}), named(0, "Quiet", {"b.mat"})},
         {"2|Hit|Level|On; Quiet", "1|On|Level|Hit", "0|Quiet|Level|Hit"},
         {"0/Hit.gob", "0/Quiet.gob", "1/On.gob"}},
        {"of two active clashing patches the later one goes off",
         {named(1, "Beta", {"x.mat"}), named(1, "Alpha", {"X.mat"})},
         {"1|Alpha|Level|Beta", "2|Beta|Level|Alpha"},
         {"0/Beta.gob", "1/Alpha.gob"},
         1},
        {"descending order switches the other one off",
         {named(1, "Beta", {"x.mat"}), named(1, "Alpha", {"X.mat"})},
         {"1|Beta|Level|Alpha", "2|Alpha|Level|Beta"},
         {"0/Alpha.gob", "1/Beta.gob"},
         1,
         true},
        {"a caption inside another caption still clashes",
         {named(1, "Alpha", {"x.mat", "y.mat"}), named(0, "Beta Jedi", {"x.mat"}), named(1, "Jedi", {"y.mat"})},
         {"1|Alpha|Level|Beta Jedi; Jedi", "2|Beta Jedi|Level|Alpha", "2|Jedi|Level|Alpha"},
         {"0/Beta Jedi.gob", "0/Jedi.gob", "1/Alpha.gob"},
         1},
        {"an earlier switch-off spares a later pair",
         // A and B clash, B and C clash: B goes off, then B-C is no longer a pair of active rows.
         {named(1, "A", {"ab.mat"}), named(1, "B", {"ab.mat", "bc.mat"}), named(1, "C", {"bc.mat"})},
         {"1|A|Level|B", "2|B|Level|A; C", "1|C|Level|B"},
         {"0/B.gob", "1/A.gob", "1/C.gob"},
         1},
        {"only *.gob without regard to case",
         {{0, "LEVEL.GOB", {"a.mat"}, {}}, {0, "notes.txt", {"a.mat"}, {}}, {1, "skin.Gob", {"b.mat"}, {}}},
         {"0|LEVEL|Unknown|", "1|skin|Unknown|"},
         {"0/LEVEL.GOB", "1/skin.Gob"}},
    };
}

TEST_F(LibraryTest, ScansWorlds)
{
    for (const ScanCase &c : scanCases()) {
        SCOPED_TRACE(c.label);
        TempTree world;
        jk::RecordingSoundPlayer clicks;
        PatchLibrary lib(clicks);
        lib.GameDir = world.root();
        lib.SortDescending = c.descending;
        world.mkdir("Tavrin/active");
        for (const SamplePatch &sample : c.world)
            writePatch(world, sample);

        EXPECT_EQ(lib.RefreshPatchList(), QStringList());
        QStringList rows;
        for (const PatchRow &row : lib.rows())
            rows.append(describe(row));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(storeContents(world), c.disk);
        EXPECT_EQ(clicks.played, QStringList(c.clicks, "CLICK"));
        for (const PatchRow &row : lib.rows())
            EXPECT_EQ(lib.patchPath(*row.patch), lib.storePath(row.patch->Active) + row.patch->value("File Name"));
    }
}

TEST_F(LibraryTest, ConflictIndexAgreesWithPairwiseComparison)
{
    // Overlapping names in mixed case, repeats inside one patch, empty patches.
    QList<SamplePatch> world;
    const QList<QByteArray> pool = {"a.mat", "A.MAT", "b\\c.cog", "B\\C.COG", "d.3do", "e.wav", "f.bm"};
    for (int i = 0; i < 12; ++i) {
        QList<QByteArray> entries;
        for (int k = 0; k < pool.size(); ++k)
            if ((i * 7 + k * 3) % 5 == 0 && (i + k) % 3 != 0)
                entries.append(pool[k]);
        if (i % 4 == 0 && !entries.isEmpty())
            entries.append(entries.first());
        world.append(named(0, QString("P%1").arg(i, 2, 10, QChar('0')), entries));
    }
    build(world);
    library.RefreshPatchList();
    const auto &rows = library.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        QStringList expected;
        for (size_t j = 0; j < rows.size(); ++j)
            if (j != i && PatchLibrary::PatchesShareEntry(*rows[i].patch, *rows[j].patch))
                expected.append(rows[j].caption);
        EXPECT_EQ(rows[i].conflicts, expected.join("; ")) << rows[i].caption.toStdString();
    }
}

TEST_F(LibraryTest, UnreadableArchivesAreReportedAndTheRestListed)
{
    build({named(0, "Good", {"a.mat"}), named(1, "Other", {"a.mat"})});
    const QString damaged = tree.write("Tavrin/bad.gob", GobBuilder::tooShort());
    const QString folder = tree.mkdir("Tavrin/active/folder.gob");
    const QString dangling = library.storePath(0) + "gone.gob";
    ASSERT_EQ(::symlink("moved-away.gob", QFile::encodeName(dangling).constData()), 0);
    const QStringList failures = library.RefreshPatchList();
    EXPECT_EQ(failures.size(), 3) << failures.join('\n').toStdString();
    EXPECT_TRUE(failures.contains("Cannot read file " + damaged + ": the archive is damaged"));
    EXPECT_TRUE(failures.contains("Cannot open file " + library.storePath(1) + "folder.gob: not a regular file"));
    EXPECT_TRUE(failures.contains("Cannot open file " + dangling + ": No such file or directory"));
    // The damaged archive and the dangling link get rows so they can be deleted; the folder does not.
    EXPECT_EQ(describeRows(library), (QStringList{"0|bad.gob|Damaged|", "0|gone.gob|Broken link|", "2|Good|Level|Other",
                                                  "1|Other|Level|Good"}));
    EXPECT_EQ(resets, 1);
}

TEST_F(LibraryTest, MissingStoresGiveAnEmptyList)
{
    EXPECT_EQ(library.RefreshPatchList(), QStringList());
    EXPECT_TRUE(library.rows().empty());
}

TEST_F(LibraryTest, ActivatingSwitchesOffEveryActiveClash)
{
    build({named(1, "A", {"x.mat"}), named(0, "P", {"x.mat", "y.mat"}), named(1, "C", {"y.mat"}),
           named(0, "Q", {"x.mat"})});
    library.RefreshPatchList();
    ASSERT_EQ(describeRows(library),
              (QStringList{"1|A|Level|P; Q", "1|C|Level|P", "2|P|Level|A; C; Q", "2|Q|Level|A; P"}));
    changed.clear();

    library.TogglePatch(rowOf("P"));
    EXPECT_EQ(describeRows(library),
              (QStringList{"2|A|Level|P; Q", "2|C|Level|P", "1|P|Level|A; C; Q", "2|Q|Level|A; P"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/A.gob", "0/C.gob", "0/Q.gob", "1/P.gob"}));
    EXPECT_EQ(sound.played, (QStringList{"CLICK", "CLICK", "CLICK"}));
    // The toggled row comes last, so the window's Activate commands follow it.
    EXPECT_EQ(changed, (QList<int>{rowOf("A"), rowOf("C"), rowOf("P")}));
}

TEST_F(LibraryTest, DeactivatingKeepsClashesWithOtherActiveRows)
{
    build({named(1, "P", {"x.mat"}), named(0, "B", {"x.mat", "y.mat"}), named(1, "C", {"y.mat"}),
           named(0, "D", {"x.mat"})});
    library.RefreshPatchList();
    ASSERT_EQ(describeRows(library),
              (QStringList{"2|B|Level|C; D; P", "1|C|Level|B", "2|D|Level|B; P", "1|P|Level|B; D"}));

    library.TogglePatch(rowOf("P"));
    EXPECT_EQ(describeRows(library),
              (QStringList{"2|B|Level|C; D; P", "1|C|Level|B", "0|D|Level|B; P", "0|P|Level|B; D"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/B.gob", "0/D.gob", "0/P.gob", "1/C.gob"}));
    EXPECT_EQ(sound.played, QStringList{"CLICK"});
}

TEST_F(LibraryTest, TogglingTwiceReturnsTheFile)
{
    build({named(0, "Lone", {"x.mat"}), named(0, "Other", {"y.mat"})});
    library.RefreshPatchList();
    library.TogglePatch(0);
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Other.gob", "1/Lone.gob"}));
    EXPECT_EQ(library.rows()[0].stateImage, 1);
    library.TogglePatch(0);
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Lone.gob", "0/Other.gob"}));
    EXPECT_EQ(describeRows(library), (QStringList{"0|Lone|Level|", "0|Other|Level|"}));
    EXPECT_EQ(sound.played.size(), 2);
    EXPECT_EQ(changed, (QList<int>{0, 0}));
}

TEST_F(LibraryTest, AFailedMoveRescansThenReports)
{
    build({named(0, "Gone", {"x.mat"}), named(1, "Stays", {"x.mat"})});
    library.RefreshPatchList();
    const QString gone = library.storePath(0) + "Gone.gob";
    QFile::remove(gone);
    const int resetsBefore = resets;
    try {
        library.TogglePatch(rowOf("Gone"));
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot move file " + gone + ": No such file or directory");
    }
    // Stays was switched off before the failing move; the list shows that.
    EXPECT_EQ(resets, resetsBefore + 1);
    EXPECT_EQ(describeRows(library), QStringList{"0|Stays|Level|"});
    EXPECT_EQ(storeContents(tree), QStringList{"0/Stays.gob"});
    EXPECT_EQ(sound.played, QStringList{"CLICK"});
}

TEST_F(LibraryTest, SortingKeepsTheClashesWithTheirRows)
{
    build({named(1, "A", {"x.mat"}, "Zeta"), named(0, "B", {"x.mat"}, "Alpha"), named(0, "C", {"y.mat"}, "Mid")});
    library.RefreshPatchList();
    library.ColumnClick(1);
    ASSERT_EQ(describeRows(library), (QStringList{"2|B|Alpha|A", "0|C|Mid|", "1|A|Zeta|B"}));
    library.TogglePatch(0);
    EXPECT_EQ(describeRows(library), (QStringList{"1|B|Alpha|A", "0|C|Mid|", "2|A|Zeta|B"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/A.gob", "0/C.gob", "1/B.gob"}));
}

TEST_F(LibraryTest, ColumnClicksFlipOrSetTheOrder)
{
    build(
        {named(0, "b", {}, "Skin"), named(0, "A", {}, "Level"), named(0, "c", {}, "Skin"), named(0, "D", {}, "Level")});
    library.RefreshPatchList();
    const auto captions = [this] {
        QStringList out;
        for (const PatchRow &row : library.rows())
            out.append(row.caption);
        return out.join(",");
    };
    EXPECT_EQ(captions(), "A,b,c,D");
    library.ColumnClick(1);
    EXPECT_EQ(captions(), "A,D,b,c");
    library.ColumnClick(1);
    EXPECT_TRUE(library.SortDescending);
    EXPECT_EQ(captions(), "c,b,D,A");
    library.ColumnClick(0);
    EXPECT_FALSE(library.SortDescending);
    EXPECT_EQ(library.SortColumn, 0);
    EXPECT_EQ(captions(), "A,b,c,D");
    EXPECT_EQ(resets, 4);
}

TEST(PatchListCompare, UpperCasesAsciiAndComparesBytes)
{
    const auto row = [](QString caption, QString type, QString conflicts) {
        PatchRow r;
        r.caption = caption;
        r.type = type;
        r.conflicts = conflicts;
        return r;
    };
    const struct {
        const char *label;
        PatchRow a, b;
        int column;
        bool descending;
        int sign;
    } cases[] = {
        {"names differing in ASCII case are equal", row("jedi", "", ""), row("JEDI", "", ""), 0, false, 0},
        {"accented letters compare by byte", row(QString::fromUtf8("\xc3\xa9"), "", ""),
         row(QString::fromUtf8("\xc3\x89"), "", ""), 0, false, 1},
        {"accented byte sorts after ASCII", row(QString::fromUtf8("\xc3\xa9"), "", ""), row("z", "", ""), 0, false, 1},
        {"prefix sorts first", row("Jedi", "", ""), row("Jedi2", "", ""), 0, false, -1},
        {"descending negates", row("a", "", ""), row("b", "", ""), 0, true, 1},
        {"type decides first", row("a", "Skin", ""), row("b", "level", ""), 1, false, 1},
        {"equal types fall back to the name", row("b", "SKIN", ""), row("a", "skin", ""), 1, false, 1},
        {"fallback follows the direction", row("b", "Skin", ""), row("a", "Skin", ""), 1, true, -1},
        {"conflicts column", row("a", "", "Zed"), row("b", "", "Abe"), 2, false, 1},
        {"empty conflict text first", row("z", "", ""), row("a", "", "x"), 2, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const int result = PatchLibrary::PatchListCompare(c.a, c.b, c.column, c.descending);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST_F(LibraryTest, CreatesStoresOneLevelEach)
{
    library.CreateStores();
    EXPECT_TRUE(tree.exists("Tavrin/active"));
    library.CreateStores(); // both present: nothing to do
    EXPECT_EQ(tree.list(), QStringList{"Tavrin"});
}

TEST_F(LibraryTest, StoreFoldersMatchWithoutRegardToCase)
{
    tree.write("TAVRIN/ACTIVE/p.gob", GobBuilder().add("x.mat").build());
    library.CreateStores();
    EXPECT_EQ(tree.list(), QStringList{"TAVRIN"});
    EXPECT_EQ(tree.list("TAVRIN"), QStringList{"ACTIVE"});
    library.RefreshPatchList();
    ASSERT_EQ(describeRows(library), QStringList{"1|p|Unknown|"});
    library.TogglePatch(0);
    EXPECT_TRUE(tree.exists("TAVRIN/p.gob"));
}

TEST_F(LibraryTest, StoreCreationFailsWithoutTheGameFolder)
{
    library.GameDir = tree.path("no/such/game/");
    library.GameDirOrigin = "given by --game";
    try {
        library.CreateStores();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot create folder " + library.storePath(0) + ": the game folder "
                                       + tree.path("no/such/game/") + " does not exist (given by --game)");
    }
    // A file where the store should be: the folder and the system's reason.
    library.GameDir = tree.root();
    tree.write("Tavrin", "not a folder");
    try {
        library.CreateStores();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot create folder " + library.storePath(0) + ": File exists");
    }
}

TEST_F(LibraryTest, WithoutGameDirNoStoreIsCreatedInTheCurrentFolder)
{
    jk::test::CurrentFolder restore;
    ASSERT_TRUE(QDir::setCurrent(tree.root()));
    library.GameDir.clear();
    try {
        library.CreateStores();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot create the stores: no game folder is known");
    }
    EXPECT_EQ(tree.list(), QStringList());
}

} // namespace

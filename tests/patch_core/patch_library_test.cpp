/*
 * Builds small worlds of patches in a temporary game folder and checks what PatchLibrary makes of
 * them: the scan, the clashes between patches, switching, sorting and the creation of the stores.
 * A test usually writes archives, calls RefreshPatchList, acts on a row, then compares three views
 * that must agree: the rows, the files in the two stores and the clicks played. Row numbers are
 * positions in the current list, so a scan must come before a toggle, and a sort changes which
 * patch a number means.
 */
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "support/current_folder.h"
#include "support/errors.h"
#include "world.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace jk::test;
using jk::patch::PatchLibrary;
using jk::patch::SortKey;
using jk::patch::SortTexts;
using jk::patch::ToggleResult;

namespace {

class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() : library(sound) { library.GameDir = tree.root(); }

    // Both stores are made even when the world leaves one empty, so a scan does not meet a missing
    // folder by accident.
    void build(const QList<SamplePatch> &world)
    {
        tree.mkdir("Tavrin/active");
        for (const SamplePatch &sample : world)
            writePatch(tree, sample);
    }

    // Looks a row up by patch name, because positions depend on the sorting. Where twins share a
    // name, the tests search by store as well.
    int rowOf(const QString &name) const { return rowNamed(library, name); }

    TempTree tree;
    jk::RecordingSoundPlayer sound;
    PatchLibrary library;
};

// One world and what a scan must make of it. In the row texts state 0 is inactive, 1 is active and
// 2 is inactive but clashing with an active patch. On disk "0/" is the inactive store and "1/" the
// active one.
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
    // Where the scan finds two active patches clashing, the later one in list order moves to the
    // inactive store with one click. In the caption case Alpha and Jedi clash over y.mat, so Jedi
    // goes off and shows state 2; Alpha must still list both "Beta Jedi" and "Jedi", although one
    // caption contains the other.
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
        // Every case gets its own tree, player and library, so neither files nor clicks run over
        // into the next.
        TempTree world;
        jk::RecordingSoundPlayer clicks;
        PatchLibrary lib(clicks);
        lib.GameDir = world.root();
        // Set before the scan, because list order decides which of two active clashing patches is
        // switched off.
        lib.SortDescending = c.descending;
        world.mkdir("Tavrin/active");
        for (const SamplePatch &sample : c.world)
            writePatch(world, sample);

        EXPECT_EQ(lib.RefreshPatchList(), QStringList());
        EXPECT_EQ(describeRows(lib), c.rows);
        EXPECT_EQ(storeContents(world), c.disk);
        // The expected list is the word repeated c.clicks times, so zero clicks means an empty
        // list.
        EXPECT_EQ(clicks.played, QStringList(c.clicks, "CLICK"));
        // A patch the scan has just moved must already report its new store: the path follows
        // Active, not the folder it was read from.
        for (const jk::patch::PatchRow &row : lib.Rows())
            EXPECT_EQ(lib.PatchPath(*row.patch), lib.StorePath(row.patch->Active) + row.patch->Value("File Name"));
    }
}

TEST_F(LibraryTest, ConflictIndexAgreesWithPairwiseComparison)
{
    // Overlapping names in mixed case, repeats inside one patch, empty patches.
    QList<SamplePatch> world;
    // Four of the seven names are two pairs that differ in letter case alone, so a comparison by
    // exact bytes would miss clashes.
    const QList<QByteArray> pool = {"a.mat", "A.MAT", "b\\c.cog", "B\\C.COG", "d.3do", "e.wav", "f.bm"};
    // The arithmetic gives a fixed but irregular spread. P00 gets e.wav twice, P01 gets A.MAT and
    // f.bm, P03 nothing, and P05 gets a.mat and e.wav; so P05 clashes with P00 over e.wav and with
    // P01 over a.mat in another letter case.
    for (int i = 0; i < 12; ++i) {
        QList<QByteArray> entries;
        for (int k = 0; k < pool.size(); ++k)
            if ((i * 7 + k * 3) % 5 == 0 && (i + k) % 3 != 0)
                entries.append(pool[k]);
        if (i % 4 == 0 && !entries.isEmpty())
            entries.append(entries.first());
        // Two digits keep P02 ahead of P10 when the list is sorted by name.
        world.append(named(0, QString("P%1").arg(i, 2, 10, QChar('0')), entries));
    }
    build(world);
    library.RefreshPatchList();
    const auto &rows = library.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The slow answer, comparing each pair directly, in rising row order. The index must match
        // it exactly: no duplicates from repeated entries, and never the row itself.
        std::vector<int> expected;
        for (size_t j = 0; j < rows.size(); ++j)
            if (j != i && PatchLibrary::PatchesShareEntry(*rows[i].patch, *rows[j].patch))
                expected.push_back(int(j));
        EXPECT_EQ(library.ConflictRows(int(i)), expected) << rows[i].patch->Name.toStdString();
        EXPECT_EQ(library.ClashesOf(int(i)), expected) << rows[i].patch->Name.toStdString();
    }
}

TEST_F(LibraryTest, UnreadableArchivesAreReportedAndTheRestListed)
{
    build({named(0, "Good", {"a.mat"}), named(1, "Other", {"a.mat"})});
    const QString damaged = tree.write("Tavrin/bad.gob", GobBuilder::tooShort());
    const QString folder = tree.mkdir("Tavrin/active/folder.gob");
    // A link whose target does not exist. It differs from the folder above in that it can be
    // deleted as a patch, so it earns a row.
    const QString dangling = library.StorePath(0) + "gone.gob";
    ASSERT_EQ(::symlink("moved-away.gob", QFile::encodeName(dangling).constData()), 0);
    // Failures come back as a list instead of being raised, so one bad file does not cost the
    // rest; Good and Other must still be compared with each other.
    const QStringList failures = library.RefreshPatchList();
    EXPECT_EQ(failures.size(), 3) << failures.join('\n').toStdString();
    EXPECT_TRUE(failures.contains("Cannot read file " + damaged + ": the archive is damaged"));
    EXPECT_TRUE(failures.contains("Cannot open file " + library.StorePath(1) + "folder.gob: not a regular file"));
    EXPECT_TRUE(failures.contains("Cannot open file " + dangling + ": No such file or directory"));
    // The damaged archive and the dangling link get rows so they can be deleted; the folder does not.
    EXPECT_EQ(describeRows(library), (QStringList{"0|bad.gob|Damaged|", "0|gone.gob|Broken link|", "2|Good|Level|Other",
                                                  "1|Other|Level|Good"}));
}

TEST_F(LibraryTest, MissingStoresGiveAnEmptyList)
{
    // The tree has no Tavrin folder at all. That counts as no patches, not as a failure.
    EXPECT_EQ(library.RefreshPatchList(), QStringList());
    EXPECT_TRUE(library.Rows().empty());
}

TEST_F(LibraryTest, ActivatingSwitchesOffEveryActiveClash)
{
    // P shares x.mat with A and Q, and y.mat with C. Turning P on must therefore switch off two
    // active patches over two different entries.
    build({named(1, "A", {"x.mat"}), named(0, "P", {"x.mat", "y.mat"}), named(1, "C", {"y.mat"}),
           named(0, "Q", {"x.mat"})});
    library.RefreshPatchList();
    ASSERT_EQ(describeRows(library),
              (QStringList{"1|A|Level|P; Q", "1|C|Level|P", "2|P|Level|A; C; Q", "2|Q|Level|A; P"}));

    const ToggleResult done = library.TogglePatch(rowOf("P"));
    EXPECT_EQ(describeRows(library),
              (QStringList{"2|A|Level|P; Q", "2|C|Level|P", "1|P|Level|A; C; Q", "2|Q|Level|A; P"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/A.gob", "0/C.gob", "0/Q.gob", "1/P.gob"}));
    // One click for each file moved: A and C off, then P on.
    EXPECT_EQ(sound.played, (QStringList{"CLICK", "CLICK", "CLICK"}));
    // What it did: P on, A and C off first; Q keeps its mark, so its state did not change.
    EXPECT_EQ(done.row, rowOf("P"));
    EXPECT_TRUE(done.activated);
    EXPECT_EQ(done.switchedOff, (std::vector<int>{rowOf("A"), rowOf("C")}));
    // The changed rows come in rising order, not in the order of the moves. Q clashed with the
    // active A before and clashes with the active P now, so its state is 2 both times.
    EXPECT_EQ(done.changed, (std::vector<int>{rowOf("A"), rowOf("C"), rowOf("P")}));
}

TEST_F(LibraryTest, DeactivatingKeepsClashesWithOtherActiveRows)
{
    // B is held by two active patches, P over x.mat and C over y.mat; D shares x.mat with P and B.
    // With P off, D clashes with nothing active and drops to 0, while C keeps B at 2.
    build({named(1, "P", {"x.mat"}), named(0, "B", {"x.mat", "y.mat"}), named(1, "C", {"y.mat"}),
           named(0, "D", {"x.mat"})});
    library.RefreshPatchList();
    ASSERT_EQ(describeRows(library),
              (QStringList{"2|B|Level|C; D; P", "1|C|Level|B", "2|D|Level|B; P", "1|P|Level|B; D"}));

    const ToggleResult done = library.TogglePatch(rowOf("P"));
    EXPECT_EQ(describeRows(library),
              (QStringList{"2|B|Level|C; D; P", "1|C|Level|B", "0|D|Level|B; P", "0|P|Level|B; D"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/B.gob", "0/D.gob", "0/P.gob", "1/C.gob"}));
    EXPECT_EQ(sound.played, QStringList{"CLICK"});
    EXPECT_FALSE(done.activated);
    EXPECT_TRUE(done.switchedOff.empty());
    EXPECT_EQ(done.changed, (std::vector<int>{rowOf("D"), rowOf("P")})) << "B still clashes with the active C";
}

TEST_F(LibraryTest, TogglingTwiceReturnsTheFile)
{
    build({named(0, "Lone", {"x.mat"}), named(0, "Other", {"y.mat"})});
    library.RefreshPatchList();
    const ToggleResult on = library.TogglePatch(0);
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Other.gob", "1/Lone.gob"}));
    EXPECT_EQ(library.Rows()[0].state, jk::patch::PatchState::Active);
    // Row 0 again: a toggle does not reorder the list, so the number still means Lone.
    const ToggleResult off = library.TogglePatch(0);
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Lone.gob", "0/Other.gob"}));
    EXPECT_EQ(describeRows(library), (QStringList{"0|Lone|Level|", "0|Other|Level|"}));
    EXPECT_EQ(sound.played.size(), 2);
    EXPECT_TRUE(on.activated);
    EXPECT_FALSE(off.activated);
    EXPECT_EQ(on.changed, std::vector<int>{0});
    EXPECT_EQ(off.changed, std::vector<int>{0});
    // A row that does not exist: nothing happens, and the answer says so.
    const ToggleResult none = library.TogglePatch(2);
    // Row 2 is one past the last of two rows. The answer is row -1 with nothing changed, and the
    // click count stays at two.
    EXPECT_EQ(none.row, -1);
    EXPECT_TRUE(none.changed.empty());
    EXPECT_EQ(sound.played.size(), 2);
}

TEST_F(LibraryTest, AToggleThatMovedATwinSaysSo)
{
    // One file name in both stores, as a move killed half-way leaves it: a
    // move onto the identical twin removes its source, so the rows go stale.
    const QByteArray info = "Name=W\r\nType=Level\r\n";
    // A move counts as a twin's when the other store holds the same file name in any letter case.
    // In the fourth case P has no twin, but turning it on sends the active W onto the inactive W,
    // so the result still says so.
    const struct {
        const char *label;
        QList<SamplePatch> world;
        QString toggled;
        int store; // of the toggled row
        bool movedTwin;
    } cases[] = {
        {"the inactive twin on, the active one off first",
         {named(0, "W", {"w.mat"}), named(1, "W", {"w.mat"}), named(0, "Other", {"o.mat"})},
         "W",
         0,
         true},
        {"the active twin off", {named(0, "W", {"w.mat"}), named(1, "W", {"w.mat"})}, "W", 1, true},
        {"twins without entries, in another letter case",
         {{0, "W.gob", {}, info}, {1, "w.GOB", {}, info}},
         "W",
         1,
         true},
        {"a twin switched off by another patch",
         {named(0, "P", {"w.mat"}), named(1, "W", {"w.mat"}), named(0, "W", {"w.mat"})},
         "P",
         0,
         true},
        {"no twin", {named(0, "P", {"x.mat"}), named(1, "Q", {"x.mat"}), named(0, "R", {})}, "P", 0, false},
    };
    for (const auto &c : cases) {
        // Both stores go before each case; a file left over could act as a twin that the case does
        // not mean to have.
        QDir(tree.path("Tavrin")).removeRecursively();
        build(c.world);
        ASSERT_EQ(library.RefreshPatchList(), QStringList()) << c.label;
        const auto &rows = library.Rows();
        // Twins carry the same patch name, so the store has to tell the two rows apart.
        const auto toggled = std::find_if(rows.begin(), rows.end(), [&](const jk::patch::PatchRow &row) {
            return row.patch->Name == c.toggled && row.patch->Active == c.store;
        });
        ASSERT_NE(toggled, rows.end()) << c.label;
        EXPECT_EQ(library.TogglePatch(int(toggled - rows.begin())).movedTwin, c.movedTwin) << c.label;
    }
}

// The scan's own switch-off of an active twin drops it onto its identical
// twin: the list shows the stores as the scan left them, each file once.
TEST_F(LibraryTest, AScanThatDropsATwinListsEachFileOnce)
{
    // P and the active W clash over w.mat, and W comes later, so W goes off. The inactive store
    // already holds an identical W, so three files become two.
    build({named(1, "P", {"w.mat"}), named(1, "W", {"w.mat"}), named(0, "W", {"w.mat"})});
    EXPECT_EQ(library.RefreshPatchList(), QStringList());
    EXPECT_EQ(storeContents(tree), (QStringList{"0/W.gob", "1/P.gob"}));
    // W has a single row, in state 2 because of P; a list kept from before the move would show it
    // twice.
    EXPECT_EQ(describeRows(library), (QStringList{"1|P|Level|W", "2|W|Level|P"}));
}

TEST_F(LibraryTest, AFailedToggleRaisesAndPutsBackWhatItMoved)
{
    build({named(0, "Gone", {"x.mat"}), named(1, "Stays", {"x.mat"})});
    library.RefreshPatchList();
    const QStringList before = describeRows(library);
    const QString gone = library.StorePath(0) + "Gone.gob";
    // Deleted after the scan, so the row still exists and the toggle finds out when it tries to
    // move the file.
    QFile::remove(gone);
    EXPECT_EQ(errorOf([&] { library.TogglePatch(rowOf("Gone")); }),
              "Cannot move file " + gone
                  + ": No such file or directory. Gone.gob was not turned on; the stores hold the patches they held "
                    "before");
    // Stays was switched off before the failing move, and is back on: the
    // rows still are the stores, and no click told of a change.
    EXPECT_EQ(storeContents(tree), QStringList{"1/Stays.gob"});
    EXPECT_EQ(describeRows(library), before);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_EQ(library.RefreshPatchList(), QStringList());
    // A new scan notices that Gone is missing, and the clash shown on Stays goes with it.
    EXPECT_EQ(describeRows(library), QStringList{"1|Stays|Level|"});
}

TEST_F(LibraryTest, SortingKeepsTheClashesWithTheirRows)
{
    // The last argument is the type, chosen so that sorting by type gives B, C, A instead of A, B,
    // C.
    build({named(1, "A", {"x.mat"}, "Zeta"), named(0, "B", {"x.mat"}, "Alpha"), named(0, "C", {"y.mat"}, "Mid")});
    library.RefreshPatchList();
    library.SortColumn = SortKey::Type;
    library.Sort();
    ASSERT_EQ(describeRows(library), (QStringList{"2|B|Alpha|A", "0|C|Mid|", "1|A|Zeta|B"}));
    // The clashes must be renumbered with the rows. At the scan B's clash was row 0, but after the
    // sort row 0 is B itself and A is row 2; a stale number would leave A active.
    library.TogglePatch(0);
    EXPECT_EQ(describeRows(library), (QStringList{"1|B|Alpha|A", "0|C|Mid|", "2|A|Zeta|B"}));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/A.gob", "0/C.gob", "1/B.gob"}));
}

TEST_F(LibraryTest, SortAnswersWhereEachRowStood)
{
    build(
        {named(0, "b", {}, "Skin"), named(0, "A", {}, "Level"), named(0, "c", {}, "Skin"), named(0, "D", {}, "Level")});
    library.RefreshPatchList();
    const auto names = [this] {
        QStringList out;
        for (const jk::patch::PatchRow &row : library.Rows())
            out.append(row.patch->Name);
        return out.join(",");
    };
    // Names sort without regard to letter case; by plain bytes D would come before b.
    EXPECT_EQ(names(), "A,b,c,D");
    const struct {
        SortKey column;
        bool descending;
        const char *names;
        // Position i holds the place that the row now at i had before this sort. In the first step
        // D moves from place 3 to place 1, so the second number is 3.
        std::vector<int> wasAt;
    } steps[] = {
        {SortKey::Type, false, "A,D,b,c", {0, 3, 1, 2}},
        {SortKey::Type, true, "c,b,D,A", {3, 2, 1, 0}}, // names within a type descending too
        {SortKey::Name, false, "A,b,c,D", {3, 1, 0, 2}},
        {SortKey::Name, false, "A,b,c,D", {0, 1, 2, 3}},
    };
    // The steps run on one library, so each starts from the order the previous one left and the
    // numbers count from there.
    for (const auto &step : steps) {
        library.SortColumn = step.column;
        library.SortDescending = step.descending;
        EXPECT_EQ(library.Sort(), step.wasAt) << step.names;
        EXPECT_EQ(names(), step.names);
    }
}

TEST_F(LibraryTest, ConflictTextsKeepTheScansOrderThroughSorts)
{
    // Sorted by conflicts at the scan, the rows have no texts yet: name order.
    build({named(0, "A", {"x.mat"}, "Zed"), named(0, "B", {"x.mat", "y.mat"}, "Mid"), named(0, "C", {"y.mat"}, "Abe")});
    library.SortColumn = SortKey::Conflicts;
    library.RefreshPatchList();
    EXPECT_EQ(describeRows(library), (QStringList{"0|A|Zed|B", "0|B|Mid|A; C", "0|C|Abe|B"}));
    // The texts exist now, so this sort can use them: "A; C" comes before "B", and A and C, which
    // both read "B", fall back to their names.
    library.Sort();
    EXPECT_EQ(describeRows(library), (QStringList{"0|B|Mid|A; C", "0|A|Zed|B", "0|C|Abe|B"}));
    library.SortColumn = SortKey::Type;
    library.SortDescending = true;
    library.Sort();
    // Descending by type gives Zed, Mid, Abe, which happens to be name order again.
    EXPECT_EQ(describeRows(library), (QStringList{"0|A|Zed|B", "0|B|Mid|A; C", "0|C|Abe|B"}));
    library.SortDescending = false;
    library.Sort();
    EXPECT_EQ(describeRows(library), (QStringList{"0|C|Abe|B", "0|B|Mid|A; C", "0|A|Zed|B"}))
        << "B's text still names A before C";
}

// Letters a to z count as their capitals and other bytes by value. The joined texts "Ab; Z" and
// "Ab Z" first differ at the third character, where the semicolon (59) is greater than the space
// (32), so the first sorts later. Direction turns the whole result around, the fallback to the
// name included.
TEST(PatchListCompare, UpperCasesAsciiAndComparesBytes)
{
    const auto row = [](QString name, QString type, QString conflicts) { return SortTexts{name, type, conflicts}; };
    const struct {
        const char *label;
        SortTexts a, b;
        SortKey column;
        bool descending;
        int sign;
    } cases[] = {
        {"names differing in ASCII case are equal", row("jedi", "", ""), row("JEDI", "", ""), SortKey::Name, false, 0},
        {"accented letters compare by byte", row(QString::fromUtf8("\xc3\xa9"), "", ""),
         row(QString::fromUtf8("\xc3\x89"), "", ""), SortKey::Name, false, 1},
        {"accented byte sorts after ASCII", row(QString::fromUtf8("\xc3\xa9"), "", ""), row("z", "", ""), SortKey::Name,
         false, 1},
        {"prefix sorts first", row("Jedi", "", ""), row("Jedi2", "", ""), SortKey::Name, false, -1},
        {"descending negates", row("a", "", ""), row("b", "", ""), SortKey::Name, true, 1},
        {"type decides first", row("a", "Skin", ""), row("b", "level", ""), SortKey::Type, false, 1},
        {"equal types fall back to the name", row("b", "SKIN", ""), row("a", "skin", ""), SortKey::Type, false, 1},
        {"fallback follows the direction", row("b", "Skin", ""), row("a", "Skin", ""), SortKey::Type, true, -1},
        {"conflicts column", row("a", "", "Zed"), row("b", "", "Abe"), SortKey::Conflicts, false, 1},
        {"empty conflict text first", row("z", "", ""), row("a", "", "x"), SortKey::Conflicts, false, -1},
        {"conflict texts compare as joined, separator and all", row("a", "", "Ab; Z"), row("b", "", "Ab Z"),
         SortKey::Conflicts, false, 1},
        {"the name column ignores the others", row("a", "Z", "Z"), row("b", "A", "A"), SortKey::Name, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const int result = PatchLibrary::PatchListCompare(c.a, c.b, c.column, c.descending);
        // Reduces the result to -1, 0 or 1, since its sign carries the order and its size is no
        // part of the contract tested here.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST_F(LibraryTest, CreatesStoresOneLevelEach)
{
    library.CreateStores();
    EXPECT_TRUE(tree.exists("Tavrin/active"));
    // Runs again over existing folders, so a store that is already there must not count as an
    // error.
    library.CreateStores(); // both present: nothing to do
    EXPECT_EQ(tree.list(), QStringList{"Tavrin"});
}

TEST_F(LibraryTest, StoreFoldersMatchWithoutRegardToCase)
{
    tree.write("TAVRIN/ACTIVE/p.gob", GobBuilder().add("x.mat").build());
    // The existing folders must be taken as the stores; creating "Tavrin" beside "TAVRIN" would
    // split the patches between two places.
    library.CreateStores();
    EXPECT_EQ(tree.list(), QStringList{"TAVRIN"});
    EXPECT_EQ(tree.list("TAVRIN"), QStringList{"ACTIVE"});
    library.RefreshPatchList();
    ASSERT_EQ(describeRows(library), QStringList{"1|p|Unknown|"});
    library.TogglePatch(0);
    // The move uses the spelling found on disk, not the one in the code.
    EXPECT_TRUE(tree.exists("TAVRIN/p.gob"));
}

TEST_F(LibraryTest, StoreCreationFailsWithoutTheGameFolder)
{
    library.GameDir = tree.path("no/such/game/");
    // This text ends up in parentheses in the error, telling the user where the wrong folder came
    // from.
    library.GameDirOrigin = "given by --game";
    try {
        library.CreateStores();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot create folder " + library.StorePath(0) + ": the game folder "
                                       + tree.path("no/such/game/") + " does not exist (given by --game)");
    }
    // A file where the store should be: the folder and the system's reason.
    library.GameDir = tree.root();
    // The game folder exists this time, so the message carries the system's reason and leaves out
    // the origin.
    tree.write("Tavrin", "not a folder");
    try {
        library.CreateStores();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot create folder " + library.StorePath(0) + ": File exists");
    }
}

TEST_F(LibraryTest, WithoutGameDirNoStoreIsCreatedInTheCurrentFolder)
{
    // The current folder belongs to the whole process, so this guard is created before the change,
    // to put the old one back when the test ends.
    jk::test::CurrentFolder restore;
    ASSERT_TRUE(QDir::setCurrent(tree.root()));
    library.GameDir.clear();
    try {
        library.CreateStores();
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot create the stores: no game folder is known");
    }
    // An empty GameDir would make the store path the relative "Tavrin/", which would land right
    // here; the empty list shows that the refusal comes before any folder is made.
    EXPECT_EQ(tree.list(), QStringList());
}

} // namespace

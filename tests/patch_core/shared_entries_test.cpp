// Which entries clashing patches share: the conflict index, the library's
// rows over it, and what the properties dialog marks.

#include "patchmgr/core/active_clashes.h"
#include "patchmgr/core/conflict_index.h"
#include "patchmgr/core/patch_library.h"
#include "platform/sound.h"
#include "world.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <unordered_map>

using namespace jk::test;
using jk::patch::ConflictIndex;
using jk::patch::EntryNames;
using jk::patch::PatchLibrary;

namespace {

// Checks which entries patches have in common at three levels: ConflictIndex built straight from
// name lists, PatchLibrary's rows over real files, and the per-entry marks of
// activeClashesByEntry. Small worlds are compared with lines written by hand, and random ones with
// a slower calculation made in the test itself. An answer is a list of pairs: the other patch, and
// the positions of the shared entries in the list of the patch asked about. That is why the
// spelling shown is always the asked patch's own.
struct SharedCase {
    const char *label;
    QList<SamplePatch> world;
    QString row;       // caption of the row asked about
    QStringList lines; // "NAME\tENTRY": clashing rows in list order, the row's entries in archive order
};

// Each case asks one row about the rest. In the case with repeated names, A holds a.mat at 0 and
// A.MAT at 2 while B holds a.mat twice: the answer is two lines, one for each entry of A, and not
// four for the pairs.
std::vector<SharedCase> sharedCases()
{
    return {
        {"two of five entries shared",
         {named(0, "A", {"a.mat", "b.mat", "c.mat", "d.mat", "e.mat"}), named(0, "B", {"x.mat", "d.mat", "b.mat"})},
         "A",
         {"B\tb.mat", "B\td.mat"}},
        {"case-only differences in the row's own spelling",
         {named(0, "A", {"Mat\\Wall.MAT", "x.cog"}), named(0, "B", {"MAT\\WALL.mat", "X.COG"})},
         "B",
         {"A\tMAT\\WALL.mat", "A\tX.COG"}},
        {"a patch clashing with three others, rows in list order",
         {named(0, "Hub", {"one.mat", "two.mat", "three.mat"}), named(0, "Zed", {"three.mat", "one.mat"}),
          named(0, "Ann", {"two.mat"}), named(0, "Mid", {"ONE.MAT"}), named(0, "Far", {"none.mat"})},
         "Hub",
         {"Ann\ttwo.mat", "Mid\tone.mat", "Zed\tone.mat", "Zed\tthree.mat"}},
        {"folder parts count, their letter case does not",
         {named(0, "A", {"cog\\a.cog", "cog\\b.cog"}), named(0, "B", {"COG\\A.COG", "b.cog", "other\\cog\\b.cog"})},
         "A",
         {"B\tcog\\a.cog"}},
        {"a name twice in the row's patch is shared twice, twice in the other once",
         {named(0, "A", {"a.mat", "b.mat", "A.MAT"}), named(0, "B", {"a.mat", "a.mat"})},
         "A",
         {"B\ta.mat", "B\tA.MAT"}},
        {"accented letters fold by Windows-1252",
         {named(0, "A", {"caf\xe9.mat", "\x9a.mat"}), named(0, "B", {"CAF\xc9.MAT", "s.mat"})},
         "A",
         {"B\tcaf\xc3\xa9.mat"}},
        {"no conflicts, no lines",
         {named(0, "A", {"a.mat"}), named(0, "B", {"b.mat"}), named(0, "Empty", {})},
         "Empty",
         {}},
    };
}

int rowOf(const PatchLibrary &library, const QString &name)
{
    return rowNamed(library, name);
}

// Copies the entries into a plain vector, which can be compared with an expected one and printed
// when they differ.
std::vector<int> entriesOf(const ConflictIndex::Shared &shared)
{
    return {shared.entries.begin(), shared.entries.end()};
}

// The library's shared entries of `row`, one "NAME\tENTRY" line each.
QStringList sharedLines(const PatchLibrary &library, int row)
{
    QStringList lines;
    // The entry numbers index the asked row's own file list, while shared.other is a row number
    // that gives the name of the clashing patch.
    const EntryNames &files = library.Rows()[size_t(row)].patch->Files;
    for (const ConflictIndex::Shared &shared : library.SharedEntries(row))
        for (int entry : shared.entries)
            lines.append(library.Rows()[size_t(shared.other)].patch->Name + '\t' + files.at(entry));
    return lines;
}

TEST(SharedEntries, SmallWorlds)
{
    for (const SharedCase &c : sharedCases()) {
        SCOPED_TRACE(c.label);
        TempTree tree;
        jk::RecordingSoundPlayer sound;
        PatchLibrary library(sound);
        library.GameDir = tree.root();
        tree.mkdir("Tavrin/active");
        // All the samples go to the inactive store, so the refresh has no active clash to resolve
        // and must report no failure.
        for (const SamplePatch &sample : c.world)
            writePatch(tree, sample);
        ASSERT_EQ(library.RefreshPatchList(), QStringList());

        EXPECT_EQ(sharedLines(library, rowOf(library, c.row)), c.lines);

        // A sort moves the rows, not what they share: the clashing rows come
        // in the new order, each row's entries still in archive order.
        library.SortDescending = true;
        library.Sort();
        // The expected lines are reordered by the name before the tab only, and the stable sort
        // keeps each row's entries as they were. For Hub, the order Ann, Mid, Zed, Zed becomes
        // Zed, Zed, Mid, Ann, with one.mat still ahead of three.mat for Zed.
        QStringList reversed = c.lines;
        std::stable_sort(reversed.begin(), reversed.end(), [](const QString &a, const QString &b) {
            return a.section(u'\t', 0, 0) > b.section(u'\t', 0, 0);
        });
        // The row is looked up again, as the sort may have moved it.
        EXPECT_EQ(sharedLines(library, rowOf(library, c.row)), reversed);
    }
}

// The index against the plain definition: every pair, every name compared.
TEST(SharedEntries, IndexAgreesWithComparingEveryPair)
{
    // The fixed seed gives the same lists in every run, so a failure can be repeated.
    QRandomGenerator random(17);
    const QList<QByteArray> pool = {"a.mat", "b\\c.cog", "d.3do", "e.wav", "f.bm", "caf\xe9.mat", "g.jkl", "h.pup"};
    std::vector<EntryNames> lists(40);
    for (EntryNames &list : lists) {
        // Between 0 and 6 names drawn from a pool of 8: empty lists, repeats within a list and
        // many clashes all turn up.
        const int count = int(random.bounded(7));
        for (int k = 0; k < count; ++k) {
            QByteArray name = pool[random.bounded(int(pool.size()))];
            if (random.bounded(2))
                name = name.toUpper();
            list.append(jk::fromWindows1252(name));
        }
    }
    // The index is given pointers into lists, so lists must not grow or shrink from here on.
    std::vector<const EntryNames *> pointers;
    for (const EntryNames &list : lists)
        pointers.push_back(&list);
    const ConflictIndex index(pointers);

    for (int p = 0; p < int(lists.size()); ++p) {
        std::vector<std::pair<int, std::vector<int>>> expected;
        for (int q = 0; q < int(lists.size()); ++q) {
            std::vector<int> entries;
            // The test q != p sits in the loop condition, so a patch compared with itself gives no
            // entries and is left out.
            for (int e = 0; q != p && e < lists[size_t(p)].size(); ++e)
                for (const QByteArrayView other : lists[size_t(q)])
                    if (jk::patch::sameEntryName(lists[size_t(p)].bytesAt(e), other)) {
                        entries.push_back(e);
                        // One match is enough: an entry counts once however often the other patch
                        // holds the name.
                        break;
                    }
            if (!entries.empty())
                expected.emplace_back(q, entries);
        }
        // The pairs are compared in order, so the index must give the other patches by ascending
        // number and their entries ascending too.
        std::vector<std::pair<int, std::vector<int>>> actual;
        for (const ConflictIndex::Shared &shared : index.sharedEntries(p))
            actual.emplace_back(shared.other, entriesOf(shared));
        EXPECT_EQ(actual, expected) << "patch " << p;
        std::vector<int> others;
        for (const auto &pair : expected)
            others.push_back(pair.first);
        EXPECT_EQ(index.clashesOf(p), others) << "patch " << p;
    }
}

// Names stored as an archive's index holds them, byte for byte.
EntryNames storedNames(const QList<QByteArray> &names)
{
    constexpr qsizetype Field = 128;
    // Each name gets a field of 128 zero bytes, so a name of up to 127 bytes is still followed by
    // a zero.
    QByteArray index(names.size() * Field, '\0');
    // Name i starts at i * 128, so the third begins at byte 256. Each replace swaps equal lengths,
    // so the buffer keeps its size and later fields stay in place.
    for (qsizetype i = 0; i < names.size(); ++i)
        index.replace(i * Field, names[i].size(), names[i]);
    EntryNames stored;
    stored.appendIndexNames(index.constData(), names.size(), Field, Field - 1);
    return stored;
}

// A world whose filters span many words and where names meet by chance as
// well as by being shared, against a plain map from each name, folded byte by
// byte as the comparison finds bytes equal, to its holders. Shared names come
// in every length around the hash's 16- and 32-byte steps, respelled in
// letter case at both ends (accented letters too), sometimes twice in one
// patch; some lists are empty.
TEST(SharedEntries, IndexAgreesWithFoldedNamesInALargeWorld)
{
    // Both tables are worked out by asking sameEntryName about every pair of single bytes, so the
    // expected result follows the comparison itself and not a second copy of its folding rules.
    std::array<std::vector<char>, 256> spellings; // the bytes each byte equals, itself first
    std::array<char, 256> folded;                 // the first of them
    for (int b = 0; b < 256; ++b) {
        for (int c = 0; c < 256; ++c)
            if (jk::patch::sameEntryName(QByteArray(1, char(b)), QByteArray(1, char(c))))
                spellings[size_t(b)].push_back(char(c));
        // As c counts upwards, the front is the lowest byte of the group, and all bytes that
        // compare equal get the same one. Thus 0xc9 and 0xe9 both fold to 0xc9.
        folded[size_t(b)] = spellings[size_t(b)].front();
    }
    // The tables come from the comparison under test, so a comparison that ignored accented
    // letters would agree with itself. These checks pin three accented pairs.
    ASSERT_EQ(folded[0xc9], folded[0xe9]);
    ASSERT_EQ(folded[0x8a], folded[0x9a]);
    ASSERT_EQ(folded[0x9f], folded[0xff]);

    QRandomGenerator random(28);
    QList<QByteArray> pool = {"", "a.mat", "COG\\Shared.cog", "caf\xe9.mat", "\x8a\x9f.3do"};
    for (const int length : {15, 16, 17, 31, 32, 33, 48, 64, 65, 100, 127}) {
        // The two fixed parts take 8 bytes, so the name is exactly `length` long. For 15 the
        // accented byte lands at 7 and the Z at 10, both inside the run of w.
        QByteArray name = "mat\\" + QByteArray(length - 8, 'w') + ".mat";
        name[length / 2] = '\xe9';
        name[length - 5] = 'Z';
        pool.append(name);
    }
    // Swaps every byte for a random one that compares equal, so the result is spelled differently
    // but is still the same name.
    const auto respelled = [&](QByteArray name) {
        for (char &byte : name) {
            const std::vector<char> &options = spellings[size_t(static_cast<unsigned char>(byte))];
            byte = options[size_t(random.bounded(int(options.size())))];
        }
        return name;
    };

    std::vector<EntryNames> lists(700);
    std::map<QByteArray, std::vector<std::pair<int, int>>> holders; // by folded name
    for (int p = 0; p < int(lists.size()); ++p) {
        QList<QByteArray> names;
        // Every fiftieth patch is empty on purpose; others may be by chance, as the count runs
        // from 0 to 59.
        const int count = p % 50 == 0 ? 0 : int(random.bounded(60));
        for (int e = 0; e < count; ++e) {
            // Of 100 draws about 8 take a shared name and 2 repeat a name already in this patch.
            // The rest carry the patch and entry number, so no other patch can hold them.
            const int kind = int(random.bounded(100));
            if (kind < 8)
                names.append(respelled(pool[random.bounded(int(pool.size()))]));
            else if (kind < 10 && !names.isEmpty())
                names.append(respelled(names[random.bounded(int(names.size()))]));
            else
                names.append("own\\" + QByteArray::number(p) + "_" + QByteArray::number(e)
                             + QByteArray(int(random.bounded(40)), 'x') + ".mat");
        }
        lists[size_t(p)] = storedNames(names);
        // Files each entry under its folded name, so all spellings of one name meet in the same
        // list of holders.
        for (int e = 0; e < int(names.size()); ++e) {
            QByteArray key = names[e];
            for (char &byte : key)
                byte = folded[size_t(static_cast<unsigned char>(byte))];
            holders[key].emplace_back(p, e);
        }
    }
    // The set keeps an entry single when the other patch holds the name twice, and the map gives
    // the other patches in ascending order.
    std::vector<std::map<int, std::set<int>>> expected(lists.size()); // patch -> other -> entries
    for (const auto &[key, held] : holders)
        for (const auto &[p, e] : held)
            for (const auto &[q, f] : held)
                if (q != p)
                    expected[size_t(p)][q].insert(e);

    std::vector<const EntryNames *> pointers;
    for (const EntryNames &list : lists)
        pointers.push_back(&list);
    const ConflictIndex index(pointers);
    // Places as a sort of the rows gives them: shuffled, and spread so that
    // they take three bytes.
    std::vector<int> placeOf(lists.size());
    std::iota(placeOf.begin(), placeOf.end(), 0);
    std::shuffle(placeOf.begin(), placeOf.end(), std::mt19937(28));
    // Places stay distinct and run up to 699 * 1500 + 7 = 1048507, which is more than two bytes
    // can hold.
    for (int &place : placeOf)
        place = place * 1500 + 7;
    int clashing = 0;
    for (int p = 0; p < int(lists.size()); ++p) {
        // want names the other patches by number, wantPlaced by place. With places given,
        // Shared::other holds the place and the list is ordered by it, so wantPlaced has to be
        // sorted anew.
        std::vector<std::pair<int, std::vector<int>>> want, wantPlaced;
        std::vector<int> others;
        for (const auto &[q, entries] : expected[size_t(p)]) {
            want.emplace_back(q, std::vector<int>(entries.begin(), entries.end()));
            wantPlaced.emplace_back(placeOf[size_t(q)], want.back().second);
            others.push_back(q);
        }
        std::sort(wantPlaced.begin(), wantPlaced.end());
        std::vector<std::pair<int, std::vector<int>>> actual, placed;
        for (const ConflictIndex::Shared &shared : index.sharedEntries(p))
            actual.emplace_back(shared.other, entriesOf(shared));
        for (const ConflictIndex::Shared &shared : index.sharedEntries(p, placeOf))
            placed.emplace_back(shared.other, entriesOf(shared));
        ASSERT_EQ(actual, want) << "patch " << p;
        ASSERT_EQ(placed, wantPlaced) << "patch " << p;
        ASSERT_EQ(index.clashesOf(p), others) << "patch " << p;
        clashing += !others.empty();
    }
    // Guards against a world with hardly any clashes, in which the comparisons above would prove
    // little.
    EXPECT_GT(clashing, 300) << "the world shares names widely";
}

// Among many patches a patch meets few others: each comes once, ascending,
// and never the patch itself, however many of its names lead there.
TEST(SharedEntries, FewClashesAmongManyPatches)
{
    // Each patch starts with a name no other has, so the only clashes are those handed out below.
    std::vector<EntryNames> lists(20000);
    for (int p = 0; p < int(lists.size()); ++p)
        lists[size_t(p)].append(QStringLiteral("own\\p%1.mat").arg(p));
    const auto give = [&](const QString &name, std::initializer_list<int> patches) {
        for (const int p : patches)
            lists[size_t(p)].append(name);
    };
    give("shared\\one.mat", {10, 4000, 19999});
    give("SHARED\\TWO.MAT", {10, 19999});
    give("shared\\three.mat", {2500, 10});
    std::vector<const EntryNames *> pointers;
    for (const EntryNames &list : lists)
        pointers.push_back(&list);
    const ConflictIndex index(pointers);

    // Patch 10 meets 19999 through two names, yet it is listed once. The names were given in mixed
    // patch order, but the answer ascends.
    EXPECT_EQ(index.clashesOf(10), (std::vector<int>{2500, 4000, 19999}));
    EXPECT_EQ(index.clashesOf(19999), (std::vector<int>{10, 4000}));
    EXPECT_EQ(index.clashesOf(4000), (std::vector<int>{10, 19999}));
    EXPECT_EQ(index.clashesOf(2500), std::vector<int>{10});
    EXPECT_TRUE(index.clashesOf(11).empty());
}

// Two different names with the same hash must not clash; found by search, as
// any 32-bit hash has such pairs among some hundred thousand names.
TEST(SharedEntries, NamesWithEqualHashesAreToldApart)
{
    std::unordered_map<quint32, QByteArray> seen;
    QByteArray first, second;
    for (int i = 0; second.isEmpty(); ++i) {
        const QByteArray name = "n" + QByteArray::number(i) + ".mat";
        // emplace leaves the map alone when the hash is already there and hands back the earlier
        // entry. Every i makes a new name, so a hash seen before means two different names.
        const auto [at, added] = seen.emplace(jk::patch::foldedEntryHash(name), name);
        if (!added) {
            first = at->second;
            second = name;
        }
        // Ends the search with a failure, should no pair turn up, instead of letting it run on.
        ASSERT_LT(i, 10'000'000);
    }
    // a and b meet only in the hash. c truly shares a name with each of them: the first name with
    // a, and x.mat with b.
    const EntryNames a(QStringList{QString::fromLatin1(first)});
    const EntryNames b(QStringList{QString::fromLatin1(second), "x.mat"});
    const EntryNames c(QStringList{"X.MAT", QString::fromLatin1(first).toUpper()});
    const ConflictIndex index({&a, &b, &c});
    EXPECT_EQ(index.clashesOf(0), std::vector<int>{2});
    EXPECT_EQ(index.clashesOf(1), std::vector<int>{2});
    const ConflictIndex::SharedList shared = index.sharedEntries(2);
    // For c, its entry 1 belongs to a and its entry 0 to b. Entry 1 has an equal hash in b as
    // well, but must not be reported there.
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(entriesOf(shared[0]), std::vector<int>{1});
    EXPECT_EQ(entriesOf(shared[1]), std::vector<int>{0});
}

TEST(SharedEntries, ActiveClashesMarkTheEntriesAnActiveRowHolds)
{
    TempTree tree;
    jk::RecordingSoundPlayer sound;
    PatchLibrary library(sound);
    library.GameDir = tree.root();
    QList<QByteArray> many;
    for (int i = 0; i < 13; ++i)
        many.append("e" + QByteArray::number(i) + ".mat");
    // Takes e3.mat to e12.mat, the last ten of the thirteen.
    const QList<QByteArray> ten = many.mid(3, 10);
    writePatch(tree, named(0, "Big", many));
    writePatch(tree, named(1, "Copy", many));
    writePatch(tree, named(0, "Ten", ten));
    writePatch(tree, named(0, "One", {"E12.MAT", "own.mat"}));
    writePatch(tree, named(0, "Alone", {"alone.mat"}));
    ASSERT_EQ(library.RefreshPatchList(), QStringList());

    // Marks go to the entries an active row holds: Copy is active, Big is not.
    EXPECT_EQ(jk::patch::activeClashesByEntry(library, rowOf(library, "One")),
              (std::vector<QStringList>{{"Copy"}, {}}));
    // There is one list for each of Big's 13 entries. Ten and One hold some of them too, but only
    // the active Copy may be named.
    const std::vector<QStringList> big = jk::patch::activeClashesByEntry(library, rowOf(library, "Big"));
    ASSERT_EQ(big.size(), 13u);
    EXPECT_EQ(big.front(), QStringList{"Copy"});
    EXPECT_EQ(big.back(), QStringList{"Copy"});
    EXPECT_EQ(jk::patch::activeClashesByEntry(library, rowOf(library, "Copy")), std::vector<QStringList>(13))
        << "the active row itself clashes only with inactive ones";
    // A row number beyond the list gives an empty result, not an error.
    EXPECT_TRUE(jk::patch::activeClashesByEntry(library, 99).empty());
}

} // namespace

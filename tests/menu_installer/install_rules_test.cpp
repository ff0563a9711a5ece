// The destination table, the row order and the two bar rules.

#include "installer_fixture.h"

namespace jk::test {
namespace {

using menu::copyPosition;
using menu::destinationFor;
using menu::GetNextItemIndex;

// The extension decides first: a GOB needs no category word, a ZIP does, and a TXT gets no
// destination even under SKINS. For a ZIP the table is searched in its own order, so
// "/cd/SINGLE/SKINS" gives "EPISODE/". Reordering the table therefore changes where archives land.
TEST_F(InstallerTest, DestinationFollowsTheFirstCategoryWordInTheWholePath)
{
    struct Case {
        const char *name, *folder, *destination;
    } cases[] = {
        {"ABC.GOB", "/cd/LEVELS/MULTI", "EPISODE/"},
        {"abc.gob", "/cd/ANYTHING", "EPISODE/"}, // a GOB goes to EPISODE wherever it lies
        {"A.B.GOB", "/cd/LEVELS/MULTI", "EPISODE/"},
        {"ROBE.ZIP", "/cd/SKINS", "ROBE"},
        {"X.Y.ZIP", "/cd/SKINS", "X"},
        {"robe.zip", "/cd/skins/dark", "robe"}, // parent folders count, letters in any case
        {"E.ZIP", "/cd/ADDONS/EDITOR", "EDITOREN"},
        {"I.ZIP", "/cd/ICONS/UTILS", "ICONS"}, // ICONS comes before UTILS in the table
        {"U.ZIP", "/cd/UTILS/ICONS", "ICONS"}, // the table's order, not the path's
        {"L.ZIP", "/cd/LEVELS/SINGLE", "EPISODE/"},
        {"P.ZIP", "/cd/PATCHES", "PATCHES"},
        {"S.ZIP", "/cd/SINGLE/SKINS", "EPISODE/"},
        {"M.ZIP", "/cd/LEVELS/MULTI", ""}, // no category word: no destination
        {"README.TXT", "/cd/SKINS", ""},
        {"NOEXT", "/cd/SKINS", ""},
        {"A.GOBX", "/cd/LEVELS/MULTI", "EPISODE/"}, // four characters from the last "."
    };
    const QString gamePath = game();
    for (const Case &c : cases) {
        // An empty entry means no destination at all, so the game path must not be put before it;
        // the bare game folder would look like a real target.
        const QString expected = *c.destination ? gamePath + QLatin1String(c.destination) : QString();
        EXPECT_EQ(destinationFor(QLatin1String(c.name), QLatin1String(c.folder), gamePath), expected)
            << c.name << " in " << c.folder;
    }
}

TEST_F(InstallerTest, DestinationFoldersAreFoundWithoutRegardToCase)
{
    // The table spells this folder EPISODE. One that exists in another spelling must be reused, or
    // a file system that tells case apart would end up with two.
    tree.mkdir("game/Episode");
    tree.mkdir("game/icons");
    // Only a folder counts as a match, so this file is passed over and the result keeps the
    // table's spelling, UTILS.
    tree.write("game/utils", "a file, not a folder");
    EXPECT_EQ(destinationFor("A.GOB", "/cd", game()), game("Episode/"));
    EXPECT_EQ(destinationFor("A.ZIP", "/cd/ICONS", game()), game("icons"));
    EXPECT_EQ(destinationFor("A.ZIP", "/cd/UTILS", game()), game("UTILS"));
    // A game folder given without its trailing delimiter still gets folders below it.
    EXPECT_EQ(destinationFor("A.GOB", "/cd", game().chopped(1)), game("Episode/"));
}

TEST_F(InstallerTest, NamesSplitAtTheFirstAndTheLastDot)
{
    // "A.B.gob" gives "A" and ".GOB"; the B belongs to neither part. The extension comes back in
    // capitals, the base keeps its letters, and a name without a dot is all base.
    const struct {
        const char *name, *base, *ext;
    } cases[] = {{"ABC.GOB", "ABC", ".GOB"}, {"A.B.gob", "A", ".GOB"}, {"X.Y.ZIP", "X", ".ZIP"},
                 {"plain", "plain", ""},     {"a.z", "a", ".Z"},       {"\xC3\xA4.gob", "\xC3\xA4", ".GOB"}};
    for (const auto &c : cases) {
        EXPECT_EQ(menu::installBaseName(QString::fromUtf8(c.name)), QString::fromUtf8(c.base)) << c.name;
        EXPECT_EQ(menu::installExtension(QString::fromUtf8(c.name)), QLatin1String(c.ext)) << c.name;
    }
}

TEST_F(InstallerTest, SelectedRowsComeInAscendingIndexOrder)
{
    // The selection is unsorted, so the order has to come from the search: the smallest selected
    // index above start and below rowCount, or -1. From 2 that is 5; with rowCount 6 the 7 is out
    // of range, so 5 gives -1.
    const QList<int> selected{7, 2, 5};
    const struct {
        int rowCount, start, next;
    } cases[] = {{10, -1, 2}, {10, 2, 5}, {10, 5, 7}, {10, 7, -1}, {6, 5, -1}, {-1, -1, -1}, {0, -1, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(GetNextItemIndex(selected, c.rowCount, c.start), c.next) << c.rowCount << " from " << c.start;
    EXPECT_EQ(GetNextItemIndex({}, 10, -1), -1);
}

TEST_F(InstallerTest, ChoiceTakesEachSelectedRowWithItsPlaceInTheGame)
{
    tree.write("cd/LEVELS/MULTI/b.gob", "b");
    tree.write("cd/LEVELS/MULTI/a.gob", "a");
    tree.write("cd/LEVELS/MULTI/A.TXT", "about a");
    tree.write("cd/LEVELS/MULTI/c.zip", "c");
    tree.write("cd/LEVELS/MULTI/C.TXT", "not a GOB's");
    tree.write("cd/LEVELS/MULTI/d.txt", "d");
    // The names are given out of order, yet the rows must come in list order. b.gob is left
    // unselected and must not appear.
    const menu::InstallChoice choice = choose("cd/LEVELS/MULTI", {"c.zip", "a.gob", "d.txt"});
    EXPECT_EQ(choice.cdFolder, QDir::cleanPath(tree.path("cd/LEVELS/MULTI")));
    EXPECT_EQ(choice.gamePath, game());
    ASSERT_GE(choice.focusedRow, 0);
    EXPECT_EQ(listing.GetFileName(choice.focusedRow), "a.gob"); // the first selected row
    const struct {
        QString fileName;
        menu::InstallKind kind;
        QString destination, companion;
    } expected[] = {
        {"a.gob", menu::InstallKind::Gob, game("EPISODE/"), tree.path("cd/LEVELS/MULTI/A.TXT")},
        {"c.zip", menu::InstallKind::Zip, QString(), QString()}, // no category word in the path
        {"d.txt", menu::InstallKind::Other, QString(), QString()},
    };
    ASSERT_EQ(choice.rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].fileName.toStdString());
        EXPECT_EQ(choice.rows[i].fileName, expected[i].fileName);
        EXPECT_EQ(choice.rows[i].source, tree.path("cd/LEVELS/MULTI/") + expected[i].fileName);
        EXPECT_EQ(choice.rows[i].kind, expected[i].kind);
        EXPECT_EQ(choice.rows[i].destination, expected[i].destination);
        EXPECT_EQ(choice.rows[i].companion, expected[i].companion);
    }
}

TEST_F(InstallerTest, CopyPositionDividesTwiceAndShowsFullOnceTheSourceGrew)
{
    const qint64 size = 100000;
    QList<int> shown;
    for (qint64 copied = 8192; copied <= size + 8191; copied += 8192)
        shown << copyPosition(size, std::min(copied, size));
    // For 8192 bytes, 100000 / 8192 = 12 and 100 / 12 = 8. At 40960 and 49152 the first quotient
    // is 2, hence 50 twice; from 57344 on it is 1, hence 100 well before the end.
    EXPECT_EQ(shown, (QList<int>{8, 16, 25, 33, 50, 50, 100, 100, 100, 100, 100, 100, 100}));
    EXPECT_EQ(copyPosition(16384, 8192), 50);
    EXPECT_EQ(copyPosition(16384, 16384), 100);
    // With nothing copied the bar stays at 0, although both numbers are zero and neither could
    // serve as a divisor.
    EXPECT_EQ(copyPosition(0, 0), 0);
    // A source that grows past the size read at the start.
    EXPECT_EQ(copyPosition(16384, 16385), 100);
    EXPECT_EQ(copyPosition(0, 8192), 100);
}

TEST_F(InstallerTest, ZipEntryBarHasOneStepPer32768BytesAndResetsAtTheEnd)
{
    using K = ZipProgressKind;
    // 100000 / 32768 gives 3 whole steps; the remainder adds none.
    installer.zipProgress(K::NewEntry, "maps/big.jkl", 100000);
    EXPECT_EQ(sink.events.mid(0, 2), (QStringList{"label maps/big.jkl", "bar 1..3 at 1"}));
    // The bar already stands at 1, so two of these four calls reach the maximum of 3 and the other
    // two must leave it there.
    for (int i = 0; i < 4; ++i)
        installer.zipProgress(K::ProgressStep, "maps/big.jkl", 100000);
    EXPECT_EQ(sink.positions, (QList<int>{1, 2, 3})); // no step past the maximum

    sink.events.clear();
    // 20000 / 32768 is 0, which is raised to 1 so that the range is never empty; the entry of size
    // 0 below gets the same.
    installer.zipProgress(K::NewEntry, "small.txt", 20000);
    EXPECT_EQ(sink.events, (QStringList{"label small.txt", "bar 1..1 at 1"}));

    sink.events.clear();
    installer.zipProgress(K::NewEntry, "two.bm", 65536 + 5);
    installer.zipProgress(K::NewEntry, "empty", 0);
    installer.zipProgress(K::EndOfBatch, {}, 0);
    EXPECT_EQ(sink.events, (QStringList{"label two.bm", "bar 1..2 at 1", "label empty", "bar 1..1 at 1", "label ",
                                        "bar 1..10 at 1"}));
    // Five calls for big.jkl, one for small.txt and three in the last group make 9, counting the
    // steps that did not move the bar.
    EXPECT_EQ(eventPasses, 9); // after every event
}

} // namespace
} // namespace jk::test

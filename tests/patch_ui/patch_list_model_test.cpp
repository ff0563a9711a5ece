// The patch list's model without a view: its rows and columns, the signals
// a scan, a toggle and a sort give, the tooltips and the filter's matches.
// Qt's model tester watches every step.

#include "tavrin_world.h"

#include "patchmgr/ui/patch_list_model.h"
#include "platform/errors.h"
#include "platform/sound.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

namespace {

using jk::tavrin::PatchListModel;

// Each test gets its own stores on disk, library and model. The members build on one another in
// declaration order (the library takes the sound player, the model the library, the tester the
// model) and are destroyed in reverse, so that order must stay.
class PatchListModelTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the model exists before the library knows its
    // GameDir; tests write their patches first and then call refresh().
    PatchListModelTest() { library.GameDir = world.game(); }

    // Three patches: Alpha (active, clashes with Beta), Beta, Gamma.
    void threePatches()
    {
        // The first argument is the store, 1 for active and 0 for inactive. Alpha's saber.mat and
        // Beta's SABER.MAT differ in case alone and still count as the same entry, which makes the
        // clash.
        world.patch(1, "alpha.gob", "Alpha", "Weapon", {"saber.mat"});
        world.patch(0, "beta.gob", "Beta", "Level", {"SABER.MAT", "beta.jkl"});
        world.patch(0, "gamma.gob", "Gamma", "Cheat", {"gamma.cog"});
    }

    // An invalid QVariant turns into an empty string here, so this helper cannot tell "no data"
    // from "empty text". Tests that care ask model.data() and check isValid().
    QString text(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role).toString();
    }
    // The tests expect 1 for a patch that is on, 2 for one that is off but clashes with an active
    // one, and 0 for one that is off with no active rival.
    int stateImage(int row) const { return model.data(model.index(row, 0), PatchListModel::StateImageRole).toInt(); }
    QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(text(row, PatchListModel::PatchColumn));
        return out;
    }
    // Looks the caption up afresh on each call, so the answer holds after a sort or rescan. It
    // gives the first of several equal captions and -1 when there is none.
    int rowOf(const QString &name) const { return int(names().indexOf(name)); }
    // A tooltip as the text it shows.
    QString tip(int row, int column) const
    {
        return QTextDocumentFragment::fromHtml(text(row, column, Qt::ToolTipRole)).toPlainText();
    }

    jk::test::TavrinWorld world;
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library{sound};
    PatchListModel model{library};
    // Fatal makes a broken model contract end the whole test program through qFatal instead of
    // failing one expectation.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(PatchListModelTest, AScanResetsTheModelWithOneRowPerPatch)
{
    threePatches();
    // The spies are attached after the patches are written and before refresh(), so the counts
    // below belong to this one scan.
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // refresh() returns the failures of the scan, one string for each, so an empty list means that
    // all three archives were read.
    EXPECT_EQ(model.refresh(), QStringList());
    EXPECT_EQ(aboutToReset.size(), 1);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(inserted.size(), 0);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    // Conflicts are named on both sides whatever the state: Alpha lists Beta and Beta lists Alpha.
    // The picture differs, since Alpha is on (1) while Beta is off against an active rival (2).
    const struct {
        QString name, type, conflicts;
        int image;
        QString key;
    } rows[] = {
        {"Alpha", "Weapon", "Beta", 1, "1/alpha.gob"},
        {"Beta", "Level", "Alpha", 2, "0/beta.gob"},
        {"Gamma", "Cheat", "", 0, "0/gamma.gob"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(row, PatchListModel::PatchColumn), rows[row].name);
        EXPECT_EQ(text(row, PatchListModel::TypeColumn), rows[row].type);
        EXPECT_EQ(text(row, PatchListModel::ConflictsColumn), rows[row].conflicts);
        EXPECT_EQ(stateImage(row), rows[row].image);
        EXPECT_EQ(text(row, 0, PatchListModel::PatchKeyRole), rows[row].key);
        // The key leads back to its row, so a caller can find a patch again by key after the rows
        // have moved.
        EXPECT_EQ(model.rowOfKey(rows[row].key), row);
        // The state picture sits in the first column only, at both sizes.
        const QIcon icon = model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
        EXPECT_FALSE(model.data(model.index(row, 1), Qt::DecorationRole).isValid());
        EXPECT_TRUE(model.flags(model.index(row, 2)).testFlag(Qt::ItemIsSelectable));
        EXPECT_FALSE(model.flags(model.index(row, 2)).testFlag(Qt::ItemIsEditable));
    }
    const QStringList headers{model.headerData(0, Qt::Horizontal).toString(),
                              model.headerData(1, Qt::Horizontal).toString(),
                              model.headerData(2, Qt::Horizontal).toString()};
    EXPECT_EQ(headers, (QStringList{"Patch", "Type", "Conflicts With"}));
    EXPECT_EQ(model.rowOfKey("0/alpha.gob"), -1) << "the key names the store";
    // The folder is dropped, the name lowered and the inactive store put in front, so
    // downloads/Beta.GOB gives the key that Beta's row carries.
    EXPECT_EQ(jk::tavrin::importedPatchKey(world.tree.path("downloads/Beta.GOB")), "0/beta.gob");
}

TEST_F(PatchListModelTest, AToggleChangesTheRowsWhoseStateItChanged)
{
    threePatches();
    model.refresh();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Beta shares an entry with the active Alpha, so turning Beta on first moves Alpha to the
    // inactive store. The result reports Alpha by its row, here 0.
    const jk::patch::ToggleResult done = model.toggle(rowOf("Beta"));
    EXPECT_EQ(done.switchedOff, std::vector<int>{rowOf("Alpha")});
    EXPECT_TRUE(done.activated);
    QList<int> rows;
    for (const QList<QVariant> &signal : changed) {
        // The signal's arguments are top-left index, bottom-right index and roles. Equal rows mean
        // one signal for one row, which lets the list below name exactly the rows touched.
        const auto top = signal[0].value<QModelIndex>(), bottom = signal[1].value<QModelIndex>();
        EXPECT_EQ(top.row(), bottom.row());
        EXPECT_EQ(top.column(), 0);
        EXPECT_TRUE(signal[2].value<QList<int>>().contains(Qt::DecorationRole));
        rows.append(top.row());
    }
    EXPECT_EQ(rows, (QList<int>{rowOf("Alpha"), rowOf("Beta")})) << "Gamma is left alone";
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(stateImage(rowOf("Alpha")), 2);
    EXPECT_EQ(stateImage(rowOf("Beta")), 1);
    // Beta's file moved from store 0 to store 1, so its key changed too; a key remembered from
    // before the toggle no longer finds the row.
    EXPECT_EQ(text(rowOf("Beta"), 0, PatchListModel::PatchKeyRole), "1/beta.gob");
    // The conflict texts stay as the scan made them.
    EXPECT_EQ(text(rowOf("Alpha"), PatchListModel::ConflictsColumn), "Beta");
    EXPECT_TRUE(world.inStore(1, "beta.gob"));
    EXPECT_TRUE(world.inStore(0, "alpha.gob"));

    // Drops the two signals of the first toggle, so that the count below covers the second alone.
    changed.clear();
    const jk::patch::ToggleResult off = model.toggle(rowOf("Beta"));
    EXPECT_FALSE(off.activated);
    EXPECT_EQ(changed.size(), 2) << "Beta off, and Alpha's mark gone";
    // Switching Beta off does not bring Alpha back on. Alpha goes from 2 to 0 because no active
    // patch clashes with it any more, though its file did not move.
    EXPECT_EQ(stateImage(rowOf("Alpha")), 0);
}

TEST_F(PatchListModelTest, AFailedToggleRescansAndRaisesWithTheRescansFailures)
{
    world.patch(0, "gone.gob", "Gone", "Level", {"x.mat"});
    world.patch(1, "stays.gob", "Stays", "Level", {"x.mat"});
    const QString broken = world.storeFile(0, "broken.gob");
    // An archive too short to read gives each scan one failure, which later has to turn up in the
    // error text as well.
    jk::test::writeBytes(broken, jk::test::GobBuilder::tooShort());
    ASSERT_EQ(model.refresh().size(), 1);
    const QString gone = world.storeFile(0, "gone.gob");
    // Deleted behind the model's back after the scan: the row is still there to toggle, and the
    // loss shows up when the file is to be moved.
    QFile::remove(gone);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    try {
        model.toggle(rowOf("Gone"));
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        // The message has two parts parted by a line break: the failed move with the outcome of
        // putting things back, then what the rescan could not read.
        EXPECT_EQ(error.message(), "Cannot move file " + gone
                                       + ": No such file or directory. gone.gob was not turned on; the stores hold "
                                         "the patches they held before\nCannot read file "
                                       + broken + ": the archive is damaged");
    }
    // Stays was switched off before the failing move and put back; the rows show the stores now.
    EXPECT_EQ(reset.size(), 1);
    // The unreadable archive keeps a row, captioned with its file name for want of a better one.
    // It comes before Stays because the order ignores case.
    EXPECT_EQ(names(), (QStringList{"broken.gob", "Stays"}));
    EXPECT_EQ(stateImage(rowOf("Stays")), 1);
    EXPECT_TRUE(world.inStore(1, "stays.gob"));
}

TEST_F(PatchListModelTest, AToggleThatMovedATwinRescansAndAnswersTheRowsAfter)
{
    // The same file in both stores, as a move killed half-way leaves it.
    world.patch(0, "twin.gob", "Twin", "Level", {"twin.mat"});
    // The two rows share caption and file name, so the store number in the key is what sets them
    // apart.
    world.patch(1, "twin.gob", "Twin", "Level", {"twin.mat"});
    world.patch(0, "other.gob", "Other", "Level", {"other.mat"});
    model.refresh();
    ASSERT_EQ(names(), (QStringList{"Other", "Twin", "Twin"}));
    // rowOf() gives the first Twin, row 1, which may be either file. If its key is not the
    // inactive one, the row after it must be.
    int inactive = rowOf("Twin");
    if (text(inactive, 0, PatchListModel::PatchKeyRole) != "0/twin.gob")
        ++inactive;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Switching it on switches its active twin off onto itself first: one file is left.
    const jk::patch::ToggleResult done = model.toggle(inactive);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(names(), (QStringList{"Other", "Twin"}));
    // The row in the result counts in the rescanned list of two, not in the list of three that the
    // toggle was given.
    EXPECT_EQ(done.row, rowOf("Twin"));
    EXPECT_TRUE(done.activated);
    EXPECT_TRUE(done.switchedOff.empty()) << "the twin it switched off is gone";
    EXPECT_EQ(text(rowOf("Twin"), 0, PatchListModel::PatchKeyRole), "1/twin.gob");
    EXPECT_EQ(stateImage(rowOf("Twin")), 1);
    EXPECT_TRUE(world.inStore(1, "twin.gob"));
    EXPECT_FALSE(world.inStore(0, "twin.gob"));
}

TEST_F(PatchListModelTest, ColumnClicksFlipOrSetTheOrderAndRowsKeepTheirIndexes)
{
    world.patch(0, "b.gob", "b", "Skin", {});
    world.patch(0, "a.gob", "A", "Level", {});
    world.patch(0, "c.gob", "c", "Skin", {});
    world.patch(0, "d.gob", "D", "Level", {});
    model.refresh();
    // A persistent index is updated by the model whenever rows move, so one on c's type cell shows
    // whether sorting carries kept indexes along.
    const QPersistentModelIndex c = model.index(rowOf("c"), 1);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A click on the current sort column flips the direction and a click on another sets it
    // ascending: Type goes up, then down, and the following click on Patch starts ascending again.
    const struct {
        int click;
        QString names;
        int column;
        Qt::SortOrder order;
    } steps[] = {
        {1, "A,D,b,c", 1, Qt::AscendingOrder},
        {1, "c,b,D,A", 1, Qt::DescendingOrder}, // names within a type descending too
        {0, "A,b,c,D", 0, Qt::AscendingOrder},
        {0, "D,c,b,A", 0, Qt::DescendingOrder},
        {2, "A,b,c,D", 2, Qt::AscendingOrder}, // no conflicts: all texts empty, name order
    };
    for (const auto &step : steps) {
        model.clickColumn(step.click);
        EXPECT_EQ(names().join(','), step.names) << step.click;
        EXPECT_EQ(model.sortColumn(), step.column);
        EXPECT_EQ(model.sortOrder(), step.order);
        ASSERT_TRUE(c.isValid());
        EXPECT_EQ(c.data().toString(), "Skin") << "a kept index follows its row";
        EXPECT_EQ(c.column(), 1);
        // b has the type Skin too, so the caption is needed to prove that the index still sits on
        // c.
        EXPECT_EQ(model.index(c.row(), 0).data().toString(), "c");
    }
    // Five clicks give five layout changes and no reset. A reset would have invalidated the kept
    // index.
    EXPECT_EQ(layout.size(), 5);
    EXPECT_EQ(reset.size(), 0);
    // The library keeps the order for the next scan.
    EXPECT_EQ(library.SortColumn, jk::patch::SortKey::Conflicts);
    // sort() takes the direction as given instead of flipping it, and writes column and direction
    // through to the library, from where the next refresh() takes them.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(library.SortColumn, jk::patch::SortKey::Type);
    EXPECT_TRUE(library.SortDescending);
    model.refresh();
    EXPECT_EQ(names().join(','), "c,b,D,A");
}

TEST_F(PatchListModelTest, ConflictToolTipNamesTenEntriesPerPatchThenCounts)
{
    QList<QByteArray> many;
    for (int i = 0; i < 13; ++i)
        many.append("e" + QByteArray::number(i) + ".mat");
    // Big and Copy share 13 entries, ten named and 3 counted. Ten gets mid(3, 10), that is e3 to
    // e12, exactly ten, so its line must end without a count.
    world.patch(0, "big.gob", "Big", "Level", many);
    world.patch(1, "copy.gob", "Copy", "Level", many);
    world.patch(0, "ten.gob", "Ten", "Level", many.mid(3, 10));
    world.patch(0, "one.gob", "One", "Level", {"E12.MAT", "own.mat"});
    world.patch(0, "alone.gob", "Alone", "Level", {"alone.mat"});
    model.refresh();
    const int conflicts = PatchListModel::ConflictsColumn;
    // The clashing patches come in caption order. e10 follows e9, so the entries are not sorted as
    // text, and each is spelled as in the patch whose tip it is: Big shows e12.mat where One shows
    // E12.MAT.
    EXPECT_EQ(tip(rowOf("Big"), conflicts),
              "Copy: e0.mat, e1.mat, e2.mat, e3.mat, e4.mat, e5.mat, e6.mat, e7.mat, e8.mat, e9.mat and 3 more\n"
              "One: e12.mat\n"
              "Ten: e3.mat, e4.mat, e5.mat, e6.mat, e7.mat, e8.mat, e9.mat, e10.mat, e11.mat, e12.mat");
    EXPECT_EQ(tip(rowOf("One"), conflicts), "Big: E12.MAT\nCopy: E12.MAT\nTen: E12.MAT");
    EXPECT_FALSE(model.data(model.index(rowOf("Alone"), conflicts), Qt::ToolTipRole).isValid());
}

TEST_F(PatchListModelTest, ToolTipsAreTextNeverMarkup)
{
    world.patch(0, "hub.gob", "Hub <b>", "Level", {"a.mat", "cog\\B.COG", "c.mat", "d.mat"});
    world.patch(1, "on.gob", "On", "Skin", {"A.MAT", "D.MAT"});
    world.patch(0, "off.gob", "Off & Co", "Level", {"COG\\b.cog", "off.mat"});
    world.patch(0, "twin1.gob", "Twin", "Level", {"t1.mat"});
    world.patch(0, "twin2.gob", "Twin", "Level", {"t2.mat"});
    model.refresh();
    // Builds the expected tip with Qt's own escaping, so a caption such as "Hub <b>" must come out
    // as literal characters and "&" as an ampersand.
    const auto rich = [](const QString &plain) {
        return QVariant(Qt::convertFromPlainText(plain, Qt::WhiteSpaceNoWrap));
    };
    const struct {
        QString name;
        int column;
        QVariant tooltip; // invalid: none
    } cases[] = {
        {"Hub <b>", 2, rich("Off & Co: cog\\B.COG\nOn: a.mat, d.mat")},
        {"On", 2, rich("Hub <b>: A.MAT, D.MAT")},
        {"Off & Co", 2, rich("Hub <b>: COG\\b.cog")},
        {"Hub <b>", 0, QVariant()},
        {"Hub <b>", 1, QVariant()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.data(model.index(rowOf(c.name), c.column), Qt::ToolTipRole), c.tooltip)
            << c.name.toStdString() << " " << c.column;
    // Two rows of one caption: the file name tells them apart.
    QStringList twins;
    for (int row = 0; row < model.rowCount(); ++row)
        if (text(row, 0) == "Twin")
            twins.append(tip(row, 0));
    // The order of two rows with equal captions is not the point here, so the tips are sorted
    // before comparing.
    twins.sort();
    EXPECT_EQ(twins, (QStringList{"Twin\ntwin1.gob", "Twin\ntwin2.gob"}));
}

TEST_F(PatchListModelTest, FilterMatchesCaptionTypeOrFileNameCaseIgnored)
{
    world.patch(0, "fog.gob", "Dense Fog", "Weather", {"sky.mat"});
    world.patch(0, "saber.gob", "Blue Saber", "Weapon", {"saber.mat"});
    world.patch(1, "drizzle.gob", "Rain", "Weather", {"SKY.MAT"});
    model.refresh();
    const struct {
        const char *text;
        QStringList shown;
    } cases[] = {
        {"WEATH", {"Dense Fog", "Rain"}}, // type, case ignored
        {"saber", {"Blue Saber"}},        // caption
        {"DRIZZ", {"Rain"}},              // file name
        {".gob", {"Blue Saber", "Dense Fog", "Rain"}},
        {"rain", {"Rain"}}, // not the conflict text of Dense Fog, which names Rain
        {"sky", {}},        // nor the entries
        {"nothing", {}},
        {"", {"Blue Saber", "Dense Fog", "Rain"}},
    };
    // Makes sure that Rain really stands in Dense Fog's conflict cell; without it the "rain" case
    // would prove nothing about that column being left out.
    ASSERT_EQ(text(1, 2), "Rain") << "Dense Fog's conflict text";
    for (const auto &c : cases) {
        QStringList shown;
        // rowMatches() only answers for a row and hides nothing, so the rows can be asked in turn
        // for each filter text.
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.rowMatches(row, QString::fromUtf8(c.text)))
                shown.append(text(row, 0));
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}

} // namespace

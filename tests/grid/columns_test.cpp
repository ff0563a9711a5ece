/*
 * Tests grid columns and their titles. A setting that was not assigned is looked up in the grid,
 * or in a fixed fallback without one, while a written setting stays in the column and shows up in
 * AssignedValues. Change notices are observed through a collection that belongs to no grid, so no
 * widget reacts to them. The remaining tests cover restoring, copying, index errors and the
 * reading of width texts.
 */
#include "grid_fixture.h"
#include "patchmgr/grid/columns.h"
#include "patchmgr/grid/text_measure.h"
#include "platform/errors.h"
#include "support/errors.h"

#include <gtest/gtest.h>

using namespace jk::grid;

namespace {

// A collection outside any grid that records its change notices: the
// column's index for an item notice, -1 for a whole-collection notice.
class RecordingColumns : public TadColumns {
public:
    RecordingColumns() : TadColumns(nullptr) {}
    QList<int> notices;

protected:
    void Update(TadColumn *item) override { notices.append(item ? item->Index() : -1); }
};

TEST(ColumnDefaults, FollowTheGridLive)
{
    TadStringGrid grid;
    grid.SetFixedCols(1);
    grid.SetFixedColor(clMaroon);
    grid.SetColor(clNavy);
    const TadColumn *fixed = grid.Columns()->Items(0);
    const TadColumn *plain = grid.Columns()->Items(1);
    EXPECT_TRUE(plain->AssignedValues().isEmpty());
    EXPECT_EQ(plain->Alignment(), caMiddleLeft);
    EXPECT_EQ(fixed->Color(), clMaroon);
    EXPECT_EQ(plain->Color(), clNavy);
    EXPECT_TRUE(plain->Font().sameLogicalFont(grid.Font()));
    EXPECT_EQ(plain->Width(), "64");
    // The title takes the grid's fixed colour although its column is not a fixed one.
    EXPECT_EQ(plain->Title()->Color(), clMaroon);
    EXPECT_TRUE(plain->Title()->Font() == grid.TitleFont());

    // Both values were already read above, so the new results show that defaults are looked up on
    // each call and not copied at the first one.
    grid.SetColor(clGreen);
    grid.SetDefaultColWidth(80);
    EXPECT_EQ(plain->Color(), clGreen);
    EXPECT_EQ(plain->Width(), "80");
}

TEST(ColumnDefaults, OutsideAnyGrid)
{
    TadColumn column(nullptr);
    EXPECT_EQ(column.Grid(), nullptr);
    EXPECT_EQ(column.Color(), clWindow);
    EXPECT_EQ(column.Width(), "64");
    EXPECT_EQ(column.Title()->Color(), clBtnFace);
    // The title font follows the column's font.
    column.Font().SetHeight(-20);
    EXPECT_EQ(column.Title()->Font().Height(), -20);
    // Following the column's font must not count as assigning the title font.
    EXPECT_FALSE(column.AssignedValues().contains(cvTitleFont));
}

TEST(ColumnSetters, WritingTheShownValueStillFixesIt)
{
    TadStringGrid grid;
    TadColumn *column = grid.Columns()->Items(2);
    TadColumn *other = grid.Columns()->Items(3);
    // The setter may not return early just because the value is equal: only the assignment makes
    // this column keep clWindow when the grid turns red.
    column->SetColor(column->Color());
    EXPECT_TRUE(column->AssignedValues().contains(cvColor));
    grid.SetColor(clRed);
    EXPECT_EQ(column->Color(), clWindow);
    EXPECT_EQ(other->Color(), clRed);
}

TEST(ColumnNotices, ItemOrWholeCollectionAsTheSettingDemands)
{
    RecordingColumns columns;
    TadColumn *column = columns.Add();
    // Drops whatever adding the column reported, so that the list holds setter notices only.
    columns.notices.clear();

    column->SetAlignment(caTopRight);
    column->SetAlignment(caTopRight); // assigned and equal: nothing
    column->SetAutoExpand(true);
    column->SetWidth("248");
    column->SetWidth("248");
    column->Title()->SetColor(clRed);
    // Alignment and title colour report item 0. Auto-expand and width, which bear on how the
    // columns share the grid, report -1. The two repeated calls add nothing.
    EXPECT_EQ(columns.notices, (QList<int>{0, -1, -1, 0}));

    columns.notices.clear();
    // The font is edited through the returned reference without a column setter, so the column has
    // to learn of the change from the font itself.
    column->Font().SetHeight(-30); // in place
    EXPECT_TRUE(column->AssignedValues().contains(cvFont));
    column->Title()->Font().SetHeight(-30);
    EXPECT_TRUE(column->AssignedValues().contains(cvTitleFont));
    EXPECT_EQ(columns.notices, (QList<int>{0, -1}));

    columns.notices.clear();
    columns.BeginUpdate();
    column->SetEllipsis(true);
    EXPECT_TRUE(columns.notices.isEmpty());
    columns.EndUpdate();
    // The bracket ends with a single notice for the whole collection, whatever changed inside it.
    EXPECT_EQ(columns.notices, (QList<int>{-1}));
}

TEST(ColumnRestoreDefaults, FontFollowsTheGridAgain)
{
    RecordingColumns columns;
    TadColumn *column = columns.Add();
    column->SetColor(clRed);
    columns.notices.clear();
    column->RestoreDefaults();
    EXPECT_EQ(columns.notices, (QList<int>{0, 0})); // title, then column
    column->Font().SetName("Serif");
    columns.notices.clear();
    column->RestoreDefaults();
    EXPECT_TRUE(column->AssignedValues().isEmpty());
    // Giving up an assigned font ends with a whole-collection notice, while the colour alone
    // reported just the item.
    EXPECT_EQ(columns.notices.last(), -1);

    TadStringGrid grid;
    TadColumn *inGrid = grid.Columns()->Items(1);
    inGrid->Font().SetHeight(-31);
    inGrid->RestoreDefaults();
    EXPECT_TRUE(inGrid->Font().sameLogicalFont(grid.Font()));
}

TEST(ColumnAssign, CopiesAssignedSettingsOnly)
{
    TadColumn source(nullptr);
    source.SetAlignment(caBottomRight);
    source.SetWidth("\\100");
    source.Title()->SetCaption("");
    source.Title()->SetAllowClick(true);

    TadColumn target(nullptr);
    target.SetColor(clRed);
    target.Title()->SetCaption("Old");
    target.Assign(source);
    EXPECT_EQ(target.Alignment(), caBottomRight);
    EXPECT_EQ(target.Width(), "\\100");
    // Assign replaces the set of assigned values and does not merge: the source has no colour of
    // its own, so the target's red is dropped.
    EXPECT_FALSE(target.AssignedValues().contains(cvColor));
    EXPECT_EQ(target.Title()->Caption(), ""); // the empty caption is copied too
    EXPECT_TRUE(target.Title()->AllowClick());
    EXPECT_EQ(target.AssignedValues(), source.AssignedValues());
}

TEST(ColumnAssign, OtherClassesFailWithTheConversionError)
{
    TadColumn column(nullptr);
    column.SetColor(clRed);
    const TFont font;
    try {
        column.Assign(font);
        FAIL() << "no error";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), "Cannot assign a TFont to a TadColumn");
    }
    // A failed Assign leaves the target as it was.
    EXPECT_EQ(column.Color(), clRed);
    EXPECT_EQ(jk::test::errorOf([&] { column.Title()->Assign(column); }),
              "Cannot assign a TadColumn to a TadColumnTitle");
}

TEST(Columns, ItemsOutsideTheListFail)
{
    RecordingColumns columns;
    columns.Add();
    try {
        // With one item only index 0 is valid, so 1 and -1 are the nearest misses on either side.
        columns.Items(1);
        FAIL() << "no error";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), "List index out of bounds (1)");
    }
    EXPECT_EQ(jk::test::errorOf([&] { columns.Items(-1); }), "List index out of bounds (-1)");
}

TEST(NaturalWidth, NumbersSampleTextsAndFallback)
{
    TadStringGrid grid;
    grid.SetDefaultColWidth(70);
    TadColumn *column = grid.Columns()->Items(1);
    // Measuring with the column's own font on the same viewport keeps the expected widths right
    // for whatever font the platform supplies.
    const FontMeasure measure(column->Font().font(), grid.viewport());
    struct Case {
        QString width;
        int expected;
    };
    // Positive numbers are taken as pixels, $ marking hexadecimal, and 0 falls back to the grid's
    // default. The other texts are samples: their measured width plus 5, hence 5 for the empty
    // text. A leading backslash makes 12 a sample instead of a number.
    const Case cases[] = {
        {"248", 248},
        {"  12", 12},
        {"$10", 16},
        {"+7", 7},
        {"0", 70},
        {"", 5},
        {"-5", measure.TextWidth("-5") + 5},
        {"\\12", measure.TextWidth("12") + 5},
        {"12px", measure.TextWidth("12px") + 5},
        {"Wide sample", measure.TextWidth("Wide sample") + 5},
    };
    for (const Case &c : cases) {
        column->SetWidth(c.width);
        EXPECT_EQ(column->NaturalWidth(), c.expected) << c.width.toStdString();
    }
}

TEST(WidthNumber, AcceptsOnlyWholeNonNegativeIntegers)
{
    EXPECT_EQ(widthNumber("$ff"), 255);
    EXPECT_EQ(widthNumber("-0"), 0);
    // A trailing blank is refused, although leading blanks are accepted in the width test above.
    EXPECT_EQ(widthNumber("12 "), std::nullopt);
    EXPECT_EQ(widthNumber("1e3"), std::nullopt);
    EXPECT_EQ(widthNumber("$"), std::nullopt);
    // Too large for a 32-bit int, so there is no number instead of a wrapped one.
    EXPECT_EQ(widthNumber("99999999999"), std::nullopt);
}

} // namespace

/*
 * Drives a TadStringGrid through its public calls, messages and simulated keys and mouse, then
 * checks counts, widths, heights, texts and the cell editor. Tests that depend on a client size or
 * on input show the grid first and set its size through the viewport, leaving the frame out of the
 * sums. Two row numberings run side by side: grid rows include the title row, data rows start
 * below it. Expected column widths leave one pixel per column for the grid line.
 */
#include "grid_fixture.h"
#include "patchmgr/grid/grid_messages.h"
#include "patchmgr/grid/image_list.h"
#include "platform/errors.h"
#include "support/errors.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace jk::grid;
using gridtest::setClientWidth;
using gridtest::shownGrid;

namespace {

TEST(StringGrid, CreatedByCodeHasFiveUnassignedColumnsOfDefaultWidth)
{
    TadStringGrid grid;
    ASSERT_EQ(grid.ColCount(), 5);
    ASSERT_EQ(grid.Columns()->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(grid.Columns()->Items(i)->AssignedValues().isEmpty());
        EXPECT_EQ(grid.ColWidths(i), grid.DefaultColWidth());
    }
    // Building the columns must leave no update or layout lock open, and -1 means that no column
    // is pressed or being sized.
    EXPECT_EQ(grid.UpdateCount(), 0);
    EXPECT_EQ(grid.LayoutLock(), 0);
    EXPECT_EQ(grid.PressedColumn(), -1);
    EXPECT_EQ(grid.SizingColumn(), -1);
}

TEST(StringGrid, ColCountKeepsTheCollectionInStep)
{
    auto grid = shownGrid();
    grid->Columns()->Items(0)->SetColor(clRed);
    grid->SetColCount(3);
    EXPECT_EQ(grid->Columns()->Count(), 3);
    EXPECT_EQ(grid->Columns()->Items(0)->Color(), clRed);

    // A grid has at least one column, so 0 becomes 1. The column left is a fresh one: the red set
    // on the first column above is gone.
    grid->SetColCount(0);
    EXPECT_EQ(grid->ColCount(), 1);
    ASSERT_EQ(grid->Columns()->Count(), 1);
    EXPECT_TRUE(grid->Columns()->Items(0)->AssignedValues().isEmpty());

    grid->Columns()->Add(); // a new column while the window exists widens the grid
    EXPECT_EQ(grid->ColCount(), 2);
    grid->Columns()->Delete(1);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->UpdateCount(), 0);
    EXPECT_EQ(grid->LayoutLock(), 0);
}

TEST(StringGrid, ChangingTheFixedAreaMovesTheCurrentCellToItsFirstFreeCell)
{
    TadStringGrid grid; // one fixed column and row by default
    ASSERT_EQ(grid.Col(), 1);
    grid.SetFixedCols(0);
    EXPECT_EQ(grid.Col(), 0);
    grid.SetFixedRows(2);
    EXPECT_EQ(grid.Row(), 2);
}

TEST(StringGrid, SizesOutsideTheCountsFail)
{
    TadStringGrid grid;
    try {
        // Five columns have the indexes 0 to 4, so 5 is the first one outside.
        grid.SetColWidths(5, 10);
        FAIL() << "no error";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), "Grid index out of range");
    }
    EXPECT_EQ(jk::test::errorOf([&] { grid.SetRowHeights(-1, 10); }), "Grid index out of range");
}

TEST(ExpandColumnWidths, SharesTheFreeWidthEvenlyFirstOnesWider)
{
    // Each entry is whether the column expands and its natural width. The fixed 30 leaves 101
    // pixels, shared as 51 and 50; the natural widths 10 and 20 do not weight the shares, they
    // only have to fit.
    const auto two = expandColumnWidths(101 + 30, {{false, 30}, {true, 10}, {true, 20}});
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(*two, (QList<int>{51, 50}));
    EXPECT_EQ(expandColumnWidths(100, {{false, 30}, {true, 71}}), std::nullopt);  // does not fit
    EXPECT_EQ(expandColumnWidths(100, {{false, 30}, {false, 20}}), std::nullopt); // nothing expands
    // 10 over three columns is 3 each, and the odd pixel goes to the first.
    EXPECT_EQ(*expandColumnWidths(10, {{true, 0}, {true, 0}, {true, 0}}), (QList<int>{4, 3, 3}));
}

TEST(AutoExpand, StretchesTheValueColumnOverTheClientWidth)
{
    auto grid = shownGrid();
    gridtest::makePropertyColumns(*grid);
    struct Step {
        int clientWidth, first, second;
    };
    // All steps run on one grid, so their order matters: 300 keeps the 267 reached at 333. The
    // value column gets the client width less 64 and two line pixels, as in 333 - 64 - 2 = 267;
    // 314 is the narrowest client that holds 64 + 248 + 2.
    const Step steps[] = {
        {333, 64, 267}, {317, 64, 251}, {314, 64, 248}, {313, 64, 248}, // below 314 nothing changes
        {250, 64, 248}, {333, 64, 267}, {300, 64, 267},                 // not even back to the natural width
    };
    for (const Step &s : steps) {
        setClientWidth(*grid, s.clientWidth);
        ASSERT_EQ(grid->ClientWidth(), s.clientWidth);
        EXPECT_EQ(grid->ColWidths(0), s.first) << s.clientWidth;
        EXPECT_EQ(grid->ColWidths(1), s.second) << s.clientWidth;
    }
}

TEST(AutoExpand, TwoExpandingColumnsShareTheFreePixels)
{
    auto grid = shownGrid();
    grid->SetColCount(3);
    grid->Columns()->Items(1)->SetAutoExpand(true);
    grid->Columns()->Items(1)->SetWidth("10");
    grid->Columns()->Items(2)->SetAutoExpand(true);
    grid->Columns()->Items(2)->SetWidth("10");
    // The 3 is one line pixel for each of the three columns, which leaves 101 to share.
    setClientWidth(*grid, 64 + 101 + 3);
    EXPECT_EQ(grid->ColWidths(0), 64);
    EXPECT_EQ(grid->ColWidths(1), 51);
    EXPECT_EQ(grid->ColWidths(2), 50);
}

TEST(AutoExpand, UserSizedColumnKeepsItsWidthAndCountsAsFixed)
{
    auto grid = shownGrid();
    gridtest::makePropertyColumns(*grid);
    setClientWidth(*grid, 333);
    // The mark makes the width set next survive the font change, which resets unmarked columns.
    grid->Columns()->Items(0)->MarkUserSized();
    grid->SetColWidths(0, 80);
    EXPECT_EQ(grid->ColWidths(1), 331 - 80);
    TFont font = grid->Font();
    font.SetHeight(-20);
    grid->SetFont(font); // resets the natural widths of the others
    EXPECT_EQ(grid->ColWidths(0), 80);
    EXPECT_EQ(grid->ColWidths(1), 251);
    setClientWidth(*grid, 400);
    EXPECT_EQ(grid->ColWidths(0), 80);
    EXPECT_EQ(grid->ColWidths(1), 318);
    grid->SetColWidths(0, 200); // 200 + 248 does not fit 398: the pass leaves all alone
    EXPECT_EQ(grid->ColWidths(1), 318);
    // Whether the columns fit is judged by the natural 248, not the current 318: 100 + 248 fits
    // into 398, so the column shrinks to 298.
    grid->SetColWidths(0, 100);
    EXPECT_EQ(grid->ColWidths(1), 298);
}

TEST(AutoExpand, ColumnNoticesRunThePass)
{
    auto grid = shownGrid();
    gridtest::makePropertyColumns(*grid);
    setClientWidth(*grid, 333);
    // A column that stops expanding falls back to its natural width, with no resize of the grid
    // needed.
    grid->Columns()->Items(1)->SetAutoExpand(false);
    EXPECT_EQ(grid->ColWidths(1), 248);
    grid->Columns()->Items(0)->SetAutoExpand(true);
    EXPECT_EQ(grid->ColWidths(0), 331 - 248);
}

TEST(Fonts, TitleFontByCodeEndsParentFontCopyingParentsDoesNot)
{
    QWidget parent;
    // The parent widget owns the grid and deletes it.
    auto *grid = new TadStringGrid(&parent);
    parent.show();
    ASSERT_TRUE(grid->ParentFont());
    QFont big = parent.font();
    big.setPixelSize(23);
    parent.setFont(big);
    EXPECT_TRUE(grid->ParentFont());
    EXPECT_EQ(grid->TitleFont().font().pixelSize(), 23);
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Font().font().pixelSize(), 23);

    // A direct change to the title font is what ends the following; the copy from the parent above
    // did not.
    grid->TitleFont().SetHeight(-9);
    EXPECT_FALSE(grid->ParentFont());
}

TEST(Fonts, RowHeightsComeFromTheFontsAndStay)
{
    auto grid = shownGrid();
    TFont font = grid->Font();
    font.SetHeight(-13);
    grid->SetFont(font);
    grid->TitleFont().SetHeight(-13);
    const int text = FontMeasure(font.font(), grid->viewport()).TextHeight("Wg");
    sendGridMessage(grid.get(), GM_CALCROWHEIGHTS);
    EXPECT_EQ(grid->DefaultRowHeight(), text + 3 + 1);
    EXPECT_EQ(grid->RowHeights(0), text + 4 + 1);
    font.SetHeight(-30);
    // A larger font alone leaves the row height as it was; the heights above were computed on
    // GM_CALCROWHEIGHTS.
    grid->SetFont(font);
    EXPECT_EQ(grid->DefaultRowHeight(), text + 4);
}

// Rows scroll only when a cell of them would be cut: the line after the
// last row may lie outside the client area, as with the properties
// dialog's title row of 18 and five rows of 17 in 108 pixels.
TEST(Scrolling, TheLastRowsLineMayLieOutside)
{
    auto grid = shownGrid();
    grid->SetRowCount(6);
    grid->SetDefaultRowHeight(17);
    grid->SetRowHeights(0, 18);
    const int frame = grid->height() - grid->viewport()->height();
    // One case a line.
    // clang-format off
    const struct {
        int client;
        // The scroll bar counts rows, not pixels. Scrolling one row away frees 17 + 1 pixels, so
        // 108 - 18 = 90 still needs a range of 1 and 89 needs 2.
        int range;
    } cases[] = {
        {108, 0}, // 18 + 1 + 5 * (17 + 1) - 1: everything shows
        {109, 0},
        {107, 1}, // the last row is cut by a pixel
        {90, 1},
        {89, 2},
    };
    // clang-format on
    for (const auto &c : cases) {
        grid->resize(grid->width(), c.client + frame);
        ASSERT_EQ(grid->ClientHeight(), c.client);
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), c.range) << c.client;
    }
}

TEST(RowMapping, SelectionAndEditingSeeDataRows)
{
    auto grid = shownGrid();
    QList<int> selected;
    // The handler gets data rows: grid row 2 arrives as 1 and grid row 1 as 0.
    grid->OnSelectCell = [&](TBaseGrid *, int, int row, bool &) { selected.append(row); };
    grid->SetRow(2);
    grid->SetRow(1);
    EXPECT_EQ(selected, (QList<int>{1, 0}));

    grid->SetOptions(grid->Options() | goEditing);
    // SetCells counts data rows too, so row 0 here is the cell at grid row 1, the current one.
    grid->SetCells(1, 0, "stored");
    QList<int> edited;
    grid->OnSetEditText = [&](TBaseGrid *, int, int row, const QString &) { edited.append(row); };
    grid->setFocus();
    grid->SetEditorMode(true);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    ASSERT_TRUE(grid->InplaceEditor()->isVisible());
    EXPECT_EQ(grid->InplaceEditor()->text(), "stored");
    // End drops any selection and puts the caret last, so the x is appended and does not replace
    // the text.
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_End);
    QTest::keyClicks(grid->InplaceEditor(), "x");
    EXPECT_EQ(grid->Cells(1, 0), "storedx");
    EXPECT_EQ(edited.last(), 0);
}

TEST(Editor, KeysThatLeaveTheEditor)
{
    struct Case {
        Qt::Key key;
        QString cell;
        int row;
    };
    const Case cases[] = {
        {Qt::Key_Escape, "old", 2}, // the original text comes back
        {Qt::Key_Return, "oldx", 2},
        {Qt::Key_Up, "oldx", 1},
        {Qt::Key_Down, "oldx", 3},
    };
    for (const Case &c : cases) {
        auto grid = shownGrid();
        grid->SetOptions(grid->Options() | goEditing);
        grid->SetRow(2);
        const int data = grid->DataRow(2); // the title row holds no data
        grid->SetCells(grid->Col(), data, "old");
        grid->setFocus();
        grid->SetEditorMode(true);
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        EXPECT_EQ(grid->InplaceEditor()->text(), "old");
        // CellRect takes the grid row 2, whereas Cells and SetCells take the data row.
        EXPECT_EQ(grid->InplaceEditor()->geometry(), grid->CellRect(grid->Col(), 2));
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_End);
        QTest::keyClicks(grid->InplaceEditor(), "x");
        QTest::keyClick(grid->InplaceEditor(), c.key);
        EXPECT_FALSE(grid->InplaceEditor()->isVisible()) << c.key;
        EXPECT_FALSE(grid->EditorMode()) << c.key;
        EXPECT_EQ(grid->Cells(grid->Col(), data), c.cell) << c.key;
        EXPECT_EQ(grid->Row(), c.row) << c.key;
    }
}

TEST(Editor, NeitherDuringALayoutUpdateNorInReadOnlyColumns)
{
    auto grid = shownGrid();
    grid->SetOptions(grid->Options() | goEditing);
    grid->BeginLayout();
    grid->SetEditorMode(true);
    // Both outcomes pass: no editor made yet, or one that stays hidden.
    EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    grid->EndLayout();

    grid->Columns()->Items(grid->Col())->SetReadOnly(true);
    grid->SetEditorMode(true);
    EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());

    // Lifting the last obstacle on the same grid shows that the refusal came from the read-only
    // column and not from the setup.
    grid->Columns()->Items(grid->Col())->SetReadOnly(false);
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->InplaceEditor());
    EXPECT_TRUE(grid->InplaceEditor()->isVisible());
}

TEST(StringGrid, RemovedImagesAndPopupAreForgotten)
{
    TadStringGrid grid;
    auto *images = new TImageList(16, 16);
    auto *popup = new QMenu;
    grid.SetImages(images);
    grid.SetTitlePopup(popup);
    // Both objects go while the grid still points at them, so it has to clear its pointers itself.
    delete images;
    delete popup;
    EXPECT_EQ(grid.Images(), nullptr);
    EXPECT_EQ(grid.TitlePopup(), nullptr);
}

TEST(StringGrid, DesignTextAndTitleCaptions)
{
    TadStringGrid grid;
    grid.Columns()->Items(2)->Title()->SetCaption("Cap");
    grid.SetCells(2, 0, "data");
    QString text;
    grid.GetCellText(2, 0, text);
    EXPECT_EQ(text, "data");
    grid.SetDesigning(true);
    grid.GetCellText(2, 0, text);
    // Design text is the column letter and the data row: column 2 is C, row 0 gives C0. The stored
    // "data" is only hidden and returns below.
    EXPECT_EQ(text, "C0");
    grid.GetCellText(0, 3, text);
    EXPECT_EQ(text, "A3");
    // Data row -1 is the title row, which shows its caption even while designing.
    grid.GetCellText(2, -1, text);
    EXPECT_EQ(text, "Cap");
    grid.SetShowDesignText(false);
    grid.GetCellText(2, 0, text);
    EXPECT_EQ(text, "data");
}

TEST(StringGrid, DesignTimeSizingWritesTheWidthText)
{
    auto grid = shownGrid();
    grid->SetDesigning(true);
    grid->SetOptions(grid->Options() | goColSizing);
    const QRect cell = grid->CellRect(1, 0);
    // QRect::right() is the last pixel inside the cell, so one further is the line where a drag
    // sizes column 1.
    const QPoint border(cell.right() + 1, cell.center().y());
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, border);
    EXPECT_EQ(grid->SizingColumn(), 1);
    // The new width is the distance from the cell's left edge to the release point, here 100; no
    // move event is needed in between.
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 100, border.y()));
    EXPECT_EQ(grid->ColWidths(1), 100);
    EXPECT_EQ(grid->Columns()->Items(1)->Width(), "100");
    EXPECT_EQ(grid->SizingColumn(), -1);
    EXPECT_TRUE(grid->Columns()->Items(1)->UserSized());
}

} // namespace

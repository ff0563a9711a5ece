/*
 * Renders shown grids into images and compares single pixels, so the tests judge the finished
 * picture. Grabbing the viewport does the painting, which also fires the drawing events; handlers
 * and colours therefore have to be set before the pixel is read. The highlight tests start from a
 * grid that really holds the keyboard focus.
 */
#include "grid_fixture.h"
#include "patchmgr/grid/image_list.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace jk::grid;

namespace {

// Each call paints the viewport anew, so it shows changes made since the last call and runs the
// drawing handlers again.
QColor pixelIn(TadStringGrid &grid, int col, int row)
{
    const QRect cell = grid.CellRect(col, row);
    const QImage image = grid.viewport()->grab().toImage();
    // Near the right edge, away from text and the focus frame.
    return image.pixelColor(cell.right() - 4, cell.top() + cell.height() / 2);
}

// Activation and focus may arrive late from the window system, so both are awaited; without focus
// no cell would be painted as focused.
std::unique_ptr<TadStringGrid> focusedGrid()
{
    auto grid = gridtest::shownGrid();
    grid->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    grid->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    grid->SetHighlight(clRed);
    grid->SetColor(clWhite);
    return grid;
}

TEST(Painting, FocusedCellInTheHighlightColour)
{
    auto grid = focusedGrid();
    EXPECT_EQ(pixelIn(*grid, grid->Col(), grid->Row()), QColor(Qt::red));
    EXPECT_EQ(pixelIn(*grid, grid->Col() + 1, grid->Row()), QColor(Qt::white));
}

TEST(Painting, SelectedRowHighlightedOnlyWithRowSelect)
{
    auto grid = focusedGrid();
    const int next = grid->Col() + 1;
    grid->SetOptions(grid->Options() | goRowSelect);
    // The same neighbour stays white in the test above, where goRowSelect is not set.
    EXPECT_EQ(pixelIn(*grid, next, grid->Row()), QColor(Qt::red));
}

TEST(Painting, AutoHighlightDecidesWhetherOnDrawTextWins)
{
    auto grid = focusedGrid();
    int calls = 0;
    grid->OnDrawText = [&](QObject *, int, int, TGridDrawState state, TFont &, TColor &color, TadCellAlignment &,
                           int &) {
        ++calls;
        if (state.testFlag(gdFocused))
            color = clLime;
    };
    // The handler did set lime for this cell, but the automatic highlight is applied over it.
    EXPECT_EQ(pixelIn(*grid, grid->Col(), grid->Row()), QColor(Qt::red));
    EXPECT_GT(calls, 0);
    grid->SetAutoHighlight(false);
    // clLime is full green (0, 255, 0), which Qt names green.
    EXPECT_EQ(pixelIn(*grid, grid->Col(), grid->Row()), QColor(Qt::green));
}

TEST(Painting, OnDrawCellGetsDataRowsAfterTheAutomaticPaint)
{
    auto grid = gridtest::shownGrid();
    grid->Columns()->Items(2)->SetDrawStyle(dsOwnerDraw);
    QList<int> rowsOfColumn2;
    grid->OnDrawCell = [&](TBaseGrid *sender, int col, int row, const QRect &rect, TGridDrawState) {
        if (col != 2)
            return;
        rowsOfColumn2.append(row);
        // Covers the whole cell, so blue can only remain if the event comes after the automatic
        // paint.
        sender->Canvas()->fillRect(rect, Qt::blue);
    };
    const QColor owner = pixelIn(*grid, 2, 1);
    EXPECT_EQ(owner, QColor(Qt::blue));
    EXPECT_TRUE(rowsOfColumn2.contains(-1));
    EXPECT_TRUE(rowsOfColumn2.contains(0));
    // Events count data rows: the title is -1 and the last grid row would arrive as RowCount - 2.
    EXPECT_FALSE(rowsOfColumn2.contains(grid->RowCount() - 1));
}

TEST(Painting, TitleAndColumnColours)
{
    auto grid = gridtest::shownGrid();
    grid->SetColor(clWhite);
    grid->Columns()->Items(2)->SetColor(clYellow);
    grid->Columns()->Items(2)->Title()->SetColor(clNavy);
    EXPECT_EQ(pixelIn(*grid, 2, 0), QColor(0, 0, 0x80));
    EXPECT_EQ(pixelIn(*grid, 2, 2), QColor(Qt::yellow));
    grid->BeginLoading(); // while loading every cell only gets the grid colour
    EXPECT_EQ(pixelIn(*grid, 2, 0), QColor(Qt::white));
    grid->EndLoading();
}

TEST(Painting, ImageAfterTextAndBitmapEventBeforeTextEvent)
{
    auto grid = gridtest::shownGrid();
    TImageList images(8, 8);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    images.Add(blue);
    grid->SetImages(&images);
    QStringList order;
    grid->OnDrawBitmap = [&](QObject *, int col, int row, TGridDrawState, int &index, TadCellAlignment &align, int &) {
        if (col == 2 && row == 1) {
            order.append("bitmap");
            index = 0;
            align = caMiddleRight;
        }
    };
    grid->OnDrawText = [&](QObject *, int col, int row, TGridDrawState, TFont &, TColor &color, TadCellAlignment &,
                           int &) {
        if (col == 2 && row == 1) {
            order.append("text");
            color = clYellow; // fills the whole cell, under the image
        }
    };
    // Grid row 2 is row 1 in the handlers, because the title row comes first.
    const QRect cell = grid->CellRect(2, 2);
    const QImage image = grid->viewport()->grab().toImage();
    // The 8 pixel image at the right edge covers right - 4 but does not reach right - 12, where
    // the text's yellow fill shows.
    EXPECT_EQ(image.pixelColor(cell.right() - 4, cell.center().y()), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(cell.right() - 12, cell.center().y()), QColor(Qt::yellow));
    ASSERT_GE(order.size(), 2);
    // Later paints may append further pairs, so only the first one is compared.
    EXPECT_EQ(order.mid(0, 2), (QStringList{"bitmap", "text"}));
}

} // namespace

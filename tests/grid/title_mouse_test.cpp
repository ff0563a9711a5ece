/*
 * Drives a shown string grid with synthetic mouse events on its viewport and checks title clicks
 * and column-border presses. The fixture makes column 1's title clickable and routes OnTitleClick
 * into a list, so a test acts with the mouse and then reads that list together with PressedColumn
 * or SizingColumn. The border test builds its own grids and looks at sizing state instead of
 * clicks.
 */
#include "grid_fixture.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace jk::grid;

namespace {

struct Click {
    TMouseButton button;
    int col;
};

class TitleClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = gridtest::shownGrid();
        grid->Columns()->Items(1)->Title()->SetAllowClick(true);
        grid->Columns()->Items(1)->Title()->SetCaption("Name");
        // The shift state is dropped; button and column are what the tests compare.
        grid->OnTitleClick = [this](QObject *, TMouseButton button, TShiftState, int col) {
            clicks.append({button, col});
        };
    }

    // Row 0 is the title row as long as the grid has a fixed row.
    QPoint titleCentre(int col) const { return grid->CellRect(col, 0).center(); }

    std::unique_ptr<TadStringGrid> grid;
    QList<Click> clicks;
};

TEST_F(TitleClicks, LeftPressAndReleaseOnTheSameTitleClicksOnce)
{
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, titleCentre(1));
    // The press alone marks the column and -1 means none; the click is counted after the release.
    EXPECT_EQ(grid->PressedColumn(), 1);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, titleCentre(1));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0].button, mbLeft);
    EXPECT_EQ(clicks[0].col, 1);
    EXPECT_EQ(grid->PressedColumn(), -1);
}

TEST_F(TitleClicks, ReleaseAwayFromThePressedTitleIsNoClick)
{
    // Another title, a body cell of the same column, and a point outside the viewport: being in
    // the pressed column is not enough for a click.
    const QPoint elsewhere[] = {titleCentre(2), grid->CellRect(1, 2).center(), QPoint(-5, -5)};
    for (const QPoint &at : elsewhere) {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, titleCentre(1));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        // The pressed mark has to be cleared even without a click, or the next round would start
        // with a stale one.
        EXPECT_EQ(grid->PressedColumn(), -1);
    }
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(TitleClicks, MiddleButtonAndUnclickableTitlesDoNothing)
{
    QTest::mousePress(grid->viewport(), Qt::MiddleButton, {}, titleCentre(1));
    EXPECT_EQ(grid->PressedColumn(), -1);
    EXPECT_EQ(grid->SizingColumn(), -1);
    QTest::mouseRelease(grid->viewport(), Qt::MiddleButton, {}, titleCentre(1));
    // Column 2 was not made clickable in SetUp, unlike column 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, titleCentre(2));
    EXPECT_TRUE(clicks.isEmpty());
    grid->SetFixedRows(0); // no title row: no title clicks
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, titleCentre(1));
    EXPECT_TRUE(clicks.isEmpty());
}

TEST_F(TitleClicks, RightClickReportsAndOpensThePopup)
{
    QMenu popup;
    popup.addAction("Sort");
    grid->SetTitlePopup(&popup);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, titleCentre(1));
    // A right click is reported through the same handler as a left one, once, and the popup comes
    // in addition to it.
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0].button, mbRight);
    // The popup may become visible later, so this runs the event loop until it is or the wait
    // times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isVisible(); }));
    popup.close();
}

TEST(BorderPress, MarksTheColumnLeftOfTheBorder)
{
    struct Case {
        const char *where;
        int dx;
        int col;
        bool last;
    };
    // Border between columns 1 and 2 (or after the last column), dx from
    // the first pixel right of column 1's cell, i.e. the grid line.
    const Case cases[] = {
        {"on the line", 0, 1, false},
        {"just left", -2, 1, false},
        {"just right", 2, 1, false},
        {"right of the last column", 2, 4, true},
    };
    for (const Case &c : cases) {
        // A new grid for each case, because a press leaves its column marked as user sized and
        // that would spoil the next case's check.
        auto grid = gridtest::shownGrid();
        grid->SetOptions(grid->Options() | goColSizing);
        const QRect cell = grid->CellRect(c.last ? 4 : 1, 0);
        // With a cell at left 100 and width 64 the line is at x 164, so dx -2 presses at 162,
        // inside the cell, and dx 2 at 166, beyond the line.
        const QPoint at(cell.left() + cell.width() + c.dx, cell.center().y());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(grid->SizingColumn(), c.col) << c.where;
        // The press marks its column without any mouse movement, and the other columns must stay
        // unmarked.
        for (int i = 0; i < grid->ColCount(); ++i)
            EXPECT_EQ(grid->Columns()->Items(i)->UserSized(), i == c.col) << c.where << " column " << i;
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
}

} // namespace

/*
 * Checks the grid's layout arithmetic without creating a widget: where content starts inside a
 * cell, when a cell counts as highlighted, and how a text is shortened to fit. The table tests
 * loop over literal cases with EXPECT, so one wrong case does not hide the others, and shortening
 * is measured with StepMeasure to keep the results independent of fonts.
 */
#include "grid_fixture.h"
#include "patchmgr/grid/cell_layout.h"

#include <gtest/gtest.h>

using namespace jk::grid;

namespace {

// Right alignment starts at 110 - 2 - 20 = 88. With size 200 that would be -92, so the start is
// held at left plus margin, 12.
TEST(AlignX, NineAlignmentsRunLeftRightCentreAndFloorAtTheMargin)
{
    struct Case {
        TadCellAlignment align;
        int size, expected;
    };
    // Cell from 10 to 110, margin 2.
    const Case cases[] = {
        {caTopLeft, 20, 12},      {caTopRight, 20, 88},     {caTopCenter, 20, 50},     {caMiddleLeft, 20, 12},
        {caMiddleRight, 20, 88},  {caMiddleCenter, 20, 50}, {caBottomLeft, 20, 12},    {caBottomRight, 20, 88},
        {caBottomCenter, 20, 50}, {caMiddleRight, 200, 12}, {caMiddleCenter, 200, 12}, {caTopLeft, 200, 12},
        {caMiddleCenter, 21, 50}, // 10 + 50 - 10: the halves truncate
    };
    for (const Case &c : cases)
        EXPECT_EQ(AlignX(c.align, 10, 110, 2, c.size), c.expected) << int(c.align) << " size " << c.size;
}

// Middle is 10 - 6 = 4, both halves truncated, and bottom is 21 - 2 - 13 = 6. Size 40 would give
// -21 at the bottom, so it starts at the margin instead.
TEST(AlignY, RowsRunTopMiddleBottomAndFloorAtTheMargin)
{
    struct Case {
        TadCellAlignment align;
        int size, expected;
    };
    // Cell from 0 to 21, margin 2.
    const Case cases[] = {
        {caTopLeft, 13, 2},      {caTopRight, 13, 2},     {caTopCenter, 13, 2},  {caMiddleLeft, 13, 4},
        {caMiddleRight, 13, 4},  {caMiddleCenter, 13, 4}, {caBottomLeft, 13, 6}, {caBottomRight, 13, 6},
        {caBottomCenter, 13, 6}, {caBottomLeft, 40, 2},   {caMiddleLeft, 40, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AlignY(c.align, 0, 21, 2, c.size), c.expected) << int(c.align) << " size " << c.size;
}

TEST(IsHighlighted, FocusAlwaysSelectionOnlyInRowSelect)
{
    EXPECT_TRUE(IsHighlighted(gdFocused, {}));
    EXPECT_TRUE(IsHighlighted(gdFocused | gdSelected, {}));
    EXPECT_FALSE(IsHighlighted(gdSelected, goEditing));
    EXPECT_TRUE(IsHighlighted(gdSelected, goRowSelect));
    EXPECT_FALSE(IsHighlighted(gdFixed, goRowSelect));
}

TEST(Ellipsize, ShortensToWholeCharactersPlusThreeDots)
{
    struct Case {
        const char *name;
        QString text;
        int right, average;
        QString expected;
    };
    // Cell from 0 to right, margin 2: avail = right - 2. Letters are 10
    // pixels, '.' 4, so "..." is 12.
    const Case cases[] = {
        {"fits unchanged", "abc", 40, 10, "abc"},
        {"exactly fits", "abc", 32, 10, "abc"},
        {"empty", "", 5, 10, ""},
        {"first char and dots too wide, text fits", "a", 22, 10, "..."},
        {"first char and dots too wide", "abcdef", 20, 10, "..."},
        // avail 60: estimate 6 gives 72, too wide; lowered to 4 (52).
        {"estimate too wide", "abcdefghij", 62, 10, "abcd..."},
        // avail 52: estimate 5 (62) lowered to 4, which equals avail: taken.
        {"estimate lowered to equal width", "abcdefghij", 54, 10, "abcd..."},
        // avail 60, average 20: estimate 3 (42) fits; raised to 5 (62), back to 4.
        {"estimate fits", "abcdefghij", 62, 20, "abcd..."},
        // avail 52, average 20: raised until 4 (52 = avail, not less), back to 3.
        {"estimate raised to equal width", "abcdefghij", 54, 20, "abc..."},
    };
    for (const Case &c : cases) {
        // The average width only seeds the search, yet it can change the result: with avail 52,
        // average 10 ends at four letters and average 20 at three.
        const gridtest::StepMeasure measure(c.average);
        EXPECT_EQ(Ellipsize(c.text, 0, c.right, 2, measure), c.expected) << c.name;
    }
}

} // namespace

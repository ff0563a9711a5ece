/*
 * Feeds text descriptions of a grid to readGridForm and checks either the state the grid ends up
 * in or the exact wording of the error. The successful reads also tell values the text assigned
 * from values that follow the grid. The failing ones pin the line number in the message and that
 * the grid has left its loading state. Each read gets a newly built grid, since counts left by an
 * earlier one could change the outcome.
 */
#include "grid_fixture.h"
#include "patchmgr/grid/grid_form.h"
#include "platform/errors.h"
#include "support/errors.h"

#include <gtest/gtest.h>

using namespace jk::grid;

namespace {

// The lists match the counts: two ColWidths entries for ColCount = 2, six RowHeights entries for
// RowCount = 6.
const char *PropertyGridForm = R"(object PropertyGrid: TadStringGrid
  Color = clBtnFace
  ColCount = 2
  DefaultColWidth = 64
  DefaultRowHeight = 17
  FixedCols = 0
  RowCount = 6
  Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing]
  Columns = <
    item
      Ellipsis = True
      Title.Caption = 'Property'
    end
    item
      AutoExpand = True
      Ellipsis = True
      Title.Caption = 'Value'
      Width = '248'
    end>
  Highlight = clHighlight
  HighlightText = clHighlightText
  TitleFont.Name = 'MS Sans Serif'
  TitleFont.Height = -11
  ColWidths = (
    64
    267)
  RowHeights = (
    18
    17
    17
    17
    17
    17)
end
)";

TEST(GridForm, ReadsThePropertiesDialogGrid)
{
    TadStringGrid grid;
    readGridForm(grid, PropertyGridForm);
    EXPECT_FALSE(grid.Loading());
    EXPECT_EQ(grid.objectName(), "PropertyGrid");
    EXPECT_EQ(grid.Color(), clBtnFace);
    EXPECT_EQ(grid.ColCount(), 2);
    ASSERT_EQ(grid.Columns()->Count(), 2);
    EXPECT_EQ(grid.FixedCols(), 0);
    // FixedRows does not occur in the description, so this 1 is the grid's own default.
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
    EXPECT_EQ(grid.ColWidths(0), 64);
    // 267 comes from the ColWidths list, while the column's Width text stays "248": the current
    // and the natural width are kept apart.
    EXPECT_EQ(grid.ColWidths(1), 267);
    EXPECT_EQ(grid.RowHeights(0), 18);
    EXPECT_EQ(grid.RowHeights(5), 17);
    EXPECT_EQ(grid.DefaultRowHeight(), 17);
    EXPECT_EQ(grid.TitleFont().Name(), "MS Sans Serif");
    EXPECT_EQ(grid.TitleFont().Height(), -11);
    EXPECT_TRUE(grid.ParentFont()); // set while loading: still following
    const TadColumn *value = grid.Columns()->Items(1);
    EXPECT_EQ(value->Title()->Caption(), "Value");
    EXPECT_TRUE(value->AutoExpand());
    EXPECT_TRUE(value->Ellipsis());
    EXPECT_EQ(value->Width(), "248");
    // ColWidths gave this column 64 pixels, but that does not count as an assigned width; its item
    // has no Width entry.
    EXPECT_FALSE(grid.Columns()->Items(0)->AssignedValues().contains(cvWidth));
}

TEST(GridForm, ReadsEveryKindOfValue)
{
    TadStringGrid grid;
    readGridForm(grid, R"(object G: TadStringGrid
  ColCount = 2
  AutoHighlight = False
  Columns = <
    item
      Alignment = caBottomCenter
      Font.Height = -12
      Font.Name = 'Sans Serif'
      Font.Style = [fsBold, fsItalic]
      Title.Caption = 'It''s'#9'named'
    end
    item
      Title.Color = $00030201
      Title.Font.Style = []
    end
  >
end
)");
    const TadColumn *first = grid.Columns()->Items(0);
    EXPECT_EQ(first->Alignment(), caBottomCenter);
    EXPECT_EQ(first->Font().Style(), fsBold | fsItalic);
    EXPECT_EQ(first->Font().Name(), "Sans Serif");
    EXPECT_EQ(first->Font().Height(), -12);
    // Inside quotes '' stands for one quote, and #9 between the quoted pieces is the character
    // with code 9, a tab.
    EXPECT_EQ(first->Title()->Caption(), "It's\tnamed");
    // Red sits in the lowest byte: $00030201 is red 1, green 2, blue 3.
    EXPECT_EQ(grid.Columns()->Items(1)->Title()->Color(), TColor::rgb(1, 2, 3));
    EXPECT_FALSE(grid.AutoHighlight());
}

TEST(GridForm, WhatTheDescriptionSetsIsAssignedTheRestFollowsTheGrid)
{
    TadStringGrid grid;
    readGridForm(grid,
                 "object G: TadStringGrid\n  ColCount = 2\n  Columns = <\n    item\n      Color = clBtnFace\n"
                 "    end\n    item\n      Ellipsis = False\n    end>\nend\n");
    const TadColumn *set = grid.Columns()->Items(0);
    const TadColumn *left = grid.Columns()->Items(1);
    EXPECT_TRUE(set->AssignedValues().contains(cvColor));
    EXPECT_TRUE(left->AssignedValues().contains(cvEllipsis)) << "even a value equal to the default";
    EXPECT_FALSE(left->AssignedValues().contains(cvColor));
    // Recolouring the grid after loading shows the difference: the column with its own colour
    // keeps clBtnFace, the other turns red.
    grid.SetColor(clRed);
    EXPECT_EQ(set->Color(), clBtnFace);
    EXPECT_EQ(left->Color(), clRed);
}

TEST(GridForm, MalformedDescriptionsFail)
{
    const struct {
        const char *text;
        QString message;
    } cases[] = {
        {"", "Invalid grid description in line 1: 'object' expected"},
        {"object G: TStringGrid\nend\n", "Invalid grid description in line 1: class TStringGrid is not TadStringGrid"},
        {"object G: TadStringGrid\n  ColCount = 'two'\nend\n",
         "Invalid grid description in line 2: ColCount needs a number"},
        {"object G: TadStringGrid\n  Unknown = 1\nend\n",
         "Invalid grid description in line 2: unknown property Unknown"},
        {"object G: TadStringGrid\n  Options = [goNothing]\nend\n",
         "Invalid grid description in line 2: Options has no member goNothing"},
        {"object G: TadStringGrid\n  Columns = <\n    item\n      Alignment = caSideways\n    end>\nend\n",
         "Invalid grid description in line 4: Alignment has no value caSideways"},
        {"object G: TadStringGrid\n  Columns = <\n    item\n      Title.Caption = 'open\n    end>\nend\n",
         "Invalid grid description in line 4: unterminated string"},
        {"object G: TadStringGrid\n  ColWidths = (\n    64\n    64)\n  ColCount = 1\nend\nend\n",
         "Invalid grid description in line 7: text after the end of the object"},
        {"object G: TadStringGrid\n  ColCount = 1\n  ColWidths = (\n    64\n    64)\nend\n",
         "Invalid grid description in line 3: ColWidths holds more entries than the grid has"},
        {"object G: TadStringGrid\n  Color = clNoSuchColour\nend\n",
         "Invalid grid description in line 2: Color needs a colour"},
    };
    for (const auto &c : cases) {
        TadStringGrid grid;
        EXPECT_EQ(jk::test::errorOf([&] { readGridForm(grid, QString::fromUtf8(c.text)); }), c.message) << c.text;
        // A read that throws halfway must still end the loading state, or the grid would stay in
        // it for good.
        EXPECT_FALSE(grid.Loading()) << c.text;
    }
}

TEST(GridForm, ErrorNamesTheLine)
{
    TadStringGrid grid;
    try {
        readGridForm(grid, "object G: TadStringGrid\n  ColCount = 2\n  Bogus = 1\nend\n");
        // Without this a read that raises nothing would pass, as the only check sits in the
        // handler.
        FAIL() << "no error";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), "Invalid grid description in line 3: unknown property Bogus");
    }
}

} // namespace

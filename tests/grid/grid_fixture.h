#pragma once
// Helpers for the grid tests: a font-free text measure and a shown grid of a
// given client width.

#include "patchmgr/grid/string_grid.h"
#include "patchmgr/grid/text_measure.h"

#include <QScrollBar>
#include <memory>

namespace gridtest {

// Every character is 10 pixels wide except '.', which is 4.
class StepMeasure : public jk::grid::TextMeasure {
public:
    explicit StepMeasure(int average = 10) : average_(average) {}
    int TextWidth(const QString &text) const override
    {
        int width = 0;
        for (QChar c : text)
            width += c == '.' ? 4 : 10;
        return width;
    }
    int TextHeight(const QString &) const override { return 13; }
    int AverageCharWidth() const override { return average_; }

private:
    int average_;
};

// A grid on screen (offscreen platform) without scroll bars, so the client
// width is exactly what the test asks for.
inline std::unique_ptr<jk::grid::TadStringGrid> shownGrid()
{
    auto grid = std::make_unique<jk::grid::TadStringGrid>();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->resize(400, 200);
    grid->show();
    return grid;
}

inline void setClientWidth(jk::grid::TBaseGrid &grid, int width)
{
    const int frame = grid.width() - grid.viewport()->width();
    grid.resize(width + frame, grid.height());
}

// The two columns of the patch properties dialog: "Property" and an
// expanding "Value" column of width text 248.
inline void makePropertyColumns(jk::grid::TadStringGrid &grid)
{
    grid.SetColCount(2);
    grid.SetFixedCols(0);
    grid.Columns()->Items(0)->SetEllipsis(true);
    grid.Columns()->Items(0)->Title()->SetCaption("Property");
    grid.Columns()->Items(1)->SetEllipsis(true);
    grid.Columns()->Items(1)->SetAutoExpand(true);
    grid.Columns()->Items(1)->SetWidth("248");
    grid.Columns()->Items(1)->Title()->SetCaption("Value");
}

} // namespace gridtest

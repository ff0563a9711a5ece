#pragma once
// Title clicks and the marking of user-sized columns. Titles with
// AllowClick behave like buttons; a press that starts column sizing marks
// the column left of the border as sized by the user.

#include "patchmgr/grid/grid_types.h"

class QPainter;

namespace jk::grid {

class TadStringGrid;

struct TitleMouseAnswer {
    int sizingColumn = -1;
    int pressedColumn = -1;
};

TitleMouseAnswer TitleMouseDown(TMouseButton button, TShiftState shift, int x, int y, TadStringGrid &grid,
                                TGridState state);
void TitleMouseUp(TMouseButton button, TShiftState shift, int x, int y, TadStringGrid &grid, int pressedColumn);

// The pressed look of a title: a sunken button face with the caption moved
// one pixel right and down.
void DrawPressedTitle(QPainter &canvas, const TadStringGrid &grid, int col);

} // namespace jk::grid

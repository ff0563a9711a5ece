/*
 * Works out what a mouse press on the grid means and paints the pressed title. TitleMouseDown
 * reports the column being sized or pressed, and TitleMouseUp needs that pressed column again to
 * tell a click from a release elsewhere.
 */
#include "patchmgr/grid/title_mouse.h"

#include "patchmgr/grid/cell_layout.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/grid/text_measure.h"

#include <QMenu>
#include <QPainter>
#include <qdrawutil.h>

namespace jk::grid {

TitleMouseAnswer TitleMouseDown(TMouseButton button, TShiftState, int x, int y, TadStringGrid &grid, TGridState state)
{
    TitleMouseAnswer answer;
    if (button == mbMiddle)
        return answer;
    const QPoint cell = grid.MouseCoord(x, y);
    int col = cell.x();
    int row = cell.y();
    const bool sizing = state == TGridState::gsColSizing;
    // A sizing press with no column under it counts for the last column; row 0 lets it pass the
    // check below.
    if (sizing && col == -1) {
        col = grid.ColCount() - 1;
        row = 0;
    }
    if (row == -1 || col == -1)
        return answer;
    if (sizing) {
        // A border belongs to the column on its left.
        const QRect r = grid.CellRect(col, row);
        // The press may land on either side of the border. With a column from 100 to 180, x = 102
        // lies left of the middle at 140 and means the column before; x = 178 means this one.
        // Column 0 has none before it.
        if (col > 0 && r.left() + r.width() / 2 > x)
            --col;
        grid.Columns()->Items(col)->MarkUserSized();
        answer.sizingColumn = col;
        return answer;
    }
    if (grid.FixedRows() > 0 && row == 0 && grid.Columns()->Items(col)->Title()->AllowClick()) {
        // Recorded for the right button too, because its release opens the popup menu; only the
        // left button gets the pressed look.
        answer.pressedColumn = col;
        if (button != mbLeft)
            return answer;
        grid.PaintPressedTitle(col);
    }
    return answer;
}

void TitleMouseUp(TMouseButton button, TShiftState shift, int x, int y, TadStringGrid &grid, int pressedColumn)
{
    if (pressedColumn == -1 || button == mbMiddle)
        return;
    const QPoint cell = grid.MouseCoord(x, y);
    // Dragging off the title before letting go cancels the click.
    if (cell.x() != pressedColumn || cell.y() != 0)
        return;
    if (grid.OnTitleClick)
        grid.OnTitleClick(&grid, button, shift, cell.x());
    // The menu is looked up after the click handler has run, so a handler can set the menu for
    // this very click.
    if (button == mbRight && grid.TitlePopup())
        grid.TitlePopup()->popup(grid.viewport()->mapToGlobal(QPoint(x, y)));
}

void DrawPressedTitle(QPainter &canvas, const TadStringGrid &grid, int col)
{
    const QRect r = grid.CellRect(col, 0);
    if (r.isEmpty())
        return;
    const QPalette &palette = grid.palette();
    const QBrush face(clBtnFace.resolve(palette));
    qDrawShadePanel(&canvas, r, palette, true, 1, &face);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const TadColumnTitle *title = grid.Columns()->Items(col)->Title();
    const TFont &font = title->Font();
    const FontMeasure measure(font.font(), canvas.device());
    const QString caption = title->Caption();
    const int width = measure.TextWidth(caption);
    const int height = measure.TextHeight(caption);
    // The right edge is passed as x plus width, because QRect::right() is one pixel less.
    const int x = AlignX(title->Alignment(), r.left(), r.x() + r.width(), 2, width);
    const int y = AlignY(title->Alignment(), r.top(), r.y() + r.height(), 2, height);
    canvas.save();
    // Intersecting keeps the caption off the one-pixel bevel and still respects a clip already set
    // on the canvas.
    canvas.setClipRect(inner, Qt::IntersectClip);
    canvas.setFont(font.font());
    canvas.setPen(font.Color().resolve(palette));
    canvas.drawText(QRect(x + 1, y + 1, width + 1, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    canvas.restore();
}

} // namespace jk::grid

// The base grid's painting: fills, grid lines, the fixed cells' raised look,
// the focus frame, and the sizing line while a column border is dragged.

#include "patchmgr/grid/base_grid.h"

#include "platform/finally.h"

#include <QPaintEvent>
#include <QPainter>

namespace jk::grid {

// The text starts 2 pixels in from the left edge. The handler runs after it and so draws on top;
// outside a paint canvas_ is null and only the handler is called.
void TBaseGrid::DrawCell(int col, int row, const QRect &rect, TGridDrawState state)
{
    if (canvas_)
        canvas_->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Cells(col, row));
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

void TBaseGrid::paintCellFrame(QPainter &p, int col, int row, const QRect &rect, TGridDrawState state)
{
    const QPalette &pal = palette();
    const int vline = cols_.lineAfter(col);
    const int hline = rows_.lineAfter(row);
    const QColor lineColor = state.testFlag(gdFixed) ? QColor(Qt::black) : clSilver.resolve(pal);
    // The cell rectangle excludes its lines. QRect::right() is the last pixel inside, so a cell at
    // x 0 with width 64 gets its line at x 64. Both strips are lengthened by the other's thickness
    // to fill the corner.
    if (vline > 0)
        p.fillRect(QRect(rect.right() + 1, rect.top(), vline, rect.height() + hline), lineColor);
    if (hline > 0)
        p.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width() + vline, hline), lineColor);
    if (state.testFlag(gdFixed) && options_.testFlag(goFixedVertLine) && options_.testFlag(goFixedHorzLine)) {
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(rect.topLeft(), rect.topRight());
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        p.drawLine(rect.topRight(), rect.bottomRight());
    }
    if (state.testFlag(gdFocused) && !options_.testFlag(goRowSelect)) {
        QPen pen(clHighlightText.resolve(pal));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so it is shrunk to stay inside the cell.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TBaseGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    canvas_ = &p;
    // Declared after the painter and therefore run before the painter is destroyed, so canvas_
    // does not outlive it.
    Finally release([this] { canvas_ = nullptr; });
    const QPalette &pal = palette();
    p.fillRect(viewport()->rect(), color_.resolve(pal));
    const QRect clip = event->rect();
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (int row = 0; row < rows_.count; ++row) {
        const int y = rows_.start(row);
        // Skips instead of stopping, because scrolled-out rows lie between the fixed rows and the
        // first visible one.
        if (y < 0)
            continue;
        if (y >= height)
            break;
        for (int col = 0; col < cols_.count; ++col) {
            const int x = cols_.start(col);
            if (x < 0)
                continue;
            if (x >= width)
                break;
            const QRect rect(x, y, cols_.extents[col], rows_.extents[row]);
            if (!clip.intersects(rect.adjusted(0, 0, cols_.lineAfter(col), rows_.lineAfter(row))))
                continue;
            const TGridDrawState state = drawState(col, row);
            TColor fill = state.testFlag(gdFixed) ? fixedColor_ : color_;
            // The focused cell keeps its normal fill and gets a dotted frame instead, unless whole
            // rows are selected. A selected cell in a grid without focus is highlighted.
            if (state.testFlag(gdSelected) && (!state.testFlag(gdFocused) || options_.testFlag(goRowSelect)))
                fill = clHighlight;
            p.fillRect(rect, fill.resolve(pal));
            // Font and pen changes made by DrawCell or its handler end at restore and do not leak
            // into the frame or the next cell.
            p.save();
            p.setFont(font());
            p.setPen(fontColor_.resolve(pal));
            DrawCell(col, row, rect, state);
            p.restore();
            paintCellFrame(p, col, row, rect, state);
        }
    }
    if (state_ == TGridState::gsColSizing && sizingPos_ >= 0)
        p.fillRect(QRect(sizingPos_, 0, 1, height), Qt::black);
    // canvas_ is still set here, and the cells and sizing line are already down, so overrides draw
    // over them.
    AfterPaint(p);
}

} // namespace jk::grid

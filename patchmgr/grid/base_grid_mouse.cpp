// The base grid's mouse handling: focus on a press, selecting by dragging
// over the cells, and sizing a column by dragging its border in the fixed rows.

#include "patchmgr/grid/base_grid.h"

#include <QMouseEvent>

namespace jk::grid {

namespace {

// Pixels on either side of a column border that grab it for sizing.
constexpr int SizingZone = 3;

TMouseButton mouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

} // namespace

// Finds the column whose right border lies under the point, or gives -1. A column at 0 that is 64
// wide with a 1 pixel line is grabbed from x 61 to 67, and where two zones overlap the lower
// column wins.
int TBaseGrid::sizingBorderAt(int x, int y) const
{
    if (!options_.testFlag(goColSizing) || y < 0 || y >= rows_.fixedSpan())
        return -1;
    for (int c = 0; c < cols_.count; ++c) {
        const int left = cols_.start(c);
        // A negative start marks a column scrolled out of view, which has no border to grab.
        if (left < 0)
            continue;
        const int border = left + cols_.extents[c];
        if (x >= border - SizingZone && x < border + cols_.lineAfter(c) + SizingZone)
            return c;
    }
    return -1;
}

void TBaseGrid::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    // The in-place editor's focus counts as the grid's own, so a press does not take it away here.
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    if (button != mbLeft)
        return;
    const int border = sizingBorderAt(x, y);
    if (border >= 0) {
        hideEditor();
        state_ = TGridState::gsColSizing;
        sizingIndex_ = border;
        // The offset keeps the border from jumping to the pointer. With a border at 64 and a press
        // at 62 it is 2, so a release at 80 puts the border at 82.
        sizingOffset_ = cols_.start(border) + cols_.extents[border] - x;
        sizingPos_ = x + sizingOffset_;
        return;
    }
    const QPoint cell = MouseCoord(x, y);
    if (cell.x() >= cols_.fixed && cell.y() >= rows_.fixed) {
        state_ = TGridState::gsSelecting;
        FocusCell(cell.x(), cell.y());
    }
}

void TBaseGrid::MouseUp(TMouseButton, TShiftState, int x, int)
{
    if (state_ == TGridState::gsColSizing) {
        state_ = TGridState::gsNormal;
        // The index is copied because the drag fields are cleared before SetColWidths runs, so
        // code called from there finds the drag over.
        const int index = sizingIndex_;
        sizingIndex_ = -1;
        sizingPos_ = -1;
        InvalidateGrid();
        // The column may have gone or scrolled away during the drag, and the new width is then
        // dropped. Dragging left past the column's start leaves it 1 pixel wide.
        if (index >= 0 && index < cols_.count && cols_.start(index) >= 0)
            SetColWidths(index, qMax(1, x + sizingOffset_ - cols_.start(index)));
        return;
    }
    state_ = TGridState::gsNormal;
}

void TBaseGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    MouseDown(mouseButton(event->button()), event->modifiers(), pos.x(), pos.y());
}

void TBaseGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    MouseUp(mouseButton(event->button()), event->modifiers(), pos.x(), pos.y());
}

void TBaseGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (state_ == TGridState::gsColSizing) {
        // Only the sizing line follows the pointer; the width changes in MouseUp.
        sizingPos_ = pos.x() + sizingOffset_;
        InvalidateGrid();
        return;
    }
    if (state_ == TGridState::gsSelecting && event->buttons().testFlag(Qt::LeftButton)) {
        const QPoint cell = MouseCoord(pos.x(), pos.y());
        if (cell.x() >= cols_.fixed && cell.y() >= rows_.fixed)
            FocusCell(cell.x(), cell.y());
        return;
    }
    const bool onBorder = sizingBorderAt(pos.x(), pos.y()) >= 0;
    viewport()->setCursor(onBorder ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TBaseGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    InvalidateGrid();
}

void TBaseGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateGrid();
}

} // namespace jk::grid

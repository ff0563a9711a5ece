#include "patchmgr/grid/base_grid.h"

#include "platform/errors.h"
#include "platform/finally.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace jk::grid {

namespace {

constexpr int SizingZone = 3;

quint64 cellKey(int col, int row)
{
    return quint64(quint32(col)) << 32 | quint32(row);
}

[[noreturn]] void indexOutOfRange()
{
    throw Error(QStringLiteral("Grid index out of range"));
}

TMouseButton mouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

} // namespace

TBaseGrid::TBaseGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

TBaseGrid::~TBaseGrid() = default;

// ---- counts ----

void TBaseGrid::resizeAxis(GridAxis &axis, int value)
{
    if (!axis.resize(value))
        return;
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::setColCountRaw(int value) { resizeAxis(cols_, value); }

void TBaseGrid::SetRowCount(int value) { resizeAxis(rows_, value); }

void TBaseGrid::setFixedOf(GridAxis &axis, int value, const char *tooMany)
{
    if (value < 0)
        indexOutOfRange();
    if (value >= axis.count)
        throw Error(QString::fromLatin1(tooMany));
    // A new fixed area puts the current cell on its first scrollable cell.
    axis.setFixed(value);
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetFixedCols(int value)
{
    setFixedOf(cols_, value, "Fixed column count must be less than column count");
}

void TBaseGrid::SetFixedRows(int value)
{
    setFixedOf(rows_, value, "Fixed row count must be less than row count");
}

void TBaseGrid::clampCurrent()
{
    cols_.clamp();
    rows_.clamp();
}

// ---- sizes ----

int TBaseGrid::ColWidths(int index) const { return cols_.extentOf(index); }

int TBaseGrid::RowHeights(int index) const { return rows_.extentOf(index); }

void TBaseGrid::setExtentOf(GridAxis &axis, int index, int value, void (TBaseGrid::*changed)())
{
    if (index < 0 || index >= axis.count)
        indexOutOfRange();
    if (axis.extents[index] == value)
        return;
    axis.extents[index] = value;
    (this->*changed)();
}

void TBaseGrid::SetColWidths(int index, int value) { setExtentOf(cols_, index, value, &TBaseGrid::ColWidthsChanged); }

void TBaseGrid::SetRowHeights(int index, int value)
{
    setExtentOf(rows_, index, value, &TBaseGrid::RowHeightsChanged);
}

void TBaseGrid::resetExtentsOf(GridAxis &axis, int value, void (TBaseGrid::*changed)())
{
    axis.resetExtents(value);
    (this->*changed)();
    InvalidateGrid();
}

void TBaseGrid::setDefaultColWidthRaw(int value) { resetExtentsOf(cols_, value, &TBaseGrid::ColWidthsChanged); }

void TBaseGrid::SetDefaultRowHeight(int value) { resetExtentsOf(rows_, value, &TBaseGrid::RowHeightsChanged); }

void TBaseGrid::SetGridLineWidth(int value)
{
    if (value == gridLineWidth_)
        return;
    gridLineWidth_ = qMax(0, value);
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::ColWidthsChanged()
{
    updateScrollBars();
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::RowHeightsChanged()
{
    updateScrollBars();
    placeEditor();
    InvalidateGrid();
}

// ---- looks ----

void TBaseGrid::SetOptions(TGridOptions value)
{
    if (value == options_)
        return;
    options_ = value;
    if (!options_.testFlag(goEditing))
        SetEditorMode(false);
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetColor(TColor value) { setAndRepaint(color_, value); }

void TBaseGrid::SetFixedColor(TColor value) { setAndRepaint(fixedColor_, value); }

void TBaseGrid::SetDefaultDrawing(bool value)
{
    defaultDrawing_ = value;
    InvalidateGrid();
}

void TBaseGrid::SetFont(const TFont &value)
{
    fontColor_ = value.Color();
    parentFont_ = false;
    settingOwnFont_ = true;
    Finally reset([this] { settingOwnFont_ = false; });
    if (font() == value.font()) {
        // Qt sends no change for an equal font; the grid still re-reads it.
        FontChanged();
        InvalidateGrid();
        return;
    }
    setFont(value.font());
}

void TBaseGrid::SetParentFont(bool value)
{
    if (value == parentFont_)
        return;
    parentFont_ = value;
    if (value)
        setFont(QFont()); // inherit everything again; arrives as a parent font change
}

void TBaseGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    const bool fromParent = !settingOwnFont_ && parentFont_;
    FontChanged();
    if (fromParent)
        ParentFontChanged();
    InvalidateGrid();
}

// ---- cells ----

QString TBaseGrid::Cells(int col, int row) const
{
    return cells_.value(cellKey(col, row));
}

void TBaseGrid::SetCells(int col, int row, const QString &text)
{
    if (col < 0 || row < 0)
        indexOutOfRange();
    const quint64 key = cellKey(col, row);
    if (text.isEmpty())
        cells_.remove(key);
    else
        cells_.insert(key, text);
    StoredCellChanged(col, row);
}

// ---- geometry ----

QRect TBaseGrid::CellRect(int col, int row) const
{
    const int x = cols_.start(col);
    const int y = rows_.start(row);
    if (x < 0 || y < 0)
        return QRect();
    return QRect(x, y, cols_.extents[col], rows_.extents[row]);
}

QPoint TBaseGrid::MouseCoord(int x, int y) const
{
    return QPoint(cols_.at(x), rows_.at(y));
}

int TBaseGrid::ClientWidth() const
{
    return viewport()->width();
}

int TBaseGrid::ClientHeight() const
{
    return viewport()->height();
}

void TBaseGrid::InvalidateCell(int col, int row)
{
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, cols_.lineAfter(col), rows_.lineAfter(row)));
}

void TBaseGrid::InvalidateCol(int col)
{
    const int x = cols_.start(col);
    if (x >= 0)
        viewport()->update(QRect(x, 0, cols_.extents[col] + cols_.lineAfter(col), ClientHeight()));
}

void TBaseGrid::InvalidateRow(int row)
{
    const int y = rows_.start(row);
    if (y >= 0)
        viewport()->update(QRect(0, y, ClientWidth(), rows_.extents[row] + rows_.lineAfter(row)));
}

void TBaseGrid::InvalidateGrid()
{
    viewport()->update();
}

// ---- states ----

void TBaseGrid::EndLoading()
{
    loading_ = false;
    Loaded();
}

void TBaseGrid::Loaded()
{
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetDesigning(bool value)
{
    designing_ = value;
    InvalidateGrid();
}

bool TBaseGrid::WindowExists() const
{
    return testAttribute(Qt::WA_WState_Created);
}

void TBaseGrid::setVisible(bool visible)
{
    if (visible && !WindowExists())
        CreateWnd();
    QAbstractScrollArea::setVisible(visible);
}

void TBaseGrid::CreateWnd()
{
    create();
}

// ---- scrolling ----

void TBaseGrid::updateScrollBars()
{
    if (syncingScrollBars_)
        return;
    syncingScrollBars_ = true;
    const int maxLeft = cols_.lastFirst(ClientWidth() - cols_.fixedSpan());
    const int maxTop = rows_.lastFirst(ClientHeight() - rows_.fixedSpan());
    cols_.first = qBound(cols_.fixed, cols_.first, qMax(cols_.fixed, maxLeft));
    rows_.first = qBound(rows_.fixed, rows_.first, qMax(rows_.fixed, maxTop));
    horizontalScrollBar()->setRange(0, qMax(0, maxLeft - cols_.fixed));
    verticalScrollBar()->setRange(0, qMax(0, maxTop - rows_.fixed));
    horizontalScrollBar()->setValue(cols_.first - cols_.fixed);
    verticalScrollBar()->setValue(rows_.first - rows_.fixed);
    syncingScrollBars_ = false;
}

void TBaseGrid::scrollContentsBy(int, int)
{
    if (syncingScrollBars_)
        return;
    cols_.first = qMin(cols_.count - 1, cols_.fixed + horizontalScrollBar()->value());
    rows_.first = qMin(rows_.count - 1, rows_.fixed + verticalScrollBar()->value());
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::setFirstOf(GridAxis &axis, int value)
{
    axis.first = qBound(axis.fixed, value, axis.count - 1);
    updateScrollBars();
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::SetLeftCol(int value) { setFirstOf(cols_, value); }

void TBaseGrid::SetTopRow(int value) { setFirstOf(rows_, value); }

void TBaseGrid::scrollIntoView(int col, int row)
{
    const int left = cols_.firstShowing(col, ClientWidth());
    if (left != cols_.first)
        SetLeftCol(left);
    const int top = rows_.firstShowing(row, ClientHeight());
    if (top != rows_.first)
        SetTopRow(top);
}

bool TBaseGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        ClientResized();
        return false;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TBaseGrid::ClientResized()
{
    updateScrollBars();
    placeEditor();
}

// ---- selection ----

bool TBaseGrid::SelectCell(int col, int row)
{
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

bool TBaseGrid::FocusCell(int col, int row)
{
    col = qBound(cols_.fixed, col, cols_.count - 1);
    row = qBound(rows_.fixed, row, rows_.count - 1);
    if (col == cols_.current && row == rows_.current)
        return false;
    if (!SelectCell(col, row))
        return false;
    hideEditor();
    InvalidateRow(rows_.current);
    cols_.current = col;
    rows_.current = row;
    scrollIntoView(col, row);
    InvalidateRow(rows_.current);
    return true;
}

void TBaseGrid::moveBy(int dCol, int dRow)
{
    FocusCell(cols_.current + dCol, rows_.current + dRow);
}

TGridDrawState TBaseGrid::drawState(int col, int row) const
{
    TGridDrawState state;
    if (col < cols_.fixed || row < rows_.fixed)
        return TGridDrawState(gdFixed);
    const bool inSelection = row == rows_.current && (col == cols_.current || options_.testFlag(goRowSelect));
    if (inSelection)
        state |= gdSelected;
    if (col == cols_.current && row == rows_.current && hasFocus())
        state |= gdFocused;
    return state;
}

void TBaseGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    int page = 1;
    for (int r = rows_.first, y = rows_.fixedSpan(); r < rows_.count && y < ClientHeight(); ++r, ++page)
        y += rows_.span(r);
    switch (event->key()) {
    case Qt::Key_Up: moveBy(0, -1); return;
    case Qt::Key_Down: moveBy(0, 1); return;
    case Qt::Key_Left: moveBy(-1, 0); return;
    case Qt::Key_Right: moveBy(1, 0); return;
    case Qt::Key_PageUp: moveBy(0, -qMax(1, page - 2)); return;
    case Qt::Key_PageDown: moveBy(0, qMax(1, page - 2)); return;
    case Qt::Key_Home: FocusCell(cols_.fixed, ctrl ? rows_.fixed : rows_.current); return;
    case Qt::Key_End: FocusCell(cols_.count - 1, ctrl ? rows_.count - 1 : rows_.current); return;
    case Qt::Key_F2: SetEditorMode(true); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: SetEditorMode(!editorMode_); return;
    default: break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && options_.testFlag(goEditing) && !ctrl) {
        editorMode_ = true;
        showEditor(&typed);
        if (!editorOpen())
            editorMode_ = false;
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- editor ----

bool TBaseGrid::CanEditShow() const
{
    return options_.testFlag(goEditing) && !options_.testFlag(goRowSelect) && !designing_ &&
           WindowExists() && editorMode_;
}

QString TBaseGrid::GetEditText(int col, int row)
{
    QString value = Cells(col, row);
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TBaseGrid::SetEditText(int col, int row, const QString &value)
{
    if (value != Cells(col, row))
        SetCells(col, row, value);
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

QString TBaseGrid::GetEditMask(int col, int row)
{
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, col, row, value);
    return value;
}

void TBaseGrid::SetEditorMode(bool value)
{
    if (value && !options_.testFlag(goEditing))
        return;
    editorMode_ = value;
    if (value) {
        showEditor(nullptr);
        if (!editorOpen())
            editorMode_ = false;
    } else {
        hideEditor();
    }
}

bool TBaseGrid::editorOpen() const
{
    return editor_ && editor_->IsOpen();
}

void TBaseGrid::showEditor(const QString *typed)
{
    if (!CanEditShow())
        return;
    if (!editor_) {
        editor_ = new TInplaceEdit(viewport());
        editor_->OnEdited = [this](const QString &text) { SetEditText(cols_.current, rows_.current, text); };
        editor_->OnDone = [this] { hideEditor(); };
        editor_->OnMove = [this](int rows) {
            hideEditor();
            moveBy(0, rows);
        };
    }
    const int col = cols_.current;
    const int row = rows_.current;
    editor_->Open(CellRect(col, row), GetEditText(col, row), GetEditMask(col, row), typed);
}

void TBaseGrid::hideEditor()
{
    editorMode_ = false;
    if (editor_)
        editor_->Close(this);
}

void TBaseGrid::placeEditor()
{
    if (editor_)
        editor_->Place(CellRect(cols_.current, rows_.current));
}

// ---- mouse ----

int TBaseGrid::sizingBorderAt(int x, int y) const
{
    if (!options_.testFlag(goColSizing) || y < 0 || y >= rows_.fixedSpan())
        return -1;
    for (int c = 0; c < cols_.count; ++c) {
        const int left = cols_.start(c);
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
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    if (button != mbLeft)
        return;
    const int border = sizingBorderAt(x, y);
    if (border >= 0) {
        hideEditor();
        state_ = TGridState::gsColSizing;
        sizingIndex_ = border;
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
        const int index = sizingIndex_;
        sizingIndex_ = -1;
        sizingPos_ = -1;
        InvalidateGrid();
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

// ---- painting ----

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
    if (vline > 0)
        p.fillRect(QRect(rect.right() + 1, rect.top(), vline, rect.height() + hline), lineColor);
    if (hline > 0)
        p.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width() + vline, hline), lineColor);
    if (!defaultDrawing_)
        return;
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
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TBaseGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    canvas_ = &p;
    Finally release([this] { canvas_ = nullptr; });
    const QPalette &pal = palette();
    p.fillRect(viewport()->rect(), color_.resolve(pal));
    const QRect clip = event->rect();
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (int row = 0; row < rows_.count; ++row) {
        const int y = rows_.start(row);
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
            if (defaultDrawing_) {
                TColor fill = state.testFlag(gdFixed) ? fixedColor_ : color_;
                if (state.testFlag(gdSelected) &&
                    (!state.testFlag(gdFocused) || options_.testFlag(goRowSelect)))
                    fill = clHighlight;
                p.fillRect(rect, fill.resolve(pal));
            }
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
    AfterPaint(p);
}

} // namespace jk::grid

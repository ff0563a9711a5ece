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
    colWidths_.fill(defaultColWidth_, colCount_);
    rowHeights_.fill(defaultRowHeight_, rowCount_);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

TBaseGrid::~TBaseGrid() = default;

// ---- counts ----

void TBaseGrid::setColCountRaw(int value)
{
    value = qMax(1, value);
    if (value == colCount_)
        return;
    if (fixedCols_ >= value)
        fixedCols_ = value - 1;
    colCount_ = value;
    colWidths_.resize(value, defaultColWidth_);
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetRowCount(int value)
{
    value = qMax(1, value);
    if (value == rowCount_)
        return;
    if (fixedRows_ >= value)
        fixedRows_ = value - 1;
    rowCount_ = value;
    rowHeights_.resize(value, defaultRowHeight_);
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetFixedCols(int value)
{
    if (value < 0)
        indexOutOfRange();
    if (value >= colCount_)
        throw Error(QStringLiteral("Fixed column count must be less than column count"));
    // A new fixed area puts the current cell on its first scrollable column.
    fixedCols_ = value;
    col_ = leftCol_ = value;
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetFixedRows(int value)
{
    if (value < 0)
        indexOutOfRange();
    if (value >= rowCount_)
        throw Error(QStringLiteral("Fixed row count must be less than row count"));
    fixedRows_ = value;
    row_ = topRow_ = value;
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::clampCurrent()
{
    col_ = qBound(fixedCols_, col_, colCount_ - 1);
    row_ = qBound(fixedRows_, row_, rowCount_ - 1);
    leftCol_ = qBound(fixedCols_, leftCol_, colCount_ - 1);
    topRow_ = qBound(fixedRows_, topRow_, rowCount_ - 1);
}

// ---- sizes ----

int TBaseGrid::ColWidths(int index) const
{
    if (index < 0 || index >= colCount_)
        return defaultColWidth_;
    return colWidths_[index];
}

void TBaseGrid::SetColWidths(int index, int value)
{
    if (index < 0 || index >= colCount_)
        indexOutOfRange();
    if (colWidths_[index] == value)
        return;
    colWidths_[index] = value;
    ColWidthsChanged();
}

int TBaseGrid::RowHeights(int index) const
{
    if (index < 0 || index >= rowCount_)
        return defaultRowHeight_;
    return rowHeights_[index];
}

void TBaseGrid::SetRowHeights(int index, int value)
{
    if (index < 0 || index >= rowCount_)
        indexOutOfRange();
    if (rowHeights_[index] == value)
        return;
    rowHeights_[index] = value;
    RowHeightsChanged();
}

void TBaseGrid::setDefaultColWidthRaw(int value)
{
    defaultColWidth_ = value;
    colWidths_.fill(value, colCount_);
    ColWidthsChanged();
    InvalidateGrid();
}

void TBaseGrid::SetDefaultRowHeight(int value)
{
    defaultRowHeight_ = value;
    rowHeights_.fill(value, rowCount_);
    RowHeightsChanged();
    InvalidateGrid();
}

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

int TBaseGrid::colLine(int col) const
{
    const GridOption option = col < fixedCols_ ? goFixedVertLine : goVertLine;
    return options_.testFlag(option) ? gridLineWidth_ : 0;
}

int TBaseGrid::rowLine(int row) const
{
    const GridOption option = row < fixedRows_ ? goFixedHorzLine : goHorzLine;
    return options_.testFlag(option) ? gridLineWidth_ : 0;
}

int TBaseGrid::colLeft(int col) const
{
    if (col < 0 || col >= colCount_ || (col >= fixedCols_ && col < leftCol_))
        return -1;
    int x = 0;
    const int first = col < fixedCols_ ? 0 : leftCol_;
    for (int i = 0; i < fixedCols_ && i < col; ++i)
        x += colWidths_[i] + colLine(i);
    for (int i = qMax(first, fixedCols_); i < col; ++i)
        x += colWidths_[i] + colLine(i);
    return x;
}

int TBaseGrid::rowTop(int row) const
{
    if (row < 0 || row >= rowCount_ || (row >= fixedRows_ && row < topRow_))
        return -1;
    int y = 0;
    const int first = row < fixedRows_ ? 0 : topRow_;
    for (int i = 0; i < fixedRows_ && i < row; ++i)
        y += rowHeights_[i] + rowLine(i);
    for (int i = qMax(first, fixedRows_); i < row; ++i)
        y += rowHeights_[i] + rowLine(i);
    return y;
}

int TBaseGrid::fixedWidth() const
{
    int x = 0;
    for (int i = 0; i < fixedCols_; ++i)
        x += colWidths_[i] + colLine(i);
    return x;
}

int TBaseGrid::fixedHeight() const
{
    int y = 0;
    for (int i = 0; i < fixedRows_; ++i)
        y += rowHeights_[i] + rowLine(i);
    return y;
}

QRect TBaseGrid::CellRect(int col, int row) const
{
    const int x = colLeft(col);
    const int y = rowTop(row);
    if (x < 0 || y < 0)
        return QRect();
    return QRect(x, y, colWidths_[col], rowHeights_[row]);
}

QPoint TBaseGrid::MouseCoord(int x, int y) const
{
    auto find = [](int pos, int count, int fixed, int first, auto extent) {
        if (pos < 0)
            return -1;
        int edge = 0;
        for (int i = 0; i < count; ++i) {
            if (i >= fixed && i < first)
                continue;
            edge += extent(i);
            if (pos < edge)
                return i;
        }
        return -1;
    };
    const int col = find(x, colCount_, fixedCols_, leftCol_, [this](int i) { return colWidths_[i] + colLine(i); });
    const int row = find(y, rowCount_, fixedRows_, topRow_, [this](int i) { return rowHeights_[i] + rowLine(i); });
    return QPoint(col, row);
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
        viewport()->update(r.adjusted(0, 0, colLine(col), rowLine(row)));
}

void TBaseGrid::InvalidateCol(int col)
{
    const int x = colLeft(col);
    if (x >= 0)
        viewport()->update(QRect(x, 0, colWidths_[col] + colLine(col), ClientHeight()));
}

void TBaseGrid::InvalidateRow(int row)
{
    const int y = rowTop(row);
    if (y >= 0)
        viewport()->update(QRect(0, y, ClientWidth(), rowHeights_[row] + rowLine(row)));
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
    auto lastFirst = [](int count, int fixed, int space, auto extent) {
        int used = 0;
        int first = count;
        while (first > fixed && used + extent(first - 1) <= space) {
            used += extent(first - 1);
            --first;
        }
        return qMin(qMax(first, fixed), count - 1);
    };
    const int maxLeft = lastFirst(colCount_, fixedCols_, ClientWidth() - fixedWidth(),
                                  [this](int i) { return colWidths_[i] + colLine(i); });
    const int maxTop = lastFirst(rowCount_, fixedRows_, ClientHeight() - fixedHeight(),
                                 [this](int i) { return rowHeights_[i] + rowLine(i); });
    leftCol_ = qBound(fixedCols_, leftCol_, qMax(fixedCols_, maxLeft));
    topRow_ = qBound(fixedRows_, topRow_, qMax(fixedRows_, maxTop));
    horizontalScrollBar()->setRange(0, qMax(0, maxLeft - fixedCols_));
    verticalScrollBar()->setRange(0, qMax(0, maxTop - fixedRows_));
    horizontalScrollBar()->setValue(leftCol_ - fixedCols_);
    verticalScrollBar()->setValue(topRow_ - fixedRows_);
    syncingScrollBars_ = false;
}

void TBaseGrid::scrollContentsBy(int, int)
{
    if (syncingScrollBars_)
        return;
    leftCol_ = qMin(colCount_ - 1, fixedCols_ + horizontalScrollBar()->value());
    topRow_ = qMin(rowCount_ - 1, fixedRows_ + verticalScrollBar()->value());
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::SetLeftCol(int value)
{
    leftCol_ = qBound(fixedCols_, value, colCount_ - 1);
    updateScrollBars();
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::SetTopRow(int value)
{
    topRow_ = qBound(fixedRows_, value, rowCount_ - 1);
    updateScrollBars();
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::scrollIntoView(int col, int row)
{
    if (col >= fixedCols_ && col < leftCol_)
        SetLeftCol(col);
    else if (col >= fixedCols_) {
        while (leftCol_ < col && colLeft(col) + colWidths_[col] > ClientWidth())
            SetLeftCol(leftCol_ + 1);
    }
    if (row >= fixedRows_ && row < topRow_)
        SetTopRow(row);
    else if (row >= fixedRows_) {
        while (topRow_ < row && rowTop(row) + rowHeights_[row] > ClientHeight())
            SetTopRow(topRow_ + 1);
    }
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
    col = qBound(fixedCols_, col, colCount_ - 1);
    row = qBound(fixedRows_, row, rowCount_ - 1);
    if (col == col_ && row == row_)
        return false;
    if (!SelectCell(col, row))
        return false;
    hideEditor();
    InvalidateRow(row_);
    col_ = col;
    row_ = row;
    scrollIntoView(col, row);
    InvalidateRow(row_);
    return true;
}

void TBaseGrid::moveBy(int dCol, int dRow)
{
    FocusCell(col_ + dCol, row_ + dRow);
}

TGridDrawState TBaseGrid::drawState(int col, int row) const
{
    TGridDrawState state;
    if (col < fixedCols_ || row < fixedRows_)
        return TGridDrawState(gdFixed);
    const bool inSelection = row == row_ && (col == col_ || options_.testFlag(goRowSelect));
    if (inSelection)
        state |= gdSelected;
    if (col == col_ && row == row_ && hasFocus())
        state |= gdFocused;
    return state;
}

void TBaseGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    int page = 1;
    for (int r = topRow_, y = fixedHeight(); r < rowCount_ && y < ClientHeight(); ++r, ++page)
        y += rowHeights_[r] + rowLine(r);
    switch (event->key()) {
    case Qt::Key_Up: moveBy(0, -1); return;
    case Qt::Key_Down: moveBy(0, 1); return;
    case Qt::Key_Left: moveBy(-1, 0); return;
    case Qt::Key_Right: moveBy(1, 0); return;
    case Qt::Key_PageUp: moveBy(0, -qMax(1, page - 2)); return;
    case Qt::Key_PageDown: moveBy(0, qMax(1, page - 2)); return;
    case Qt::Key_Home: FocusCell(fixedCols_, ctrl ? fixedRows_ : row_); return;
    case Qt::Key_End: FocusCell(colCount_ - 1, ctrl ? rowCount_ - 1 : row_); return;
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
        editor_->OnEdited = [this](const QString &text) { SetEditText(col_, row_, text); };
        editor_->OnDone = [this] { hideEditor(); };
        editor_->OnMove = [this](int rows) {
            hideEditor();
            moveBy(0, rows);
        };
    }
    editor_->Open(CellRect(col_, row_), GetEditText(col_, row_), GetEditMask(col_, row_), typed);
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
        editor_->Place(CellRect(col_, row_));
}

// ---- mouse ----

int TBaseGrid::sizingBorderAt(int x, int y) const
{
    if (!options_.testFlag(goColSizing) || y < 0 || y >= fixedHeight())
        return -1;
    for (int c = 0; c < colCount_; ++c) {
        const int left = colLeft(c);
        if (left < 0)
            continue;
        const int border = left + colWidths_[c];
        if (x >= border - SizingZone && x < border + colLine(c) + SizingZone)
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
        sizingOffset_ = colLeft(border) + colWidths_[border] - x;
        sizingPos_ = x + sizingOffset_;
        return;
    }
    const QPoint cell = MouseCoord(x, y);
    if (cell.x() >= fixedCols_ && cell.y() >= fixedRows_) {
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
        if (index >= 0 && index < colCount_ && colLeft(index) >= 0)
            SetColWidths(index, qMax(1, x + sizingOffset_ - colLeft(index)));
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
        if (cell.x() >= fixedCols_ && cell.y() >= fixedRows_)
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
    const int vline = colLine(col);
    const int hline = rowLine(row);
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
    for (int row = 0; row < rowCount_; ++row) {
        const int y = rowTop(row);
        if (y < 0)
            continue;
        if (y >= height)
            break;
        for (int col = 0; col < colCount_; ++col) {
            const int x = colLeft(col);
            if (x < 0)
                continue;
            if (x >= width)
                break;
            const QRect rect(x, y, colWidths_[col], rowHeights_[row]);
            if (!clip.intersects(rect.adjusted(0, 0, colLine(col), rowLine(row))))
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

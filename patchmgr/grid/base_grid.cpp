/*
 * Keeps the state of a string grid and turns each change into scroll bar, editor and repaint work.
 * Two axis objects, one for columns and one for rows, hold counts, sizes, the first scrolled cell
 * and the current cell, so most setters are thin wrappers around one shared axis routine. A setter
 * changes the axis, then brings current cell and scroll bars back into range, then asks for a
 * repaint. Cell text lives apart from the axes in a hash. Keyboard moves go through FocusCell,
 * which closes the in-place editor before the current cell changes.
 */
#include "patchmgr/grid/base_grid.h"

#include "platform/errors.h"
#include "platform/finally.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace jk::grid {

namespace {

// Packs the column into the high 32 bits and the row into the low 32, so column 2, row 3 gives
// 0x0000000200000003. The inner casts to quint32 stop a negative row from spreading its sign into
// the column half.
quint64 cellKey(int col, int row)
{
    return quint64(quint32(col)) << 32 | quint32(row);
}

[[noreturn]] void indexOutOfRange()
{
    throw Error(QStringLiteral("Grid index out of range"));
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
    // A false answer means there is nothing to update, so the scroll bars and the viewport are
    // left alone.
    if (!axis.resize(value))
        return;
    clampCurrent();
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::setColCountRaw(int value)
{
    resizeAxis(cols_, value);
}

void TBaseGrid::SetRowCount(int value)
{
    resizeAxis(rows_, value);
}

void TBaseGrid::setFixedOf(GridAxis &axis, int value, const char *tooMany)
{
    // Accepts 0 to count - 1, which leaves at least one scrollable cell. The qBound calls in
    // FocusCell and setFirstOf run from fixed to count - 1 and depend on that.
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

int TBaseGrid::ColWidths(int index) const
{
    return cols_.extentOf(index);
}

int TBaseGrid::RowHeights(int index) const
{
    return rows_.extentOf(index);
}

// The hook is a member pointer called on this, so an override of ColWidthsChanged or
// RowHeightsChanged in a derived grid is what runs. An unchanged size returns before the hook.
void TBaseGrid::setExtentOf(GridAxis &axis, int index, int value, void (TBaseGrid::*changed)())
{
    if (index < 0 || index >= axis.count)
        indexOutOfRange();
    if (axis.extents[index] == value)
        return;
    axis.extents[index] = value;
    (this->*changed)();
}

void TBaseGrid::SetColWidths(int index, int value)
{
    setExtentOf(cols_, index, value, &TBaseGrid::ColWidthsChanged);
}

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

void TBaseGrid::setDefaultColWidthRaw(int value)
{
    resetExtentsOf(cols_, value, &TBaseGrid::ColWidthsChanged);
}

void TBaseGrid::SetDefaultRowHeight(int value)
{
    resetExtentsOf(rows_, value, &TBaseGrid::RowHeightsChanged);
}

void TBaseGrid::SetGridLineWidth(int value)
{
    if (value == gridLineWidth_)
        return;
    // Negative widths are stored as 0.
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
    // An editor may not outlive the option that permits it: this closes it and drops editor mode.
    if (!options_.testFlag(goEditing))
        SetEditorMode(false);
    updateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetColor(TColor value)
{
    setAndRepaint(color_, value);
}

void TBaseGrid::SetFixedColor(TColor value)
{
    setAndRepaint(fixedColor_, value);
}

void TBaseGrid::SetFont(const TFont &value)
{
    fontColor_ = value.Color();
    parentFont_ = false;
    // setFont delivers the font change event before it returns, and changeEvent reads this flag to
    // tell the grid's own font from one inherited from the parent. The guard clears it on both
    // ways out.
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
    // Must be set before setFont, because changeEvent runs inside that call and reports a parent
    // font only when this is already true. Switching to false changes the flag alone and leaves
    // the present font in place.
    parentFont_ = value;
    if (value)
        setFont(QFont()); // inherit everything again; arrives as a parent font change
}

void TBaseGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Worked out before FontChanged runs, so an override that touches the font flags cannot alter
    // the answer.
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

// Only negative positions are refused. Text beyond the present counts is stored too, and since
// resizing does not touch the hash, it shows once the grid grows that far. Empty text removes the
// entry, so Cells falls back to its default empty string.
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
    // A negative start marks a cell that is not on show, for example one scrolled under the fixed
    // area; callers get an empty rectangle and test for that.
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
    // The area is widened by the lines after the cell, which CellRect leaves out, so they are
    // redrawn with it.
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
    // Cleared before Loaded, so code reached from there already sees Loading() as false; column
    // notices are dropped while it is true.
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
    // The window is made before the base class shows the widget, so CreateWnd overrides finish
    // their work ahead of the first showing.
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
    // Setting a range or value makes Qt call scrollContentsBy, which would write the half-updated
    // bar positions back into first. While this is set, that call and any nested call here return
    // at once.
    syncingScrollBars_ = true;
    const int maxLeft = cols_.lastFirst(ClientWidth() - cols_.fixedSpan());
    const int maxTop = rows_.lastFirst(ClientHeight() - rows_.fixedSpan());
    // Bars count whole cells from the first scrollable one. With fixed 1, maxLeft 3 and first 5,
    // first becomes 3, the range is 0 to 2 and the value is 2. If maxLeft falls below fixed, first
    // stays at fixed and the range is 0 to 0.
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
    // The reverse of updateScrollBars: the position comes from the bars, not from the pixel
    // deltas, so bar value 2 with one fixed column makes column 3 the first.
    cols_.first = qMin(cols_.count - 1, cols_.fixed + horizontalScrollBar()->value());
    rows_.first = qMin(rows_.count - 1, rows_.fixed + verticalScrollBar()->value());
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::setFirstOf(GridAxis &axis, int value)
{
    // Only a first bound; updateScrollBars may lower the value further so that the last cells fill
    // the view.
    axis.first = qBound(axis.fixed, value, axis.count - 1);
    updateScrollBars();
    placeEditor();
    InvalidateGrid();
}

void TBaseGrid::scrollIntoView(int col, int row)
{
    const int left = cols_.firstShowing(col, ClientWidth());
    if (left != cols_.first)
        setFirstOf(cols_, left);
    const int top = rows_.firstShowing(row, ClientHeight());
    if (top != rows_.first)
        setFirstOf(rows_, top);
}

bool TBaseGrid::viewportEvent(QEvent *event)
{
    // Handled here instead of passing to the base class, so its resizeEvent is not reached.
    // Returning false lets the viewport go on with its own handling.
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
    // Without a handler each cell may be selected; a handler vetoes by clearing the flag.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

bool TBaseGrid::FocusCell(int col, int row)
{
    // Requests outside the scrollable cells are pulled in: with 5 rows and 1 fixed, row 9 becomes
    // 4 and row 0 becomes 1. An arrow key at the edge therefore lands on the current cell and ends
    // below with false.
    col = qBound(cols_.fixed, col, cols_.count - 1);
    row = qBound(rows_.fixed, row, rows_.count - 1);
    if (col == cols_.current && row == rows_.current)
        return false;
    if (!SelectCell(col, row))
        return false;
    // The editor's callback writes to whatever cell is current when it fires, so it is closed
    // before the position changes. The old row is likewise invalidated while rows_.current still
    // names it.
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
    // Fixed cells carry gdFixed alone, even in the current row, so they are not highlighted.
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
    // Starts at 1 and adds one per scrollable row that begins inside the view. With a fixed span
    // of 25, row spans of 25 and a height of 125, four rows count, page ends at 5 and Page Down
    // moves 3, keeping one row of overlap.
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
        // CanEditShow requires this flag, so it is set first and taken back if the editor did not
        // open, as in whole-row selection. The typed character is handed to the editor so the key
        // press is not lost.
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
    return options_.testFlag(goEditing) && !options_.testFlag(goRowSelect) && !designing_ && WindowExists()
           && editorMode_;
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
    // Equal text is not stored again, which spares the StoredCellChanged repaint. The handler is
    // told either way, after storing, so Cells already gives it the new text.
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
        // CanEditShow can still refuse, so the mode is kept only when the editor really opened.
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
        // Owned by the viewport through Qt's parent link and reused for later cells. The callbacks
        // read the current cell when they fire, not when they are made.
        editor_ = new TInplaceEdit(viewport());
        editor_->OnEdited = [this](const QString &text) { SetEditText(cols_.current, rows_.current, text); };
        editor_->OnDone = [this] { hideEditor(); };
        editor_->OnMove = [this](int rows) {
            // Needed although FocusCell also hides the editor: at the last row the move is refused
            // early and the editor would otherwise stay open.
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
    // Dropped before Close, so a callback fired during closing already sees editor mode off.
    editorMode_ = false;
    if (editor_)
        editor_->Close(this);
}

void TBaseGrid::placeEditor()
{
    // When the current cell is scrolled out of view, the editor receives an empty rectangle.
    if (editor_)
        editor_->Place(CellRect(cols_.current, rows_.current));
}

} // namespace jk::grid

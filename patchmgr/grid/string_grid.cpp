#include "patchmgr/grid/string_grid.h"

#include "patchmgr/grid/cell_layout.h"
#include "patchmgr/grid/grid_messages.h"
#include "patchmgr/grid/image_list.h"
#include "patchmgr/grid/text_measure.h"
#include "patchmgr/grid/title_mouse.h"
#include "platform/finally.h"

#include <QMenu>
#include <QPainter>

namespace jk::grid {

std::optional<QList<int>> expandColumnWidths(int avail, const QList<ExpandColumn> &columns)
{
    int total = 0;
    int fixed = 0;
    int count = 0;
    for (const ExpandColumn &column : columns) {
        total += column.width;
        if (column.expanding)
            ++count;
        else
            fixed += column.width;
    }
    // Columns are not squeezed: when their widths already exceed avail there is no answer and the
    // caller changes nothing. The test for count also prevents a division by zero below.
    if (count == 0 || total > avail)
        return std::nullopt;
    // With 100 pixels, a fixed column of 30 and three expanding ones, 70 are shared: 70 / 3 is 23
    // with 1 left over, so the widths become 24, 23 and 23.
    const int share = (avail - fixed) / count;
    int rest = (avail - fixed) % count;
    QList<int> widths;
    for (const ExpandColumn &column : columns) {
        if (!column.expanding)
            continue;
        widths.append(rest > 0 ? share + 1 : share);
        --rest;
    }
    return widths;
}

TadStringGrid::TadStringGrid(QWidget *parent, bool loading) : TBaseGrid(parent)
{
    if (loading)
        BeginLoading();
    titleFont_.OnChange = [this] { TitleFontChanged(); };
    columns_ = std::make_unique<TadColumns>(this);
    layout_ = std::make_unique<TadCellLayout>(this);
    if (loading)
        return;
    for (int i = 0; i < ColCount(); ++i)
        columns_->Add();
    CalcRowHeights();
    LayoutChanged();
}

TadStringGrid::~TadStringGrid()
{
    // The callback captures this and reaches the columns through LayoutChanged, so it is detached
    // before they go.
    titleFont_.OnChange = nullptr;
    columns_.reset();
    layout_.reset();
}

// ---- layout protocol ----

void TadStringGrid::LockLayout()
{
    ++layoutLock_;
}

void TadStringGrid::UnlockLayout()
{
    if (layoutLock_ > 0)
        --layoutLock_;
}

void TadStringGrid::BeginLayout()
{
    LockLayout();
    if (updateCount_ == 0)
        columns_->BeginUpdate();
    ++updateCount_;
}

void TadStringGrid::EndLayout()
{
    if (updateCount_ == 0)
        return;
    // These run in reverse order: close ends the collection's update while updateCount_ is still
    // 1, then release lowers the counters. A GM_LAYOUTCHANGED arriving during EndUpdate is
    // therefore refused by AcquireLayout and starts no second round.
    Finally release([this] {
        --updateCount_;
        UnlockLayout();
    });
    Finally close([this] {
        if (updateCount_ == 1)
            columns_->EndUpdate();
    });
    if (updateCount_ == 1)
        ApplyColumns();
}

bool TadStringGrid::AcquireLayout()
{
    if (layoutLock_ != 0 || updateCount_ != 0)
        return false;
    BeginLayout();
    return true;
}

void TadStringGrid::LayoutChanged()
{
    if (AcquireLayout())
        EndLayout();
}

void TadStringGrid::ApplyColumns()
{
    if (Loading())
        return;
    SyncColumns();
    InvalidateGrid();
}

void TadStringGrid::SyncColumns()
{
    // When called from EndLayout this nests, raising updateCount_ to 2, so the inner EndLayout
    // does not come back to ApplyColumns.
    SetColCount(columns_->Count());
    for (int i = 0; i < ColCount(); ++i) {
        const TadColumn *column = columns_->Items(i);
        if (!column->UserSized())
            SetColWidths(i, column->NaturalWidth());
    }
    AutoSizeColumns();
}

void TadStringGrid::SetColCount(int value)
{
    BeginLayout();
    Finally end([this] { EndLayout(); });
    setColCountRaw(value);
    while (columns_->Count() > value)
        columns_->Delete(columns_->Count() - 1);
    while (columns_->Count() < value)
        columns_->Add();
    // A value below 1 has just emptied the collection; at least one column has to remain.
    if (value < 1 && columns_->Count() < 1)
        columns_->Add();
}

void TadStringGrid::SetDefaultColWidth(int value)
{
    setDefaultColWidthRaw(value);
    SyncColumns();
}

// ---- auto-expand ----

void TadStringGrid::AutoSizeColumns()
{
    if (!WindowExists())
        return;
    LockLayout();
    // Keeps ColWidthsChanged from starting AutoSizeColumns again while ExpandColumns sets widths.
    inAutoExpand_ = true;
    Finally end([this] {
        UnlockLayout();
        inAutoExpand_ = false;
    });
    ExpandColumns();
}

void TadStringGrid::ExpandColumns()
{
    // Room for one line per column comes off first: 400 pixels, 4 columns and lines of 1 leave
    // 396.
    const int avail = ClientWidth() - ColCount() * GridLineWidth();
    QList<ExpandColumn> columns;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TadColumn *column = columns_->Items(i);
        const bool expanding = column->AutoExpand() && !column->UserSized();
        // An expanding column counts with its natural width, so a share it was given earlier does
        // not use up the space.
        columns.append({expanding, expanding ? column->NaturalWidth() : ColWidths(i)});
    }
    const std::optional<QList<int>> widths = expandColumnWidths(avail, columns);
    if (!widths)
        return;
    InvalidateGrid();
    int next = 0;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].expanding)
            SetColWidths(i, widths->at(next++));
}

void TadStringGrid::ColWidthsChanged()
{
    TBaseGrid::ColWidthsChanged();
    if (sizingColumn_ != -1) {
        const int sized = sizingColumn_;
        // Cleared before SetWidth, so that a width change following from it is not stored a second
        // time.
        sizingColumn_ = -1;
        if (Designing() && sized < columns_->Count() && sized < ColCount())
            columns_->Items(sized)->SetWidth(QString::number(ColWidths(sized)));
    }
    if (!inAutoExpand_)
        AutoSizeColumns();
}

void TadStringGrid::ClientResized()
{
    if (layoutLock_ == 0)
        AutoSizeColumns();
    TBaseGrid::ClientResized();
}

void TadStringGrid::CreateWnd()
{
    // A resize during creation finds the layout locked, so ClientResized does not size the columns
    // yet.
    LockLayout();
    Finally unlock([this] { UnlockLayout(); });
    TBaseGrid::CreateWnd();
}

// ---- fonts and row heights ----

void TadStringGrid::FontChanged()
{
    BeginLayout();
    Finally end([this] { EndLayout(); });
    for (int i = 0; i < columns_->Count(); ++i)
        columns_->Items(i)->RefreshDefaultFont();
}

void TadStringGrid::ParentFontChanged()
{
    if (!ParentFont())
        return;
    {
        // Marks the change as coming from the parent font; otherwise TitleFontChanged would turn
        // ParentFont off.
        changingTitleFont_ = true;
        Finally reset([this] { changingTitleFont_ = false; });
        SetTitleFont(Font());
    }
    LayoutChanged();
}

void TadStringGrid::SetTitleFont(const TFont &value)
{
    titleFont_ = value;
    if (FixedRows() > 0)
        LayoutChanged();
}

void TadStringGrid::TitleFontChanged()
{
    if (!changingTitleFont_ && !Loading())
        SetParentFont(false);
    if (FixedRows() > 0)
        LayoutChanged();
}

void TadStringGrid::CalcRowHeights()
{
    // The tallest font of the columns decides. For text 16 high a cell row takes 16 + 3 = 19 and
    // the title 16 + 4 = 20; horizontal lines of 1 make them 20 and 21.
    int cellHeight = 0;
    int titleHeight = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TadColumn *column = columns_->Items(i);
        const FontMeasure cell(column->Font().font(), viewport());
        cellHeight = qMax(cellHeight, cell.TextHeight(QStringLiteral("Wg")) + 3);
        const FontMeasure title(column->Title()->Font().font(), viewport());
        titleHeight = qMax(titleHeight, title.TextHeight(QStringLiteral("Wg")) + 4);
    }
    if (Options().testFlag(goHorzLine)) {
        cellHeight += GridLineWidth();
        titleHeight += GridLineWidth();
    }
    // The default goes first, so that it cannot replace the title height set after it.
    SetDefaultRowHeight(cellHeight);
    if (FixedRows() > 0)
        SetRowHeights(0, titleHeight);
}

// ---- messages ----

bool TadStringGrid::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    // These messages count like direct calls, so each GM_BEGINLAYOUT needs its GM_ENDLAYOUT.
    if (type == gridEventType(GM_BEGINLAYOUT))
        BeginLayout();
    else if (type == gridEventType(GM_ENDLAYOUT))
        EndLayout();
    else if (type == gridEventType(GM_LAYOUTCHANGED))
        LayoutChanged();
    else if (type == gridEventType(GM_CALCROWHEIGHTS))
        CalcRowHeights();
    else if (type == gridEventType(GM_AUTOSIZECOLUMNS))
        AutoSizeColumns();
    else
        return TBaseGrid::event(event);
    return true;
}

// ---- painting properties ----

void TadStringGrid::SetHighlight(TColor value)
{
    setAndRepaint(highlight_, value);
}

void TadStringGrid::SetHighlightText(TColor value)
{
    setAndRepaint(highlightText_, value);
}

void TadStringGrid::SetShowDesignText(bool value)
{
    setAndRepaint(showDesignText_, value);
}

void TadStringGrid::SetImages(TImageList *value)
{
    images_ = value;
    InvalidateGrid();
}

void TadStringGrid::SetTitlePopup(QMenu *value)
{
    titlePopup_ = value;
}

// ---- cells ----

void TadStringGrid::DrawCell(int col, int row, const QRect &rect, TGridDrawState state)
{
    QPainter &canvas = *Canvas();
    if (Loading()) {
        canvas.fillRect(rect, Color().resolve(palette()));
        return;
    }
    const int dataRow = DataRow(row);
    if (columns_->Items(col)->DrawStyle() == dsAutoDraw) {
        QString text;
        GetCellText(col, dataRow, text);
        layout_->PaintCell(canvas, col, dataRow, rect, state, text);
    }
    // The handler runs after the standard drawing and so paints over it; with dsOwnerDraw it
    // paints alone.
    if (OnDrawCell)
        OnDrawCell(this, col, dataRow, rect, state);
}

void TadStringGrid::GetCellText(int col, int row, QString &value)
{
    value.clear();
    if (row == -1) {
        value = columns_->Items(col)->Title()->Caption();
        return;
    }
    if (Designing() && showDesignText_) {
        // Column 0 in data row 2 reads A2.
        value = QChar(65 + col) + QString::number(row);
        return;
    }
    value = Cells(col, row);
    if (OnGetText)
        OnGetText(this, col, row, value);
}

void TadStringGrid::StoredCellChanged(int col, int row)
{
    // The row given is a data row: with a title, data row 0 is grid row 1.
    InvalidateCell(col, FixedRows() > 0 ? row + 1 : row);
}

bool TadStringGrid::SelectCell(int col, int row)
{
    return TBaseGrid::SelectCell(col, DataRow(row));
}

QString TadStringGrid::GetEditMask(int col, int row)
{
    return TBaseGrid::GetEditMask(col, DataRow(row));
}

QString TadStringGrid::GetEditText(int col, int row)
{
    // Reads the stored text without OnGetText, so the editor does not open with a text made for
    // display.
    return Cells(col, DataRow(row));
}

void TadStringGrid::SetEditText(int col, int row, const QString &value)
{
    TBaseGrid::SetEditText(col, DataRow(row), value);
}

bool TadStringGrid::CanEditShow() const
{
    // updateCount_ is tested first because the current index may have no column while a layout is
    // under way.
    return updateCount_ == 0 && TBaseGrid::CanEditShow() && !columns_->Items(Col())->ReadOnly();
}

// ---- mouse ----

void TadStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TBaseGrid::MouseDown(button, shift, x, y);
    // The base class goes first, so State() already reflects this press. The answer replaces both
    // columns, including what an earlier press left.
    const TitleMouseAnswer answer = TitleMouseDown(button, shift, x, y, *this, State());
    sizingColumn_ = answer.sizingColumn;
    pressedColumn_ = answer.pressedColumn;
}

void TadStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TBaseGrid::MouseUp(button, shift, x, y);
    // Runs at the end, after TitleMouseUp has been given the pressed column.
    Finally release([this] { pressedColumn_ = -1; });
    if (button == mbLeft && pressedColumn_ != -1)
        InvalidateCell(pressedColumn_, 0);
    TitleMouseUp(button, shift, x, y, *this, pressedColumn_);
}

void TadStringGrid::PaintPressedTitle(int col)
{
    // repaint draws at once, so AfterPaint sees pressedLook_ during this call, and later paints
    // show the title normally.
    pressedLook_ = col;
    Finally done([this] { pressedLook_ = -1; });
    const QRect r = CellRect(col, 0);
    if (!r.isEmpty())
        viewport()->repaint(r);
}

void TadStringGrid::AfterPaint(QPainter &painter)
{
    if (pressedLook_ >= 0)
        DrawPressedTitle(painter, *this, pressedLook_);
}

} // namespace jk::grid

#pragma once
// The string grid the column-aware grid builds on: cell text storage by
// column and row, fixed rows and columns, per-column widths and per-row
// heights, scrolling, the current cell, keyboard moves, column sizing by
// dragging a border in the fixed rows, and an in-place editor.

#include "patchmgr/grid/grid_axis.h"
#include "patchmgr/grid/grid_types.h"
#include "patchmgr/grid/inplace_editor.h"
#include "patchmgr/grid/tcolor.h"
#include "patchmgr/grid/tfont.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <functional>

class QPainter;

namespace jk::grid {

// What a new grid starts with; a form description leaves these out.
struct GridDefaults {
    static constexpr int ColCount = 5;
    static constexpr int RowCount = 5;
    static constexpr int FixedCols = 1;
    static constexpr int FixedRows = 1;
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 24;
    static constexpr int GridLineWidth = 1;
    static constexpr TGridOptions Options{goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine};
    static constexpr TColor Color = clWindow;
    static constexpr TColor FixedColor = clBtnFace;
};

class TBaseGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TBaseGrid(QWidget *parent = nullptr);
    ~TBaseGrid() override;

    int ColCount() const { return cols_.count; }
    virtual void SetColCount(int value) { setColCountRaw(value); }
    int RowCount() const { return rows_.count; }
    void SetRowCount(int value);
    int FixedCols() const { return cols_.fixed; }
    void SetFixedCols(int value);
    int FixedRows() const { return rows_.fixed; }
    void SetFixedRows(int value);

    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int DefaultColWidth() const { return cols_.defaultExtent; }
    virtual void SetDefaultColWidth(int value) { setDefaultColWidthRaw(value); }
    int DefaultRowHeight() const { return rows_.defaultExtent; }
    void SetDefaultRowHeight(int value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value);

    // The widget's font with the text colour the grid draws in.
    TFont Font() const { return TFont(font(), fontColor_); }
    void SetFont(const TFont &value);
    // On while the grid takes its parent's font, i.e. no font of its own set.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);

    int Col() const { return cols_.current; }
    int Row() const { return rows_.current; }
    void SetRow(int value) { FocusCell(cols_.current, value); }
    // Moves the current cell when SelectCell allows it; answers whether it moved.
    bool FocusCell(int col, int row);

    TGridState State() const { return state_; }
    // The cell under a client point as (column, row); -1 outside the cells.
    QPoint MouseCoord(int x, int y) const;
    // A cell's rectangle without grid lines; empty when scrolled out of view.
    QRect CellRect(int col, int row) const;
    void InvalidateCell(int col, int row);
    void InvalidateCol(int col);
    void InvalidateRow(int row);
    void InvalidateGrid();
    int ClientWidth() const;
    int ClientHeight() const;

    // Loading: set while a form description is read into the grid.
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    void EndLoading();
    // Design state: the grid is shown in a form designer.
    bool Designing() const { return designing_; }
    void SetDesigning(bool value);
    bool WindowExists() const;

    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    TInplaceEdit *InplaceEditor() const { return editor_; }

    // The painter of the paint in progress (null outside painting).
    QPainter *Canvas() const { return canvas_; }

    std::function<void(TBaseGrid *sender, int col, int row, const QRect &rect, TGridDrawState state)> OnDrawCell;
    std::function<void(TBaseGrid *sender, int col, int row, bool &canSelect)> OnSelectCell;
    std::function<void(TBaseGrid *sender, int col, int row, QString &value)> OnGetEditMask;
    std::function<void(TBaseGrid *sender, int col, int row, QString &value)> OnGetEditText;
    std::function<void(TBaseGrid *sender, int col, int row, const QString &value)> OnSetEditText;

    void setVisible(bool visible) override;

protected:
    // Stores a painting property and repaints, unless it is unchanged.
    template <class T>
    void setAndRepaint(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        InvalidateGrid();
    }

    void setColCountRaw(int value);
    void setDefaultColWidthRaw(int value);

    virtual void DrawCell(int col, int row, const QRect &rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual bool CanEditShow() const;
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString &value);
    virtual QString GetEditMask(int col, int row);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Loaded();
    // Window creation: the first showing creates the window.
    virtual void CreateWnd();
    // The client area changed size.
    virtual void ClientResized();
    virtual void FontChanged() {}
    virtual void ParentFontChanged() {}
    // A stored cell text changed; repaints the cell that shows it.
    virtual void StoredCellChanged(int col, int row) { InvalidateCell(col, row); }
    // Runs after all cells are painted, still inside the paint.
    virtual void AfterPaint(QPainter &) {}

    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void resizeAxis(GridAxis &axis, int value);
    void setFixedOf(GridAxis &axis, int value, const char *tooMany);
    void setExtentOf(GridAxis &axis, int index, int value, void (TBaseGrid::*changed)());
    void resetExtentsOf(GridAxis &axis, int value, void (TBaseGrid::*changed)());
    void setFirstOf(GridAxis &axis, int value);
    int sizingBorderAt(int x, int y) const;
    TGridDrawState drawState(int col, int row) const;
    void paintCellFrame(QPainter &p, int col, int row, const QRect &rect, TGridDrawState state);
    void updateScrollBars();
    void scrollIntoView(int col, int row);
    void moveBy(int dCol, int dRow);
    bool editorOpen() const;
    void showEditor(const QString *typed);
    void hideEditor();
    void placeEditor();
    void clampCurrent();

    int gridLineWidth_ = GridDefaults::GridLineWidth;
    TGridOptions options_ = GridDefaults::Options;
    GridAxis cols_{GridDefaults::ColCount,
                   GridDefaults::FixedCols,
                   GridDefaults::DefaultColWidth,
                   goFixedVertLine,
                   goVertLine,
                   options_,
                   gridLineWidth_};
    GridAxis rows_{GridDefaults::RowCount,
                   GridDefaults::FixedRows,
                   GridDefaults::DefaultRowHeight,
                   goFixedHorzLine,
                   goHorzLine,
                   options_,
                   gridLineWidth_};
    TColor color_ = GridDefaults::Color;
    TColor fixedColor_ = GridDefaults::FixedColor;
    TColor fontColor_ = clWindowText;
    bool parentFont_ = true;
    bool settingOwnFont_ = false;
    QHash<quint64, QString> cells_;
    TGridState state_ = TGridState::gsNormal;
    int sizingIndex_ = -1;
    int sizingOffset_ = 0;
    int sizingPos_ = -1;
    bool loading_ = false;
    bool designing_ = false;
    bool editorMode_ = false;
    TInplaceEdit *editor_ = nullptr; // a child of the viewport, made on first use
    QPainter *canvas_ = nullptr;
    bool syncingScrollBars_ = false;
};

} // namespace jk::grid

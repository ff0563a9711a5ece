#pragma once
// The string grid with a column collection: per-column looks and widths,
// a title row, columns that stretch over the free client width, clickable
// titles and user column sizing.

#include "patchmgr/grid/base_grid.h"
#include "patchmgr/grid/columns.h"
#include "patchmgr/grid/image_list.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <optional>

namespace jk::grid {

class TadCellLayout;

using TadDrawTextEvent = std::function<void(QObject *sender, int col, int row, TGridDrawState state, TFont &font,
                                            TColor &color, TadCellAlignment &align, int &margin)>;
using TadDrawBitmapEvent = std::function<void(QObject *sender, int col, int row, TGridDrawState state, int &imageIndex,
                                              TadCellAlignment &alignment, int &margin)>;
using TadGetTextEvent = std::function<void(QObject *sender, int col, int row, QString &value)>;
using TadTitleClickEvent = std::function<void(QObject *sender, TMouseButton button, TShiftState shift, int col)>;

// One column of the auto-expand pass.
struct ExpandColumn {
    bool expanding;
    int width; // natural width when expanding, current width otherwise
};

// New widths of the expanding columns, in index order, sharing avail minus
// the fixed widths evenly (the first ones one pixel more); nothing when no
// column expands or the widths do not fit.
std::optional<QList<int>> expandColumnWidths(int avail, const QList<ExpandColumn> &columns);

class TadStringGrid : public TBaseGrid {
    Q_OBJECT

public:
    explicit TadStringGrid(QWidget *parent = nullptr, bool loading = false);
    ~TadStringGrid() override;

    TadColumns *Columns() const { return columns_.get(); }
    TadCellLayout *Layout() const { return layout_.get(); }

    void SetColCount(int value) override;
    void SetDefaultColWidth(int value) override;

    bool AutoHighlight() const { return autoHighlight_; }
    void SetAutoHighlight(bool value) { autoHighlight_ = value; }
    TColor Highlight() const { return highlight_; }
    void SetHighlight(TColor value);
    TColor HighlightText() const { return highlightText_; }
    void SetHighlightText(TColor value);
    bool ShowDesignText() const { return showDesignText_; }
    void SetShowDesignText(bool value);
    TImageList *Images() const { return images_; }
    void SetImages(TImageList *value);
    QMenu *TitlePopup() const { return titlePopup_; }
    void SetTitlePopup(QMenu *value);
    // The default font of all titles; changing it in place ends the
    // following of the parent's font.
    TFont &TitleFont() { return titleFont_; }
    const TFont &TitleFont() const { return titleFont_; }
    void SetTitleFont(const TFont &value);

    int UpdateCount() const { return updateCount_; }
    int LayoutLock() const { return layoutLock_; }
    int PressedColumn() const { return pressedColumn_; }
    int SizingColumn() const { return sizingColumn_; }

    void BeginLayout();
    void EndLayout();
    void LockLayout();
    void UnlockLayout();
    bool AcquireLayout();
    virtual void LayoutChanged();
    void ApplyColumns();
    void SyncColumns();
    void AutoSizeColumns();
    void CalcRowHeights();
    // The text of a cell by data row; row -1 is the title row.
    virtual void GetCellText(int col, int row, QString &value);

    // Data row of a grid row: one less when there is a title row.
    int DataRow(int gridRow) const { return FixedRows() > 0 ? gridRow - 1 : gridRow; }

    TadDrawTextEvent OnDrawText;
    TadDrawBitmapEvent OnDrawBitmap;
    TadGetTextEvent OnGetText;
    TadTitleClickEvent OnTitleClick;

    // Paints the pressed look of a title once, now (the press of a title).
    void PaintPressedTitle(int col);

protected:
    bool event(QEvent *event) override;
    void DrawCell(int col, int row, const QRect &rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    bool CanEditShow() const override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    QString GetEditMask(int col, int row) override;
    void ColWidthsChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CreateWnd() override;
    void ClientResized() override;
    void FontChanged() override;
    void ParentFontChanged() override;
    void StoredCellChanged(int col, int row) override;
    void AfterPaint(QPainter &painter) override;

private:
    void ExpandColumns();
    void TitleFontChanged();

    bool autoHighlight_ = true;
    std::unique_ptr<TadColumns> columns_;
    std::unique_ptr<TadCellLayout> layout_;
    TColor highlight_ = clHighlight;
    TColor highlightText_ = clHighlightText;
    // Both belong to the form and may end before the grid.
    QPointer<TImageList> images_;
    int updateCount_ = 0;
    int pressedColumn_ = -1;
    int sizingColumn_ = -1;
    TFont titleFont_;
    QPointer<QMenu> titlePopup_;
    bool inAutoExpand_ = false;
    bool changingTitleFont_ = false;
    bool showDesignText_ = true;
    int layoutLock_ = 0;
    int pressedLook_ = -1;
};

} // namespace jk::grid

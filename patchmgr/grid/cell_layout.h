#pragma once
// Paints one cell at a time for the grid: resolves the cell's font, fill and
// alignment from its column or title, applies the highlight rule, lets the
// application adjust them, shortens text with "..." and places text and an
// optional image by one of the nine alignments plus a margin.

#include "patchmgr/grid/grid_types.h"
#include "patchmgr/grid/tcolor.h"
#include "patchmgr/grid/tfont.h"

#include <QRect>
#include <QString>

class QPainter;

namespace jk::grid {

class TadStringGrid;
class TextMeasure;

// Position of an object of the given size between two edges; never less than
// the near edge plus the margin, so an oversized object starts at the margin.
int AlignX(TadCellAlignment align, int left, int right, int margin, int size);
int AlignY(TadCellAlignment align, int top, int bottom, int margin, int size);

// The focused cell always; other selected cells only in whole-row selection.
bool IsHighlighted(TGridDrawState state, TGridOptions options);

// The text shortened to whole characters plus "..." so that it fits between
// left + margin and right; a text that fits is returned unchanged.
QString Ellipsize(const QString &text, int left, int right, int margin, const TextMeasure &measure);

class TadCellLayout {
public:
    explicit TadCellLayout(TadStringGrid *grid);
    ~TadCellLayout();
    TadCellLayout(const TadCellLayout &) = delete;
    TadCellLayout &operator=(const TadCellLayout &) = delete;

    // Paints one cell; row is the data row (-1 for the title cell).
    void PaintCell(QPainter &canvas, int col, int row, const QRect &rect, TGridDrawState state, const QString &text);

    TadStringGrid *const Grid;
    int Col = 0;
    int Row = 0;
    TGridDrawState State;
    QRect Rect;
    QString Text;
    TadCellAlignment TextAlign = caMiddleLeft;
    TColor Color = clWindow;
    TFont Font;
    int TextMargin = 2;
    TadCellAlignment ImageAlign = caMiddleLeft;
    int ImageIndex = -1;
    int ImageMargin = 2;

private:
    void CellDefaults();
    void ApplyHighlight();
    void PaintText(QPainter &canvas);
    void PaintImage(QPainter &canvas);
};

} // namespace jk::grid

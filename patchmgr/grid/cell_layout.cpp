/*
 * Paints a grid cell from working fields that hold its font, colours, text and placement.
 * PaintCell reloads them for each cell, takes defaults from the column or its title, lets the
 * grid's handlers change them, and then draws the text and the image. The fields outlast the call,
 * so whatever a handler may change has to be set again before the handlers run. The alignment and
 * shortening functions need no painter: they work on plain edges and on widths from a TextMeasure.
 */
#include "patchmgr/grid/cell_layout.h"

#include "patchmgr/grid/columns.h"
#include "patchmgr/grid/image_list.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/grid/text_measure.h"

#include <QPainter>

namespace jk::grid {

namespace {

// The edge just past the rectangle, 64 for one at 0 that is 64 wide, where QRect::right() gives
// 63.
int rightOf(const QRect &r)
{
    return r.x() + r.width();
}

int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}

enum class Place { Near, Far, Centre };

// Between 0 and 64 with margin 2, a size of 20 lands at 2 for Near, 42 for Far and 22 for Centre.
// A size of 70 would put Far at -8, and the final qMax brings it back to 2.
int alignIn(Place place, int low, int high, int margin, int size)
{
    int pos = low + margin;
    if (place == Place::Far)
        pos = high - size - margin;
    else if (place == Place::Centre)
        pos = low + (high - low) / 2 - size / 2;
    return qMax(pos, low + margin);
}

const QString Dots = QStringLiteral("...");

} // namespace

int AlignX(TadCellAlignment align, int left, int right, int margin, int size)
{
    // Columns of the alignment table run left, right, centre.
    static constexpr Place places[] = {Place::Near, Place::Far, Place::Centre};
    // The alignment's value is split into a table column and row, so its enumerators must run row
    // by row from 0. Value 5 gives column 2, centre, and row 1, middle.
    return alignIn(places[int(align) % 3], left, right, margin, size);
}

int AlignY(TadCellAlignment align, int top, int bottom, int margin, int size)
{
    // Rows run top, middle, bottom.
    static constexpr Place places[] = {Place::Near, Place::Centre, Place::Far};
    return alignIn(places[int(align) / 3], top, bottom, margin, size);
}

bool IsHighlighted(TGridDrawState state, TGridOptions options)
{
    return state.testFlag(gdFocused) || (state.testFlag(gdSelected) && options.testFlag(goRowSelect));
}

QString Ellipsize(const QString &text, int left, int right, int margin, const TextMeasure &measure)
{
    if (text.isEmpty())
        return text;
    const int avail = right - left - margin;
    const bool tooWide = measure.TextWidth(text) > avail;
    if (measure.TextWidth(text.left(1) + Dots) > avail)
        return Dots;
    if (!tooWide)
        return text;
    // The test on k matters because QString::left returns the whole text for a negative count.
    auto candidate = [&text](int k) { return (k > 0 ? text.left(k) : QString()) + Dots; };
    const int average = measure.AverageCharWidth();
    // The average width only gives a first guess, which measuring then corrects. With 60 pixels
    // free and 6 for each character, dots included, it starts at 10, measures 78, and shrinks to 7
    // characters plus dots, exactly 60.
    int n = average > 0 ? avail / average : 0;
    if (measure.TextWidth(candidate(n)) > avail) {
        while (n > 0 && measure.TextWidth(candidate(n)) > avail)
            --n;
    } else {
        // Ends at the latest with the whole text plus "...", which is wider
        // than the text that did not fit.
        while (measure.TextWidth(candidate(n)) < avail)
            ++n;
        --n;
    }
    return candidate(n);
}

TadCellLayout::TadCellLayout(TadStringGrid *grid) : Grid(grid) {}

TadCellLayout::~TadCellLayout() = default;

void TadCellLayout::PaintCell(QPainter &canvas, int col, int row, const QRect &rect, TGridDrawState state,
                              const QString &text)
{
    Col = col;
    Row = row;
    Rect = rect;
    State = state;
    Text = text;
    // Without this reset an image chosen for the previous cell would show up in this one.
    ImageAlign = caMiddleLeft;
    ImageIndex = -1;
    ImageMargin = 2;
    CellDefaults();
    if (Grid->OnDrawBitmap)
        Grid->OnDrawBitmap(Grid, Col, Row, State, ImageIndex, ImageAlign, ImageMargin);
    if (Grid->OnDrawText)
        Grid->OnDrawText(Grid, Col, Row, State, Font, Color, TextAlign, TextMargin);
    // CellDefaults has already applied the highlight. Applying it again here overrides colours the
    // handler set; with AutoHighlight off the handler has the last word.
    if (Grid->AutoHighlight())
        ApplyHighlight();
    PaintText(canvas);
    PaintImage(canvas);
}

void TadCellLayout::CellDefaults()
{
    const TadColumn *column = Grid->Columns()->Items(Col);
    if (Row == -1) {
        const TadColumnTitle *title = column->Title();
        Font = title->Font();
        Color = title->Color();
        TextAlign = title->Alignment();
    } else {
        Font = column->Font();
        Color = column->Color();
        TextAlign = column->Alignment();
    }
    // This comes before the fixed colour below, so in a fixed cell the fixed colour wins over the
    // highlight fill.
    ApplyHighlight();
    // Every fixed cell below the titles takes the fixed colour, data row 0
    // included, so a second fixed row looks like the ones under it.
    if (State.testFlag(gdFixed) && Row >= 0)
        Color = Grid->FixedColor();
    TextMargin = 2;
}

void TadCellLayout::ApplyHighlight()
{
    if (!IsHighlighted(State, Grid->Options()))
        return;
    Font.SetColor(Grid->HighlightText());
    Color = Grid->Highlight();
}

void TadCellLayout::PaintText(QPainter &canvas)
{
    const QPalette &palette = Grid->palette();
    canvas.setFont(Font.font());
    const FontMeasure measure(Font.font(), canvas.device());
    // Shortening comes before placing, since the alignment works with the width of the text that
    // is really drawn.
    if (Grid->Columns()->Items(Col)->Ellipsis())
        Text = Ellipsize(Text, Rect.left(), rightOf(Rect), TextMargin, measure);
    const int x = AlignX(TextAlign, Rect.left(), rightOf(Rect), TextMargin, measure.TextWidth(Text));
    const int y = AlignY(TextAlign, Rect.top(), bottomOf(Rect), TextMargin, measure.TextHeight(Text));
    // The fill covers the whole cell, which is why PaintCell draws the image after the text.
    canvas.fillRect(Rect, Color.resolve(palette));
    canvas.save();
    canvas.setClipRect(Rect, Qt::IntersectClip);
    canvas.setPen(Font.Color().resolve(palette));
    canvas.drawText(QRect(x, y, qMax(1, measure.TextWidth(Text) + 1), measure.TextHeight(Text)),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
    canvas.restore();
}

void TadCellLayout::PaintImage(QPainter &canvas)
{
    const TImageList *images = Grid->Images();
    if (!images || ImageIndex < 0)
        return;
    const int x = AlignX(ImageAlign, Rect.left(), rightOf(Rect), ImageMargin, images->Width());
    const int y = AlignY(ImageAlign, Rect.top(), bottomOf(Rect), ImageMargin, images->Height());
    images->Draw(canvas, x, y, ImageIndex);
}

} // namespace jk::grid

#pragma once
// One direction of the grid, columns across or rows down: the count, the
// fixed ones at the start, the first scrollable one shown, the current one,
// and the size of each. The grid holds two and writes its row and column
// code once, over an axis.

#include "patchmgr/grid/grid_types.h"

#include <QList>

namespace jk::grid {

class GridAxis {
public:
    // fixedLine and line: the options that draw a line after a fixed and
    // after a scrollable cell; options and lineWidth belong to the grid.
    GridAxis(int count, int fixed, int extent, GridOption fixedLine, GridOption line, const TGridOptions &options,
             const int &lineWidth);

    int count = 0;
    int fixed = 0;
    int first = 0;   // the first scrollable index shown
    int current = 0; // the current cell's index
    int defaultExtent = 0;
    QList<int> extents;

    // The line after cell i, in pixels (0 without that line).
    int lineAfter(int i) const;
    // Cell i with the line after it.
    int span(int i) const { return extents[i] + lineAfter(i); }
    // The offset of cell i in the client area, or -1 when scrolled out.
    int start(int i) const;
    // The pixels the fixed cells take.
    int fixedSpan() const;
    // The cell at an offset of the client area, or -1.
    int at(int pos) const;
    // The largest first scrollable index that still fills space.
    int lastFirst(int space) const;
    // The first scrollable index that shows cell i whole within space.
    int firstShowing(int i, int space) const;
    // The size of cell i; the default outside the cells.
    int extentOf(int i) const { return i < 0 || i >= count ? defaultExtent : extents[i]; }

    // Sets the count (at least 1), keeping a fixed cell scrollable; answers
    // whether it changed.
    bool resize(int value);
    // Makes value fixed and puts the first and current on the first
    // scrollable cell.
    void setFixed(int value);
    void resetExtents(int value);
    // Keeps first and current within the scrollable cells.
    void clamp();

private:
    GridOption fixedLine_;
    GridOption line_;
    const TGridOptions &options_;
    const int &lineWidth_;
};

} // namespace jk::grid

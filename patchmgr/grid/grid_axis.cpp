/*
 * Computes cell positions and scrolling along one direction of a grid. Fixed cells lie at the
 * front, followed directly by the cells from first on; those between are scrolled out and take no
 * room. After resize, clamp brings first and current back into range.
 */
#include "patchmgr/grid/grid_axis.h"

namespace jk::grid {

GridAxis::GridAxis(int count, int fixed, int extent, GridOption fixedLine, GridOption line, const TGridOptions &options,
                   const int &lineWidth)
    : count(count), fixed(fixed), first(fixed), current(fixed), defaultExtent(extent), fixedLine_(fixedLine),
      line_(line), options_(options), lineWidth_(lineWidth)
{
    extents.fill(extent, count);
}

int GridAxis::lineAfter(int i) const
{
    return options_.testFlag(i < fixed ? fixedLine_ : line_) ? lineWidth_ : 0;
}

int GridAxis::start(int i) const
{
    // With fixed 1 and first 3, cells 1 and 2 have no position, and cell 4 starts after cells 0
    // and 3.
    if (i < 0 || i >= count || (i >= fixed && i < first))
        return -1;
    int pos = 0;
    for (int k = 0; k < fixed && k < i; ++k)
        pos += span(k);
    for (int k = qMax(i < fixed ? 0 : first, fixed); k < i; ++k)
        pos += span(k);
    return pos;
}

int GridAxis::fixedSpan() const
{
    int pos = 0;
    for (int k = 0; k < fixed; ++k)
        pos += span(k);
    return pos;
}

int GridAxis::at(int pos) const
{
    if (pos < 0)
        return -1;
    int edge = 0;
    for (int k = 0; k < count; ++k) {
        if (k >= fixed && k < first)
            continue;
        edge += span(k);
        if (pos < edge)
            return k;
    }
    return -1;
}

int GridAxis::lastFirst(int space) const
{
    // The line after the last cell may lie outside: a grid whose cells just
    // fit needs no scrolling.
    int used = -lineAfter(count - 1);
    int result = count;
    // Counts back from the end: ten cells of 20 with lines of 1 and space 62 give 7.
    while (result > fixed && used + span(result - 1) <= space) {
        used += span(result - 1);
        --result;
    }
    return qMin(qMax(result, fixed), count - 1);
}

int GridAxis::firstShowing(int i, int space) const
{
    if (i < fixed)
        return first;
    if (i < first)
        return i;
    int result = first;
    int pos = start(i);
    // Here space includes the fixed cells. Stopping at i lets an oversized cell start right behind
    // them.
    while (result < i && pos + extents[i] > space) {
        pos -= span(result);
        ++result;
    }
    return result;
}

bool GridAxis::resize(int value)
{
    value = qMax(1, value);
    if (value == count)
        return false;
    // Keeps at least one cell that scrolls, which clamp relies on for its bounds.
    if (fixed >= value)
        fixed = value - 1;
    count = value;
    extents.resize(value, defaultExtent);
    return true;
}

void GridAxis::setFixed(int value)
{
    fixed = value;
    current = first = value;
}

void GridAxis::resetExtents(int value)
{
    defaultExtent = value;
    extents.fill(value, count);
}

void GridAxis::clamp()
{
    current = qBound(fixed, current, count - 1);
    first = qBound(fixed, first, count - 1);
}

} // namespace jk::grid

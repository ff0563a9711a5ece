#pragma once
// The browser window is laid out on its 640 x 480 picture, and on a large
// screen the picture and its controls are drawn at a whole multiple of that
// size, so that every place and size keeps its proportion and nothing is
// drawn between pixels.

#include <QRect>
#include <QSize>

namespace jk::menu {

// The picture's own size, in which every control has its place.
inline constexpr QSize DesignSize(640, 480);

// The largest whole factor at which the picture fits a screen of this size
// (in the device-independent pixels the screen reports, so that a screen
// that is scaled already is not scaled twice); at least 1.
int designScale(const QSize &screen);

// A place given in the picture's units, drawn at `scale` from `corner`.
inline QRect scaledPlace(const QRect &design, const QPoint &corner, int scale)
{
    return {corner + design.topLeft() * scale, design.size() * scale};
}

// The other way: where a control drawn at `drawn` sits in the picture's units.
inline QRect designPlace(const QRect &drawn, const QPoint &corner, int scale)
{
    return {(drawn.topLeft() - corner) / scale, drawn.size() / scale};
}

} // namespace jk::menu

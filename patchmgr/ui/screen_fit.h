#pragma once
// Windows that keep their designed size where the screen has room and shrink
// to it where it has none (a small screen at scale factor 2 offers 683 x 384).

#include <QMargins>
#include <QRect>

class QWidget;

namespace jk::tavrin {

// What a window manager puts around a window before it has said so itself:
// a title bar and thin borders.
inline constexpr QMargins AssumedFrame{4, 30, 4, 4};

// `wanted` cut down so that it fits `available` together with `frame`.
QSize fitSize(QSize wanted, const QRect &available, const QMargins &frame);

// Where a window of `size` in `frame` lies centred in `available`; the title
// bar never above its top.
QPoint centredFramePosition(QSize size, const QRect &available, const QMargins &frame);

// The frame of a top-level window: the window manager's where it is known
// and larger than the assumed one, else the assumed one.
QMargins frameOf(const QWidget &window);
// The frame the window manager has put around the window so far: none
// before it shows, nor where no window manager frames windows.
QMargins knownFrame(const QWidget &window);

// The size of the window's screen in device-independent pixels; empty
// without a screen.
QSize screenSize(const QWidget &window);

// Resizes `window` to `wanted` or as much of it as fits its screen.
void resizeToFit(QWidget &window, QSize wanted);

// Centres `window` on its screen's free area.
void centreOnScreen(QWidget &window);

} // namespace jk::tavrin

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

// The frame the window has, or before the window manager has framed it the
// assumed one.
QMargins likelyFrame(const QWidget &window);

// Resizes `window` to `wanted` or as much of it as fits its screen.
void resizeToFit(QWidget &window, QSize wanted);

// Centres `window`, in its likely frame, on its screen's free area.
void centreOnScreen(QWidget &window);

// Keeps a window centred on its screen while the window manager frames it,
// which happens only after it shows: place() centres it in the frame it is
// likely to get; follow(), called as the window moves and resizes, centres
// it again once the frame it got is known, unless someone else has moved
// it meanwhile.
class ScreenCentring {
public:
    void place(QWidget &window);
    void follow(QWidget &window);
    void stop() { following_ = false; }

private:
    bool following_ = false;
    QMargins frame_;
    QPoint placed_;
};

} // namespace jk::tavrin

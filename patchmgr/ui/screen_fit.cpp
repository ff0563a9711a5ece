#include "screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace jk::tavrin {

namespace {

QRect availableFor(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QSize fitSize(QSize wanted, const QRect &available, const QMargins &frame)
{
    if (available.isEmpty())
        return wanted;
    const QSize room = available.size().shrunkBy(frame);
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

QPoint centredFramePosition(QSize size, const QRect &available, const QMargins &frame)
{
    const QSize outer = size.grownBy(frame);
    const int x = available.x() + (available.width() - outer.width()) / 2;
    const int y = available.y() + (available.height() - outer.height()) / 2;
    return {qMax(x, available.x()), qMax(y, available.y())};
}

QMargins knownFrame(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMargins frameOf(const QWidget &window)
{
    // Before the window manager has framed the window the two rectangles
    // say nothing about the frame to come, and some report a mere border:
    // the title bar is assumed at least.
    const QMargins known = knownFrame(window);
    return {qMax(known.left(), AssumedFrame.left()), qMax(known.top(), AssumedFrame.top()),
            qMax(known.right(), AssumedFrame.right()), qMax(known.bottom(), AssumedFrame.bottom())};
}

QSize screenSize(const QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

void resizeToFit(QWidget &window, QSize wanted)
{
    window.resize(fitSize(wanted, availableFor(window), frameOf(window)));
}

QMargins likelyFrame(const QWidget &window)
{
    const QMargins known = knownFrame(window);
    return known.isNull() ? AssumedFrame : known;
}

void centreOnScreen(QWidget &window)
{
    const QRect available = availableFor(window);
    if (available.isEmpty())
        return;
    const QMargins frame = likelyFrame(window);
    const QPoint corner = centredFramePosition(window.size(), available, frame);
    // Before the window exists Qt places the frame's corner, and the window
    // manager's framing then moves the window, which follow() hears of.
    // Once it exists a move() places the window itself, without its frame.
    if (knownFrame(window).isNull() && !window.testAttribute(Qt::WA_WState_Created))
        window.move(corner);
    else
        window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
}

void ScreenCentring::place(QWidget &window)
{
    centreOnScreen(window);
    following_ = true;
    frame_ = knownFrame(window);
    placed_ = window.geometry().topLeft();
}

void ScreenCentring::follow(QWidget &window)
{
    if (!following_)
        return;
    if (knownFrame(window) != frame_)
        place(window);
    else if (window.geometry().topLeft() != placed_)
        following_ = false;
}

} // namespace jk::tavrin

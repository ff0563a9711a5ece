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

QMargins frameOf(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // Before the window manager has framed the window the two rectangles
    // say nothing about the frame to come, and some report a mere border:
    // the title bar is assumed at least.
    return {qMax(inner.left() - outer.left(), AssumedFrame.left()), qMax(inner.top() - outer.top(), AssumedFrame.top()),
            qMax(outer.right() - inner.right(), AssumedFrame.right()),
            qMax(outer.bottom() - inner.bottom(), AssumedFrame.bottom())};
}

void resizeToFit(QWidget &window, QSize wanted)
{
    window.resize(fitSize(wanted, availableFor(window), frameOf(window)));
}

void centreOnScreen(QWidget &window)
{
    const QRect available = availableFor(window);
    if (!available.isEmpty())
        window.move(centredFramePosition(window.size(), available, frameOf(window)));
}

} // namespace jk::tavrin

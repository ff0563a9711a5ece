/*
 * Chooses the screen for a window (its owner's, else the mouse's, else the primary one) and
 * centres the window there.
 */
#include "screen_centre.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace jk::menu {

QScreen *ownerScreen(const QWidget &window)
{
    const QWidget *owner = window.parentWidget();
    if (QScreen *screen = owner ? owner->screen() : nullptr)
        return screen;
    // Where Qt opens a dialog of its own: with the mouse.
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = ownerScreen(window)) {
        // move() places the corner of the frame, not of the client area, so the frame's rectangle
        // is the one centred.
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->geometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace jk::menu

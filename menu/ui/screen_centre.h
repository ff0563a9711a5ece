#pragma once
// The program's dialogs open in the middle of the screen, as their forms
// ask: the screen of the window they belong to.

class QScreen;
class QWidget;

namespace jk::menu {

// The screen `window` opens on: its owner's (the browser window's, which
// fills it); for a window of its own the one the mouse is on, as Qt opens
// it there, or else the primary screen.
QScreen *ownerScreen(const QWidget &window);

// Moves `window`, frame and all, so that its centre is that screen's.
void centreOnScreen(QWidget &window);

} // namespace jk::menu

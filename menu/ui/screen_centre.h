#pragma once
// The program's dialogs open in the middle of the screen, as their forms ask.

class QWidget;

namespace jk::menu {

// Moves `window`, frame and all, so that its centre is the primary screen's.
void centreOnScreen(QWidget &window);

} // namespace jk::menu

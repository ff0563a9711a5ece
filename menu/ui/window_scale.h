#pragma once
// The program's other windows (the configuration dialog, the list of
// installs, the CD chooser, the message boxes) are drawn at the factor the
// browser window is drawn at on the same screen, so that none of them sits
// small over the large picture.

class QFont;
class QWidget;

namespace jk::menu {

// The factor the browser window is drawn at on the screen `window` opens
// on (ownerScreen()): counted in the screen's device-independent pixels,
// so that a screen the desktop scales already is not scaled twice.
int ownerScale(const QWidget &window);

// Draws `window` and the widgets below it at `scale`: `designFont` times
// `scale`, and above 1 a style of that factor (which the window owns) for
// their bars, margins and icons. Called again, it starts from `designFont`
// again: nothing grows twice.
void drawAtScale(QWidget &window, const QFont &designFont, int scale);

// A window that Qt lays out (a message box, the CD chooser): the font the
// application gives its kind, and the style, at its owner's factor. Call it
// before the window shows, so that its size follows them.
void fitToOwner(QWidget &window);

} // namespace jk::menu

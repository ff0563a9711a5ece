#pragma once
// What the main window keeps between runs besides the launch options, under
// Tavrin's registry key: the list's sort order, and for each size of screen
// the window's place and size and the list's column widths, so that a window
// made large on a large screen does not come back so on a small one. Screen
// sizes are in device-independent pixels: the same screen at scale 2 counts
// as another one. The values read
//   "Window 1920x1080"  = "left,top,width,height"  (the window without its frame)
//   "Columns 1920x1080" = "105,65,180"

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace jk::patch {
class PatchLibrary;
}

namespace jk::tavrin {

struct WindowLayout {
    std::optional<QRect> geometry;
    // One width per column of the list.
    QList<int> columnWidths;
};

// "1920x1080".
QString screenSizeName(QSize screen);
// Text of another shape, sizes out of range and a wrong number of columns
// give nothing.
std::optional<QRect> parseGeometry(const QString &text);
QList<int> parseColumnWidths(const QString &text, int columns);

// The sort order into `library`, and the layout kept for a screen of that
// size; values of another type or shape are passed over.
WindowLayout readWindowSettings(patch::PatchLibrary &library, QSize screen);
void writeWindowSettings(const patch::PatchLibrary &library, QSize screen, const WindowLayout &layout);

// Puts `window` at `geometry` when enough of its title bar would lie on a
// screen to grab it; otherwise it keeps its place and takes only the size.
void placeWindow(QWidget &window, const QRect &geometry);

} // namespace jk::tavrin

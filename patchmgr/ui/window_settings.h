#pragma once
// What the main window keeps between runs besides the launch options: its
// frame and the list's sort order, under Tavrin's registry key.

class QWidget;

namespace jk::patch {
class PatchLibrary;
}

namespace jk::tavrin {

// Size, position and sort order of the last run. Values of another type or
// out of range are passed over; a window that would lie off every screen
// keeps its default place and takes only the size.
void readWindowSettings(QWidget &window, patch::PatchLibrary &library);
void writeWindowSettings(const QWidget &window, const patch::PatchLibrary &library);

} // namespace jk::tavrin

#pragma once
// What tavrin-cli prints of the library's rows, one tab-separated line each.

#include <QString>
#include <QStringList>

namespace jk::patch {
class PatchLibrary;
}

namespace tavrin_cli {

// "STATE<TAB>CAPTION<TAB>TYPE<TAB>CONFLICTS", the caption being the patch's
// Name, with a file name's bytes kept (LosslessCaption): STATE 0 inactive, 1 active, 2 inactive and clashing with an
// active patch; CONFLICTS the captions of the clashing patches as the last conflict pass found them, joined by "; ".
// Control characters in the texts are escaped (escapeControls), so that a row stays one line whatever a name holds.
QString rowLine(const jk::patch::PatchLibrary &library, int row);

// "CAPTION<TAB>ENTRY" per entry `row` shares, the caption escaped as in a
// row line: clashing rows in list order,
// entries in `row`'s archive order and spelling.
QStringList sharedEntryLines(const jk::patch::PatchLibrary &library, int row);

} // namespace tavrin_cli

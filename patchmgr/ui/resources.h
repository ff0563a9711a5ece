#pragma once

#include <QFont>
#include <QIcon>
#include <iterator>

namespace jk::tavrin {

// Registers Tavrin's pictures and sounds (":/images/...", ":/sounds/...").
// Safe to call more than once.
void initResources();

// The seven pictures shared by the list's state images and the toolbar, each
// at 16 and 32 pixels so that a screen at scale 2 gets sharp ones.
QIcon imageListIcon(int index);

// The program's icon at the sizes a desktop asks for.
inline constexpr int ProgramIconSizes[] = {16, 32, 48, 64, 128, 256};
inline constexpr int LargestProgramIconSize = std::end(ProgramIconSizes)[-1];
QIcon programIcon();

// The dialogs' designed font: 11 pixels of character height (not of the
// whole line), in device-independent pixels, so that a screen at scale 2
// draws it at 22 and the designed layout keeps its proportions.
QFont dialogFont();

} // namespace jk::tavrin

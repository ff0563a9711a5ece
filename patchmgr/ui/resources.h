#pragma once

#include <QIcon>

namespace jk::tavrin {

// Registers Tavrin's pictures and sounds (":/images/...", ":/sounds/...").
// Safe to call more than once.
void initResources();

// The seven pictures shared by the list's state images and the toolbar, each
// at 16 and 32 pixels so that a screen at scale 2 gets sharp ones.
QIcon imageListIcon(int index);

// The program's icon at the sizes a desktop asks for.
inline constexpr int ProgramIconSizes[] = {16, 32, 48, 64, 128, 256};
QIcon programIcon();

} // namespace jk::tavrin

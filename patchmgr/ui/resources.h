#pragma once

#include <QFont>

namespace jk::tavrin {

// Registers Tavrin's pictures and sounds (":/images/...", ":/sounds/...").
// Safe to call more than once.
void initResources();

// The windows' font: "MS Sans Serif" at 11 pixels (or what the system offers in its place).
QFont dialogFont();

} // namespace jk::tavrin

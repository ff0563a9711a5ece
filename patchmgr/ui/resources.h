#pragma once

namespace jk::tavrin {

// Registers Tavrin's pictures and sounds (":/images/...", ":/sounds/...").
// Safe to call more than once.
void initResources();

} // namespace jk::tavrin

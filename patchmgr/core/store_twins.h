#pragma once
// Twins: one file name in both stores, as a move killed between its link
// and its unlink leaves. A move onto an identical twin removes its source
// instead of placing it (files::moveFile), so a toggle that moved one
// leaves a row for a file that is gone, or two rows for one file.

namespace jk::patch {

class PatchLibrary;
struct ToggleResult;

// Whether a patch the toggle moved (the row toggled or one switched off)
// shares its file name, in any letter case, with another row: then the rows
// may no longer be the stores, and only a rescan shows what is left.
bool ToggleMovedTwin(const PatchLibrary &library, const ToggleResult &result);

} // namespace jk::patch

#pragma once
// Finding the row a user means by a name typed on the command line.

#include <QString>

namespace jk::patch {

class PatchLibrary;

// The row whose patch's Name is `name` exactly; failing that, whose
// LosslessCaption is `name`, as it is or escaped as the command line shows
// it (escapeControls, its hex digits in either case); failing that, whose path
// from the game folder is `name` ("Tavrin/a.gob", "Tavrin/active/a.gob");
// failing that, whose file name is `name`; failing that, whose Name is
// `name` without regard to case. Paths and file names match without regard
// to letter case, as the stores' names do, and by their bytes, also where
// they are not UTF-8; of several that differ only in case the one written
// exactly wins. The first of these steps that finds anything decides.
// Raises jk::Error "No patch named NAME", or "NAME names more than one
// patch: Tavrin/a.gob, Tavrin/active/a.gob" when that step finds several.
int findPatchRow(const PatchLibrary &library, const QString &name);

} // namespace jk::patch

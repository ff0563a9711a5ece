#pragma once
// Finding the row a user means by a name typed on the command line.

#include <QString>

namespace jk::patch {

class PatchLibrary;

// The row whose patch's Name is `name` exactly; failing that, whose file name is
// `name` (letter case ignored, as the stores' file names are); failing that,
// whose Name is `name` without regard to case. The first of these steps
// that finds anything decides. Raises jk::Error "No patch named NAME", or
// "NAME names more than one patch: a.gob, b.gob" when that step finds several.
int findPatchRow(const PatchLibrary &library, const QString &name);

} // namespace jk::patch

#pragma once
// Which entries of a patch the active patches hold too, as the last conflict
// pass found them: what the properties dialog marks.

#include <QStringList>
#include <vector>

namespace jk::patch {

class PatchLibrary;

// For each entry of `row`'s patch, the Names of the active rows (other than
// `row`) that hold it too, in list order; none for a row that does not exist.
std::vector<QStringList> activeClashesByEntry(const PatchLibrary &library, int row);

} // namespace jk::patch

#pragma once

#include "unzdll_api.h"

namespace unzdll {

// Extracts the matching entries of an opened archive below the base folder:
// nothing outside it, nothing at all when the sizes its directory declares
// do not fit on the disk, every file through a temporary name and no entry
// past its declared size, existing files kept unless overwriting, one
// message per refused or failed entry. What killed extractions left in the
// folders it writes into goes first.
int extractArchive(UnzArchive *archive, const UnzExtractOptions *options, const UnzCallbacks *callbacks,
                   UnzSummary *summary);

} // namespace unzdll

#pragma once

#include "unzdll_api.h"

namespace unzdll {

// Extracts the matching entries of an opened archive below the base folder:
// nothing outside it, every file through a temporary name, existing files
// kept unless overwriting, one message per refused or failed entry.
int extractArchive(UnzArchive *archive, const UnzExtractOptions *options, const UnzCallbacks *callbacks,
                   UnzSummary *summary);

} // namespace unzdll

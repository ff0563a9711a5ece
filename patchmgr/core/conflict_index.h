#pragma once
// Which patches clash, found through one table of entry names folded for
// case instead of comparing every pair of entry lists. The table borrows the
// names: the lists must outlive the call.

#include "patchmgr/core/entry_names.h"

#include <vector>

namespace jk::patch {

// For each list, the other lists sharing at least one name (compared without
// regard to case), ascending.
std::vector<std::vector<int>> findClashes(const std::vector<const EntryNames *> &entryLists);

} // namespace jk::patch

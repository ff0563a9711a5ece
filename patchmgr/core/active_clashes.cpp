/*
 * Turns the library's shared entries, grouped by clashing row, into lists of active patch names,
 * grouped by entry.
 */
#include "patchmgr/core/active_clashes.h"

#include "patchmgr/core/patch_library.h"

namespace jk::patch {

std::vector<QStringList> activeClashesByEntry(const PatchLibrary &library, int row)
{
    if (row < 0 || size_t(row) >= library.Rows().size())
        return {};
    // Sized up front because shared entry numbers index it; unshared entries keep empty lists.
    std::vector<QStringList> marks(size_t(library.Rows()[size_t(row)].patch->Files.size()));
    for (const ConflictIndex::Shared &shared : library.SharedEntries(row)) {
        const TPatch &other = *library.Rows()[size_t(shared.other)].patch;
        if (!other.Active)
            continue;
        for (int entry : shared.entries)
            marks[size_t(entry)].append(other.Name);
    }
    return marks;
}

} // namespace jk::patch

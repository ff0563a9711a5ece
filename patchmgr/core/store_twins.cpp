/*
 * Checks the rows a toggle moved against the library's other rows by file name, stopping at the
 * first match.
 */
#include "store_twins.h"

#include "patch_library.h"

namespace jk::patch {

bool ToggleMovedTwin(const PatchLibrary &library, const ToggleResult &result)
{
    const auto &rows = library.Rows();
    const auto fileName = [&](int row) { return rows[size_t(row)].patch->Value(QStringLiteral("File Name")); };
    std::vector<int> moved = result.switchedOff;
    // A negative row must stay out: the cast to size_t in fileName would make it a huge index.
    if (result.row >= 0)
        moved.push_back(result.row);
    for (int row : moved)
        for (int other = 0; other < int(rows.size()); ++other)
            if (other != row && fileName(other).compare(fileName(row), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

} // namespace jk::patch

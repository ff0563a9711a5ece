/*
 * Turns the library's shared-entry lists into text or per-entry marks. Two kinds of number meet
 * here: `other` indexes the library's rows, while the entry numbers are positions in the asked
 * row's own Files, so names are always looked up there and never in the clashing patch.
 */
#include "patchmgr/core/conflict_report.h"

#include "patchmgr/core/patch_library.h"

#include <algorithm>

namespace jk::patch {

QString conflictToolTip(const PatchLibrary &library, int row)
{
    QStringList lines;
    for (const ConflictIndex::Shared &shared : library.sharedEntries(row)) {
        const EntryNames &files = library.rows()[size_t(row)].patch->Files;
        QStringList names;
        const size_t shown = std::min(shared.entries.size(), size_t(ToolTipEntries));
        for (size_t k = 0; k < shown; ++k)
            names.append(files.at(shared.entries[k]));
        QString line =
            library.rows()[size_t(shared.other)].caption + QStringLiteral(": ") + names.join(QStringLiteral(", "));
        // With 13 shared entries ten are named and " and 3 more" follows; with exactly ten nothing
        // is added.
        if (shared.entries.size() > shown)
            line += QStringLiteral(" and %1 more").arg(shared.entries.size() - shown);
        lines.append(line);
    }
    return lines.join(u'\n');
}

QStringList sharedEntryLines(const PatchLibrary &library, int row)
{
    QStringList lines;
    for (const ConflictIndex::Shared &shared : library.sharedEntries(row)) {
        const EntryNames &files = library.rows()[size_t(row)].patch->Files;
        const QString &caption = library.rows()[size_t(shared.other)].caption;
        for (int entry : shared.entries)
            lines.append(caption + u'\t' + files.at(entry));
    }
    return lines;
}

std::vector<QStringList> activeClashesByEntry(const PatchLibrary &library, int row)
{
    // An out-of-range row gives an empty vector, not one of empty lists, so check its size before
    // indexing by entry.
    if (row < 0 || size_t(row) >= library.rows().size())
        return {};
    // Every entry gets a slot, shared or not, which keeps an index here equal to the position in
    // Files.
    std::vector<QStringList> marks(size_t(library.rows()[size_t(row)].patch->Files.size()));
    for (const ConflictIndex::Shared &shared : library.sharedEntries(row)) {
        const PatchRow &other = library.rows()[size_t(shared.other)];
        if (!other.patch->Active)
            continue;
        for (int entry : shared.entries)
            marks[size_t(entry)].append(other.caption);
    }
    return marks;
}

} // namespace jk::patch

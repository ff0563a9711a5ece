#include "row_lines.h"

#include "patchmgr/core/patch_library.h"
#include "platform/terminal_text.h"

namespace tavrin_cli {

using namespace jk::patch;
using jk::escapeControls;

namespace {

int stateNumber(PatchState state)
{
    switch (state) {
    case PatchState::Inactive: return 0;
    case PatchState::Active: return 1;
    case PatchState::Clashing: return 2;
    }
    return 0;
}

} // namespace

QString rowLine(const PatchLibrary &library, int row)
{
    const PatchRow &r = library.Rows()[size_t(row)];
    QStringList conflicts;
    for (int other : library.ConflictRows(row))
        conflicts.append(library.Rows()[size_t(other)].patch->Name);
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(stateNumber(r.state))
        .arg(escapeControls(r.patch->Name), escapeControls(r.patch->Value(QStringLiteral("Type"))),
             escapeControls(conflicts.join(QStringLiteral("; "))));
}

QStringList sharedEntryLines(const PatchLibrary &library, int row)
{
    QStringList lines;
    const EntryNames &files = library.Rows()[size_t(row)].patch->Files;
    for (const ConflictIndex::Shared &shared : library.SharedEntries(row)) {
        const QString &name = library.Rows()[size_t(shared.other)].patch->Name;
        for (int entry : shared.entries)
            lines.append(name + u'\t' + files.at(entry));
    }
    return lines;
}

} // namespace tavrin_cli

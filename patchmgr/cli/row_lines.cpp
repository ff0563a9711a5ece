#include "row_lines.h"

#include "patchmgr/core/patch_library.h"
#include "platform/terminal_text.h"

namespace tavrin_cli {

using namespace jk::patch;
using jk::escapeControls;
using jk::escapeMessage;

namespace {

// The caption as this program shows it: a file name's bytes escaped, never
// a stand-in, so two patches whose names are not UTF-8 do not look alike.
QString caption(const PatchLibrary &library, int row)
{
    return escapeControls(LosslessCaption(*library.Rows()[size_t(row)].patch));
}

} // namespace

QString rowLine(const PatchLibrary &library, int row)
{
    const PatchRow &r = library.Rows()[size_t(row)];
    QStringList conflicts;
    for (int other : library.ConflictRows(row))
        conflicts.append(caption(library, other));
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(StateNumber(r.state))
        .arg(caption(library, row), escapeControls(r.patch->Value(QStringLiteral("Type"))),
             conflicts.join(QStringLiteral("; ")));
}

QStringList sharedEntryLines(const PatchLibrary &library, int row)
{
    QStringList lines;
    const EntryNames &files = library.Rows()[size_t(row)].patch->Files;
    for (const ConflictIndex::Shared &shared : library.SharedEntries(row)) {
        const QString name = caption(library, shared.other);
        for (int entry : shared.entries)
            lines.append(name + u'\t' + escapeMessage(files.at(entry)));
    }
    return lines;
}

} // namespace tavrin_cli

#include "row_lines.h"

#include "patchmgr/core/patch_library.h"
#include "platform/terminal_text.h"

namespace tavrin_cli {

using namespace jk::patch;
using jk::escapeControls;

QString rowLine(const PatchLibrary &library, int row)
{
    const PatchRow &r = library.Rows()[size_t(row)];
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(StateNumber(r.state))
        .arg(escapeControls(r.patch->Name), escapeControls(r.patch->Value(QStringLiteral("Type"))),
             escapeControls(library.ConflictText(row)));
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

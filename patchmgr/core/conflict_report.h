#pragma once
// What the rows share, put in words for the list's tooltip, the properties
// dialog and the terminal. All of it comes from the last conflict pass.

#include <QString>
#include <QStringList>
#include <vector>

namespace jk::patch {

class PatchLibrary;

// Entries named per clashing patch before the rest is only counted.
constexpr int ToolTipEntries = 10;

// One line per row clashing with `row`, in list order: its caption, ": ",
// the shared entries in `row`'s spelling joined by ", ", at most
// ToolTipEntries of them, then " and N more". Empty without conflicts.
QString conflictToolTip(const PatchLibrary &library, int row);

// "CAPTION<TAB>ENTRY" per shared entry: clashing rows in list order, entries
// in `row`'s archive order.
QStringList sharedEntryLines(const PatchLibrary &library, int row);

// For each entry of `row`'s patch, the captions of the active rows (other
// than `row`) that hold it too, in list order.
std::vector<QStringList> activeClashesByEntry(const PatchLibrary &library, int row);

} // namespace jk::patch

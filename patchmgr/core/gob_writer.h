#pragma once
// Writes GOB archives: a 12-byte header, the entry count, 136-byte index
// entries (position, length, 128-byte Windows-1252 name), then the data.

#include <QByteArray>
#include <QList>
#include <QString>

namespace jk::patch {

struct GobItem {
    QString name; // as the game sees it; folders separated by backslashes
    QByteArray data;
};

// The archive's bytes. Raises jk::Error for a name that does not fit in 128
// Windows-1252 bytes or an archive too large for the format.
QByteArray buildGob(const QList<GobItem> &items);
// Writes the archive to `path`, whole or not at all; raises "Cannot create
// file <path>: <reason>" / "Cannot write file <path>: <reason>".
void writeGob(const QString &path, const QList<GobItem> &items);

} // namespace jk::patch

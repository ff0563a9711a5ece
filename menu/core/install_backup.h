#pragma once
// The files an install places and the copies of what they replace: the
// hash that tells later whether a placed file is still as it was placed,
// the backup that keeps what stood there before, and its way back.

#include "menu/core/install_journal.h"

#include <QByteArray>
#include <QString>

namespace jk::menu {

struct FileDigest {
    qint64 size = 0;
    QByteArray hash; // SHA-1 in hex
};

// The size and hash of the regular file at `path` (a link is not
// followed). SHA-1 tells a changed file from the one placed, quickly; it
// guards against mistakes, not against an adversary. Raises naming the file.
FileDigest digestOf(const QString &path);

// Keeps what stands at `path` in the folder `backups` (made when missing)
// under a new name of install `install`: a file with its bytes, mode and
// times, a link as a link to the same place; flushed to the disk when it
// returns. Where nothing stands the answer is Kind::Nothing. Raises naming
// the path and the reason for anything else (a folder, a FIFO) and when
// the copy cannot be made, leaving no part of it.
PriorState backUp(const QString &path, const QString &backups, int install);

// Whether `path` holds what was placed there: a regular file of that size
// and hash.
bool holdsPlaced(const QString &path, qint64 size, const QByteArray &hash);
// Whether `path` holds what stood there before: nothing, a file of the
// backup's size and hash, or a link to the same place.
bool holdsPrior(const QString &path, const PriorState &prior);

// Puts a copy of the backup of `prior` at `path` at once, replacing the file
// that stands there; the backup itself stays until no record names it, so
// a removal killed half-way can run again. Raises naming the path and the
// reason.
void restorePrior(const PriorState &prior, const QString &backups, const QString &path);

} // namespace jk::menu

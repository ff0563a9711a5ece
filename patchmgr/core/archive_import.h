#pragma once
// Patches imported straight from the archives players download: every GOB
// inside goes into the inactive store as if it had been imported by itself,
// and nothing else of the archive lands anywhere.

#include "patchmgr/core/patch_import.h"

namespace jk::patch {

// A GOB inside an archive larger than this is refused: the format's
// positions are 32-bit signed numbers.
inline constexpr qint64 MaxGobBytes = qint64(1) << 31;

// Whether `name` ends in one of the archive suffixes the import takes:
// .zip, .7z, .rar, .tar, .tar.gz, .tgz, .tar.bz2, .tar.xz (any letter case).
bool isArchiveName(const QString &name);

// Imports every entry of the archive at `path` whose name ends in ".gob"
// (any letter case, at any depth) under its own file name, the last part of
// its path. That name must be a plain file name: at most 255 bytes and no
// control characters; the folders above it never matter. Each GOB is
// unpacked, under the stores' lock, into a temporary file in the inactive
// store, checked with the GOB reader and put on the disk; then the GOBs
// that no file in either store is named like are renamed into place under
// the lock, and the others offered with the question, as offerPatch says.
// A temporary file goes whenever it is not placed.
// Refused, with the reason, each in turn while the others go in: a link, a
// device or a FIFO named so; a name that is not plain or cannot be read; a
// GOB larger than MaxGobBytes, larger than the archive declares, or larger
// than the free space; one the reader cannot read (the reader's error,
// naming the entry in the archive); two or more whose names are equal
// without regard to letter case. An archive without any is refused with
// "<path>: holds no GOB patch". Raises for an archive that cannot be opened
// or read at all; one damaged part-way keeps the GOBs read before the
// damage and names it among the refused.
ImportResult ImportArchive(const PatchLibrary &library, Prompter &prompter, const QString &path);

} // namespace jk::patch

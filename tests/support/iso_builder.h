#pragma once
// CD images built in code with libarchive's ISO 9660 writer from a folder of
// the disk, so that a test can hold the same CD as a folder and as an image.

#include <QString>

namespace jk::test {

enum class IsoNames { JolietAndRockRidge, Joliet, RockRidge };
// Files as they are, or each compressed (zisofs, which Rock Ridge readers unpack).
enum class IsoData { Plain, Compressed };

// Writes an ISO 9660 image of everything below `folder` (hidden entries
// included) to `image`, with its files' bytes, modes and modification times;
// a FIFO or a device is written as one and a symbolic link as a link (Rock
// Ridge keeps them).
// Throws std::runtime_error when the writer refuses.
void buildIso(const QString &folder, const QString &image, IsoNames names = IsoNames::JolietAndRockRidge,
              IsoData data = IsoData::Plain);

// Writes `bytes` over a file at `offset`, for damage.
void overwrite(const QString &file, qint64 offset, const QByteArray &bytes);

} // namespace jk::test

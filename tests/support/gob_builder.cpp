/*
 * Builds GOB archives in memory for tests: a 16-byte header, an index of 136-byte records, then
 * the data in the order added. The malformed variants start from a valid build and patch or cut
 * it, so they depend on the same offsets; tooShort alone is written by hand.
 */
#include "gob_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <stdexcept>

namespace jk::test {

namespace {
// Overwrites four bytes without growing the array, so offset + 4 must not exceed its size.
void putInt(QByteArray &bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}
} // namespace

GobBuilder &GobBuilder::add(const QByteArray &name, const QByteArray &data)
{
    entries_.append({name, data});
    return *this;
}

GobBuilder &GobBuilder::info(const QByteArray &text, const QByteArray &entryName)
{
    return add(entryName, text);
}

QByteArray GobBuilder::build() const
{
    const int indexEnd = 16 + 136 * int(entries_.size());
    QByteArray bytes(indexEnd, '\0');
    bytes.replace(0, 4, "GOB ");
    putInt(bytes, 4, 0x14);
    putInt(bytes, 8, 0x0c);
    putInt(bytes, 12, qint32(entries_.size()));
    int offset = 16;
    for (const GobEntry &entry : entries_) {
        // The current size is where this entry's data will start, so it is stored before the
        // append. With two entries the index ends at 288; if the first holds 5 bytes, the second
        // starts at 293.
        putInt(bytes, offset, qint32(bytes.size()));
        putInt(bytes, offset + 4, qint32(entry.data.size()));
        // Replaces equal lengths, so later records do not shift. Shorter names keep their zero
        // padding; one of 128 bytes has no terminator.
        bytes.replace(offset + 8, int(qMin<qsizetype>(entry.name.size(), 128)), entry.name.left(128));
        bytes.append(entry.data);
        offset += 136;
    }
    return bytes;
}

QString GobBuilder::writeTo(const QString &path) const
{
    writeBytes(path, build());
    return path;
}

QByteArray GobBuilder::truncatedIndex(const GobBuilder &from, int cutBytes)
{
    QByteArray bytes = from.build();
    const int indexEnd = 16 + 136 * int(from.entries().size());
    // Drops all data as well as the index tail, but never the header: two entries cut by 10 leave
    // 278 bytes.
    bytes.truncate(qMax(16, indexEnd - cutBytes));
    return bytes;
}

QByteArray GobBuilder::countLargerThanFile(const GobBuilder &from, qint32 count)
{
    QByteArray bytes = from.build();
    putInt(bytes, 12, count);
    return bytes;
}

QByteArray GobBuilder::entryPastEnd(const GobBuilder &from)
{
    QByteArray bytes = from.build();
    for (int i = 0; i < from.entries().size(); ++i) {
        // Without an entry of this name, in any case, the archive comes back intact.
        if (from.entries()[i].name.toLower() == "patchinfo.txt") {
            putInt(bytes, 16 + 136 * i, qint32(bytes.size() + 1000));
            putInt(bytes, 16 + 136 * i + 4, 4096);
        }
    }
    return bytes;
}

QByteArray GobBuilder::fullName(const QByteArray &name128)
{
    GobBuilder builder;
    builder.add(name128.leftJustified(128, 'x', true));
    return builder.build();
}

QByteArray GobBuilder::tooShort()
{
    // The explicit length keeps the zero bytes, at which the literal would otherwise end.
    return QByteArray("GOB \x14\0\0", 7);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

} // namespace jk::test

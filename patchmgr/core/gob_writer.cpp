/*
 * Lays out an archive in memory: a 16-byte header, an index of fixed-size entries, then the items'
 * data in the same order. The file is written only after the whole archive is built, so a bad name
 * or size throws before the path is touched.
 */
#include "patchmgr/core/gob_writer.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <QtEndian>
#include <limits>

namespace jk::patch {

namespace {

constexpr qsizetype EntrySize = 136;
constexpr qsizetype NameSize = 128;

void putInt(QByteArray &bytes, qsizetype offset, qint64 value)
{
    qToLittleEndian<qint32>(qint32(value), bytes.data() + offset);
}

QByteArray encodedName(const QString &name)
{
    const QByteArray bytes = toWindows1252(name);
    // Decoding the bytes again catches characters turned into '?', which would store a different
    // name.
    if (name.isEmpty() || bytes.size() > NameSize || bytes.contains('\0') || fromWindows1252(bytes) != name)
        throw Error(QStringLiteral("Invalid entry name '%1'").arg(name));
    return bytes;
}

} // namespace

QByteArray buildGob(const QList<GobItem> &items)
{
    const qsizetype indexEnd = 16 + EntrySize * items.size();
    qint64 total = indexEnd;
    for (const GobItem &item : items)
        total += item.data.size();
    if (total > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("The archive is too large"));

    QByteArray bytes(indexEnd, '\0');
    bytes.replace(0, 4, "GOB ");
    putInt(bytes, 4, 0x14);
    putInt(bytes, 8, 0x0c);
    putInt(bytes, 12, items.size());
    bytes.reserve(total);
    qsizetype entry = 16;
    for (const GobItem &item : items) {
        const QByteArray name = encodedName(item.name);
        // The data's offset is the size so far, so it is read before the append: with two items,
        // the first of 10 bytes, 288 and then 298.
        putInt(bytes, entry, bytes.size());
        putInt(bytes, entry + 4, item.data.size());
        bytes.replace(entry + 8, name.size(), name);
        bytes.append(item.data);
        entry += EntrySize;
    }
    return bytes;
}

void writeGob(const QString &path, const QList<GobItem> &items)
{
    files::writeFile(path, buildGob(items));
}

} // namespace jk::patch

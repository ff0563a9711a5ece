#include "rar_builder.h"

#include "zip_builder.h"

#include <QtEndian>

namespace jk::test {

namespace {

template <typename T>
void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

// A block: its check (the low half of the CRC-32 of what follows it), then
// the block from its type on.
QByteArray block(const QByteArray &fromType)
{
    QByteArray out;
    put<quint16>(out, quint16(zipCrc32(fromType) & 0xFFFF));
    return out + fromType;
}

} // namespace

QByteArray buildStoredRar(const QList<RarEntry> &entries)
{
    QByteArray out("Rar!\x1a\x07\x00", 7);
    QByteArray main;
    put<quint8>(main, 0x73); // archive header
    put<quint16>(main, 0);
    put<quint16>(main, 13);
    put<quint16>(main, 0);
    put<quint32>(main, 0);
    out += block(main);
    for (const RarEntry &e : entries) {
        QByteArray file;
        put<quint8>(file, 0x74);                                     // file header
        put<quint16>(file, quint16(0x8000 | (e.folder ? 0xE0 : 0))); // data follows; 0xE0: a folder
        put<quint16>(file, quint16(32 + e.name.size()));
        put<quint32>(file, quint32(e.data.size())); // packed
        put<quint32>(file, quint32(e.data.size())); // unpacked
        put<quint8>(file, 0);                       // made on MS-DOS
        put<quint32>(file, zipCrc32(e.data));
        put<quint32>(file, 0x2A432C00); // 2001-02-03 04:05:00, DOS time
        put<quint8>(file, 29);          // needs version 2.9 to unpack
        put<quint8>(file, 0x30);        // stored
        put<quint16>(file, quint16(e.name.size()));
        put<quint32>(file, e.folder ? 0x10 : 0x20); // DOS attributes
        file += e.name;
        out += block(file) + e.data;
    }
    QByteArray end;
    put<quint8>(end, 0x7B); // end of archive
    put<quint16>(end, 0x4000);
    put<quint16>(end, 7);
    return out + block(end);
}

} // namespace jk::test

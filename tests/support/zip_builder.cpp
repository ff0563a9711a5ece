/*
 * Writes ZIP archives byte by byte, in little-endian order. buildZip goes through the entries
 * once, appending each local header and its data to the output and the matching directory record
 * to a second buffer, which follows the last entry and is closed by the end record. CRC and size
 * are worked out from the data unless an entry brings its own.
 */
#include "zip_builder.h"

#include <QtEndian>
#include <array>

namespace jk::test {

namespace {

void put16(QByteArray &out, quint32 v)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(v), b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

// qCompress gives a 4-byte length and a zlib stream; ZIP wants the raw
// deflate data between the 2-byte header and the 4-byte checksum.
QByteArray rawDeflate(const QByteArray &data)
{
    const QByteArray z = qCompress(data, 6);
    // Drops 4 + 2 bytes in front and 4 behind: of a 30-byte result, the 20 bytes from index 6
    // remain.
    return z.mid(6, z.size() - 10);
}

} // namespace

quint32 zipCrc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray noiseBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    // Seed 0 starts from 1. The xorshift steps below would turn a state of zero into nothing but
    // zeros.
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

QByteArray buildZip(const QList<ZipEntry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntry &e : entries) {
        const QByteArray packed = e.deflate ? rawDeflate(e.data) : e.data;
        const quint32 crc = e.crc ? *e.crc : zipCrc32(e.data);
        const quint32 flags = e.utf8 ? 0x0800 : 0;
        const quint32 method = e.deflate ? 8 : 0;
        // Seconds are kept in steps of two: 04:05:06 gives 4 << 11 | 5 << 5 | 3 = 0x20A3. Years
        // count from 1980, so 2001-02-03 gives 21 << 9 | 2 << 5 | 3 = 0x2A43.
        const quint32 time = quint32(e.hour << 11 | e.minute << 5 | e.second / 2);
        const quint32 date = quint32((e.year - 1980) << 9 | e.month << 5 | e.day);
        // Taken before the local header is appended, because the directory record must point at
        // that header's first byte.
        const quint32 offset = quint32(out.size());
        const quint32 size = e.size ? *e.size : quint32(e.data.size());

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put16(out, time);
        put16(out, date);
        put32(out, crc);
        // The packed size stays true even when `size` lies, so a reader can still find the next
        // entry.
        put32(out, quint32(packed.size()));
        put32(out, size);
        put16(out, quint32(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += packed;

        quint32 external = e.name.endsWith('/') ? 0x10 : 0;
        if (e.unixMode)
            external |= e.unixMode << 16;
        put32(central, 0x02014b50);
        // The high byte names the system that made the entry, 3 for Unix; without it a reader has
        // no reason to take the upper half of `external` as a mode.
        put16(central, e.unixMode ? (3 << 8 | 20) : 20);
        put16(central, 20);
        put16(central, flags);
        put16(central, method);
        put16(central, time);
        put16(central, date);
        put32(central, crc);
        put32(central, quint32(packed.size()));
        put32(central, size);
        put16(central, quint32(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, external);
        put32(central, offset);
        central += e.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace jk::test

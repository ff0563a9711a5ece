#pragma once
// ZIP archives built in code from small typed descriptions: stored or
// deflated entries, DOS or UTF-8 names, Unix modes for links and devices,
// and lies (a wrong CRC or size) for the damaged and hostile cases.

#include <QByteArray>
#include <QList>
#include <optional>

namespace jk::test {

struct ZipEntry {
    QByteArray name; // stored bytes, as a DOS tool wrote them unless utf8
    QByteArray data;
    bool utf8 = false; // the UTF-8 name flag (bit 11)
    bool deflate = false;
    quint32 unixMode = 0;        // 0: a DOS entry; else made on Unix with this st_mode
    std::optional<quint32> crc;  // stored CRC when it should lie
    std::optional<quint32> size; // stored uncompressed size when it should lie
    // 2001-02-03 04:05:06 unless set
    int year = 2001, month = 2, day = 3, hour = 4, minute = 5, second = 6;

    static ZipEntry file(const QByteArray &name, const QByteArray &data = {})
    {
        ZipEntry e;
        e.name = name;
        e.data = data;
        return e;
    }
    static ZipEntry folder(const QByteArray &name)
    {
        ZipEntry e;
        e.name = name.endsWith('/') ? name : name + '/';
        return e;
    }
};

QByteArray buildZip(const QList<ZipEntry> &entries);
quint32 zipCrc32(const QByteArray &data);
// Bytes that are the same on every run, and do not compress.
QByteArray noiseBytes(qsizetype size, quint32 seed = 1);

} // namespace jk::test

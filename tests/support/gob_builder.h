#pragma once
// Writes GOB archives from a list of entries, and damaged ones on purpose.
// Layout: 12-byte header, 4-byte count at 12, 136-byte index entries from 16
// (position, length, 128-byte name), then the entries' data.

#include <QByteArray>
#include <QList>
#include <QString>

namespace jk::test {

struct GobEntry {
    QByteArray name; // raw name bytes as stored (Windows-1252)
    QByteArray data;
};

class GobBuilder {
public:
    GobBuilder &add(const QByteArray &name, const QByteArray &data = {});
    // A patchinfo.txt entry with the given text.
    GobBuilder &info(const QByteArray &text, const QByteArray &entryName = "patchinfo.txt");
    QByteArray build() const;
    QString writeTo(const QString &path) const;

    // Damaged archives.
    static QByteArray truncatedIndex(const GobBuilder &from, int cutBytes = 50);
    static QByteArray countLargerThanFile(const GobBuilder &from, qint32 count = 0x7fffffff);
    // The patchinfo.txt entry points past the end of the file.
    static QByteArray entryPastEnd(const GobBuilder &from);
    // The first entry's name fills all 128 bytes, no zero byte.
    static QByteArray fullName(const QByteArray &name128);
    // A file shorter than the header.
    static QByteArray tooShort();

    const QList<GobEntry> &entries() const { return entries_; }

private:
    QList<GobEntry> entries_;
};

void writeBytes(const QString &path, const QByteArray &bytes);

} // namespace jk::test

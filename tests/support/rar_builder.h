#pragma once
// RAR archives (the format of versions 2.9 to 4), which libarchive reads
// but cannot write: built here with every file stored as it is, no
// compression, as "rar a -m0" stores them. Names are bytes as a DOS or
// Windows tool wrote them (the OEM code page, backslashes between folders).

#include <QByteArray>
#include <QList>

namespace jk::test {

struct RarEntry {
    QByteArray name;
    QByteArray data;
    bool folder = false;
};

QByteArray buildStoredRar(const QList<RarEntry> &entries);

} // namespace jk::test

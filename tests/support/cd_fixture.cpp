/*
 * Lays out a small CD tree on disk and makes an ISO image from it. The constructor writes and
 * dates the files first and builds the image last, since it can only hold what the folder has by
 * then.
 */
#include "cd_fixture.h"

#include "support/zip_builder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>

namespace jk::test {

namespace {

// Odd seconds, so that the listing's rounding to even seconds shows.
void setTime(const QString &path, int day)
{
    // ReadWrite gives setFileTime() an open file without truncating the content just written.
    QFile file(path);
    const QDateTime when(QDate(2003, 5, day), QTime(10, 15, 37));
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(when, QFileDevice::FileModificationTime))
        throw std::runtime_error(("cannot date " + path).toStdString());
}

} // namespace

CdPair::CdPair(IsoNames names)
{
    folder = QDir::cleanPath(tree.mkdir(QStringLiteral("cd")));
    image = tree.path(QStringLiteral("ADDONS.iso"));
    QByteArray longText;
    // Stops at the first length above 1 MiB (1048576): 45591 lines of 23 bytes, 1048593 in all.
    // The literal is split because the b would otherwise be read as part of the hex escape.
    while (longText.size() <= (1 << 20))
        longText +=
            "Eine Zeile \x81"
            "ber Level\r\n";
    const struct {
        const char *path;
        QByteArray bytes;
    } files[] = {
        {"JEDI.GER",
         "Willkommen auf der CD\r\n\x9a"
         "bersicht\r\n"},
        {"SKINS/SKINS.GER", "Neue Gew\x84nder\r\n\x1aRest"},
        {"SKINS/ROBE.ZIP", buildZip({ZipEntry::file("robe/robe.mat", "ROBE"), ZipEntry::file("readme.txt", "lies")})},
        {"SKINS/ROBE.txt", "Ein langer Umhang"},
        {"SKINS/Mask.zip", buildZip({ZipEntry::file("mask.mat", noiseBytes(70000))})},
        {"SKINS/\xc3\xa4"
         "BC.ZIP",
         buildZip({ZipEntry::file("abc.mat", "abc")})},
        {"SKINS/.hidden.zip", "not listed"},
        {"SKINS/empty.zip", ""},
        {"LEVELS/MULTI/MULTI.GER", longText},
        {"LEVELS/MULTI/arena.gob", noiseBytes(20000, 7)},
        {"LEVELS/MULTI/ARENA.TXT", "Die Arena"},
        {"LEVELS/MULTI/Tower.GOB", "GOB "},
        {"LEVELS/MULTI/notes.txt", "keine GOB"},
        {"EDITOR/tools.zip", buildZip({ZipEntry::folder("bin"), ZipEntry::file("bin/tool.exe", "MZ")})},
    };
    int day = 1;
    // Dating follows writing, which would reset the time. The 14 rows get 1 to 14 May; past 31
    // rows the date would be invalid.
    for (const auto &f : files)
        setTime(tree.write(QStringLiteral("cd/") + QString::fromUtf8(f.path), f.bytes), day++);
    tree.mkdir(QStringLiteral("cd/ICONS"));
    buildIso(folder, image, names);
}

// Kept by hand, so a folder added in the constructor must be added here too.
QStringList CdPair::folders()
{
    return {QString(),
            QStringLiteral("SKINS"),
            QStringLiteral("LEVELS"),
            QStringLiteral("LEVELS/MULTI"),
            QStringLiteral("EDITOR"),
            QStringLiteral("ICONS")};
}

QString CdPair::onDisk(const QString &relative) const
{
    return relative.isEmpty() ? folder : folder + u'/' + relative;
}

// Yields paths such as ADDONS.iso/SKINS, which the file system itself cannot open, as the image is
// a plain file.
QString CdPair::inImage(const QString &relative) const
{
    return relative.isEmpty() ? image : image + u'/' + relative;
}

} // namespace jk::test

#pragma once
// Archives of every format the import reads that libarchive can write (ZIP,
// 7z, tar plain or compressed), built in memory from small typed
// descriptions: files, folders, links and FIFOs under any stored path.
// libarchive cannot write RAR (rar_builder.h stores files in one); ZIPs
// that lie (sizes, raw name bytes) come from zip_builder.h.

#include <QByteArray>
#include <QList>
#include <QString>

namespace jk::test {

struct ArchiveItem {
    enum Kind { File, Folder, Symlink, Hardlink, Fifo };
    QByteArray path; // stored as these bytes
    QByteArray data; // a file's content, or a link's target
    Kind kind = File;

    static ArchiveItem file(const QByteArray &path, const QByteArray &data) { return {path, data, File}; }
    static ArchiveItem folder(const QByteArray &path) { return {path, {}, Folder}; }
    static ArchiveItem symlink(const QByteArray &path, const QByteArray &target) { return {path, target, Symlink}; }
    static ArchiveItem hardlink(const QByteArray &path, const QByteArray &target) { return {path, target, Hardlink}; }
    static ArchiveItem fifo(const QByteArray &path) { return {path, {}, Fifo}; }
};

enum class ArchiveFormat { Zip, SevenZip, Tar, TarGz, TarBz2, TarXz };

inline constexpr ArchiveFormat AllArchiveFormats[] = {ArchiveFormat::Zip,    ArchiveFormat::SevenZip,
                                                      ArchiveFormat::Tar,    ArchiveFormat::TarGz,
                                                      ArchiveFormat::TarBz2, ArchiveFormat::TarXz};

// The archive's bytes; a failure of the writer fails the test.
QByteArray buildArchive(ArchiveFormat format, const QList<ArchiveItem> &items);
// The file name suffix players see for the format: ".zip", ".7z", ".tar.gz"...
QString archiveSuffix(ArchiveFormat format);

} // namespace jk::test

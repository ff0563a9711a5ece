/*
 * Builds an archive in memory through libarchive, whose calls must come in order: format and
 * filter, open, a header before each item's data, then close. append() collects the output in the
 * byte array that buildArchive() returns. Failures are reported through EXPECT, so building goes
 * on after one and the caller still gets whatever bytes were written.
 */
#include "archive_builder.h"

#include "archive_handles.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace jk::test {

namespace {

// libarchive's write callback; out is the pointer given to archive_write_open(). Returning the
// full size says that the whole block was taken, so none of it is offered again.
la_ssize_t append(struct archive *, void *out, const void *data, size_t size)
{
    static_cast<QByteArray *>(out)->append(static_cast<const char *>(data), qsizetype(size));
    return la_ssize_t(size);
}

// ZIP and 7z return early because they compress inside the container. The tar kinds share one
// format and differ only in the filter around it, with none for plain Tar.
void setFormat(struct archive *a, ArchiveFormat format)
{
    switch (format) {
    case ArchiveFormat::Zip: archive_write_set_format_zip(a); return;
    case ArchiveFormat::SevenZip: archive_write_set_format_7zip(a); return;
    default: break;
    }
    // Plain ustar keeps a name's bytes as they are, UTF-8 or not.
    archive_write_set_format_ustar(a);
    if (format == ArchiveFormat::TarGz)
        archive_write_add_filter_gzip(a);
    else if (format == ArchiveFormat::TarBz2)
        archive_write_add_filter_bzip2(a);
    else if (format == ArchiveFormat::TarXz)
        archive_write_add_filter_xz(a);
}

} // namespace

QByteArray buildArchive(ArchiveFormat format, const QList<ArchiveItem> &items)
{
    // Must outlive the writer, which holds its address for the callback.
    QByteArray out;
    ArchiveWriter a(archive_write_new());
    setFormat(a.get(), format);
    // Tar pads to whole blocks; nothing else needs it.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    EXPECT_EQ(archive_write_open(a.get(), &out, nullptr, append, nullptr), ARCHIVE_OK) << archive_error_string(a.get());
    for (const ArchiveItem &item : items) {
        ArchiveEntry entry(archive_entry_new());
        archive_entry_copy_pathname(entry.get(), item.path.constData());
        // A fixed time keeps the entries the same from run to run.
        archive_entry_set_mtime(entry.get(), 981173106, 0);
        switch (item.kind) {
        case ArchiveItem::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The size belongs to the header, so it must be set before that is written.
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case ArchiveItem::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case ArchiveItem::Symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_copy_symlink(entry.get(), item.data.constData());
            break;
        // A hard link is a regular file entry with a target; data holds that target, so no size is
        // set and no content follows.
        case ArchiveItem::Hardlink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_copy_hardlink(entry.get(), item.data.constData());
            break;
        case ArchiveItem::Fifo:
            archive_entry_set_filetype(entry.get(), AE_IFIFO);
            archive_entry_set_perm(entry.get(), 0644);
            break;
        }
        // libarchive's codes fall below zero as they get worse, so this accepts OK and warnings
        // but not failed or fatal results.
        EXPECT_GE(archive_write_header(a.get(), entry.get()), ARCHIVE_WARN)
            << item.path.constData() << ": " << archive_error_string(a.get());
        if (item.kind == ArchiveItem::File && !item.data.isEmpty()) {
            EXPECT_EQ(archive_write_data(a.get(), item.data.constData(), size_t(item.data.size())),
                      la_ssize_t(item.data.size()))
                << archive_error_string(a.get());
        }
    }
    // Closing flushes what is still buffered and writes the archive's end, so out is complete only
    // after it.
    EXPECT_EQ(archive_write_close(a.get()), ARCHIVE_OK) << archive_error_string(a.get());
    return out;
}

QString archiveSuffix(ArchiveFormat format)
{
    switch (format) {
    case ArchiveFormat::Zip: return QStringLiteral(".zip");
    case ArchiveFormat::SevenZip: return QStringLiteral(".7z");
    case ArchiveFormat::Tar: return QStringLiteral(".tar");
    case ArchiveFormat::TarGz: return QStringLiteral(".tar.gz");
    case ArchiveFormat::TarBz2: return QStringLiteral(".tar.bz2");
    case ArchiveFormat::TarXz: return QStringLiteral(".tar.xz");
    }
    return {};
}

} // namespace jk::test

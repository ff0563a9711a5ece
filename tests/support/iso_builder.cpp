/*
 * Streams a folder tree through one libarchive ISO 9660 writer and can later patch bytes of a
 * finished file. buildIso sets up the writer, then addTree walks the folder depth first, passing
 * the same writer down each level, and the closing call completes the image. Failures surface as
 * std::runtime_error, either thrown on the spot or through refused, which adds libarchive's own
 * reason, so an image file left after an exception may be incomplete.
 */
#include "iso_builder.h"

#include "archive_handles.h"

#include <QFile>

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::test {

namespace {

[[noreturn]] void refused(struct archive *a, const QString &what)
{
    // The reason belongs to the writer, so it is copied into the exception before unwinding frees
    // that writer. It can be null, hence the "?".
    const char *reason = archive_error_string(a);
    throw std::runtime_error((what + QStringLiteral(": ") + QString::fromUtf8(reason ? reason : "?")).toStdString());
}

// Adds every entry below `base` + `relative`, by the bytes of its names,
// so that names which are not UTF-8 reach the image as they are.
void addTree(struct archive *a, const QByteArray &base, const QByteArray &relative)
{
    // `base` stays the same through the recursion and only `relative` grows: base "/t/cd" with
    // relative "a/b" lists "/t/cd/a/b", while the image sees only "a/b/...".
    const QByteArray folder = relative.isEmpty() ? base : base + '/' + relative;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        throw std::runtime_error(("cannot list " + folder).toStdString());
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(dir.get()))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    // readdir gives names in whatever order the file system keeps them; sorting by bytes makes the
    // order of entries repeatable.
    std::sort(names.begin(), names.end());
    for (const QByteArray &name : names) {
        const QByteArray inside = relative.isEmpty() ? name : relative + '/' + name;
        const QByteArray path = base + '/' + inside;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            throw std::runtime_error(("cannot look at " + path).toStdString());
        ArchiveEntry entry(archive_entry_new());
        archive_entry_copy_pathname(entry.get(), inside.constData());
        if (S_ISLNK(st.st_mode)) {
            // A symbolic link goes in as one, its target as written.
            char target[4096];
            // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
            const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
            if (length < 0)
                throw std::runtime_error(("cannot read the link " + path).toStdString());
            target[length] = '\0';
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_copy_symlink(entry.get(), target);
            // libarchive's codes are negative and fall with severity, so this lets ARCHIVE_WARN
            // pass and stops at ARCHIVE_FAILED and ARCHIVE_FATAL.
            if (archive_write_header(a, entry.get()) < ARCHIVE_WARN)
                refused(a, QString::fromLocal8Bit(path));
            continue;
        }
        // A FIFO or a device goes in as one (Rock Ridge keeps its type), never opened.
        archive_entry_set_filetype(entry.get(), S_ISDIR(st.st_mode)    ? AE_IFDIR
                                                : S_ISFIFO(st.st_mode) ? AE_IFIFO
                                                : S_ISCHR(st.st_mode)  ? AE_IFCHR
                                                : S_ISBLK(st.st_mode)  ? AE_IFBLK
                                                                       : AE_IFREG);
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            archive_entry_set_rdev(entry.get(), st.st_rdev);
        archive_entry_set_perm(entry.get(), st.st_mode & 07777);
        archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, 0);
        QByteArray data;
        if (S_ISREG(st.st_mode)) {
            QFile file;
            // Opened from the raw bytes, since a name that is not UTF-8 may not survive the trip
            // through QString. AutoCloseHandle hands the descriptor to the QFile.
            const int fd = ::open(path.constData(), O_RDONLY);
            if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                throw std::runtime_error(("cannot read " + path).toStdString());
            data = file.readAll();
        }
        // The size has to be known before the header is written, which is why the file is read
        // whole first. Folders, FIFOs and devices get 0.
        archive_entry_set_size(entry.get(), data.size());
        if (archive_write_header(a, entry.get()) < ARCHIVE_WARN)
            refused(a, QString::fromLocal8Bit(path));
        if (!data.isEmpty() && archive_write_data(a, data.constData(), size_t(data.size())) != data.size())
            refused(a, QString::fromLocal8Bit(path));
        // The folder's own header is already written, so a parent precedes its children.
        if (S_ISDIR(st.st_mode))
            addTree(a, base, inside);
    }
}

} // namespace

void buildIso(const QString &folder, const QString &image, IsoNames names, IsoData data)
{
    ArchiveWriter writer(archive_write_new());
    struct archive *a = writer.get();
    // A leading "!" switches an extension off. Joliet with compressed data, for example, gives
    // "joliet,!rockridge,zisofs".
    QByteArray options = names == IsoNames::JolietAndRockRidge ? "joliet,rockridge"
                         : names == IsoNames::Joliet           ? "joliet,!rockridge"
                                                               : "!joliet,rockridge";
    if (data == IsoData::Compressed)
        options += ",zisofs";
    // The order matters: options apply to a format already chosen and must be set before the image
    // is opened. The chain stops at the first failure, so refused reports that one.
    if (archive_write_set_format_iso9660(a) != ARCHIVE_OK || archive_write_set_options(a, options) != ARCHIVE_OK
        || archive_write_open_filename(a, QFile::encodeName(image).constData()) != ARCHIVE_OK)
        refused(a, image);
    addTree(a, QFile::encodeName(folder), QByteArray());
    // The ISO writer lays out the image when it is closed, so errors such as a full disk can first
    // appear here.
    if (archive_write_close(a) != ARCHIVE_OK)
        refused(a, image);
}

void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    // ReadWrite keeps the existing contents; WriteOnly alone would truncate the file.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot damage " + file).toStdString());
}

} // namespace jk::test

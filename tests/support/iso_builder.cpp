#include "iso_builder.h"

#include <QDirIterator>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace jk::test {

namespace {

struct WriterDeleter {
    void operator()(struct archive *a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(struct archive_entry *e) const { archive_entry_free(e); }
};

[[noreturn]] void refused(struct archive *a, const QString &what)
{
    const char *reason = archive_error_string(a);
    throw std::runtime_error((what + QStringLiteral(": ") + QString::fromUtf8(reason ? reason : "?")).toStdString());
}

} // namespace

void buildIso(const QString &folder, const QString &image, IsoNames names)
{
    std::unique_ptr<struct archive, WriterDeleter> writer(archive_write_new());
    struct archive *a = writer.get();
    const char *options = names == IsoNames::JolietAndRockRidge ? "joliet,rockridge"
                          : names == IsoNames::Joliet           ? "joliet,!rockridge"
                                                                : "!joliet,rockridge";
    if (archive_write_set_format_iso9660(a) != ARCHIVE_OK || archive_write_set_options(a, options) != ARCHIVE_OK
        || archive_write_open_filename(a, QFile::encodeName(image).constData()) != ARCHIVE_OK)
        refused(a, image);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            throw std::runtime_error(("cannot look at " + path).toStdString());
        std::unique_ptr<struct archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_copy_pathname(entry.get(), QFile::encodeName(path.mid(folder.size() + 1)).constData());
        archive_entry_set_filetype(entry.get(), S_ISDIR(st.st_mode) ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry.get(), st.st_mode & 07777);
        archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, 0);
        QByteArray data;
        if (!S_ISDIR(st.st_mode)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(("cannot read " + path).toStdString());
            data = file.readAll();
        }
        archive_entry_set_size(entry.get(), data.size());
        if (archive_write_header(a, entry.get()) < ARCHIVE_WARN)
            refused(a, path);
        if (!data.isEmpty() && archive_write_data(a, data.constData(), size_t(data.size())) != data.size())
            refused(a, path);
    }
    if (archive_write_close(a) != ARCHIVE_OK)
        refused(a, image);
}

void overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot damage " + file).toStdString());
}

} // namespace jk::test

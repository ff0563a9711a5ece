#include "patchmgr/core/archive_reader.h"

#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/utf8_locale.h"

#include <archive.h>
#include <archive_entry.h>

namespace jk::patch {

namespace {

// Big enough that a large entry streams in few calls, small enough that a
// ZIP's seeks from header to header copy little.
constexpr size_t BlockSize = 256 * 1024;

ArchiveReader::Kind kindOf(struct archive_entry *entry)
{
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return ArchiveReader::Kind::Link;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return ArchiveReader::Kind::File;
    case AE_IFDIR: return ArchiveReader::Kind::Folder;
    case AE_IFLNK: return ArchiveReader::Kind::Link;
    default: return ArchiveReader::Kind::Special;
    }
}

} // namespace

void ArchiveReader::Closer::operator()(struct archive *a) const
{
    archive_read_free(a);
}

ArchiveReader::ArchiveReader(const QString &path) : path_(path)
{
    const Utf8LocaleScope utf8;
    fd_.reset(files::sys::openRegular(files::sys::encode(path)));
    if (!fd_.valid())
        throw Error(QStringLiteral("Cannot open file %1: %2").arg(path, files::sys::openReason(errno)));
    archive_.reset(archive_read_new());
    if (!archive_)
        throw Error(QStringLiteral("Cannot read file %1: out of memory").arg(path));
    struct archive *a = archive_.get();
    // Named one by one: the "all" sets would also start outside programs.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    // Names without the UTF-8 mark were written by DOS tools.
    archive_read_set_format_option(a, "zip", "hdrcharset", "CP850");
    archive_read_set_format_option(a, "rar", "hdrcharset", "CP850");
    if (archive_read_open_fd(a, fd_.get(), BlockSize) != ARCHIVE_OK)
        fail(QStringLiteral("Cannot read file %1"));
}

ArchiveReader::~ArchiveReader() = default;

QString ArchiveReader::reason() const
{
    const char *text = archive_error_string(archive_.get());
    // Some of its messages end in a line break.
    if (const QString said = QString::fromUtf8(text).trimmed(); !said.isEmpty())
        return said;
    const int error = archive_errno(archive_.get());
    return error > 0 ? files::sys::reason(error) : QStringLiteral("unreadable data");
}

void ArchiveReader::fail(const QString &what) const
{
    throw Error(what.arg(path_) + QStringLiteral(": ") + reason());
}

bool ArchiveReader::next(Entry &entry)
{
    const Utf8LocaleScope utf8;
    struct archive_entry *header = nullptr;
    const int status = archive_read_next_header(archive_.get(), &header);
    if (status == ARCHIVE_EOF)
        return false;
    // A failed header leaves the reader where it was: nothing after it can be trusted.
    if (status < ARCHIVE_WARN)
        fail(QStringLiteral("Cannot read file %1"));
    entry = Entry();
    if (const char *name = archive_entry_pathname(header)) {
        entry.path = files::sys::decode(name);
        // DOS tools wrote a backslash between folders.
        entry.path.replace(u'\\', u'/');
    } else {
        // libarchive says only that it could not convert it to the locale,
        // which is UTF-8 here: what is wrong lies in the archive.
        entry.nameError = QStringLiteral("its name is not valid in the character set the archive gives for it");
    }
    entry.kind = kindOf(header);
    if (archive_entry_size_is_set(header))
        entry.size = archive_entry_size(header);
    return true;
}

qint64 ArchiveReader::read(char *to, qint64 size)
{
    const Utf8LocaleScope utf8;
    const la_ssize_t got = archive_read_data(archive_.get(), to, size_t(size));
    if (got < 0)
        throw Error(reason());
    return qint64(got);
}

} // namespace jk::patch

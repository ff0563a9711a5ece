// A ZIP file's directory read in place through libarchive's seekable ZIP
// reader: only the directory at the file's end and the entries' headers are
// read, never their data.

#include "menu/cd/cd_tree.h"

#include "platform/file_sys.h"
#include "platform/finally.h"
#include "platform/utf8_locale.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace jk::cd {

namespace {

// Small blocks: each one is read at a header and mostly thrown away.
constexpr qint64 HeaderBlock = 16 * 1024;

// libarchive's client data for one open ZIP: the three callbacks share `offset`, the position the
// next read starts from. `file` is only borrowed, so it must outlive the reader.
struct Source {
    RandomFile &file;
    qint64 offset = 0;
    std::vector<char> block = std::vector<char>(size_t(HeaderBlock));

    static la_ssize_t read(struct archive *a, void *data, const void **buffer)
    {
        auto *self = static_cast<Source *>(data);
        const qint64 n = self->file.readAt(self->offset, self->block.data(), HeaderBlock);
        if (n < 0) {
            archive_set_error(a, errno, "%s", std::strerror(errno));
            return -1;
        }
        // Zero bytes at the end of the file leaves the offset alone and tells libarchive the input
        // is over. The buffer handed out is `block` itself, overwritten by the next read.
        self->offset += n;
        *buffer = self->block.data();
        return la_ssize_t(n);
    }
    static la_int64_t skip(struct archive *, void *data, la_int64_t request)
    {
        auto *self = static_cast<Source *>(data);
        // Stops at the end of the file: at offset 90 of 100, a request for 50 moves 10. A seek may
        // have gone past the end, hence the lower bound of 0.
        const qint64 step = std::clamp<qint64>(self->file.size() - self->offset, 0, request);
        self->offset += step;
        return step;
    }
    static la_int64_t seek(struct archive *, void *data, la_int64_t offset, int whence)
    {
        auto *self = static_cast<Source *>(data);
        const qint64 from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->offset : self->file.size();
        if (from + offset < 0)
            return ARCHIVE_FATAL;
        self->offset = from + offset;
        return self->offset;
    }
};

} // namespace

// Nullopt means the file could not be opened or its directory not read through; a ZIP with no
// entries gives an empty list instead.
std::optional<QList<ZipDeclared>> zipDirectory(const CdTree &tree, const QString &path)
{
    const std::unique_ptr<RandomFile> file = tree.openRandom(path);
    if (!file)
        return std::nullopt;
    Source source{*file};
    // libarchive converts entry names by the current locale, so this must last until the loop is
    // done.
    const Utf8LocaleScope utf8;
    struct archive *a = archive_read_new();
    // Declared after `source` and `file`, so the reader is freed before the data its callbacks
    // use.
    const Finally freeReader([&] { archive_read_free(a); });
    archive_read_support_format_zip_seekable(a);
    archive_read_set_read_callback(a, &Source::read);
    archive_read_set_skip_callback(a, &Source::skip);
    archive_read_set_seek_callback(a, &Source::seek);
    archive_read_set_callback_data(a, &source);
    if (archive_read_open1(a) != ARCHIVE_OK)
        return std::nullopt;
    QList<ZipDeclared> entries;
    for (;;) {
        struct archive_entry *entry = nullptr;
        const int rc = archive_read_next_header(a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // Warnings still deliver an entry; anything worse discards the entries gathered so far, so
        // no partial list is returned.
        if (rc < ARCHIVE_WARN)
            return std::nullopt;
        const char *name = archive_entry_pathname(entry);
        entries.append({name ? files::sys::decode(name) : QString(),
                        archive_entry_size_is_set(entry) ? qint64(archive_entry_size(entry)) : 0});
    }
    return entries;
}

} // namespace jk::cd

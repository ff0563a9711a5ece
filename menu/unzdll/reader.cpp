#include "reader.h"

#include "entry_path.h"
#include "file_handle.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace unzdll {

namespace {

// Freed when the module is unloaded, which the component does after each call.
struct Utf8Locale {
    locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
    ~Utf8Locale()
    {
        if (locale)
            freelocale(locale);
    }
};

} // namespace

Utf8LocaleScope::Utf8LocaleScope()
{
    static const Utf8Locale utf8;
    if (utf8.locale)
        old_ = uselocale(utf8.locale);
}

Utf8LocaleScope::~Utf8LocaleScope()
{
    if (old_)
        uselocale(old_);
}

std::string errorOf(struct archive *a)
{
    // Some of its messages end in a line break; each of ours is one line.
    std::string text = archive_error_string(a) ? archive_error_string(a) : "";
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (!text.empty())
        return text;
    const int err = archive_errno(a);
    return err > 0 ? std::strerror(err) : std::string();
}

// The archive file, read where the reader asks: positioned reads from one
// descriptor and a position of our own, so seeking and skipping cost no
// system call. libarchive's own file reader would read at least 64 KB at
// every header it visits.
struct ArchiveSource {
    FileHandle fd;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t size = 0;
    int64_t offset = 0;
    std::string path;
    std::unique_ptr<char[]> block;
    size_t blockSize = 0;

    static la_ssize_t read(struct archive *a, void *data, const void **buffer)
    {
        auto *self = static_cast<ArchiveSource *>(data);
        *buffer = self->block.get();
        for (;;) {
            const ssize_t n = ::pread(self->fd.get(), self->block.get(), self->blockSize, self->offset);
            if (n >= 0) {
                self->offset += n;
                return n;
            }
            if (errno != EINTR) {
                archive_set_error(a, errno, "Error reading '%s'", self->path.c_str());
                return -1;
            }
        }
    }
    // Never past the end: the reader then reads what is left and can say how much was missing.
    static la_int64_t skip(struct archive *, void *data, la_int64_t request)
    {
        auto *self = static_cast<ArchiveSource *>(data);
        const int64_t left = self->size > self->offset ? self->size - self->offset : 0;
        const int64_t skipped = request < left ? request : left;
        self->offset += skipped;
        return skipped;
    }
    static la_int64_t seek(struct archive *a, void *data, la_int64_t offset, int whence)
    {
        auto *self = static_cast<ArchiveSource *>(data);
        const int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->offset : self->size;
        if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || offset < -from
            || offset > INT64_MAX - from) {
            archive_set_error(a, EINVAL, "Error seeking in '%s'", self->path.c_str());
            return ARCHIVE_FATAL;
        }
        self->offset = from + offset;
        return self->offset;
    }
};

Reader::Reader() = default;
Reader::Reader(Reader &&) noexcept = default;
Reader &Reader::operator=(Reader &&) noexcept = default;
Reader::~Reader() = default;

dev_t Reader::device() const
{
    return source_ ? source_->device : 0;
}

ino_t Reader::inode() const
{
    return source_ ? source_->inode : 0;
}

int64_t Reader::size() const
{
    return source_ ? source_->size : 0;
}

std::string readerFailure(const Reader &reader)
{
    struct archive *a = reader.get();
    std::string reason = errorOf(a);
    if (!reason.empty())
        return reason;
    // The ZIP reader stops without a word where the file ends before the
    // next header it wants. The size is the opened file's: the path may
    // name another file by now.
    const int64_t at = archive_filter_bytes(a, 0);
    if (at >= 0 && at + 4 > reader.size())
        return "the file is cut short: it ends after " + std::to_string(reader.size()) + " bytes";
    return "unreadable data after byte " + std::to_string(at);
}

Reader openZip(const std::string &path, std::string &error, size_t blockSize, const UnzArchive *listed)
{
    // A FIFO or a device would block the reader or never end; opening one
    // may have effects of its own, so only a regular file is opened, and the
    // file opened must be the one looked at.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
        return {};
    }
    auto source = std::make_unique<ArchiveSource>();
    source->fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened {};
    if (!source->fd.valid() || ::fstat(source->fd.get(), &opened) != 0) {
        error = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        error = "changed while it was opened";
        return {};
    }
    if (listed && listed->opened && (opened.st_dev != listed->device || opened.st_ino != listed->inode)) {
        error = "it is no longer the file that was listed: another was put in its place";
        return {};
    }
    source->device = opened.st_dev;
    source->inode = opened.st_ino;
    source->size = opened.st_size;
    source->path = path;
    source->blockSize = blockSize;
    source->block = std::make_unique<char[]>(blockSize);

    Reader reader;
    reader.archive_.reset(archive_read_new());
    if (!reader.archive_) {
        error = "out of memory";
        return {};
    }
    struct archive *a = reader.archive_.get();
    archive_read_support_format_zip(a);
    // Without iconv's CP850 the raw bytes come through and entryName decodes them.
    archive_read_set_format_option(a, "zip", "hdrcharset", "CP850");
    archive_read_set_read_callback(a, &ArchiveSource::read);
    archive_read_set_skip_callback(a, &ArchiveSource::skip);
    archive_read_set_seek_callback(a, &ArchiveSource::seek);
    archive_read_set_callback_data(a, source.get());
    reader.source_ = std::move(source);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        error = readerFailure(reader);
        return {};
    }
    return reader;
}

std::string unconvertedName(const Reader &reader)
{
    struct archive *a = reader.get();
    // The reader stands at the entry's data, which its local header (30
    // bytes, the name, the extra field) directly precedes.
    const int64_t dataStart = archive_filter_bytes(a, 0);
    const int64_t header = 30;
    if (dataStart < header)
        return {};
    const int64_t from = std::max<int64_t>(0, dataStart - header - 2 * 65535);
    std::vector<unsigned char> window(size_t(dataStart - from));
    // From the file the reader reads, never the path opened again: what
    // stands there now may be another file, or a FIFO that blocks the open.
    ssize_t got = 0;
    do {
        got = ::pread(reader.source_->fd.get(), window.data(), window.size(), from);
    } while (got < 0 && errno == EINTR);
    if (got != ssize_t(window.size()))
        return {};
    const auto le16 = [&](size_t at) { return size_t(window[at]) | size_t(window[at + 1]) << 8; };
    for (size_t h = window.size() - size_t(header) + 1; h-- > 0;) {
        if (window[h] != 'P' || window[h + 1] != 'K' || window[h + 2] != 3 || window[h + 3] != 4)
            continue;
        const size_t name = le16(h + 26), extra = le16(h + 28);
        if (h + size_t(header) + name + extra == window.size())
            return std::string(reinterpret_cast<const char *>(&window[h + size_t(header)]), name);
    }
    return {};
}

std::string entryName(struct archive_entry *entry)
{
    const char *name = archive_entry_pathname(entry);
    return name ? toUtf8Name(name) : std::string();
}

std::string headerName(const Reader &reader, struct archive_entry *entry, bool &unconvertible)
{
    unconvertible = archive_entry_pathname(entry) == nullptr;
    if (!unconvertible)
        return entryName(entry);
    const std::string raw = unconvertedName(reader);
    return raw.empty() ? "(a name that cannot be read)" : escapedName(raw);
}

} // namespace unzdll

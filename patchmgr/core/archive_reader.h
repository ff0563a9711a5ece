#pragma once
// The archives players download (ZIP, 7z, RAR, tar plain or compressed
// with gzip, bzip2 or xz), read entry by entry through libarchive. Only
// reading: nothing here writes a file.

#include "platform/file_sys.h"

#include <QString>
#include <memory>
#include <optional>

struct archive;

namespace jk::patch {

class ArchiveReader {
public:
    enum class Kind {
        File,
        Folder,
        Link,    // a symbolic link or a hard link to another entry
        Special, // a device, a FIFO, a socket, or a type the format does not say
    };
    struct Entry {
        // The stored path with '/' between its folders, in the form the
        // files layer takes (bytes that are not UTF-8 kept, as a tar has
        // them): ZIP and RAR names without the UTF-8 mark are read as code
        // page 850, as the DOS tools that wrote them meant. Empty when the
        // name cannot be read; then `nameError` says why.
        QString path;
        QString nameError;
        Kind kind = Kind::File;
        std::optional<qint64> size; // what the archive declares, when it does
    };

    // Raises "Cannot open file <path>: <reason>" for a file that cannot be
    // opened or is not a plain file (a FIFO or a device would block or
    // never end), and "Cannot read file <path>: <reason>" for one that is
    // no archive libarchive reads here.
    explicit ArchiveReader(const QString &path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // The next entry's header, its data left unread; false after the last.
    // Raises "Cannot read file <path>: <reason>" for a damaged archive.
    bool next(Entry &entry);
    // The current entry's data, up to `size` bytes; 0 at its end. Raises
    // the reason alone (libarchive's words) when the data cannot be read.
    qint64 read(char *to, qint64 size);

private:
    [[noreturn]] void fail(const QString &what) const;
    QString reason() const;

    QString path_;
    files::sys::Fd fd_; // outlives the reader, which never closes it
    struct Closer {
        void operator()(struct archive *a) const;
    };
    std::unique_ptr<struct archive, Closer> archive_;
};

} // namespace jk::patch

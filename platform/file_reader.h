#pragma once
// A file read at chosen positions, for formats with an index: every read
// names its position, so no seek state is kept and each read is one call.

#include "platform/file_sys.h"

#include <QByteArray>
#include <QString>

namespace jk::files {

// The whole of a plain file; a folder, FIFO or device is refused, as it
// could block or never end. Raises "Cannot read file <path>: <reason>".
QByteArray readWholeFile(const QString &path);

// The start of a file that may be of any size.
struct FileHead {
    QByteArray bytes; // at most the limit asked for
    qint64 size = 0;  // the whole file's size
    qint64 leftOut() const { return size > bytes.size() ? size - bytes.size() : 0; }
};
// The first `limit` bytes of a plain file, never reading further, so a file
// of gigabytes costs no more than its head. Refuses and raises as readWholeFile.
FileHead readFileHead(const QString &path, qint64 limit);

class FileReader {
public:
    // Check isOpen(): a file that cannot be opened is not an exception here,
    // as callers word that failure themselves.
    explicit FileReader(const QString &path);

    bool isOpen() const { return fd_.valid(); }
    // Not opened because it is a folder, a FIFO or a device: such files are
    // never read, as they could block or never end.
    bool notRegular() const { return notRegular_; }
    // -1 when the size cannot be read.
    qint64 size() const { return size_; }
    // Reads exactly `length` bytes at `position`; false on a short read or error.
    [[nodiscard]] bool readAt(qint64 position, char *to, qint64 length) const;

private:
    sys::Fd fd_;
    qint64 size_ = -1;
    bool notRegular_ = false;
};

} // namespace jk::files

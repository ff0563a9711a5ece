/*
 * Reads plain files in two ways: from the start up to a limit, raising Error on failure, or at
 * given positions through a descriptor kept open, answering false instead. Both open through
 * sys::openRegular, which refuses anything but a regular file.
 */
#include "platform/file_reader.h"

#include "platform/errors.h"

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace jk::files {

FileReader::FileReader(const QString &path)
{
    struct stat status {};
    // KeepOff leaves O_NONBLOCK set and saves a call; readAt deals with the rare EAGAIN.
    fd_.reset(sys::openRegular(sys::encode(path), &status, sys::Blocking::KeepOff));
    notRegular_ = !fd_.valid() && errno == ENOTSUP;
    if (fd_.valid())
        size_ = status.st_size;
}

QByteArray readWholeFile(const QString &path)
{
    return readFileHead(path, std::numeric_limits<qsizetype>::max()).bytes;
}

FileHead readFileHead(const QString &path, qint64 limit)
{
    const auto cannotRead = [&](const QString &reason) {
        return Error(QStringLiteral("Cannot read file %1: %2").arg(path, reason));
    };
    struct stat status {};
    const sys::Fd fd(sys::openRegular(sys::encode(path), &status));
    if (!fd.valid())
        throw cannotRead(sys::openReason(errno));
    FileHead head;
    // Only a hint: a file that reports size 0 or grows is still read until its end or the limit.
    head.bytes.reserve(qsizetype(std::min<qint64>(limit, status.st_size)));
    char buffer[65536];
    while (head.bytes.size() < limit) {
        // With a limit of 100000 the first read asks for 65536 bytes and, if filled, the next for
        // 34464.
        const qint64 wanted = std::min<qint64>(qint64(sizeof buffer), limit - head.bytes.size());
        const ssize_t got = sys::retry([&] { return ::read(fd.get(), buffer, size_t(wanted)); });
        if (got < 0)
            throw cannotRead(sys::reason(errno));
        if (got == 0)
            break;
        head.bytes.append(buffer, got);
    }
    // The size now: a file written meanwhile counts as it is.
    if (::fstat(fd.get(), &status) != 0)
        status.st_size = 0;
    // Never less than what was read, even if the file shrank meanwhile or fstat failed.
    head.size = std::max<qint64>(status.st_size, head.bytes.size());
    return head;
}

bool FileReader::readAt(qint64 position, char *to, qint64 length) const
{
    if (!isOpen() || position < 0 || length < 0)
        return false;
    // pread may return less than asked, so the rest is requested again; a length of 0 succeeds
    // without reading.
    while (length > 0) {
        const ssize_t got = sys::retry([&] { return ::pread(fd_.get(), to, size_t(length), off_t(position)); });
        // A file system that does honour O_NONBLOCK for a file: wait like any reader.
        if (got < 0 && errno == EAGAIN && ::fcntl(fd_.get(), F_SETFL, 0) == 0)
            continue;
        // 0 means the file ended early; `to` may be partly filled by then.
        if (got <= 0)
            return false;
        to += got;
        position += got;
        length -= got;
    }
    return true;
}

} // namespace jk::files

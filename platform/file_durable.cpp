/*
 * Flushes changes to the disk, the folder's entry as well as the file's bytes, and moves files
 * without replacing what is there. A move tries a plain rename first and turns to a copy only when
 * that fails with EXDEV. The copy and its folder are flushed before the source is unlinked, so a
 * stop in between leaves two files rather than none. Failures are raised as Error with the
 * system's reason, and no state is kept between calls.
 */
#include "file_durable.h"

#include "errors.h"
#include "file_copy.h"
#include "file_sys.h"
#include "files.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

using sys::encode;

[[noreturn]] void moveFailed(const QString &source, const QString &reason)
{
    throw Error(QStringLiteral("Cannot move file %1: %2").arg(source, reason));
}

// Another file system: the whole file lands beside the target first, and the
// source goes only once the copy's name is on the disk.
void copyAcross(const QString &source, const QString &target, const struct stat &st,
                const std::function<void()> &copied)
{
    // Only the owner's write bit counts: mode 0444 is refused, 0644 goes on. Tested before the
    // copy, so a refusal leaves nothing to undo.
    if ((st.st_mode & S_IWUSR) == 0)
        moveFailed(source, QStringLiteral("the file is read-only"));
    // Without replacing: a file that took the name since the rename was tried makes the copy fail.
    detail::copyWhole(source, target, false);
    // If this or `copied` raises, the unlink is not reached and both files stay.
    syncFolder(sys::folderOf(expandFileName(target)));
    if (copied)
        copied();
    if (::unlink(encode(source).constData()) != 0) {
        // Kept at once, as the second unlink may change errno before the message is built.
        const int error = errno;
        // The source is still there, so the copy is the one to go.
        ::unlink(encode(target).constData());
        moveFailed(source, sys::reason(error));
    }
}

} // namespace

FileIdentity entryIdentity(const QString &path)
{
    FileIdentity identity;
    struct stat st;
    // Any lstat failure, not just a missing name, gives size -1, so exists() answers false for an
    // entry that cannot be reached too.
    if (path.isEmpty() || ::lstat(encode(path).constData(), &st) != 0)
        return identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    identity.links = quint64(st.st_nlink);
    identity.link = S_ISLNK(st.st_mode);
    identity.regular = S_ISREG(st.st_mode);
    return identity;
}

QStringList entryNames(const QString &folder)
{
    QStringList names;
    sys::Dir dir(folder);
    if (!dir.valid()) {
        // Only ENOENT counts as empty; a plain file in the folder's place (ENOTDIR) raises.
        if (errno == ENOENT)
            return names;
        throw Error(QStringLiteral("Cannot read folder %1: %2").arg(folder, sys::reason(errno)));
    }
    while (const char *raw = dir.next())
        if (std::strcmp(raw, ".") != 0 && std::strcmp(raw, "..") != 0)
            names.append(sys::decode(raw));
    return names;
}

void syncFolder(const QString &folder)
{
    const sys::Fd fd(
        sys::retry([&] { return ::open(encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    // A file system that cannot flush a folder (EINVAL) has nothing more to offer.
    if (!fd.valid() || (::fsync(fd.get()) != 0 && errno != EINVAL))
        throw Error(QStringLiteral("Cannot write folder %1: %2").arg(folder, sys::reason(errno)));
}

void writeFileSynced(const QString &path, const QByteArray &data)
{
    // The bytes go first, so the flushed name does not lead to an unfinished file.
    writeFile(path, data);
    syncFolder(sys::folderOf(expandFileName(path)));
}

void overwriteFileSynced(const QString &path, const QByteArray &data)
{
    const QByteArray name = encode(path);
    const auto failed = [&](int error) {
        throw Error(QStringLiteral("Cannot write file %1: %2").arg(path, sys::reason(error)));
    };
    // O_NONBLOCK: a FIFO without a reader fails at once instead of waiting.
    constexpr int Flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // O_EXCL shows whether this call made the name, which decides on the folder flush at the end.
    sys::Fd out(sys::retry([&] { return ::open(name.constData(), Flags | O_CREAT | O_EXCL, 0666); }));
    const bool made = out.valid();
    if (!made && errno == EEXIST)
        out.reset(sys::retry([&] { return ::open(name.constData(), Flags); }));
    // A link (O_NOFOLLOW) or a FIFO without a reader (O_NONBLOCK) is no file to write.
    if (!out.valid() && (errno == ELOOP || errno == ENXIO))
        throw Error(QStringLiteral("Cannot write file %1: not a regular file").arg(path));
    if (!out.valid())
        failed(errno);
    struct stat st;
    if (::fstat(out.get(), &st) != 0)
        failed(errno);
    // The open already refuses a folder, but a device, or a FIFO that has a reader, gets this far
    // and must be stopped before the truncation.
    if (!S_ISREG(st.st_mode))
        throw Error(QStringLiteral("Cannot write file %1: not a regular file").arg(path));
    qint64 written = 0;
    // Emptied first, or 4 bytes written over 10 would leave 6 old ones behind. fdatasync flushes
    // the data and the new size, but may leave out the timestamps.
    if (::ftruncate(out.get(), 0) != 0 || !sys::writeAll(out.get(), data.constData(), data.size(), written)
        || ::fdatasync(out.get()) != 0)
        failed(errno);
    if (!out.close())
        failed(errno);
    // A file that was already there has its name in the folder, so that flush is spared.
    if (made)
        syncFolder(sys::folderOf(expandFileName(path)));
}

void moveToFreeName(const QString &source, const FileIdentity &found, const QString &target,
                    const std::function<void()> &copied)
{
    if (found.link) {
        moveFile(source, target);
        return;
    }
    // A source that was not found passes, and the rename then reports why.
    if (found.exists() && !found.regular)
        moveFailed(source, QStringLiteral("not a regular file"));
    const QByteArray from = encode(source), to = encode(target);
    if (sys::renameNoReplace(from, to) == 0)
        return;
    const int error = errno;
    struct stat st;
    // The source is looked at afresh, as it may have changed since `found` was taken; copyAcross
    // uses this newer mode.
    if (error == EXDEV && ::lstat(from.constData(), &st) == 0 && S_ISREG(st.st_mode))
        copyAcross(source, target, st, copied);
    else if (error == EEXIST)
        moveFailed(source, QStringLiteral("%1 already holds a file of that name").arg(target));
    else
        moveFailed(source, sys::reason(error == EXDEV ? errno : error));
}

} // namespace jk::files

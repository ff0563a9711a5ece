/*
 * Keeps what a placed file replaces and brings it back. backUp copies a file, or recreates a link,
 * under a fresh name in the backup folder and answers a PriorState; holdsPrior compares a path
 * with that record, and restorePrior turns it back into the file or link at the path. Files pass
 * through copyFile in both directions, while digestOf gives the hash that holdsPlaced compares.
 * Failures travel as errno inside the helpers and become an Error with path and reason at the
 * outer functions.
 */
#include "menu/core/install_backup.h"

#include "platform/copy_leftovers.h"
#include "platform/errors.h"
#include "platform/file_fault_seam.h"
#include "platform/file_sys.h"

#include <QCryptographicHash>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace jk::menu {

namespace {

using files::sys::encode;
using files::sys::Fd;
using files::sys::reason;
using files::sys::retry;

constexpr size_t BlockSize = 1 << 17;

[[noreturn]] void failWith(const char *text, const QString &path, int error)
{
    // Both values go into one arg call, so a "%2" inside the path is not taken for the place of
    // the reason.
    throw Error(QString::fromUtf8(text).arg(path, reason(error)));
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A regular file opened for reading, never through a link and never
// blocking on a FIFO; -1 with errno set (EINVAL: something else stands there).
int openFile(const QString &path, struct stat &st)
{
    Fd fd(retry([&] { return ::open(encode(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
    if (!fd.valid())
        return -1;
    if (::fstat(fd.get(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // Ownership passes to the caller, which has to wrap the descriptor in an Fd to have it closed.
    return fd.release();
}

// Copies every byte of `in` to `out`, with the file's own mode, owner and
// times, and flushes it; `hash` gets the bytes too. Answers the bytes
// copied, -1 with errno set when it failed. Through a buffer, so that a
// stand-in disk's faults (file_fault_seam.h) reach it as they reach the
// installer's copy.
qint64 copyFile(int in, int out, const struct stat &st, QCryptographicHash *hash = nullptr)
{
    std::vector<char> block(BlockSize);
    qint64 written = 0;
    qint64 read = 0;
    for (;;) {
        // A limit of 0 or more makes the copy fail with EIO once that many bytes are read; a
        // negative one sets no limit. It is tested between blocks: with 200000, two full blocks
        // (262144 bytes) pass before the failure.
        const qint64 limit = files::faults::readLimit();
        if (limit >= 0 && read >= limit) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = retry([&] { return ::read(in, block.data(), block.size()); });
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        read += n;
        if (hash)
            hash->addData(QByteArrayView(block.data(), n));
        if (!files::sys::writeAll(out, block.data(), n, written))
            return -1;
    }
    (void)::fchown(out, st.st_uid, st.st_gid); // only root may; the bytes matter more
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The order matters: a change of owner can clear the set-user-ID bits, so the mode follows it,
    // and the times come after the last write, which would alter them. The flush is last, to cover
    // both.
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0)
        return -1;
    return read;
}

QString linkTarget(const QString &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(encode(path).constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return {};
        // readlink cuts a long target silently and adds no terminator. A full buffer may therefore
        // be a cut one: 4096 bytes returned into 4096 means another try with 8192.
        if (n < target.size())
            return files::sys::decode(target.left(n).constData());
        target.resize(target.size() * 2);
    }
}

// Makes a new entry in `dir` through `make` under the first free name
// "<install>-<n>"; answers the name, or an empty one with errno set.
template <typename Make>
QString newBackupName(int dir, int install, Make make)
{
    // `make` must fail with EEXIST when the name is taken, so testing and claiming are one step
    // and no earlier backup is overwritten. With "7-1" present, install 7 gets "7-2"; any other
    // error ends the search.
    for (int n = 1; n < 1000000; ++n) {
        const QString name = QStringLiteral("%1-%2").arg(install).arg(n);
        if (make(dir, encode(name)))
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

} // namespace

FileDigest digestOf(const QString &path)
{
    struct stat st;
    Fd fd(openFile(path, st));
    if (!fd.valid())
        failWith("Datei %1 kann nicht gelesen werden: %2", path, errno);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    std::vector<char> block(BlockSize);
    FileDigest digest;
    for (;;) {
        const ssize_t n = retry([&] { return ::read(fd.get(), block.data(), block.size()); });
        if (n < 0)
            failWith("Datei %1 kann nicht gelesen werden: %2", path, errno);
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.data(), n));
        // Counted from the bytes read, not taken from fstat, so size and hash describe the same
        // content.
        digest.size += n;
    }
    digest.hash = hash.result().toHex();
    return digest;
}

PriorState backUp(const QString &path, const QString &backups, int install)
{
    const auto cannot = [&](int error) {
        failWith("Von %1 kann keine Sicherungskopie angelegt werden: %2", path, error);
    };
    PriorState prior;
    struct stat st;
    if (::lstat(encode(path).constData(), &st) != 0) {
        if (errno != ENOENT)
            cannot(errno);
        return prior;
    }
    // Tested before the backup folder is made, so a refused path leaves nothing behind.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw Error(QStringLiteral("%1 ist keine Datei und wird nicht ersetzt.").arg(path));
    if (::mkdir(encode(backups).constData(), 0755) != 0 && errno != EEXIST)
        cannot(errno);
    // mkdir also accepts an existing name; O_DIRECTORY and O_NOFOLLOW then refuse a file or a link
    // there. Entries are created relative to this descriptor, and it is flushed at the end.
    const Fd dir(
        retry([&] { return ::open(encode(backups).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!dir.valid())
        cannot(errno);

    if (S_ISLNK(st.st_mode)) {
        prior.kind = PriorState::Kind::Link;
        prior.target = linkTarget(path);
        const QByteArray target = encode(prior.target);
        if (prior.target.isEmpty())
            cannot(errno);
        prior.backup = newBackupName(dir.get(), install, [&](int at, const QByteArray &name) {
            if (::symlinkat(target.constData(), at, name.constData()) != 0)
                return false;
            // The link's own times, so that it comes back as it was.
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            (void)::utimensat(at, name.constData(), times, AT_SYMLINK_NOFOLLOW);
            return true;
        });
    } else {
        prior.kind = PriorState::Kind::File;
        struct stat opened;
        // The path may have changed since lstat, so mode, owner and times come from `opened`, the
        // file actually being read.
        const Fd in(openFile(path, opened));
        if (!in.valid())
            cannot(errno);
        Fd out;
        prior.backup = newBackupName(dir.get(), install, [&](int at, const QByteArray &name) {
            out.reset(retry([&] {
                return ::openat(at, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            }));
            return out.valid();
        });
        if (prior.backup.isEmpty())
            cannot(errno);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        prior.size = copyFile(in.get(), out.get(), opened, &hash);
        if (prior.size < 0 || !out.close()) {
            // Saved first, because unlinkat may overwrite errno.
            const int error = errno;
            ::unlinkat(dir.get(), encode(prior.backup).constData(), 0);
            cannot(error);
        }
        prior.hash = hash.result().toHex();
    }
    // Flushing the folder makes the new name itself durable; copyFile flushed only the file. The
    // empty name is still possible here for a link.
    if (prior.backup.isEmpty() || ::fsync(dir.get()) != 0)
        cannot(errno);
    return prior;
}

bool holdsPlaced(const QString &path, qint64 size, const QByteArray &hash)
{
    struct stat st;
    // The cheap size test spares hashing a file that cannot match.
    if (::lstat(encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size)
        return false;
    try {
        return digestOf(path).hash == hash;
    } catch (const Error &) {
        return false;
    }
}

bool holdsPrior(const QString &path, const PriorState &prior)
{
    struct stat st;
    const bool exists = ::lstat(encode(path).constData(), &st) == 0;
    switch (prior.kind) {
    // Only ENOENT proves that nothing is there; lstat also fails when a folder on the way may not
    // be searched, and that answers false.
    case PriorState::Kind::Nothing: return !exists && errno == ENOENT;
    case PriorState::Kind::Link: return exists && S_ISLNK(st.st_mode) && linkTarget(path) == prior.target;
    case PriorState::Kind::File: return holdsPlaced(path, prior.size, prior.hash);
    }
    return false;
}

void restorePrior(const PriorState &prior, const QString &backups, const QString &path)
{
    // A hidden file beside the target, made as the installer's copies make
    // theirs, so that what a killed restore left is swept like theirs.
    const QString folder = folderOf(path) + u'/';
    QString part;
    bool whole = false;
    if (prior.kind == PriorState::Kind::Link) {
        part = files::installPartPath(folder);
        if (::symlink(encode(prior.target).constData(), encode(part).constData()) != 0)
            part.clear();
        struct stat st;
        // The target comes from the record, but the backup link must still exist, as it supplies
        // the times.
        whole = !part.isEmpty() && ::lstat(encode(backups + u'/' + prior.backup).constData(), &st) == 0;
        if (whole) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            (void)::utimensat(AT_FDCWD, encode(part).constData(), times, AT_SYMLINK_NOFOLLOW);
        }
    } else if (prior.kind == PriorState::Kind::File) {
        struct stat st;
        const Fd in(openFile(backups + u'/' + prior.backup, st));
        // Locked while it is written, so no sweep takes it.
        Fd out(in.valid() ? files::createInstallPart(folder, part) : -1);
        // Closed before the rename, so a write error reported only on closing still prevents the
        // replacement.
        whole = out.valid() && copyFile(in.get(), out.get(), st) >= 0 && out.close();
    }
    // The part lies in the target's own folder, so rename swaps it in as one step: the path holds
    // either the old file or the complete restored one.
    if (!whole || ::rename(encode(part).constData(), encode(path).constData()) != 0) {
        const int error = errno ? errno : EINVAL;
        if (!part.isEmpty())
            ::unlink(encode(part).constData());
        failWith("Datei %1 kann nicht wiederhergestellt werden: %2", path, error);
    }
}

} // namespace jk::menu

/*
 * Wraps the system's file calls for Qt paths and turns a failing errno into an exception, or a
 * false or -1 result. moveFile ties most of it together: it looks for a holder of the target's
 * name in any letter case, then takes one route, which is to settle with that holder, recreate a
 * link, rename, or copy to another file system. On each route the source's name goes only after
 * its content is known to exist at the destination. Paths are encoded at each system call, and
 * errno is saved before any cleanup call that could change it.
 */
#include "files.h"

#include "errors.h"
#include "file_copy.h"
#include "file_fault_seam.h"
#include "file_sys.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace jk::files {

namespace {

using sys::encode;
using sys::folderOf;

bool statPath(const QString &path, struct stat &st)
{
    // An empty path is refused before the system is asked. stat follows links, so a dangling link
    // counts as not there.
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0;
}

bool isReadOnly(const struct stat &st)
{
    // Only the owner's write bit counts, standing in for the single Windows flag: mode 0444 is
    // read-only, 0644 is not. Whether this process may write is not asked.
    return (st.st_mode & S_IWUSR) == 0;
}

int windowsCode(int error)
{
    // The errors come from mkdir, where ENOENT means that the parent is missing, hence 3 (path not
    // found) and not 2 (file not found).
    switch (error) {
    case ENOENT:
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case EMFILE:
    case ENFILE: return 4;
    case EEXIST: return 183;
    case ENOSPC:
    case EDQUOT: return 112;
    case ENAMETOOLONG: return 206;
    case EINVAL: return 123; // a name the file system refuses
    default: return 1117;
    }
}

} // namespace

namespace sys {

// Like Windows MoveFile, never replaces `to`. File systems
// without RENAME_NOREPLACE fall back to link()+unlink(), which cannot
// replace either; where hard links are unsupported too (or for folders),
// the last resort checks for the destination first.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // An injected fault looks like a failed rename, errno included, so callers take the same
    // branch as for a real one.
    if (const int fault = faults::renameError()) {
        errno = fault;
        return -1;
    }
    return renameNoReplaceOnDisk(from, to);
}

int renameNoReplaceOnDisk(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three mean the flag is not supported here. Anything else, such as EEXIST or EXDEV, is
    // a real answer that moveFile branches on, so it must reach the caller unchanged.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return 0;
        // The file now has both names. The new one is taken back so the failed move changes
        // nothing, and errno is kept because the second unlink may overwrite it.
        const int saved = errno;
        ::unlink(to.constData());
        errno = saved;
        return -1;
    }
    if (errno == EEXIST)
        return -1;
    struct stat st;
    // lstat, not stat, so that a dangling link at the destination counts as a taken name.
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.constData(), to.constData());
}

QString folderOf(const QString &absolutePath)
{
    // "/a/b" gives "/a". "/a" has its slash at 0 and gives "/", not an empty string.
    const qsizetype slash = absolutePath.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : absolutePath.left(slash);
}

} // namespace sys

QString currentFolder()
{
    // With a null buffer getcwd allocates one of the right size, which must be released with free.
    char *here = ::getcwd(nullptr, 0);
    if (!here)
        return QDir::currentPath();
    const QString folder = sys::decode(here);
    std::free(here);
    return folder;
}

QString expandFileName(const QString &path)
{
    if (path.isEmpty())
        return currentFolder();
    // The cleaning works on the text alone: ".." drops the part before it even where that part is
    // a link to another place.
    return QDir::cleanPath(path.startsWith(u'/') ? path : currentFolder() + u'/' + path);
}

QString extractFileName(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path. A trailing slash
    // gives an empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool fileExists(const QString &path)
{
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

QByteArray nativePath(const QString &path)
{
    return sys::encode(path);
}

QString fromNativePath(const QByteArray &path)
{
    return sys::decode(path.constData());
}

qint64 freeSpace(const QString &path)
{
    struct statvfs disk {};
    if (sys::retry([&] { return ::statvfs(sys::encode(path).constData(), &disk); }) != 0)
        return -1;
    // f_bavail counts units of f_frsize bytes. Both are widened first, so the product is computed
    // in 64 bits: 1000 units of 4096 give 4096000.
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

bool directoryExists(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    // An inode number is unique only within its file system, so the device must match too.
    return statPath(a, sa) && statPath(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool sameEntry(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Names must match exactly, and the folders are compared by device and inode. Two hard links
    // in one folder are therefore two entries, though sameFile answers true for them.
    const QString fullA = expandFileName(a), fullB = expandFileName(b);
    if (extractFileName(fullA) != extractFileName(fullB))
        return false;
    struct stat sa, sb;
    return statPath(folderOf(fullA), sa) && statPath(folderOf(fullB), sb) && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

bool regularFileExists(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool deleteFile(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(encode(path).constData(), &st) != 0)
        return false;
    // unlink needs write permission on the folder, not on the file, so a read-only file would go
    // without this test. A link is exempt, since only the link itself is removed.
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && isReadOnly(st)))
        return false;
    return ::unlink(encode(path).constData()) == 0;
}

void removeFile(const QString &path)
{
    struct stat st;
    int error = 0;
    if (path.isEmpty() || ::lstat(encode(path).constData(), &st) != 0)
        error = path.isEmpty() ? ENOENT : errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISLNK(st.st_mode) && isReadOnly(st))
        throw Error(QStringLiteral("Cannot delete file %1: the file is read-only").arg(path));
    else if (::unlink(encode(path).constData()) != 0)
        error = errno;
    if (error)
        throw Error(QStringLiteral("Cannot delete file %1: %2").arg(path, sys::reason(error)));
}

namespace {

[[noreturn]] void moveFailed(const QString &source, const QString &reason)
{
    throw Error(QStringLiteral("Cannot move file %1: %2").arg(source, reason));
}

// Whether both paths hold the same bytes; false when either cannot be read.
bool sameContent(const QString &a, const QString &b)
{
    const sys::Fd fa(sys::openRegular(encode(a)));
    const sys::Fd fb(sys::openRegular(encode(b)));
    struct stat sa, sb;
    if (!fa.valid() || !fb.valid() || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0)
        return false;
    // One file under two names needs no reading.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    if (sa.st_size != sb.st_size)
        return false;
    constexpr size_t Chunk = 65536;
    QByteArray bufferA(Chunk, Qt::Uninitialized), bufferB(Chunk, Qt::Uninitialized);
    for (off_t at = 0; at < sa.st_size;) {
        const ssize_t na = sys::retry([&] { return ::pread(fa.get(), bufferA.data(), Chunk, at); });
        // A file that shrank or failed during the comparison counts as different, so
        // settleNamesake keeps the source.
        if (na <= 0)
            return false;
        qint64 got = 0;
        while (got < na) {
            // A read may return less than asked, so b is read until it covers a's block. With na
            // 65536 and a first read of 40000, the next asks for 25536 bytes at offset at + 40000.
            const ssize_t nb =
                sys::retry([&] { return ::pread(fb.get(), bufferB.data() + got, size_t(na - got), at + got); });
            if (nb <= 0)
                return false;
            got += nb;
        }
        if (std::memcmp(bufferA.constData(), bufferB.constData(), size_t(na)) != 0)
            return false;
        at += na;
    }
    return true;
}

// Whether `holder` reaches the source's bytes only through the source
// itself: the same entry, or a link to the source's file. A link as the
// source holds no bytes, and another hard link keeps them.
bool reachesOnlyThroughSource(const QString &source, const QString &holder)
{
    if (sameEntry(source, holder))
        return true;
    struct stat ls, lh, h;
    // A source that is itself a link can go without losing bytes, so it never blocks here.
    if (::lstat(encode(source).constData(), &ls) != 0 || S_ISLNK(ls.st_mode))
        return false;
    if (::lstat(encode(holder).constData(), &lh) != 0 || !S_ISLNK(lh.st_mode))
        return false;
    return ::stat(encode(holder).constData(), &h) == 0 && h.st_dev == ls.st_dev && h.st_ino == ls.st_ino;
}

// The destination already has a file of that name: the same patch lets the
// source go; anything else is another player's file and stays untouched.
// The source itself, seen through a link, is never removed as its own namesake.
void settleNamesake(const QString &source, const QString &holder)
{
    // This must come before the comparison: a link to the source has the same content, and
    // unlinking the source would then lose the bytes and leave the link dangling.
    if (reachesOnlyThroughSource(source, holder))
        throw Error(QStringLiteral("Cannot move file %1: %2 is the same file").arg(source, holder));
    // A file that cannot be read also lands here, so the source is removed only after a full
    // match.
    if (!sameContent(source, holder))
        throw Error(QStringLiteral("Cannot move file %1: %2 already holds a file of that name").arg(source, holder));
    if (::unlink(encode(source).constData()) != 0)
        moveFailed(source, sys::reason(errno));
}

// A link is recreated, not renamed, so a relative one still reaches its file
// from the new folder. symlink() never replaces an existing name.
void moveLink(const QString &source, const QString &target)
{
    QByteArray raw(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(encode(source).constData(), raw.data(), size_t(raw.size()));
    // readlink cuts a long target short without an error, so a result that fills all 4096 bytes is
    // taken as too long.
    if (n < 0 || n >= raw.size())
        moveFailed(source, sys::reason(n < 0 ? errno : ENAMETOOLONG));
    raw.truncate(n);
    QString pointsAt = sys::decode(raw.constData());
    // A link /a/x to "../d/f" moved to /b/c/x: the absolute form is /d/f, and the new text is
    // "../../d/f".
    if (!pointsAt.startsWith(u'/')) {
        const QString absolute = QDir::cleanPath(folderOf(expandFileName(source)) + u'/' + pointsAt);
        pointsAt = QDir(folderOf(target)).relativeFilePath(absolute);
    }
    if (::symlink(encode(pointsAt).constData(), encode(target).constData()) != 0) {
        if (errno == EEXIST)
            settleNamesake(source, target);
        else
            moveFailed(source, sys::reason(errno));
        return;
    }
    // If the old link cannot be removed, the new one is, so the move leaves one link and not two.
    if (::unlink(encode(source).constData()) != 0) {
        const int error = errno;
        ::unlink(encode(target).constData());
        moveFailed(source, sys::reason(error));
    }
}

// Another file system: a whole, checked copy first, the source removed last.
void moveByCopy(const QString &source, const QString &target, const struct stat &st)
{
    // Only the copying route refuses a read-only file; a rename within one file system carries it
    // over.
    if (isReadOnly(st))
        moveFailed(source, QStringLiteral("the file is read-only"));
    try {
        detail::copyWhole(source, target, false);
    } catch (const Error &error) {
        // When a different file holds the target's name, that is reported in place of the copy's
        // own error. Otherwise the first error goes on unchanged.
        if (fileExists(target) && !sameContent(source, target))
            throw Error(
                QStringLiteral("Cannot move file %1: %2 already holds a file of that name").arg(source, target));
        throw;
    }
    if (::unlink(encode(source).constData()) != 0) {
        const int error = errno;
        ::unlink(encode(target).constData());
        moveFailed(source, sys::reason(error));
    }
}

} // namespace

void moveFile(const QString &source, const QString &destination)
{
    // The source is looked at with lstat below, so a dangling link can be moved too.
    const QString target = expandFileName(destination);
    struct stat st;
    if (source.isEmpty() || ::lstat(encode(source).constData(), &st) != 0)
        moveFailed(source, sys::reason(source.isEmpty() ? ENOENT : errno));
    // Names match without regard to case: X.GOB is the place of x.gob.
    const QString holder = findNameNoCase(folderOf(target), extractFileName(target));
    // A holder in any letter case ends the move here, by removing the source or raising. Moving
    // /a/x to /a/X finds x itself and is refused as the same file.
    if (!holder.isEmpty()) {
        settleNamesake(source, folderOf(target) + u'/' + holder);
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        moveLink(source, target);
        return;
    }
    if (sys::renameNoReplace(encode(source), encode(target)) == 0)
        return;
    // The name was free at the lookup, so another process took it since. It is settled like any
    // other holder.
    if (errno == EEXIST)
        settleNamesake(source, target);
    else if (errno == EXDEV)
        moveByCopy(source, target, st);
    else
        moveFailed(source, sys::reason(errno));
}

void copyFile(const QString &source, const QString &destination)
{
    QString target = expandFileName(destination);
    // expandFileName strips a trailing slash except from the root, so the test for one keeps "/"
    // from becoming "//".
    if (directoryExists(target))
        target = (target.endsWith(u'/') ? target : target + u'/') + extractFileName(source);
    detail::copyWhole(source, target, true);
}

void createDir(const QString &path)
{
    // The umask narrows 0777 to the user's usual folder rights.
    if (::mkdir(encode(path).constData(), 0777) != 0)
        throw InOutError(windowsCode(path.isEmpty() ? ENOENT : errno));
}

} // namespace jk::files

namespace jk::files {

void createFolders(const QString &path)
{
    const QString full = expandFileName(path);
    QString made;
    // "/a/b/c" is tried as /a, /a/b, /a/b/c, so each parent exists before its child. A plain file
    // in the way makes createFolder raise.
    for (const QString &part : full.split(u'/', Qt::SkipEmptyParts)) {
        made += u'/' + part;
        if (!directoryExists(made))
            createFolder(made);
    }
}

void createFolder(const QString &path)
{
    if (::mkdir(encode(path).constData(), 0777) != 0)
        throw Error(
            QStringLiteral("Cannot create folder %1: %2").arg(path, sys::reason(path.isEmpty() ? ENOENT : errno)));
}

void changeCurrentFolder(const QString &path)
{
    // The current folder belongs to the whole process: relative paths expanded afterwards, in any
    // thread, resolve against the new one.
    if (::chdir(encode(path).constData()) != 0)
        throw Error(QStringLiteral("Cannot change to folder %1: %2").arg(path, sys::reason(errno)));
}

void removeEmptyFolder(const QString &path)
{
    // rmdir refuses a folder that holds anything, which is the check wanted.
    ::rmdir(encode(path).constData());
}

} // namespace jk::files

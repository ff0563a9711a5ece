#include "files.h"

#include "errors.h"
#include "file_sys.h"

#include <QDir>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

using sys::encode;

bool statPath(const QString &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0;
}

bool isReadOnly(const struct stat &st) { return (st.st_mode & S_IWUSR) == 0; }

// Renames without ever replacing `to`, like Windows MoveFile. File systems
// without RENAME_NOREPLACE fall back to link()+unlink(), which cannot
// replace either; where hard links are unsupported too (or for folders),
// the last resort checks for the destination first.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return 0;
        const int saved = errno;
        ::unlink(to.constData());
        errno = saved;
        return -1;
    }
    if (errno == EEXIST)
        return -1;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.constData(), to.constData());
}

int windowsCode(int error)
{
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

QString expandFileName(const QString &path)
{
    if (path.isEmpty())
        return QDir::currentPath();
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString extractFileName(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

bool fileExists(const QString &path)
{
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool directoryExists(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool deleteFile(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(encode(path).constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && isReadOnly(st)))
        return false;
    return ::unlink(encode(path).constData()) == 0;
}

void moveFile(const QString &source, const QString &destination)
{
    const QString target = expandFileName(destination);
    if (renameNoReplace(encode(source), encode(target)) == 0)
        return;
    struct stat st;
    if (!statPath(source, st) || isReadOnly(st))
        throw Error(QStringLiteral("Cannot move file %1").arg(source));
    copyFile(source, target);
}

void createDir(const QString &path)
{
    if (::mkdir(encode(path).constData(), 0777) != 0)
        throw InOutError(windowsCode(path.isEmpty() ? ENOENT : errno));
}

} // namespace jk::files

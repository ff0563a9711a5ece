// Folder search and letter-case-blind name lookup, the Windows way, over a
// case-sensitive file system.

#include "file_pattern.h"
#include "file_sys.h"
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace jk::files {

namespace {

using sys::encode;

bool isDotOrDotDot(const QString &name)
{
    return name == u"." || name == u"..";
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

quint32 attributesOf(const QString &name, const struct stat &st)
{
    quint32 bits = S_ISDIR(st.st_mode) ? Directory : Archive;
    // Root may write anything, so the owner's write bit is the honest
    // counterpart of the Windows flag, not access().
    if ((st.st_mode & S_IWUSR) == 0)
        bits |= ReadOnly;
    if (name.startsWith(u'.') && !isDotOrDotDot(name))
        bits |= Hidden;
    return bits;
}

QDateTime localTime(const struct stat &st)
{
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

SearchRec recordOf(const QString &name, const struct stat &st)
{
    SearchRec rec;
    rec.name = name;
    rec.attributes = attributesOf(name, st);
    rec.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    rec.lastWrite = localTime(st);
    rec.regular = S_ISREG(st.st_mode);
    return rec;
}

// Follows links: an entry is what it points at.
bool statEntry(int dirFd, const char *name, struct stat &st)
{
    return ::fstatat(dirFd, name, &st, 0) == 0;
}

} // namespace

QList<SearchRec> findFiles(const QString &folder, const QString &pattern, quint32 attributeMask, QString *error,
                           QList<UnreadableEntry> *unreadable)
{
    if (pattern.isEmpty())
        return {};
    return findFilesWhere(
        folder, [&](const QString &name) { return fitsPattern(name, pattern); }, attributeMask, error, unreadable);
}

QList<SearchRec> findFilesWhere(const QString &folder, const std::function<bool(const QString &name)> &wanted,
                                quint32 attributeMask, QString *error, QList<UnreadableEntry> *unreadable)
{
    QList<SearchRec> found;
    sys::Dir dir(folder);
    if (!dir.valid()) {
        if (error && errno != ENOENT)
            *error = QStringLiteral("Cannot read folder %1: %2").arg(folder, sys::reason(errno));
        return found;
    }
    // Only these bits hide an entry whose bit the caller did not ask for.
    const quint32 excluded = (Hidden | SysFile | Directory) & ~attributeMask;
    while (const char *raw = dir.next()) {
        const QString name = sys::decode(raw);
        if (!wanted(name))
            continue;
        struct stat st;
        if (!statEntry(dir.fd(), raw, st)) {
            // A link that leads nowhere is the user's to know about; an entry
            // that vanished between the listing and the look is not.
            const int failure = errno;
            if (unreadable && ::fstatat(dir.fd(), raw, &st, AT_SYMLINK_NOFOLLOW) == 0)
                unreadable->append(
                    {name,
                     QStringLiteral("Cannot open file %1: %2").arg(joinPath(folder, name), sys::reason(failure))});
            continue;
        }
        SearchRec rec = recordOf(name, st);
        if (rec.attributes & excluded)
            continue;
        found.append(std::move(rec));
    }
    return found;
}

std::optional<SearchRec> findEntry(const QString &path)
{
    struct stat st;
    if (::stat(encode(path).constData(), &st) != 0)
        return std::nullopt;
    return recordOf(extractFileName(path), st);
}

QString findNameNoCase(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return {};
    struct stat st;
    if (::lstat(encode(joinPath(folder.isEmpty() ? QStringLiteral(".") : folder, name)).constData(), &st) == 0)
        return name;
    sys::Dir dir(folder);
    if (!dir.valid())
        return {};
    // Several case variants and no exact one: take the first in binary order
    // so the answer does not depend on the file system's listing order.
    QString best;
    while (const char *raw = dir.next()) {
        const QString entry = sys::decode(raw);
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (best.isEmpty() || entry < best))
            best = entry;
    }
    return best;
}

QString resolvePathNoCase(const QString &path)
{
    QStringList parts = path.split(u'/');
    QString base = path.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
    for (QString &part : parts) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            base = joinPath(base, part);
            continue;
        }
        const QString real = findNameNoCase(base, part);
        if (real.isEmpty())
            break; // nothing below a missing component can exist
        part = real;
        base = joinPath(base, real);
    }
    return parts.join(u'/');
}

} // namespace jk::files

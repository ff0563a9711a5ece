/*
 * Walks a directory once and hands entries over one at a time, in the order readdir gives them,
 * before returning. Both callbacks run while the directory is still open.
 */
#include "menu/catalogue/folder_scan.h"

#include <QFile>

#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk {

namespace {

// Closes the directory on every way out, also when a callback throws.
struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

quint32 attributesOf(const char *name, const struct stat &status)
{
    quint32 bits = 0;
    if (S_ISDIR(status.st_mode))
        bits |= faDirectory;
    if (S_ISREG(status.st_mode))
        bits |= faArchive;
    // Looks at the owner's write bit alone, not at whether this process may write.
    if ((status.st_mode & S_IWUSR) == 0)
        bits |= faReadOnly;
    if (name[0] == '.')
        bits |= faHidden;
    return bits;
}

} // namespace

bool scanFolder(const QString &folder,
                const std::function<bool(const QString &name)> &wanted,
                const std::function<void(FolderEntry &&entry)> &take)
{
    const QByteArray path = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.constData()));
    if (!dir)
        return false;
    const int dirFd = dirfd(dir.get());
    while (const dirent *item = readdir(dir.get())) {
        if (isDotOrDotDot(item->d_name))
            continue;
        QString name = QFile::decodeName(item->d_name);
        if (!wanted(name))
            continue;
        struct stat status;
        // Uses the raw name relative to the open directory, so no path is built and a name that
        // does not survive decoding is still found. Flag 0 follows links.
        if (fstatat(dirFd, item->d_name, &status, 0) != 0)
            continue;
        FolderEntry entry;
        entry.name = std::move(name);
        entry.size = status.st_size;
        entry.lastWrite = status.st_mtim.tv_sec;
        entry.attributes = attributesOf(item->d_name, status);
        take(std::move(entry));
    }
    return true;
}

} // namespace jk

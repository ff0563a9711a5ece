/*
 * Gives a test a real directory to work in, reached in two ways: through Qt's file classes for
 * names a QString can spell, and through POSIX calls for names given as raw bytes. Both join the
 * relative name to the same root, so a file written one way can be read the other. Failed opens
 * and writes throw std::runtime_error, while looking up a missing path answers false or an empty
 * list.
 */
#include "temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::test {

TempTree::TempTree()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

TempTree::~TempTree()
{
    // The root itself is the temporary folder's to remove.
    const auto remove = [](const char *path, const struct stat *, int, struct FTW *at) {
        // Level 0 is the root. FTW_DEPTH visits a folder after its contents, so it is empty when
        // remove() reaches it; FTW_PHYS removes a link itself and not its target.
        return at->level == 0 ? 0 : ::remove(path);
    };
    ::nftw(QFile::encodeName(dir_.path()).constData(), remove, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

QString TempTree::root() const
{
    return dir_.path() + u'/';
}

QString TempTree::path(const QString &relative) const
{
    return root() + relative;
}

QString TempTree::write(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    // The result is not checked here: if the folders could not be made, the open below fails and
    // throws.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(("cannot write " + full).toStdString());
    return full;
}

QString TempTree::mkdir(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

QByteArray TempTree::read(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path(relative)).toStdString());
    return file.readAll();
}

bool TempTree::exists(const QString &relative) const
{
    // QFileInfo follows a symbolic link, so a link whose target is gone counts as missing here,
    // while existsRaw finds it.
    return QFileInfo::exists(path(relative));
}

QStringList TempTree::list(const QString &relative) const
{
    QDir dir(path(relative));
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray TempTree::writeRaw(const QByteArray &relative, const QByteArray &content)
{
    const QByteArray full = QFile::encodeName(root()) + relative;
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool whole = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The close comes before the test of `whole`, so the descriptor is released after a short
    // write too.
    if (fd < 0 || ::close(fd) != 0 || !whole)
        throw std::runtime_error("cannot write " + full.toStdString());
    return full;
}

QByteArray TempTree::readRaw(const QByteArray &relative) const
{
    const QByteArray full = QFile::encodeName(root()) + relative;
    const int fd = ::open(full.constData(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot read " + full.toStdString());
    QByteArray content;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

bool TempTree::existsRaw(const QByteArray &relative) const
{
    struct stat st;
    return ::lstat((QFile::encodeName(root()) + relative).constData(), &st) == 0;
}

QList<QByteArray> TempTree::listRaw(const QByteArray &relative) const
{
    QList<QByteArray> names;
    DIR *dir = ::opendir((QFile::encodeName(root()) + relative).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    ::closedir(dir);
    // readdir gives names in no fixed order; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace jk::test

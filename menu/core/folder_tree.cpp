#include "menu/core/folder_tree.h"

#include "menu/catalogue/file_listing.h"
#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::menu {

QList<FolderLevel> folderLevels(const QString &shown)
{
    const QString folder = QDir::cleanPath(shown);
    QList<FolderLevel> levels;
    levels.append({QStringLiteral("/"), QStringLiteral("/"), 0, true});
    QString path;
    int level = 1;
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        levels.append({path, part, level++, true});
    }
    QStringList children = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(children.begin(), children.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    for (const QString &child : children) {
        if (child.startsWith(u'.'))
            continue;
        levels.append({AddBackslash(folder) + child, child, level, false});
    }
    return levels;
}

QString resolveFolder(const QString &path)
{
    const QByteArray native = files::nativePath(path);
    int error = 0;
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (::access(native.constData(), X_OK) != 0)
        error = errno; // the list could show it, but nothing in it could be opened
    char *real = error ? nullptr : ::realpath(native.constData(), nullptr);
    if (!error && !real)
        error = errno;
    if (error)
        throw Error(QStringLiteral("Cannot change to folder %1: %2").arg(path, files::sys::reason(error)));
    const QString resolved = files::sys::decode(real);
    std::free(real);
    return resolved;
}

} // namespace jk::menu

#include "menu/core/folder_tree.h"

#include "menu/catalogue/file_listing.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace jk::menu {

QList<FolderLevel> folderLevels(const QString &current)
{
    const QString folder = QDir::cleanPath(current);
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

QString changeFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::chdir(native.constData()) != 0) {
        throw Error(QStringLiteral("Cannot change to folder %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return QDir::currentPath();
}

QString findUnzipEngine(const QString &folder)
{
    const QString name = files::findNameNoCase(folder, QStringLiteral("UNZDLL.DLL"));
    return !name.isEmpty() && files::fileExists(AddBackslash(folder) + name) ? name : QString();
}

} // namespace jk::menu

/*
 * Finds the Wine prefix and turns a drive-letter path into a native one. The letter picks a link
 * in the prefix's dosdevices folder, and the rest, with its slashes turned, is resolved below the
 * link's target.
 */
#include "wine_paths.h"

#include "files.h"

#include <QDir>
#include <QFileInfo>

namespace jk::wine {

QString prefixPath()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix;
}

bool isWindowsPath(const QString &path)
{
    // isLetter() alone would also accept letters outside ASCII, hence the bound of 127.
    if (path.size() < 2 || path[1] != u':' || !path[0].isLetter() || path[0].unicode() > 127)
        return false;
    return path.size() == 2 || path[2] == u'\\' || path[2] == u'/';
}

QString nativePath(const QString &windowsPath, const QString &prefix)
{
    if (!isWindowsPath(windowsPath))
        return {};
    // Drive links are looked up in lower case: "C:\Games" goes through "dosdevices/c:".
    const QString link = prefix + QStringLiteral("/dosdevices/") + windowsPath[0].toLower() + u':';
    const QFileInfo drive(link);
    if (!drive.exists())
        return {};
    // The link's target gives a path without the prefix's plumbing in it.
    QString root = drive.canonicalFilePath();
    if (!root.endsWith(u'/'))
        root += u'/';
    QString rest = windowsPath.mid(2);
    rest.replace(u'\\', u'/');
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    const bool trailing = rest.endsWith(u'/');
    QString path = files::resolvePathNoCase(root + rest);
    if (trailing && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace jk::wine

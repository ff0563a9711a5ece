// Where a path given on the command line or in a dialog leads: a folder of
// the disk, or a folder inside an ISO 9660 image.

#include "menu/cd/cd_tree.h"
#include "menu/cd/iso_image.h"

#include "platform/errors.h"
#include "platform/file_sys.h"

#include <cstdlib>

namespace jk::cd {

namespace {

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The file as the system resolves it, links followed.
QString realFile(const QString &path)
{
    char *real = ::realpath(files::nativePath(path).constData(), nullptr);
    if (!real)
        return path;
    const QString resolved = files::sys::decode(real);
    std::free(real);
    return resolved;
}

} // namespace

QString imageInPath(const QString &path)
{
    for (QString part = path; !part.isEmpty(); part = parentOf(part)) {
        if (const std::optional<files::SearchRec> found = files::findEntry(part))
            return found->attributes & files::Directory ? QString() : part;
        if (part == u"/")
            break;
    }
    return {};
}

CdLocation openCdLocation(const QString &path)
{
    const QString full = files::expandFileName(path);
    const QString image = imageInPath(full);
    if (image.isEmpty())
        return {diskTree(), diskTree()->resolveFolder(full)};
    const QString real = realFile(image);
    const std::shared_ptr<const IsoImage> tree = IsoImage::open(real);
    return {tree, tree->resolveFolder(real + full.mid(image.size()))};
}

} // namespace jk::cd

#include "file_trash.h"

#include "files.h"

#include <QFile>
#include <QFileInfo>

namespace jk::files {

bool trashOrRemoveFile(const QString &path)
{
    // Only a plain file goes to the trash: a folder or a device named like a
    // patch is the deletion's business, which refuses it with a reason.
    // A read-only file is refused as the deletion refuses it, also for root.
    const QFileInfo info(path);
    const bool writable = info.permissions() & QFileDevice::WriteOwner;
    if (info.isFile() && !info.isSymLink() && writable && QFile::moveToTrash(path))
        return true;
    removeFile(path);
    return false;
}

} // namespace jk::files

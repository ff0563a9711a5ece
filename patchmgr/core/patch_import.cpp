#include "patchmgr/core/patch_import.h"

#include "patchmgr/core/patch_library.h"
#include "platform/files.h"
#include "platform/prompt.h"

#include <QFile>
#include <sys/stat.h>

namespace jk::patch {

namespace {

// The store's files whose names equal `name` without regard to case.
QStringList sameNamed(const QString &store, const QString &name)
{
    QStringList found;
    for (const files::SearchRec &rec : files::findFiles(store, QStringLiteral("*"), files::AnyFile)) {
        if (rec.name.compare(name, Qt::CaseInsensitive) == 0 && files::fileExists(store + rec.name))
            found.append(rec.name);
    }
    return found;
}

// Whether two paths reach the same file, through links or not.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

bool ImportPatch(const PatchLibrary &library, Prompter &prompter, const QString &path)
{
    const QString name = files::extractFileName(path);
    const QString inactive = library.storePath(0);
    const QString active = library.storePath(1);
    const QStringList inInactive = sameNamed(inactive, name);
    const QStringList inActive = sameNamed(active, name);
    for (const QString &own : inInactive)
        if (sameFile(path, inactive + own))
            return false; // already imported
    if (!(inInactive.isEmpty() && inActive.isEmpty())
        && !confirm(prompter, QStringLiteral("Patch ") + name + QStringLiteral(" already exists. Overwrite?")))
        return false;

    files::copyFile(path, inactive + name);
    // Only now that the new file is whole do the earlier ones go; one of them
    // may be the source itself when it came from the active store.
    for (const QString &old : inInactive)
        if (old != name)
            files::deleteFile(inactive + old);
    for (const QString &old : inActive)
        files::deleteFile(active + old);
    return true;
}

bool DeletePatch(const PatchLibrary &library, Prompter &prompter, int row)
{
    if (row < 0 || size_t(row) >= library.rows().size())
        return false;
    const PatchRow &r = library.rows()[size_t(row)];
    if (!confirm(prompter, QStringLiteral("Delete ") + r.caption + u'?'))
        return false;
    if (r.patch)
        files::deleteFile(library.patchPath(*r.patch));
    return true;
}

} // namespace jk::patch

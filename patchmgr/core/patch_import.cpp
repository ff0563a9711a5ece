#include "patchmgr/core/patch_import.h"

#include "patchmgr/core/archive_import.h"
#include "patchmgr/core/patch.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_trash.h"
#include "platform/files.h"
#include "platform/prompt.h"

#include <algorithm>

namespace jk::patch {

namespace {

// The store's files whose names equal `name` without regard to case. Only
// those are looked at, so a store of thousands costs one listing.
QStringList sameNamed(const QString &store, const QString &name)
{
    QStringList found;
    const auto named = [&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; };
    for (const files::SearchRec &rec : files::findFilesWhere(store, named, files::AnyFile))
        if (files::fileExists(store + rec.name))
            found.append(rec.name);
    return found;
}

// Removes each file, going on after a failure; adds the failures to `failures`.
void removeAll(const QStringList &paths, QStringList &failures)
{
    for (const QString &path : paths) {
        try {
            files::removeFile(path);
        } catch (const Error &error) {
            failures.append(error.message());
        }
    }
}

// ImportPatch's work; what it could not remove afterwards goes to `failures`.
Offer importGob(const PatchLibrary &library, Prompter &prompter, const QString &path, QStringList &failures)
{
    // Only archives the scan can list go in: a name without ".gob" would lie
    // in a store unseen (a file named "active" even inside the active store).
    const QString name = files::extractFileName(path);
    if (!name.endsWith(QStringLiteral(".gob"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("Cannot import %1: not a GOB patch, the name does not end in .gob").arg(path));
    // The reader says what is wrong with any other file (also a FIFO or a
    // device, which it never opens).
    TPatch probe;
    probe.LoadFromFile(path);
    return offerPatch(
        library, prompter, name, path, [&](const QString &target) { files::copyFile(path, target); }, failures);
}

} // namespace

void ImportResult::add(const ImportResult &other)
{
    imported += other.imported;
    kept += other.kept;
    refused += other.refused;
}

Offer offerPatch(const PatchLibrary &library, Prompter &prompter, const QString &name, const QString &source,
                 const std::function<void(const QString &target)> &put, QStringList &failures)
{
    const QString inactive = library.StorePath(0);
    const QString active = library.StorePath(1);
    const QString question = QStringLiteral("Patch ") + name + QStringLiteral(" already exists. Overwrite?");
    const auto isOwn = [&](const QStringList &inInactive) {
        return !source.isEmpty() && std::any_of(inInactive.begin(), inInactive.end(), [&](const QString &own) {
            return files::sameFile(source, inactive + own);
        });
    };
    // The question waits for the user, so it comes before the lock; under the
    // lock the stores are looked at again, as another process may have changed them.
    bool asked = false;
    if (!sameNamed(inactive, name).isEmpty() || !sameNamed(active, name).isEmpty()) {
        if (isOwn(sameNamed(inactive, name)))
            return Offer::AlreadyThere;
        if (!confirm(prompter, question))
            return Offer::Kept;
        asked = true;
    }

    const auto lock = library.LockStores();
    const QStringList inInactive = sameNamed(inactive, name);
    const QStringList inActive = sameNamed(active, name);
    if (isOwn(inInactive))
        return Offer::AlreadyThere;
    if (!asked && !(inInactive.isEmpty() && inActive.isEmpty()) && !confirm(prompter, question))
        return Offer::Kept;

    put(inactive + name);
    // Only now that the new file is whole do the earlier ones go; one of them
    // may be the source itself when it came from the active store. None may
    // be the new file itself, reached another way.
    QStringList earlier;
    for (const QString &old : inInactive)
        if (old != name)
            earlier.append(inactive + old);
    for (const QString &old : inActive)
        earlier.append(active + old);
    earlier.removeIf([&](const QString &old) { return files::sameEntry(old, inactive + name); });
    removeAll(earlier, failures);
    return Offer::Imported;
}

bool ImportPatch(const PatchLibrary &library, Prompter &prompter, const QString &path)
{
    QStringList failures;
    const bool imported = importGob(library, prompter, path, failures) == Offer::Imported;
    if (!failures.isEmpty())
        throw Error(failures.join(u'\n'));
    return imported;
}

ImportResult ImportFile(const PatchLibrary &library, Prompter &prompter, const QString &path)
{
    ImportResult result;
    const QString name = files::extractFileName(path);
    try {
        if (isArchiveName(name))
            return ImportArchive(library, prompter, path);
        switch (importGob(library, prompter, path, result.refused)) {
        case Offer::Imported: result.imported.append(name); break;
        case Offer::Kept: result.kept.append(name); break;
        case Offer::AlreadyThere: break;
        }
    } catch (const Error &error) {
        result.refused.append(error.message());
    }
    return result;
}

bool DeletePatch(const PatchLibrary &library, Prompter &prompter, int row, Removal removal)
{
    if (row < 0 || size_t(row) >= library.Rows().size())
        return false;
    const PatchRow &r = library.Rows()[size_t(row)];
    // Enter alone must not delete: "&No" is the default.
    MessageBox box = confirmationBox(QStringLiteral("Delete ") + r.patch->Name + u'?');
    box.defaultButton = BoxButton::No;
    if (prompter.ask(box) != BoxButton::Yes)
        return false;
    removePatchFile(library, row, removal);
    return true;
}

void removePatchFile(const PatchLibrary &library, int row, Removal removal)
{
    if (row < 0 || size_t(row) >= library.Rows().size() || !library.Rows()[size_t(row)].patch)
        return;
    const auto lock = library.LockStores();
    const QString path = library.PatchPath(*library.Rows()[size_t(row)].patch);
    if (removal == Removal::ForGood)
        files::removeFile(path);
    else
        (void)files::trashFile(path);
}

MessageBox forGoodQuestion(const files::TrashError &refused)
{
    MessageBox box = confirmationBox(QStringLiteral("%1 cannot be moved to the trash: %2.\nDelete it for good?")
                                         .arg(refused.path(), refused.reason()));
    box.defaultButton = BoxButton::No;
    return box;
}

} // namespace jk::patch

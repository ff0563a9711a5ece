#include "patchmgr/core/patch_import.h"

#include "patchmgr/core/patch.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_trash.h"
#include "platform/files.h"
#include "platform/prompt.h"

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

// Removes each file, going on after a failure; raises them all at the end.
void removeAll(const QStringList &paths)
{
    QStringList failures;
    for (const QString &path : paths) {
        try {
            files::removeFile(path);
        } catch (const Error &error) {
            failures.append(error.message());
        }
    }
    if (!failures.isEmpty())
        throw Error(failures.join(u'\n'));
}

} // namespace

bool ImportPatch(const PatchLibrary &library, Prompter &prompter, const QString &path)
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

    const QString inactive = library.StorePath(0);
    const QString active = library.StorePath(1);
    const QString question = QStringLiteral("Patch ") + name + QStringLiteral(" already exists. Overwrite?");
    // The question waits for the user, so it comes before the lock; under the
    // lock the stores are looked at again, as another process may have changed them.
    bool asked = false;
    if (!sameNamed(inactive, name).isEmpty() || !sameNamed(active, name).isEmpty()) {
        for (const QString &own : sameNamed(inactive, name))
            if (files::sameFile(path, inactive + own))
                return false; // already imported
        if (!confirm(prompter, question))
            return false;
        asked = true;
    }

    const auto lock = library.LockStores();
    const QStringList inInactive = sameNamed(inactive, name);
    const QStringList inActive = sameNamed(active, name);
    for (const QString &own : inInactive)
        if (files::sameFile(path, inactive + own))
            return false;
    if (!asked && !(inInactive.isEmpty() && inActive.isEmpty()) && !confirm(prompter, question))
        return false;

    files::copyFile(path, inactive + name);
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
    removeAll(earlier);
    return true;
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

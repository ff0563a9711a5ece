/*
 * Turns counts, names and results handed in by the caller into the status bar's sentences. Nothing
 * is kept between calls and nothing is shown here. Set names go through files::displayName first,
 * while captions and folders are put in as given.
 */
#include "status_texts.h"

#include "patchmgr/core/patch_library.h"
#include "patchmgr/core/patch_sets.h"
#include "platform/files.h"

namespace jk::tavrin {

QString patchCountText(const patch::PatchLibrary &library, std::optional<int> shown)
{
    // A row without a patch still counts towards the total, but not as active.
    int active = 0;
    for (const patch::PatchRow &r : library.Rows())
        active += r.patch && r.patch->Active ? 1 : 0;
    const int count = int(library.Rows().size());
    // The word follows the total, not the number shown: 12 rows with 1 shown and 3 active read "1
    // of 12 patches, 3 active", and an empty library reads "0 patches, 0 active".
    const QString patches = count == 1 ? QStringLiteral("patch") : QStringLiteral("patches");
    const QString total = shown ? QStringLiteral("%1 of %2 %3").arg(*shown).arg(count).arg(patches)
                                : QStringLiteral("%1 %2").arg(count).arg(patches);
    return QStringLiteral("%1, %2 active").arg(total).arg(active);
}

QString switchedOffText(const QStringList &captions)
{
    if (captions.isEmpty())
        return {};
    return QStringLiteral("Switched off: %1").arg(captions.join(QStringLiteral(", ")));
}

QString savedSetText(const QString &name, int patches)
{
    return QStringLiteral("Saved \"%1\": %2 %3.")
        .arg(files::displayName(name))
        .arg(patches)
        .arg(patches == 1 ? QStringLiteral("patch") : QStringLiteral("patches"));
}

QString appliedSetText(const QString &name, const patch::SetApplyResult &result)
{
    const QString set = files::displayName(name);
    // Both lists must be empty for this; a set that only switches two patches off reads "0 on, 2
    // off".
    if (result.activated.isEmpty() && result.deactivated.isEmpty())
        return QStringLiteral("Applied \"%1\": nothing to move.").arg(set);
    // Short: the status bar of the designed window has room for little more.
    return QStringLiteral("Applied \"%1\": %2 on, %3 off.")
        .arg(set)
        .arg(result.activated.size())
        .arg(result.deactivated.size());
}

QString gameFolderText(const QString &folder)
{
    return folder.isEmpty() ? QStringLiteral("No game folder") : QStringLiteral("Game folder: %1").arg(folder);
}

LockWaitWording lockWaitWording()
{
    // The text is built for each wait from its holder and folder; a holder of 0 or less gives no
    // process number to name.
    return {[](const files::LockWait &wait) {
                return wait.holder > 0
                           ? QStringLiteral("Waiting for another program (process %1) that is using %2...")
                                 .arg(QString::number(wait.holder), wait.folder)
                           : QStringLiteral("Waiting for another program that is using %1...").arg(wait.folder);
            },
            QStringLiteral("Cancel")};
}

} // namespace jk::tavrin

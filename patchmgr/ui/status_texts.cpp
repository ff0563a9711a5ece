#include "status_texts.h"

#include "patchmgr/core/patch_library.h"

namespace jk::tavrin {

QString patchCountText(const patch::PatchLibrary &library, std::optional<int> shown)
{
    int active = 0;
    for (const patch::PatchRow &r : library.Rows())
        active += r.patch && r.patch->Active ? 1 : 0;
    const int count = int(library.Rows().size());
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

QString gameFolderText(const QString &folder)
{
    return folder.isEmpty() ? QStringLiteral("No game folder") : QStringLiteral("Game folder: %1").arg(folder);
}

} // namespace jk::tavrin

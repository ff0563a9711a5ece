#include "status_texts.h"

#include "patchmgr/core/patch_library.h"

namespace jk::tavrin {

QString patchCountText(const patch::PatchLibrary &library)
{
    int active = 0;
    for (const patch::PatchRow &r : library.Rows())
        active += r.patch && r.patch->Active ? 1 : 0;
    const int count = int(library.Rows().size());
    return QStringLiteral("%1 %2, %3 active")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("patch") : QStringLiteral("patches"))
        .arg(active);
}

QString switchedOffText(const QStringList &captions)
{
    if (captions.isEmpty())
        return {};
    return QStringLiteral("Switched off: %1").arg(captions.join(QStringLiteral(", ")));
}

} // namespace jk::tavrin

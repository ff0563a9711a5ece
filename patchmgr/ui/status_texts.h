#pragma once
// The texts of the main window's status bar.

#include <QStringList>

namespace jk::patch {
class PatchLibrary;
struct SetApplyResult;
} // namespace jk::patch

namespace jk::tavrin {

// "N patches, M active".
QString patchCountText(const patch::PatchLibrary &library);
// "Switched off: A, B"; empty when nothing was switched off.
QString switchedOffText(const QStringList &captions);
// "Saved "NAME": 3 patches."
QString savedSetText(const QString &name, int patches);
// "Applied "NAME": 2 on, 1 off."
QString appliedSetText(const QString &name, const patch::SetApplyResult &result);

} // namespace jk::tavrin

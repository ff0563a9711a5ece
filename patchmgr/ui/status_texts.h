#pragma once
// The texts of the main window's status bar.

#include "platform/qt/lock_wait_boxes.h"

#include <QStringList>
#include <optional>

namespace jk::patch {
class PatchLibrary;
struct SetApplyResult;
} // namespace jk::patch

namespace jk::tavrin {

// "N patches, M active"; while a filter shows only `shown` of them,
// "S of N patches, M active", M still counting every active patch, since
// that is what the game gets.
QString patchCountText(const patch::PatchLibrary &library, std::optional<int> shown = std::nullopt);
// "Switched off: A, B"; empty when nothing was switched off.
QString switchedOffText(const QStringList &captions);
// "Saved "NAME": 3 patches."
QString savedSetText(const QString &name, int patches);
// "Applied "NAME": 2 on, 1 off."
QString appliedSetText(const QString &name, const patch::SetApplyResult &result);
// "Game folder: <folder>", or that there is none yet.
QString gameFolderText(const QString &folder);
// The box shown while another program holds the stores' lock:
// "Waiting for another program (process N) that is using FOLDER...".
LockWaitWording lockWaitWording();

} // namespace jk::tavrin

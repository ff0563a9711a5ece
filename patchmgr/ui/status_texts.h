#pragma once
// The texts of the main window's status bar.

#include <QStringList>

namespace jk::patch {
class PatchLibrary;
}

namespace jk::tavrin {

// "N patches, M active".
QString patchCountText(const patch::PatchLibrary &library);
// "Switched off: A, B"; empty when nothing was switched off.
QString switchedOffText(const QStringList &captions);

} // namespace jk::tavrin

#pragma once
// Starting the game on the active store with the ticked launch options.

#include "patchmgr/core/launch_options.h"

#include <QString>

namespace jk {
class Shell;
}

namespace jk::patch {

// " -path Tavrin\active\" followed by " -<switch>" for each option that is
// on, in option-number order. The game parses its command line the Windows
// way, so the store keeps the Windows form.
QString LaunchParameters(const LaunchOptionSet &options);

// gameDir + "jk.exe", in the letter case the file has on disk.
QString GameProgram(const QString &gameDir);

// Starts the game with gameDir as its working folder. Raises
// "Cannot start <program>: <reason>" when it could not be started.
void StartGame(Shell &shell, const QString &gameDir, const LaunchOptionSet &options);

} // namespace jk::patch

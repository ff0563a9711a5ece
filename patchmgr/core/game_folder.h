#pragma once
// Where the game lies: the folder the user chose (kept as "GameDir" under
// Tavrin's own key) wins over the game's own registry key.

#include <QString>

namespace jk::patch {

class PatchLibrary;

inline const QString GameDirValue = QStringLiteral("GameDir");

// Sets the library's GameDir from "GameDir", else from the game's key.
// Answers whether either names a game: false when there is no chosen folder
// and no game key, so that nothing is created below the current folder.
// A game key whose "Install Path" is empty still answers true.
bool FindGameDir(PatchLibrary &library);

// Keeps `folder` as "GameDir" and makes it the library's game folder.
// Raises jk::Error naming the key when it cannot be written.
void ChooseGameDir(PatchLibrary &library, const QString &folder);

} // namespace jk::patch

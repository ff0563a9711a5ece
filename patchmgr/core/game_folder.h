#pragma once
// Where the game lies: the folder the user chose (kept as "GameDir" under
// Tavrin's own key) wins over the game's own registry key.

#include <QString>

namespace jk::patch {

class PatchLibrary;

inline const QString GameDirValue = QStringLiteral("GameDir");

// Sets the library's GameDir from "GameDir", else from the game's key.
// Answers whether either names a game: false when there is no chosen folder
// and the game's key is missing or its "Install Path" is missing, empty or
// not an existing folder, so that nothing is created below the current
// folder; GameDir is empty then. With `why` given, it says what was wrong
// with the key ("the game folder X does not exist (...)"); empty when there
// is no key at all.
bool FindGameDir(PatchLibrary &library, QString *why = nullptr);

// Keeps `folder` as "GameDir" and makes it the library's game folder.
// Raises jk::Error naming the key when it cannot be written.
void ChooseGameDir(PatchLibrary &library, const QString &folder);

} // namespace jk::patch

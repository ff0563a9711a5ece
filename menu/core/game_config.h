#pragma once
// The rules behind Velmora's configuration dialog: the look-up of the game's
// own registry entry, the folder's delimiter and the check that the game's
// executable exists before the settings are saved.

#include "menu/core/settings.h"

#include <QString>
#include <optional>

namespace jk {
class Prompter;
}

namespace jk::menu {

// The game's entry under HKEY_LOCAL_MACHINE (under Wine, the prefix's machine hive).
extern const QString GameEntryKey;
// Its value holding the full path of the game's executable.
extern const QString GameExecutableValue;

struct ExecutableSplit {
    QString folder; // with its trailing delimiter, or empty
    QString exe;    // the file name as stored
};

// Splits the stored executable at its last backslash. A Windows folder is
// mapped to the native one through the Wine prefix's drive links and keeps a
// trailing "/"; one that cannot be mapped stays as stored. A native path
// ("/games/jk/JK.EXE") is split at its last "/".
ExecutableSplit splitExecutable(const QString &executable, const QString &winePrefix);

// The look-up behind "Suchen". Answers nothing when the key is missing, and
// nothing after telling the user when the value is missing; otherwise tells
// the user that the entry was found and answers the split. A value of another
// type raises the registry's read error after that notice. The prefix is the
// one the registry falls back to ($WINEPREFIX, else ~/.wine).
std::optional<ExecutableSplit> lookUpGameEntry(Prompter &prompter);

// What the dialog's fields hold when OK is pressed.
struct ConfigFields {
    QString folder;
    QString exe;
    QString params;
    bool cdChange = true;
    bool autoStart = true;
};

// `folder` with "/" appended unless it is empty or already ends in the
// delimiter; a Windows folder ("D:\Games\JK") gets and keeps a backslash.
QString withDelimiter(const QString &folder);

// Whether `folder` + `exe` names an existing non-folder, every component
// matched without regard to case; a relative path counts from the current folder.
bool executableExists(const QString &folder, const QString &exe);

// OK: takes the fields into `settings` (the folder with its delimiter), then
// saves them when the executable is empty or exists and answers true; else
// shows "Kann <path> nicht finden!" and answers false, the fields kept in
// `settings` unsaved. A failing write raises.
bool acceptConfig(Settings &settings, const ConfigFields &fields, Prompter &prompter);

} // namespace jk::menu

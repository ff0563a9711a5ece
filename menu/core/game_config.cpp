/*
 * Finds, checks and stores the place of the game's executable. lookUpGameEntry reads it from the
 * registry and splits it into folder and file name; acceptConfig takes the dialog's fields,
 * completes the folder through withDelimiter and saves only when executableExists agrees or no
 * executable is given. Folder and name are joined by plain concatenation, so a folder that is not
 * empty has to carry its trailing delimiter.
 */
#include "menu/core/game_config.h"

#include "menu/core/browser_text.h"
#include "platform/files.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/wine_paths.h"

#include <QFileInfo>

namespace jk::menu {

const QString GameEntryKey = QStringLiteral("\\SOFTWARE\\LucasArts Entertainment Company\\JediKnight\\v1.0");
const QString GameExecutableValue = QStringLiteral("Executable");

namespace {

// A plain message: no title, like every box of the program but the error box.
void tell(Prompter &prompter, const QString &text)
{
    MessageBox box;
    box.text = text;
    box.buttons = {BoxButton::Ok};
    prompter.ask(box);
}

} // namespace

ExecutableSplit splitExecutable(const QString &executable, const QString &winePrefix)
{
    // Only a leading "/" marks a native path; a backslash may be part of a name there, so the two
    // kinds are split differently.
    const QChar delimiter = executable.startsWith(u'/') ? u'/' : u'\\';
    // The position counts from 1, so left(p) keeps the delimiter: "C:\JK\JK.EXE" gives p = 6,
    // folder "C:\JK\" and exe "JK.EXE".
    const int p = LastCharPos(delimiter, executable);
    ExecutableSplit split{executable.left(p), executable.mid(p)};
    if (wine::isWindowsPath(split.folder)) {
        QString native = wine::nativePath(split.folder, winePrefix);
        if (!native.isEmpty()) {
            if (!native.endsWith(u'/'))
                native += u'/';
            split.folder = native;
        }
    }
    return split;
}

std::optional<ExecutableSplit> lookUpGameEntry(Prompter &prompter)
{
    Registry reg(RootKey::LocalMachine);
    if (!reg.openKeyReadOnly(GameEntryKey))
        return std::nullopt;
    if (!reg.valueExists(GameExecutableValue)) {
        tell(prompter, QStringLiteral("Keine Jedi Knight Registry Eintrag gefunden!"));
        return std::nullopt;
    }
    tell(prompter, QStringLiteral("Jedi Knight Registry Eintrag gefunden"));
    return splitExecutable(reg.readString(GameExecutableValue), wine::prefixPath());
}

QString withDelimiter(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    // A Windows folder typed or left unmapped keeps its own delimiter.
    if (wine::isWindowsPath(folder))
        return folder.endsWith(u'\\') ? folder : folder + u'\\';
    return folder + u'/';
}

bool executableExists(const QString &folder, const QString &exe)
{
    const QFileInfo file(files::resolvePathNoCase(folder + exe));
    // QFileInfo follows links: a link to a file counts as existing, a dangling one does not.
    return file.exists() && !file.isDir();
}

bool acceptConfig(Settings &settings, const ConfigFields &fields, Prompter &prompter)
{
    settings.GamePath = withDelimiter(fields.folder);
    settings.GameExe = fields.exe;
    settings.GameParams = fields.params;
    settings.CdChange = fields.cdChange;
    settings.AutoStart = fields.autoStart;
    // An empty executable skips the check, so the other fields can be saved before a game is
    // chosen.
    if (!settings.GameExe.isEmpty() && !executableExists(settings.GamePath, settings.GameExe)) {
        tell(prompter,
             QStringLiteral("Kann ") + settings.GamePath + settings.GameExe + QStringLiteral(" nicht finden!"));
        return false;
    }
    SaveSettings(settings);
    return true;
}

} // namespace jk::menu

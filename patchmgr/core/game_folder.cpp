/*
 * Sets GameDir and GameDirOrigin together, the second telling in words where the folder came from.
 * A folder stored under Tavrin's key is taken without a look at the disk; otherwise ReadGameDir
 * fills both fields and the result is checked here.
 */
#include "game_folder.h"

#include "launch_options.h"
#include "patch_library.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace jk::patch {

namespace {

void useFolder(PatchLibrary &library, const QString &folder)
{
    library.GameDir = folder;
    // File names are appended straight to GameDir: "C:/JK" becomes "C:/JK/", so that adding
    // "jk.exe" lands inside the folder.
    if (!library.GameDir.endsWith(u'/'))
        library.GameDir += u'/';
    library.GameDirOrigin = QStringLiteral("\"%1\" under HKEY_CURRENT_USER\\%2").arg(GameDirValue, TavrinRegistryKey);
}

} // namespace

bool FindGameDir(PatchLibrary &library, QString *why)
{
    if (why)
        why->clear();
    {
        Registry reg(RootKey::CurrentUser);
        // A value of another type, like an empty string, counts as no choice and leaves the
        // decision to the game's key.
        if (reg.openKeyReadOnly(TavrinRegistryKey) && reg.dataType(GameDirValue) == RegDataType::String) {
            const QString chosen = reg.readString(GameDirValue);
            if (!chosen.isEmpty()) {
                useFolder(library, chosen);
                return true;
            }
        }
    }
    // Emptied first, so that what is tested below comes from ReadGameDir and not from an earlier
    // search.
    library.GameDir.clear();
    library.GameDirOrigin.clear();
    library.ReadGameDir();
    // A key without a folder that exists is no game: the stores would land
    // below whatever folder the program was started from.
    QString problem;
    // An empty origin stands for no key, which is no error to report: `why` stays empty.
    if (library.GameDirOrigin.isEmpty())
        return false;
    if (library.GameDir.isEmpty())
        problem = QStringLiteral("the game's registry key has no \"Install Path\", or an empty one");
    else if (!files::directoryExists(library.GameDir))
        problem = QStringLiteral("the game folder %1 does not exist (%2)").arg(library.GameDir, library.GameDirOrigin);
    else
        return true;
    if (why)
        *why = problem;
    library.GameDir.clear();
    library.GameDirOrigin.clear();
    return false;
}

void ChooseGameDir(PatchLibrary &library, const QString &folder)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(TavrinRegistryKey, true))
        throw Error(QStringLiteral("Cannot write HKEY_CURRENT_USER\\%1").arg(TavrinRegistryKey));
    reg.writeString(GameDirValue, folder);
    useFolder(library, folder);
}

} // namespace jk::patch

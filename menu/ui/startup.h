#pragma once
// The menu program's start-up: the title, the browser window (whose creation
// loads the settings and the engine), the dialogs, the language extension and
// the not-configured notice, in that order.

#include "browser_window.h"
#include "menu/core/zip_master.h"
#include "platform/qt/lock_wait_boxes.h"

#include <QStringList>
#include <memory>

namespace jk::menu {

class CdPicker;
class InstallRunner;
class ProgressWindow;

struct MenuProgram {
    std::unique_ptr<BrowserWindow> browser;
    // The progress window and the installer, both owned by the browser window.
    ProgressWindow *progress = nullptr;
    InstallRunner *installer = nullptr;
    // False when start-up decided that the program ends (no engine, or a CD
    // folder that cannot be entered).
    bool serve = true;
};

// The zip component's messages above 0 reach the user as
// "Error Msg from DLL: TEXT", one box each; the others are ignored.
void showZipMessages(TZipMaster &zip, Prompter &prompter);

// The box shown while another program holds the game folder's journal:
// "Warte auf ein anderes Programm (Prozess N), das ORDNER benutzt ...".
LockWaitWording lockWaitWording();

// Where a start without a CD folder looks for one.
struct CdSearch {
    QStringList mediaRoots; // the folders mounted media appear in (mediaRoots())
    // Asks the player when several CDs or none were found; without one the
    // program then starts in the folder it was started in.
    CdPicker *picker = nullptr;
};

// `args` are the program's arguments without its name: at most a CD folder
// or CD image (a folder inside an image too), where the folder list starts
// and which stands for the program's own folder. Without one: when
// `programDir` (the folder of the program file) is an add-on CD, the list
// starts at `startFolder` (the folder the program was started in) and
// moves there, as on the CD itself; when `startFolder` is one, it starts
// there; otherwise at the one CD found below the media roots, or the one
// the player picks among several or in a file dialog, or, when the player
// cancels, at `startFolder`. The process's current folder is never changed.
MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args, const QString &programDir,
                      const QString &startFolder, const CdSearch &search = {});

} // namespace jk::menu

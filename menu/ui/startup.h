#pragma once
// The menu program's start-up: the title, the browser window (whose creation
// loads the settings and the engine), the dialogs, the language extension and
// the not-configured notice, in that order.

#include "browser_window.h"
#include "menu/core/zip_master.h"

#include <QStringList>
#include <memory>

namespace jk::menu {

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

// `args` are the program's arguments without its name: at most a CD folder,
// where the folder list starts and which stands for the program's own
// folder. Without one the list starts at `startFolder` (the folder the
// program was started in) and moves to `programDir`, the folder of the
// program file. The process's current folder is never changed.
MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args, const QString &programDir,
                      const QString &startFolder);

} // namespace jk::menu

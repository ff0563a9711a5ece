#pragma once
// The menu program's start-up: the title, the browser window (whose creation
// loads the settings and the engine), the dialogs, the language extension and
// the not-configured notice, in that order.

#include "main_form.h"
#include "menu/core/zip_master.h"

#include <QStringList>
#include <memory>

namespace jk::menu {

class InstallRunner;
class TMsgForm;

struct MenuProgram {
    std::unique_ptr<TMainForm> MainForm;
    // The progress window and the installer, both owned by MainForm.
    TMsgForm *MsgForm = nullptr;
    InstallRunner *Installer = nullptr;
    // False when start-up decided that the program ends (no engine, or a CD
    // folder that cannot be entered).
    bool serve = true;
};

// The zip component's messages above 0 reach the user as
// "Error Msg from DLL: TEXT", one box each; the others are ignored.
void showZipMessages(TZipMaster &zip, Prompter &prompter);

// `args` are the program's arguments without its name: at most a CD folder,
// which becomes the current folder and stands for the program's own folder.
// `programDir` is the folder of the program file.
MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args,
                      const QString &programDir);

} // namespace jk::menu

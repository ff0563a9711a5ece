// Tavrin: start-up creates the main window (which reads the settings and
// scans the stores), then the properties dialog and the about box, and runs until the window closes.

#include "about_box.h"
#include "main_window.h"
#include "platform/program_help.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/qt_sound_player.h"
#include "platform/shell.h"
#include "property_form.h"
#include "status_texts.h"

#include <QApplication>

namespace {

const char synopsis[] = "usage: tavrin [--help | --version]\n";

const char details[] =
    "\n"
    "Tavrin, the patch manager for Jedi Knight. It keeps the game's GOB patches in an\n"
    "inactive store (Tavrin/) and an active store (Tavrin/active/) below the game folder,\n"
    "lists every patch with its type, state and the patches it clashes with, switches\n"
    "patches on and off, imports and deletes them and starts the game with the active ones.\n"
    "The game folder comes from the game's registry entry, also inside a Wine prefix.\n"
    "\n"
    "Environment:\n"
    "  JK_ADDONS_REGISTRY  folder of the programs' own registry files\n"
    "                      (default $XDG_CONFIG_HOME/jk-addons/registry)\n"
    "  WINEPREFIX          the Wine prefix whose system.reg names the game (default ~/.wine)\n"
    "  WINE                the program that starts jk.exe (default wine)\n"
    "\n"
    "tavrin-cli does the same from a terminal; see tavrin-cli --help.\n";

} // namespace

const jk::ProgramHelp jk::programHelp{"tavrin", PROJECT_VERSION, synopsis, details, "Tavrin"};

int main(int argc, char **argv)
{
    // Tavrin takes no arguments of its own.
    return jk::startProgram<QApplication>(argc, argv, [](QApplication &app, const QStringList &) {
        jk::QtPrompter prompter;
        jk::QtSoundPlayer sound;
        jk::SystemShell shell;
        // A store another program holds is waited for with the window alive.
        const jk::LockWaitBoxes lockWaits(jk::tavrin::lockWaitWording());

        jk::tavrin::MainWindow window(prompter, sound, shell);
        prompter.setParent(&window);
        jk::tavrin::TPropertyForm properties(&window);
        window.setPropertyForm(&properties);
        jk::tavrin::TAboutBox about(shell, &window);
        window.setAboutBox(&about);

        window.show();
        return app.exec();
    });
}

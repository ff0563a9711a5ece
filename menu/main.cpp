// Velmora, the add-on CD's front end: start-up, then the browser window until
// it closes. `menu [CD-FOLDER | IMAGE.iso]` runs the installed program on a
// mounted CD or a CD image.

#include "menu/core/cd_search.h"
#include "menu/core/unzip_engine.h"
#include "menu/ui/cd_picker.h"
#include "menu/ui/startup.h"
#include "menu/ui/window_scale.h"
#include "platform/files.h"
#include "platform/finally.h"
#include "platform/program_help.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/reporting_application.h"

namespace {

const char synopsis[] =
    "usage: velmora [CD-FOLDER | IMAGE.iso]\n"
    "       velmora --help | --version\n";

const char details[] =
    "\n"
    "Velmora, the front end of a Jedi Knight add-on CD: a full-screen browser in German over\n"
    "the CD's folders that lists each folder's ZIP or GOB files with their descriptions and\n"
    "installs them into the game folder chosen in its configuration.\n"
    "\n"
    "CD-FOLDER  the CD's folder, e.g. the mount point of the CD; the program works there as\n"
    "           if it had been started from the CD.\n"
    "IMAGE.iso  an ISO 9660 image of the CD (Joliet or Rock Ridge names), read in place: no\n"
    "           mounting, no unpacking. A folder inside it works too: IMAGE.iso/SKINS.\n"
    "\n"
    "Without either, the current folder is used when it is an add-on CD; otherwise the CDs\n"
    "mounted below /media/$USER, /run/media/$USER, /media and /mnt are looked at: one is\n"
    "opened, of several you choose, and with none a dialog asks for a CD folder or image.\n"
    "\n"
    "Environment:\n"
    "  JK_ADDONS_REGISTRY  folder of the programs' own registry files\n"
    "                      (default $XDG_CONFIG_HOME/jk-addons/registry)\n"
    "  WINEPREFIX          the Wine prefix whose system.reg names the game (default ~/.wine)\n"
    "\n"
    "velmora-cli lists, unpacks and installs from a terminal; see velmora-cli --help.\n";

} // namespace

const jk::ProgramHelp jk::programHelp{"velmora", PROJECT_VERSION, synopsis, details, "Velmora"};

int main(int argc, char **argv)
{
    // A CD folder given in bytes that are not UTF-8 keeps them (commandArguments).
    return jk::startProgram<jk::ReportingApplication>(
        argc, argv, [](jk::ReportingApplication &app, const QStringList &args) {
            jk::QtPrompter prompter;
            // Its boxes grow with the window, as the program's dialogs do.
            prompter.setDialogSetup(jk::menu::fitToOwner);
            // What a handler raises is shown through the prompter while it lives.
            app.setPrompter(&prompter);
            const jk::Finally forget([&] { app.setPrompter(nullptr); });
            // A journal another program holds is waited for with the window alive.
            const jk::LockWaitBoxes lockWaits(jk::menu::lockWaitWording(), jk::menu::fitToOwner);
            // The engine installed with the program, never one in the current folder.
            jk::TZipMaster zip;
            jk::menu::showZipMessages(zip, prompter);
            jk::menu::ZipMasterLoader engine(zip);
            jk::menu::QtCdPicker picker;
            const jk::menu::CdSearch search{jk::menu::mediaRoots(jk::menu::loginName()), &picker};
            jk::menu::MenuProgram program =
                jk::menu::startMenu(prompter, engine, args.mid(0, 1), QApplication::applicationDirPath(),
                                    jk::files::currentFolder(), search);
            if (program.browser)
                prompter.setParent(program.browser.get());
            if (!program.serve)
                return program.browser ? 0 : 1;
            return app.exec();
        });
}

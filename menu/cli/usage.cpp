// What velmora-cli says about itself: its --help and --version, and the usage
// printed on standard error when a command or option is wrong.

#include "platform/program_help.h"

namespace {

// Adjacent literals join into one string, so each line needs its own line feed, and the later
// lines start with seven spaces to stand under the text after "usage: ". The syntax is kept in
// more than one place: run() in main.cpp decides which words are accepted and takes --game only
// before install, installed or remove, while installedCommand, removeCommand and listCommand each
// print their own copy of their line. A changed command has to be changed in all of these.
const char synopsis[] =
    "usage: velmora-cli unzip ARCHIVE DIR\n"
    "       velmora-cli entries ARCHIVE\n"
    "       velmora-cli list FOLDER\n"
    "       velmora-cli [--game DIR] install FOLDER [NAME...]\n"
    "       velmora-cli [--game DIR] installed\n"
    "       velmora-cli [--game DIR] remove ID\n"
    "       velmora-cli --help | --version\n";

// The leading empty line sets this text off from whatever is printed before it. Backslashes are
// doubled in the source, so "\\xNN" prints as \xNN; line up the columns by the printed text, not
// by the source. The formats and statuses described here are kept by the commands themselves:
// installedCommand, for example, answers 2 for an extra argument, 1 without a game folder and 0
// once its four fields per install are written. Change the text and the command together.
const char details[] =
    "\n"
    "The add-on CD front end Velmora from a terminal.\n"
    "\n"
    "Commands:\n"
    "  unzip ARCHIVE DIR   unpack a ZIP archive below DIR through the unzip engine, as the\n"
    "                      installer does: nothing when its files do not fit on the disk;\n"
    "                      existing files are kept; kept, refused or failed entries are said\n"
    "                      as \"Error Msg from DLL: TEXT\" and make the status 1\n"
    "  entries ARCHIVE     the archive's entry count, then one entry name per line; control\n"
    "                      characters, and the bytes of a name flagged as UTF-8 that is not,\n"
    "                      show as \\xNN\n"
    "  list FOLDER         the CD folder as the browser shows it: the mask, the description\n"
    "                      file, then FILENAME<TAB>SIZE<TAB>DATE per file; in the names a\n"
    "                      backslash is written \\\\, a line feed \\n, a tab \\t, a carriage\n"
    "                      return \\r, and other control characters and the bytes of a name\n"
    "                      that is not UTF-8 \\xHH, so that each file stays one line\n"
    "  install FOLDER [NAME...]\n"
    "                      install the named files of the CD folder (all when none is named)\n"
    "                      into the game folder; every message is printed as message<TAB>TEXT,\n"
    "                      its control characters written \\n, \\t, \\r or \\xHH (backslashes\n"
    "                      and other bytes stay as they are, a name's as it has them on disk),\n"
    "                      and a run in which any file failed ends with status 1. Each file\n"
    "                      is recorded in the game folder's journal (.velmora/) before it is\n"
    "                      placed, with a backup of the file it replaces\n"
    "  installed           one line per install that can be undone, oldest first:\n"
    "                      ID<TAB>yyyy-MM-dd HH:mm:ss<TAB>SOURCE<TAB>FILES (one install per\n"
    "                      archive or GOB; control characters and bytes that are not UTF-8\n"
    "                      in SOURCE show as \\xNN)\n"
    "  remove ID           undo an install: its files go, the files it replaced come back\n"
    "                      from their backups, the folders it made go when empty; a file\n"
    "                      changed since is kept and makes the status 1, one that a later\n"
    "                      install replaced is left to that one; messages as for install\n"
    "\n"
    "A FOLDER may lie in an ISO 9660 image of the CD (Joliet or Rock Ridge names), read in\n"
    "place without mounting or unpacking: IMAGE.iso/LEVELS/MULTI, or IMAGE.iso for its top.\n"
    "\n"
    "Options:\n"
    "  --game DIR          the game folder, instead of the one saved in the settings\n"
    "                      (install, installed and remove)\n"
    "  --help              print this help\n"
    "  --version           print the version\n"
    "\n"
    "The unzip engine is the UNZDLL.DLL installed with the program (lib/jk-addons/ beside\n"
    "its bin folder); a file of that name in the current folder or on a CD is never loaded.\n"
    "\n"
    "Environment:\n"
    "  JK_ADDONS_REGISTRY  folder of the programs' own registry files\n"
    "                      (default $XDG_CONFIG_HOME/jk-addons/registry)\n"
    "  WINEPREFIX          the Wine prefix whose system.reg names the game (default ~/.wine)\n"
    "  WINE                the program that starts Windows programs (default wine)\n"
    "\n"
    "Exit status: 0 done, 1 an error (said on standard error), 2 a wrong command line.\n";

} // namespace

// The qualified name defines an object already declared in namespace jk, so the include above has
// to stay, and this line has to stand outside the anonymous namespace. The values are matched by
// position; synopsis and details are both character arrays, so the compiler may not notice if they
// are swapped. Both arrays live as long as the program.
const jk::ProgramHelp jk::programHelp{"velmora-cli", PROJECT_VERSION, synopsis, details};

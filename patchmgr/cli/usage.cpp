// What tavrin-cli says about itself: its --help and --version, and the usage
// printed on standard error when a command or option is wrong.

#include "platform/program_help.h"

namespace {

// Adjacent literals join into one string, so each line needs its own \n, and the seven leading
// spaces line up with the text after "usage: ". The order shown is the one run() accepts: --game
// DIR counts only as the first two arguments, so "scan --game DIR" ends in the usage. The lines
// for show and pack omit it because run() answers with the usage when a folder was given.
const char synopsis[] =
    "usage: tavrin-cli [--game DIR] scan\n"
    "       tavrin-cli [--game DIR] toggle NAME\n"
    "       tavrin-cli [--game DIR] import [--yes|--no] FILE...\n"
    "       tavrin-cli [--game DIR] delete [--yes] [--permanent] NAME\n"
    "       tavrin-cli [--game DIR] launch\n"
    "       tavrin-cli [--game DIR] conflicts NAME\n"
    "       tavrin-cli show FILE\n"
    "       tavrin-cli pack OUT FILE...\n"
    "       tavrin-cli --help | --version\n";

// Backslashes are doubled once for C++: \\n here prints as \n, and the four in the backslash line
// print as two, the escaped form the text describes. The STATE numbers and column order must stay
// in step with rowLine(), and the exit codes with run() and main(). An import that keeps an
// existing patch also exits 1, even when nothing was refused.
const char details[] =
    "\n"
    "Manages the GOB patches of Jedi Knight: the inactive store Tavrin/ and the\n"
    "active store Tavrin/active/ below the game folder.\n"
    "\n"
    "Commands:\n"
    "  scan           list every patch, one line each: STATE<TAB>CAPTION<TAB>TYPE<TAB>CONFLICTS\n"
    "                 STATE is 0 inactive, 1 active, 2 inactive and clashing with an active patch;\n"
    "                 control characters in the texts are written \\n, \\t, \\r or \\xHH, and a\n"
    "                 backslash \\\\, so that each patch stays one line\n"
    "  toggle NAME    switch the patch NAME on (switching off the active patches it\n"
    "                 clashes with) or off\n"
    "  import FILE... copy GOB files (names ending in .gob) into the inactive store; --yes\n"
    "                 or --no answers the question whether to replace a patch of the same\n"
    "                 name. A file that is refused is said and the others are imported\n"
    "  delete NAME    move the patch NAME to the trash (--yes confirms without asking);\n"
    "                 where no trash can take it, it stays and the command fails, unless\n"
    "                 --permanent deletes it for good instead\n"
    "  launch         start the game with the active store and the ticked launch options\n"
    "  conflicts NAME list the entries the patch NAME shares with each patch it\n"
    "                 clashes with: CAPTION<TAB>ENTRY\n"
    "  show FILE      print a GOB file's name, properties and entries\n"
    "  pack OUT FILE... write the files into a new GOB archive OUT\n"
    "\n"
    "NAME is a patch's caption as scan shows it, else its path from the game folder\n"
    "(Tavrin/azure.gob or Tavrin/active/azure.gob), else its file name (azure.gob),\n"
    "else its caption in any letter case. Paths and file names match by their bytes,\n"
    "also where they are not UTF-8. A NAME that fits more than one patch is an error\n"
    "that lists their paths, each of which names one patch.\n"
    "\n"
    "Options:\n"
    "  --game DIR     use DIR as the game folder instead of the one the registry names\n"
    "  --help         print this help\n"
    "  --version      print the version\n"
    "\n"
    "Environment:\n"
    "  JK_ADDONS_REGISTRY  folder of the programs' own registry files\n"
    "                      (default $XDG_CONFIG_HOME/jk-addons/registry)\n"
    "  WINEPREFIX          the Wine prefix whose system.reg names the game (default ~/.wine)\n"
    "  WINE                the program that starts jk.exe (default wine)\n"
    "\n"
    "Exit status: 0 done, 1 an error (said on standard error), 2 a wrong command line.\n"
    "An archive that cannot be read is always said on standard error; it makes scan\n"
    "exit 1, while the other commands exit 0 when they did what was asked.\n";

} // namespace

// The qualified name defines an object that program_help.h must already declare in namespace jk;
// that declaration also lets other sources link to this const. The values go in by position, and
// both texts are char arrays, so their types would not reveal a swap. PROJECT_VERSION has to be
// defined by the build or a header.
const jk::ProgramHelp jk::programHelp{"tavrin-cli", PROJECT_VERSION, synopsis, details};

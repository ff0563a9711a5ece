#pragma once
// What a program says about itself: --help, --version, and the usage it
// prints when its command line is wrong. Answered before any application
// object exists, so they work in a terminal without a display.

namespace jk {

struct ProgramHelp {
    const char *name; // the command, e.g. "tavrin-cli"
    const char *version;
    const char *synopsis; // the usage lines
    const char *details;  // the rest of --help; may be empty
};

// When the only argument is --help or --version: prints it on standard
// output and answers 0. Otherwise answers -1 and prints nothing.
int answerHelpOrVersion(int argc, char **argv, const ProgramHelp &help);

// The synopsis and a pointer to --help on standard error; answers 2, the
// status of a wrong command line.
int printUsage(const ProgramHelp &help);

} // namespace jk

#include <functional>

namespace jk {

// Runs a command-line program's command and answers its status. Whatever
// it raises (jk::Error, memory that ran out, any other std::exception)
// ends it with the text on standard error and status 1, never an abort.
int runCommand(const std::function<int()> &command);

} // namespace jk

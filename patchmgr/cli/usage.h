#pragma once
// What tavrin-cli says about itself: its --help and --version, and the usage
// printed on standard error when a command or option is wrong.

#include "platform/program_help.h"

namespace tavrin_cli {

extern const jk::ProgramHelp programHelp;

// The usage on standard error; answers 2, the status of a wrong command line.
inline int usage()
{
    return jk::printUsage(programHelp);
}

} // namespace tavrin_cli

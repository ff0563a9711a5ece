#pragma once
// What velmora-cli says about itself: --help, --version, and the usage it
// prints on standard error when a command or option is wrong.

namespace velmora_cli {

// The full help on standard output; answers 0.
int help();
// "velmora-cli VERSION" on standard output; answers 0.
int version();
// The usage on standard error; answers 2, the status of a wrong command line.
int usage();

} // namespace velmora_cli

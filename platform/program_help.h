#pragma once
// What a program says about itself (--help, --version, the usage it prints
// when its command line is wrong) and the start all four programs share.
// Help and version are answered before any application object exists, so
// they work in a terminal without a display.

#include <QStringList>
#include <functional>

namespace jk {

struct ProgramHelp {
    const char *name; // the command, e.g. "tavrin-cli"
    const char *version;
    const char *synopsis;        // the usage lines
    const char *details;         // the rest of --help; may be empty
    const char *title = nullptr; // the windows' and boxes' name ("Tavrin"); none for a terminal program
};

// What this program says about itself: each program defines its own.
extern const ProgramHelp programHelp;

// When the only argument is --help or --version: prints it on standard
// output and answers 0. Otherwise answers -1 and prints nothing.
int answerHelpOrVersion(int argc, char **argv, const ProgramHelp &help);

// The synopsis and a pointer to --help on standard error; answers 2, the
// status of a wrong command line.
int printUsage(const ProgramHelp &help = programHelp);

// Gives the application object (made already) the program's version and,
// for a program with windows, its title for windows and message boxes.
void nameApplication(const ProgramHelp &help);

// The arguments after the program's name, each as the bytes it is: one
// that is not UTF-8 keeps its bytes in the form the file services take
// (files::sys::decode), so a file name given reaches that file and no
// other. Qt's own arguments() would turn such bytes into U+FFFD.
QStringList commandArguments(int argc, char **argv);

// Runs a program's work and answers its exit status. Whatever it raises
// (jk::Error, memory that ran out, any other std::exception) ends it with
// the text on standard error and status 1, never with an abort.
int runCommand(const std::function<int()> &command);

// A program's start: --help or --version answered, else the application
// object App (QCoreApplication, QApplication or a subclass) made and named,
// and `run` called through runCommand with it and the arguments the
// application left (commandArguments); its answer is the exit status.
template <typename App, typename Run>
int startProgram(int argc, char **argv, Run run)
{
    if (const int answered = answerHelpOrVersion(argc, argv, programHelp); answered >= 0)
        return answered;
    App app(argc, argv); // takes its own options out of argv
    nameApplication(programHelp);
    return runCommand([&] { return run(app, commandArguments(argc, argv)); });
}

} // namespace jk

/*
 * Answers --help and --version, prints usage, and turns what a command raises into text and an
 * exit status. startProgram asks for help or version first, then makes and names the application,
 * then runs the command.
 */
#include "platform/program_help.h"

#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/prompt.h"
#include "platform/terminal_text.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace jk {

int answerHelpOrVersion(int argc, char **argv, const ProgramHelp &help)
{
    // argc counts the program's name, so 2 means one argument. "--help x" gives -1 and goes on as
    // an ordinary command line.
    if (argc != 2)
        return -1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help.synopsis, stdout);
        std::fputs(help.details, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", help.name, help.version);
        return 0;
    }
    return -1;
}

int printUsage(const ProgramHelp &help)
{
    std::fputs(help.synopsis, stderr);
    std::fprintf(stderr, "Try '%s --help' for more.\n", help.name);
    return 2;
}

QStringList commandArguments(int argc, char **argv)
{
    QStringList arguments;
    // startProgram calls this after the application object has taken its own options out of argv,
    // so those do not appear.
    for (int i = 1; i < argc; ++i)
        arguments.append(files::sys::decode(argv[i]));
    return arguments;
}

void nameApplication(const ProgramHelp &help)
{
    QCoreApplication::setApplicationVersion(QString::fromUtf8(help.version));
    if (help.title) {
        QCoreApplication::setApplicationName(QString::fromUtf8(help.title));
        setApplicationTitle(QString::fromUtf8(help.title));
    }
}

int runCommand(const std::function<int()> &command)
{
    try {
        // bad_alloc derives from std::exception, so its handler must stand before the general one.
        return command();
    } catch (const Error &error) {
        printMessage(stderr, error.message()); // a name that is not UTF-8 goes out as its bytes
    } catch (const std::bad_alloc &) {
        std::fputs("Out of memory\n", stderr); // no allocation on this way out
    } catch (const std::exception &error) {
        printMessage(stderr, QString::fromLocal8Bit(error.what()));
    }
    return 1;
}

} // namespace jk

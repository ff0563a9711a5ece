// velmora-cli: the menu program's parts from a terminal.
//   velmora-cli unzip ARCHIVE DIR   extract as the installer does
//   velmora-cli entries ARCHIVE     the entry count, then one name per line
//   velmora-cli list FOLDER         the folder as the browser shows it
//   velmora-cli [--game DIR] install FOLDER [NAME...]
//                                   install as the browser's double click does
//   velmora-cli [--game DIR] installed
//                                   the installs that can be undone
//   velmora-cli [--game DIR] remove ID
//                                   undo one of them

#include "commands.h"
#include "menu/core/zip_master.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/program_help.h"
#include "platform/terminal_text.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

using namespace jk;

void out(const QString &line)
{
    printLine(stdout, line);
}

void err(const QString &message)
{
    printMessage(stderr, message);
}

// The installer shows each message above 0 in a box with this prefix.
void printMessages(TZipMaster &zip, bool &reported)
{
    zip.OnMessage = [&reported](int code, const QString &text) {
        if (code > 0) {
            reported = true;
            err(QStringLiteral("Error Msg from DLL: ") + text);
        }
    };
}

int entries(const QString &archive)
{
    TZipMaster zip;
    bool failed = false;
    printMessages(zip, failed);
    zip.setZipFileName(archive);
    out(QString::number(zip.Count()));
    for (const QString &name : zip.EntryNames())
        out(name);
    return failed ? 1 : 0;
}

int unzip(const QString &archive, const QString &dir)
{
    TZipMaster zip;
    bool reported = false;
    printMessages(zip, reported);
    // Through the files layer, so a folder named in bytes that are not UTF-8 is that folder.
    const QString target = files::expandFileName(dir);
    try {
        files::createFolders(target);
    } catch (const Error &error) {
        err(error.message());
        return 1;
    }
    zip.setZipFileName(archive);
    if (zip.Count() == 0) {
        err(QStringLiteral("Fehler: keine Dateien in der ZIP Datei."));
        // An empty archive is no failure; one that could not be read is.
        return reported ? 1 : 0;
    }
    zip.Extract(target);
    // Files kept from before are not the archive's: as in the installer, a failure.
    return zip.LastResult() == 0 && !reported ? 0 : 1;
}

int run(QStringList args)
{
    // A wait for the game folder's journal held by another process (the
    // window, a second install) is said, so that it is not taken for a hang.
    const files::LockWaitNotices waiting([](const files::LockWait &wait) {
        err(wait.holder > 0
                ? QStringLiteral("Warte auf die Sperre %1, die Prozess %2 hält ...").arg(wait.path).arg(wait.holder)
                : QStringLiteral("Warte auf die Sperre %1, die ein anderer Prozess hält ...").arg(wait.path));
    });
    // Names on the command line keep their bytes, also where they are not UTF-8.
    QString gamePath; // null: from the settings
    if (args.size() >= 2 && args[0] == u"--game") {
        gamePath = args[1].isNull() ? QStringLiteral("") : args[1];
        args = args.mid(2);
        if (args.isEmpty() || !(args[0] == u"install" || args[0] == u"installed" || args[0] == u"remove"))
            return printUsage();
    }
    using Command = int (*)(const QString &, const QStringList &, QTextStream &, QTextStream &);
    static const std::pair<const char *, Command> gameCommands[] = {
        {"install", jk::menu::cli::installCommand},
        {"installed", jk::menu::cli::installedCommand},
        {"remove", jk::menu::cli::removeCommand},
    };
    for (const auto &[name, command] : gameCommands) {
        if (!args.isEmpty() && args[0] == QLatin1String(name)) {
            QTextStream out(stdout);
            QTextStream err(stderr);
            return command(gamePath, args.mid(1), out, err);
        }
    }
    if (args.size() == 3 && args[0] == u"unzip")
        return unzip(args[1], args[2]);
    if (args.size() == 2 && args[0] == u"entries")
        return entries(args[1]);
    if (!args.isEmpty() && args[0] == u"list") {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return jk::menu::cli::listCommand(args.mid(1), out, err);
    }
    return printUsage();
}

} // namespace

int main(int argc, char **argv)
{
    // The ZIP reader turns every entry's DOS time into local time. Without TZ
    // the C library looks at /etc/localtime again for each of them; named
    // here, before any thread runs, the same zone is read once.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);
    return jk::startProgram<QCoreApplication>(argc, argv,
                                              [](QCoreApplication &, const QStringList &args) { return run(args); });
}

// tavrin-cli: the patch manager's library from a terminal.
//   tavrin-cli [--game DIR] scan
//   tavrin-cli [--game DIR] toggle NAME
//   tavrin-cli [--game DIR] import [--yes|--no] FILE...
//   tavrin-cli [--game DIR] delete [--yes] [--permanent] NAME
//   tavrin-cli [--game DIR] launch
//   tavrin-cli [--game DIR] conflicts NAME
//   tavrin-cli [--game DIR] sets
//   tavrin-cli [--game DIR] set save|apply|delete NAME
//   tavrin-cli show FILE
//   tavrin-cli pack OUT FILE...

#include "patchmgr/core/game_folder.h"
#include "patchmgr/core/game_launcher.h"
#include "patchmgr/core/gob_writer.h"
#include "patchmgr/core/patch_import.h"
#include "patchmgr/core/patch_library.h"
#include "patchmgr/core/patch_lookup.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_reader.h"
#include "platform/file_trash.h"
#include "platform/files.h"
#include "platform/program_help.h"
#include "platform/prompt.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/terminal_text.h"
#include "row_lines.h"
#include "set_commands.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

using namespace jk;
using namespace jk::patch;

class SilentSound : public SoundPlayer {
public:
    void play(const QString &) override {}
};

void out(const QString &line)
{
    printLine(stdout, line);
}

void err(const QString &message)
{
    printMessage(stderr, errorText(message));
}

// Questions answered by a flag, else asked on the terminal when there is
// one; without either the command fails, naming the flags that answer.
class TerminalPrompter : public Prompter {
public:
    TerminalPrompter(std::optional<bool> answer, QString flags) : answer_(answer), flags_(std::move(flags)) {}

    BoxButton ask(const MessageBox &box) override
    {
        if (answer_)
            return *answer_ ? BoxButton::Yes : BoxButton::No;
        if (!::isatty(STDIN_FILENO))
            throw Error(QStringLiteral("Cannot ask \"%1\" without a terminal; answer with %2").arg(box.text, flags_));
        const QByteArray question = terminalBytes(escapeMessage(box.text) + QStringLiteral(" [y/N] "));
        std::fwrite(question.constData(), 1, size_t(question.size()), stderr);
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return BoxButton::No;
        const QString reply = QString::fromUtf8(line).trimmed().toLower();
        return reply == u"y" || reply == u"yes" ? BoxButton::Yes : BoxButton::No;
    }
    std::optional<QStringList> chooseFiles(const OpenFileRequest &) override { return std::nullopt; }

private:
    std::optional<bool> answer_;
    QString flags_;
};

struct GameFolder {
    QString dir;
    bool given = false;
};

// The game folder as start-up finds it, unless --game named one.
void readGameDir(PatchLibrary &library, const GameFolder &game)
{
    if (!game.given) {
        QString why;
        if (!FindGameDir(library, &why))
            throw Error(why.isEmpty()
                            ? QStringLiteral("The game folder was not found; name it with --game DIR")
                            : QStringLiteral("The game folder was not found: %1; name it with --game DIR").arg(why));
        return;
    }
    library.GameDir = game.dir;
    library.GameDirOrigin = QStringLiteral("given by --game");
    if (!game.dir.isEmpty() && !game.dir.endsWith(u'/'))
        library.GameDir += u'/';
}

// Scans as start-up does; damaged archives go to standard error. Answers
// whether every archive could be read.
bool scanReported(PatchLibrary &library)
{
    const QStringList failures = library.RefreshPatchList();
    for (const QString &failure : failures)
        err(failure);
    return failures.isEmpty();
}

// What each command on the game folder starts with: the library of the
// game folder that start-up finds (or --game names), with its stores made
// when missing, as start-up has them.
struct GameCommand {
    enum Stores { WithStores, FolderOnly };
    explicit GameCommand(const GameFolder &game, Stores stores = WithStores)
    {
        readGameDir(library, game);
        if (stores == WithStores)
            library.CreateStores();
        // A switch of patch sets that a killed run left is finished before
        // anything looks at the stores. Stores that are one folder are
        // refused here, once, before any file is looked at.
        library.LockStores();
        for (const FinishedSwitch &done : library.TakeFinishedSwitches())
            err(finishedSwitchText(done));
    }

    // Locks the stores for the rest of the command, so that the scan and
    // what follows it see the same stores, then scans; answers whether every
    // archive could be read.
    bool lockAndScan()
    {
        lock = library.LockStores();
        return scanReported(library);
    }

    SilentSound sound; // before the library, which keeps a reference to it
    PatchLibrary library{sound};
    std::unique_ptr<files::FolderLock> lock;
};

// One line per row: state, caption, type, conflicts.
void printCurrentRows(const PatchLibrary &library)
{
    for (int row = 0; row < int(library.Rows().size()); ++row)
        out(tavrin_cli::rowLine(library, row));
}

// Rescans and prints the rows; 1 when an archive could not be read.
int printRows(PatchLibrary &library)
{
    const bool clean = scanReported(library);
    printCurrentRows(library);
    return clean ? 0 : 1;
}

int scan(const GameFolder &game)
{
    GameCommand command(game);
    return printRows(command.library);
}

// The commands below answer for what they were asked to do: an archive
// elsewhere that cannot be read is said on standard error, but a toggle,
// import or deletion that was done exits 0.

int toggle(const GameFolder &game, const QString &caption)
{
    GameCommand command(game);
    command.lockAndScan();
    const ToggleResult done = command.library.TogglePatch(findPatchRow(command.library, caption));
    // A toggle does not rescan: the rows as it left them. One that moved a
    // twin left rows for files that are gone: those the stores now hold.
    // The scan before it told of any archive that cannot be read.
    if (done.movedTwin)
        (void)command.library.RefreshPatchList();
    printCurrentRows(command.library);
    return 0;
}

// Each file in turn; one that is refused does not stop the rest. Says each
// GOB that went in, "imported<TAB>FILE-NAME", and each refusal on standard
// error; 1 when anything was refused or kept.
int import(const GameFolder &game, QStringList args)
{
    std::optional<bool> answer;
    if (!args.isEmpty() && (args[0] == u"--yes" || args[0] == u"--no"))
        answer = args.takeFirst() == u"--yes";
    if (args.isEmpty())
        return printUsage();
    GameCommand command(game);
    TerminalPrompter prompter(answer, QStringLiteral("--yes or --no"));
    bool failed = false;
    for (const QString &path : args) {
        const ImportResult done = ImportFile(command.library, prompter, path);
        for (const QString &name : done.imported)
            out(QStringLiteral("imported\t") + escapeControls(name));
        for (const QString &refusal : done.refused)
            err(refusal);
        failed = failed || !done.refused.isEmpty() || !done.kept.isEmpty();
    }
    // The stores as they now are, for what the scan finds damaged.
    scanReported(command.library);
    return failed ? 1 : 0;
}

int remove(const GameFolder &game, QStringList args)
{
    std::optional<bool> answer;
    Removal removal = Removal::ToTrash;
    for (; !args.isEmpty() && args[0].startsWith(u"--"); args.removeFirst()) {
        if (args[0] == u"--yes")
            answer = true;
        else if (args[0] == u"--permanent")
            removal = Removal::ForGood;
        else
            return printUsage();
    }
    if (args.size() != 1)
        return printUsage();
    GameCommand command(game);
    command.lockAndScan();
    TerminalPrompter prompter(answer, QStringLiteral("--yes"));
    try {
        DeletePatch(command.library, prompter, findPatchRow(command.library, args[0]), removal);
    } catch (const files::TrashError &error) {
        err(error.message() + QStringLiteral("; delete it for good with --permanent"));
        printRows(command.library);
        return 1;
    } catch (const Error &error) {
        // The list still shows what is on disk now.
        err(error.message());
        printRows(command.library);
        return 1;
    }
    printRows(command.library);
    return 0;
}

int launch(const GameFolder &game)
{
    const GameCommand command(game, GameCommand::FolderOnly);
    LaunchOptionSet options{};
    ReadLaunchOptions(options);
    SystemShell shell;
    StartGame(shell, command.library.GameDir, options);
    return 0;
}

// The entries the named row shares, per clashing row: "CAPTION<TAB>ENTRY".
int conflicts(const GameFolder &game, const QString &caption)
{
    GameCommand command(game);
    // The scan's conflict pass may switch patches off: one process at a time.
    command.lockAndScan();
    for (const QString &line : tavrin_cli::sharedEntryLines(command.library, findPatchRow(command.library, caption)))
        out(line);
    return 0;
}

int show(const QString &path)
{
    TPatch patch;
    patch.LoadFromFile(path);
    out(QStringLiteral("Name\t") + patch.Name);
    for (const QString &line : patch.Properties)
        out(QStringLiteral("Property\t") + line);
    for (const QString &entry : patch.Files.toStringList())
        out(QStringLiteral("File\t") + entry);
    return 0;
}

int pack(const QString &target, const QStringList &sources)
{
    QList<GobItem> items;
    for (const QString &source : sources)
        items.append({files::windows1252Name(files::extractFileName(source)), files::readWholeFile(source)});
    writeGob(target, items);
    return 0;
}

int run(QStringList args)
{
    // A wait for the stores held by another process (a window, a second
    // command) is said, so a terminal that shows nothing is not taken for a hang.
    const files::LockWaitNotices waiting([](const files::LockWait &wait) {
        printMessage(
            stderr,
            wait.holder > 0
                ? QStringLiteral("Waiting for the lock on %1, held by process %2...").arg(wait.path).arg(wait.holder)
                : QStringLiteral("Waiting for the lock on %1, held by another process...").arg(wait.path));
    });
    GameFolder game;
    if (args.size() >= 2 && args[0] == u"--game") {
        game = {args[1], true};
        args = args.mid(2);
    }
    if (args.isEmpty())
        return printUsage();
    const QString command = args.takeFirst();
    if (command == u"scan" && args.isEmpty())
        return scan(game);
    if (command == u"toggle" && args.size() == 1)
        return toggle(game, args[0]);
    if (command == u"import")
        return import(game, args);
    if (command == u"delete")
        return remove(game, args);
    if (command == u"launch" && args.isEmpty())
        return launch(game);
    if (command == u"conflicts" && args.size() == 1)
        return conflicts(game, args[0]);
    if (command == u"sets" && args.isEmpty()) {
        const GameCommand sets(game);
        return tavrin_cli::listSets(sets.library, out);
    }
    if (command == u"set" && args.size() == 2) {
        GameCommand set(game);
        return tavrin_cli::setCommand(set.library, args[0], args[1], out, err);
    }
    if (game.given)
        return printUsage();
    if (command == u"show" && args.size() == 1)
        return show(args[0]);
    if (command == u"pack" && args.size() >= 2)
        return pack(args[0], args.mid(1));
    return printUsage();
}

} // namespace

int main(int argc, char **argv)
{
    // Names on the command line keep their bytes, also where they are not UTF-8.
    return jk::startProgram<QCoreApplication>(argc, argv, [](QCoreApplication &, const QStringList &args) {
        try {
            return run(args);
        } catch (const jk::Error &error) {
            err(error.message());
            return 1;
        } catch (const std::bad_alloc &) {
            err(QStringLiteral("Out of memory"));
            return 1;
        }
    });
}

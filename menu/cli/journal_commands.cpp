// velmora-cli [--game DIR] installed: one line per install in effect,
// oldest first, "ID<TAB>yyyy-MM-dd HH:mm:ss<TAB>SOURCE<TAB>FILES" (local
// time; control characters and bytes that are not UTF-8 in SOURCE show as
// \xNN, so every line stays one line of four fields).
// velmora-cli [--game DIR] remove ID: undoes install ID; every box the
// window would show is printed as "message<TAB>TEXT", and a removal that
// had to keep something exits with status 1.

#include "commands.h"

#include "menu/core/install_journal.h"
#include "menu/core/install_removal.h"
#include "menu/core/zip_master.h"
#include "platform/errors.h"
#include "platform/terminal_text.h"

#include <QTextStream>

namespace jk::menu::cli {

namespace {

const QString NoGame = QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus.");

// Names keep the bytes the disk has; those that are no text are shown by number.
QString printable(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0xDC80 && u <= 0xDCFF)
            out += QStringLiteral("\\x%1").arg(u - 0xDC00, 2, 16, QLatin1Char('0'));
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The game folder from --game or the settings; empty, having said so, when there is none.
QString configuredGame(const QString &gamePath, QTextStream &err)
{
    const QString game = gameFolder(gamePath, err);
    if (game.isEmpty())
        err << NoGame << '\n';
    return game;
}

} // namespace

int installedCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!args.isEmpty()) {
        err << "usage: velmora-cli [--game DIR] installed\n";
        return 2;
    }
    const QString game = configuredGame(gamePath, err);
    if (game.isEmpty())
        return 1;
    try {
        for (const InstalledAddOn &install : InstallJournal(game).installs())
            out << install.id << '\t' << install.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                << '\t' << printable(install.source) << '\t' << install.files << '\n';
    } catch (const Error &e) {
        out.flush();
        printMessage(err, e.message());
        return 1;
    }
    return 0;
}

int removeCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err)
{
    bool ok = false;
    const int id = args.size() == 1 ? args[0].toInt(&ok) : 0;
    if (!ok || id <= 0 || args[0] != QString::number(id)) {
        err << "usage: velmora-cli [--game DIR] remove ID\n";
        return 2;
    }
    const QString game = configuredGame(gamePath, err);
    if (game.isEmpty())
        return 1;
    // The engine sweeps what killed extractions left in the install's folders.
    TZipMaster zip;
    const bool engine = zip.Load_Unz_Dll();
    try {
        const RemovalOutcome outcome = removeInstall(InstallJournal(game), id, [&](const QString &folder) {
            if (engine)
                zip.RemoveLeftovers(folder);
        });
        for (const QString &note : outcome.notes)
            printLine(out, QStringLiteral("message\t") + note);
        if (outcome.complete)
            out << "message\t" << removalDoneText() << '\n';
        return outcome.complete ? 0 : 1;
    } catch (const Error &e) {
        out.flush();
        printMessage(err, e.message());
        return 1;
    }
}

} // namespace jk::menu::cli

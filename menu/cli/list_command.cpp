// velmora-cli list FOLDER: what choosing FOLDER in the browser does, printed
// for scripts: the mask, the description file loaded, then the rows in name
// order as "name<TAB>bytes<TAB>yyyy-MM-dd HH:mm:ss". Names are escaped
// (escapeControls), so that each row is one line whatever a name holds.
// A description that cannot be read is said on standard error and ends in
// status 1, the rows listed all the same.

#include "cd_folder.h"
#include "commands.h"

#include "menu/core/browser_text.h"
#include "platform/terminal_text.h"

#include <QFileInfo>
#include <QTextStream>

namespace jk::menu::cli {

int listCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "usage: velmora-cli list FOLDER\n";
        return 2;
    }
    CdFolder cd;
    if (!cd.open(args.first(), err))
        return 1;
    const FolderBrowser &browser = cd.browser();
    out << "mask\t" << browser.FileMask << '\n';
    out << "description\t" << escapeControls(QFileInfo(browser.descriptionFile()).fileName()) << '\n';
    for (int row = 0; row < cd.rowCount(); ++row) {
        const TFileObject *item = browser.Listing.Items(row);
        out << escapeControls(item->FileName) << '\t' << quint32(item->FileSize) << '\t' << fileDateIso(item->FileDate)
            << '\n';
    }
    // The rows are whole, but the folder's description was not to be had.
    return cd.descriptionRefused() ? 1 : 0;
}

} // namespace jk::menu::cli

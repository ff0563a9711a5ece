// velmora-cli list FOLDER: what choosing FOLDER in the browser does, printed
// for scripts: the mask, the description file loaded, then the rows in name
// order as "name<TAB>bytes<TAB>yyyy-MM-dd HH:mm:ss".

#include "commands.h"

#include "menu/core/browser_text.h"
#include "menu/core/folder_browser.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace jk::menu::cli {

namespace {

// Only the row count matters here; the texts come from the listing.
class CountingView : public BrowserView {
public:
    void clearMemo() override {}
    void setMemoText(const QString &) override {}
    void setItemCount(int count) override { count_ = count; }
    int itemCount() const override { return count_; }
    void deleteAllItems() override { count_ = 0; }
    int focusedRow() const override { return -1; }
    void setInstallEnabled(bool) override {}

private:
    int count_ = 0;
};

} // namespace

int listCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "usage: velmora-cli list FOLDER\n";
        return 2;
    }
    const QString folder = files::expandFileName(args.first());
    if (!files::directoryExists(folder)) {
        err << "Folder not found: " << folder << '\n';
        return 1;
    }
    // The folder list makes the chosen folder the current one and reads it back.
    if (!QDir::setCurrent(folder)) {
        err << "Cannot change to folder " << folder << '\n';
        return 1;
    }
    CountingView view;
    FolderBrowser browser(view);
    browser.LangExt = QStringLiteral(".GER");
    try {
        browser.DirsChange(QDir::currentPath());
    } catch (const Error &e) {
        err << e.message() << '\n';
        return 1;
    }
    out << "mask\t" << browser.FileMask << '\n';
    out << "description\t" << QFileInfo(browser.descriptionFile()).fileName() << '\n';
    for (int row = 0; row < view.itemCount(); ++row) {
        const TFileObject *item = browser.Listing.Items(row);
        out << item->FileName << '\t' << quint32(item->FileSize) << '\t' << fileDateIso(item->FileDate) << '\n';
    }
    return 0;
}

} // namespace jk::menu::cli

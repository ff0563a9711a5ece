// velmora-cli [--game DIR] install FOLDER [NAME...]: the installer's run for
// FOLDER's listing with the named rows selected (all when none is named).
// Every box the window would show is printed as "message<TAB>TEXT" in its
// order; an error ends the run with its text on standard error. A run in
// which any row failed exits with status 1.

#include "cd_folder.h"
#include "commands.h"

#include "menu/core/browser_text.h"
#include "menu/core/installer.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/terminal_text.h"

#include <QTextStream>

namespace jk::menu::cli {

namespace {

class PrintingPrompter : public Prompter {
public:
    explicit PrintingPrompter(QTextStream &out) : out_(out) {}
    BoxButton ask(const MessageBox &box) override
    {
        printLine(out_, QStringLiteral("message\t") + box.text);
        return BoxButton::Ok;
    }
    std::optional<QStringList> chooseFiles(const OpenFileRequest &) override { return std::nullopt; }

private:
    QTextStream &out_;
};

class NoWindow : public ProgressSink {
public:
    void showProgress() override {}
    void closeProgress() override {}
    void setLabel(const QString &) override {}
    void setBar(int, int, int) override {}
};

} // namespace

int installCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "usage: velmora-cli [--game DIR] install FOLDER [NAME...]\n";
        return 2;
    }
    const QString game = gameFolder(gamePath, err);

    CdFolder cd;
    if (!cd.open(args.first(), err))
        return 1;
    FolderBrowser &browser = cd.browser();

    QList<int> selected;
    const int count = browser.Listing.Count();
    if (args.size() == 1) {
        for (int row = 0; row < count; ++row)
            selected << row;
    }
    for (const QString &name : args.mid(1)) {
        int found = -1;
        for (int row = 0; row < count && found < 0; ++row)
            if (browser.Listing.GetFileName(row).compare(name, Qt::CaseInsensitive) == 0)
                found = row;
        if (found < 0) {
            printMessage(err, QStringLiteral("Not listed in ") + browser.folder() + QStringLiteral(": ") + name);
            return 1;
        }
        selected << found;
    }
    const int focused = GetNextItemIndex(selected, count, -1);

    PrintingPrompter prompter(out);
    NoWindow window;
    TZipMaster zip;
    Installer installer(prompter, window, zip);
    try {
        installer.install(takeChoice(browser.Listing, selected, focused, browser.folder(), game, browser.tree()));
    } catch (const Error &e) {
        out.flush();
        printMessage(err, e.message());
        return 1;
    }
    // The window tells these in boxes and goes on; a script needs the status.
    if (installer.failures() > 0) {
        out.flush();
        err << "Not everything was installed: " << installer.failures() << " failure(s), each in a message above\n";
        return 1;
    }
    return 0;
}

} // namespace jk::menu::cli

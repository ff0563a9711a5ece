/*
 * Turns the window's install request into one installer run: it gathers the selected rows, focused
 * row, folder, tree and game path into a choice and hands it to the installer under error
 * reporting.
 */
#include "install_runner.h"

#include "browser_window.h"
#include "file_list.h"
#include "platform/prompt.h"
#include "progress_window.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

namespace jk::menu {

InstallRunner::InstallRunner(BrowserWindow &window, ProgressWindow &progress, Prompter &prompter, TZipMaster *zip)
    : QObject(&window), window_(window), prompter_(prompter)
{
    if (!zip) {
        // Declared before installer_, so it is destroyed after the installer that was given it.
        ownZip_ = std::make_unique<TZipMaster>();
        zip = ownZip_.get();
    }
    installer_ = std::make_unique<Installer>(prompter, progress, *zip);
    // Lets the windows repaint and react during a run, which is also how run() can be entered
    // again.
    installer_->pumpEvents = [] { QCoreApplication::processEvents(); };
    connect(&window, &BrowserWindow::installRequested, this, &InstallRunner::run);
}

InstallRunner::~InstallRunner() = default;

void InstallRunner::run()
{
    // The window keeps answering while a run pumps its events; a second
    // request then is ignored.
    if (installer_->running())
        return;
    QList<int> selected;
    // Without a model the view has no selection model; the list of rows then stays empty.
    if (const QItemSelectionModel *selection = window_.fileList->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            selected << index.row();
    FolderBrowser &browser = window_.browser();
    const InstallChoice choice = takeChoice(browser.Listing, selected, window_.fileList->focusedRow(), browser.folder(),
                                            window_.settings.GamePath, browser.tree());
    runReported(prompter_, [&] { installer_->install(choice); });
}

} // namespace jk::menu

/*
 * Turns the window's install request into one installer run. The selection, focused row and
 * folders are gathered first and then passed on as a single choice.
 */
#include "install_runner.h"

#include "directory_list.h"
#include "file_list.h"
#include "main_form.h"
#include "msg_form.h"
#include "platform/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>

namespace jk::menu {

InstallRunner::InstallRunner(TMainForm &form, TMsgForm &msgForm, Prompter &prompter, TZipMaster *zip)
    : QObject(&form), form_(form), prompter_(prompter)
{
    // The installer is given a reference to the zip component, so the runner's own one must exist
    // first. ownZip_ is declared before installer_ and is therefore destroyed after it.
    if (!zip) {
        ownZip_ = std::make_unique<TZipMaster>();
        zip = ownZip_.get();
    }
    installer_ = std::make_unique<Installer>(prompter, msgForm, *zip);
    installer_->ProcessEvents = [] { QCoreApplication::processEvents(); };
    connect(&form, &TMainForm::installClicked, this, &InstallRunner::run);
}

InstallRunner::~InstallRunner() = default;

void InstallRunner::run()
{
    // The window keeps answering while a run pumps its events; a second
    // request then is ignored.
    if (installer_->running())
        return;
    QList<int> selected;
    if (const QItemSelectionModel *selection = form_.FileList->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            selected << index.row();
    const InstallChoice choice = takeChoice(form_.browser().Listing, selected, form_.FileList->focusedRow(),
                                            form_.Dirs->Directory(), QDir::currentPath());
    // Copied on every run, so a path changed in the settings since the last install takes effect.
    installer_->GamePath = form_.settings.GamePath;
    runReported(prompter_, [&] { installer_->InstallClick(choice); });
}

} // namespace jk::menu

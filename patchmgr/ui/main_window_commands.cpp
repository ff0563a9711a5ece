// The main window's commands: what the menus, the toolbar, the keys and a
// drop of files do.

#include "main_window.h"

#include "about_box.h"
#include "patch_list_model.h"
#include "patchmgr/core/active_clashes.h"
#include "patchmgr/core/game_folder.h"
#include "patchmgr/core/game_launcher.h"
#include "patchmgr/core/patch_import.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_trash.h"
#include "platform/files.h"
#include "platform/prompt.h"
#include "property_form.h"
#include "status_texts.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace jk::tavrin {

namespace {

// Dropped local files and folders, in the order the drag carries them. The
// path is taken from the URL's bytes: toLocalFile() would decode a name that
// is not UTF-8 into U+FFFD and name another file.
QStringList droppedNames(const QMimeData *mime)
{
    QStringList names;
    if (!mime)
        return names;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            names.append(
                files::fromNativePath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    return names;
}

void report(Prompter &prompter, BoxIcon icon, const QString &text)
{
    MessageBox box;
    box.icon = icon;
    box.caption = applicationTitle();
    box.text = text;
    box.buttons = {BoxButton::Ok};
    prompter.ask(box);
}

// The game's folder holds its program, in whatever letter case.
bool holdsGame(const QString &folder)
{
    return QFileInfo(patch::GameProgram(folder.endsWith(u'/') ? folder : folder + u'/')).isFile();
}

} // namespace

void MainWindow::toggleSelectedPatch()
{
    beginCommand();
    const int row = selectedRow();
    if (row < 0)
        return;
    // A toggle that fails rescans; the selection stays on the patch.
    selectAfterScan_ = {model_.index(row, 0).data(PatchListModel::PatchKeyRole).toString()};
    patch::ToggleResult done;
    runReported(prompter_, [&] { done = model_.toggle(row); });
    selectAfterScan_.clear();
    // A toggle that moved a twin rescanned: the patch is where its file went.
    if (done.row >= 0 && selectedRow() != done.row)
        patchList->setCurrentIndex(model_.index(done.row, 0));
    if (done.row >= 0)
        updateActivateCommands(done.row);
    QStringList switchedOff;
    for (int other : done.switchedOff)
        switchedOff.append(library_.Rows()[size_t(other)].patch->Name);
    if (!switchedOff.isEmpty())
        statusBar()->showMessage(switchedOffText(switchedOff));
    showCounts();
}

void MainWindow::refreshPatches()
{
    beginCommand();
    if (!needGame())
        return;
    runReported(prompter_, [this] { refreshAndReport(); });
}

void MainWindow::showSelectedProperties()
{
    beginCommand();
    const int row = selectedRow();
    if (row < 0 || !propertyForm_)
        return;
    propertyForm_->showPatch(*library_.Rows()[size_t(row)].patch, patch::activeClashesByEntry(library_, row));
}

void MainWindow::reportInfo(const QString &text)
{
    report(prompter_, BoxIcon::Information, text);
}

void MainWindow::reportWarning(const QString &text)
{
    report(prompter_, BoxIcon::Warning, text);
}

bool MainWindow::askForGameFolder()
{
    // What was wrong with the game's key, where it names a folder.
    const QString reason = noGameReason_.isEmpty() ? QString() : QStringLiteral(": ") + noGameReason_;
    reportInfo(QStringLiteral("The game folder was not found%1. Choose it next.").arg(reason));
    return chooseGameFolder();
}

bool MainWindow::chooseGameFolder()
{
    OpenFileRequest request;
    request.title = QStringLiteral("Choose the folder that holds jk.exe");
    request.chooseFolder = true;
    request.folder = library_.GameDir;
    QString folder;
    for (;;) {
        const std::optional<QStringList> chosen = prompter_.chooseFiles(request);
        if (!chosen || chosen->isEmpty())
            return false;
        folder = chosen->first();
        // Stores made in a wrong folder would stay there: ask again.
        if (holdsGame(folder))
            break;
        reportWarning(
            QStringLiteral("The folder %1 does not hold jk.exe. Choose the folder Jedi Knight is installed in.")
                .arg(folder));
        request.folder = folder;
    }
    patch::ChooseGameDir(library_, folder);
    haveGame_ = true;
    showGameFolder();
    return true;
}

void MainWindow::changeGameFolder()
{
    beginCommand();
    runReported(prompter_, [this] {
        if (!chooseGameFolder())
            return;
        library_.CreateStores();
        // Rows of the other folder say nothing about this one's.
        patchList->selectionModel()->clear();
        refreshAndReport();
        selectFirstRow();
        setAcceptDrops(true);
    });
}

// Commands that read or fill the stores need a game; without one they ask for it.
bool MainWindow::needGame()
{
    if (haveGame_)
        return true;
    bool chosen = false;
    runReported(prompter_, [&] {
        if (!askForGameFolder())
            return;
        library_.CreateStores();
        chosen = true;
    });
    return chosen;
}

void MainWindow::showAbout()
{
    beginCommand();
    if (aboutBox_)
        aboutBox_->exec();
}

void MainWindow::addPatches()
{
    beginCommand();
    if (!needGame())
        return;
    runReported(prompter_, [this] {
        OpenFileRequest request;
        request.filter = QStringLiteral(
            "Patches and archives (*.gob *.zip *.7z *.rar *.tar *.tar.gz *.tgz *.tar.bz2 "
            "*.tar.xz)|*.gob;*.zip;*.7z;*.rar;*.tar;*.tar.gz;*.tgz;*.tar.bz2;*.tar.xz|"
            "GOB Files (*.gob)|*.gob");
        request.multiple = true;
        request.mustExist = true;
        const std::optional<QStringList> chosen = prompter_.chooseFiles(request);
        importAll(chosen ? *chosen : QStringList());
    });
}

void MainWindow::removeSelectedPatch()
{
    beginCommand();
    const int row = selectedRow();
    if (row < 0)
        return;
    runReported(prompter_, [&] {
        bool deleted;
        try {
            try {
                deleted = patch::DeletePatch(library_, prompter_, row);
            } catch (const files::TrashError &refused) {
                // Still where it was: it goes for good only if the user says so.
                deleted = prompter_.ask(patch::forGoodQuestion(refused)) == BoxButton::Yes;
                if (deleted)
                    patch::removePatchFile(library_, row, patch::Removal::ForGood);
            }
        } catch (const Error &) {
            // The list must not keep showing a file whose state is unknown.
            refreshAndReport();
            throw;
        }
        if (deleted)
            refreshAndReport();
    });
}

void MainWindow::importDropped(const QStringList &names)
{
    beginCommand();
    runReported(prompter_, [&] { importAll(names); });
}

// Each file in turn, with its own questions: one that is refused does not
// stop the rest, nor does a refused GOB the others of its archive. One
// rescan at the end, which selects every patch that went in; the refusals,
// and the archives the scan could not read, are named together in one box.
void MainWindow::importAll(const QStringList &paths)
{
    QStringList failures;
    for (const QString &path : paths) {
        const patch::ImportResult done = patch::ImportFile(library_, prompter_, path);
        for (const QString &name : done.imported)
            selectAfterScan_.append(importedPatchKey(name));
        failures += done.refused;
    }
    failures += model_.refresh();
    if (!failures.isEmpty())
        reportError(prompter_, failures.join(u'\n'));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedNames(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList names = droppedNames(event->mimeData());
    if (names.isEmpty())
        return;
    event->acceptProposedAction();
    importDropped(names);
}

void MainWindow::followOptionItem(QAction *item)
{
    beginCommand();
    launchOptions[size_t(item->data().toInt())] = item->isChecked();
    // Stored now: a session that ends by logout or kill keeps the choice.
    runReported(prompter_, [this] { patch::WriteLaunchOptions(launchOptions); });
}

void MainWindow::launchGame()
{
    beginCommand();
    if (!needGame())
        return;
    playResourceSound(QStringLiteral("LAUNCH"));
    // A game that did not start leaves Tavrin open to say why.
    if (runReported(prompter_, [this] {
            // The game must never see a switch of patch sets half made.
            (void)library_.LockStores();
            reportFinishedSwitches();
            patch::StartGame(shell_, library_.GameDir, launchOptions);
        }))
        close();
}

} // namespace jk::tavrin

#include "main_window.h"

#include "about_box.h"
#include "elided_label.h"
#include "patch_list_view.h"
#include "patchmgr/core/game_folder.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/sound.h"
#include "property_form.h"
#include "resources.h"
#include "status_texts.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <utility>

namespace jk::tavrin {

MainWindow::MainWindow(Prompter &prompter, SoundPlayer &sound, Shell &shell, QWidget *parent)
    : QMainWindow(parent), prompter_(prompter), sound_(sound), shell_(shell), library_(sound)
{
    initResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavrin"));
    setWindowIcon(programIcon());
    // The designed size where the screen has room for it; the frame is known
    // only once the window shows, and the size follows it then. The user may
    // make it larger later, and the size is kept.
    resizeClient(DesignedSize.shrunkBy(knownFrame(*this)));
    centring_.place(*this);

    createActions();
    createMenus();
    createToolBar();
    createPatchList();
    // The game folder at the left, where hints and messages cover it while
    // they show; the counts stay at the right.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    folderLabel_ = new ElidedLabel(this);
    folderLabel_->setObjectName(QStringLiteral("GameFolderLabel"));
    statusBar()->addWidget(folderLabel_, 1);
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("CountLabel"));
    statusBar()->addPermanentWidget(countLabel_);

    runReported(prompter_, [this] { startUp(); });
    showGameFolder();
    // The keys act at once: F2, Del and Alt+Enter on the first patch.
    selectFirstRow();
    patchList->setFocus();
}

MainWindow::~MainWindow()
{
    shutDown();
}

void MainWindow::setAboutBox(TAboutBox *box)
{
    aboutBox_ = box;
}

void MainWindow::setPropertyForm(TPropertyForm *form)
{
    propertyForm_ = form;
}

void MainWindow::shutDown()
{
    if (std::exchange(destroyed_, true))
        return;
    // Withdraw the drop registration before the options are stored.
    setAcceptDrops(false);
    if (optionsReached_)
        runReported(prompter_, [this] { writeSettings(); });
}

void MainWindow::startUp()
{
    library_.SortColumn = patch::SortKey::Name;
    readSettings();
    // Without a game nothing may be created below whatever folder Tavrin
    // was started from: the user names the game first.
    if (!haveGame_ && !askForGameFolder())
        return;
    library_.CreateStores();
    refreshAndReport();
    setAcceptDrops(true);
}

void MainWindow::readSettings()
{
    haveGame_ = patch::FindGameDir(library_, &noGameReason_);
    // From here shutdown stores the options: a value of the wrong shape that
    // fails the read below is replaced by five proper bytes.
    optionsReached_ = true;
    patch::ReadLaunchOptions(launchOptions);
    for (QAction *item : optionsMenu->actions())
        item->setChecked(launchOptions[size_t(item->data().toInt())]);
    restoreLayout();
    showSortIndicator();
}

void MainWindow::writeSettings()
{
    patch::WriteLaunchOptions(launchOptions);
    keepLayout();
}

// One scan; archives that could not be read are named together in one box.
void MainWindow::refreshAndReport()
{
    const QStringList failures = model_.refresh();
    reportFinishedSwitches();
    if (!failures.isEmpty())
        reportError(prompter_, failures.join(u'\n'));
}

int MainWindow::selectedRow() const
{
    const QModelIndex current = patchList->currentIndex();
    if (current.isValid() && patchList->selectionModel()->isRowSelected(current.row(), {}))
        return current.row();
    const QModelIndexList selected = patchList->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void MainWindow::rememberSelection()
{
    rowBeforeScan_ = selectedRow();
    keyBeforeScan_ =
        rowBeforeScan_ < 0 ? QString() : model_.index(rowBeforeScan_, 0).data(PatchListModel::PatchKeyRole).toString();
}

void MainWindow::followScan()
{
    QStringList wanted = std::exchange(selectAfterScan_, QStringList());
    if (wanted.isEmpty() && !keyBeforeScan_.isEmpty())
        wanted.append(keyBeforeScan_);
    std::vector<int> found = model_.rowsOfKeys(wanted);
    const int rows = model_.rowCount();
    if (found.empty() && rowBeforeScan_ >= 0 && rows > 0)
        found.push_back(qMin(rowBeforeScan_, rows - 1));
    if (found.empty()) {
        followRows(-1);
        return;
    }
    // The first in the list is current; the others are selected with it.
    patchList->setCurrentIndex(model_.index(found.front(), 0));
    for (size_t i = 1; i < found.size(); ++i)
        patchList->selectionModel()->select(model_.index(found[i], 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    followRows(found.front());
}

void MainWindow::followRows(int selected)
{
    if (selected >= 0)
        patchList->scrollTo(model_.index(selected, 0));
    if (selected >= 0)
        updateActivateCommands(selected);
    else if (model_.rowCount() > 0)
        updateActivateCommands(model_.rowCount() - 1);
    else
        clearActivateCommands();
    applyFilter();
}

void MainWindow::showCounts()
{
    std::optional<int> shown;
    if (filterEdit && !filterEdit->text().trimmed().isEmpty()) {
        shown = 0;
        for (int row = 0; row < model_.rowCount(); ++row)
            *shown += patchList->isRowHidden(row, {}) ? 0 : 1;
    }
    countLabel_->setText(patchCountText(library_, shown));
}

void MainWindow::showGameFolder()
{
    const QString folder = haveGame_ ? library_.GameDir : QString();
    folderLabel_->setText(gameFolderText(folder));
    folderLabel_->setToolTip(folder);
}

void MainWindow::beginCommand()
{
    statusBar()->clearMessage();
}

void MainWindow::selectFirstRow()
{
    if (selectedRow() >= 0)
        return;
    for (int row = 0; row < model_.rowCount(); ++row)
        if (!patchList->isRowHidden(row, {})) {
            patchList->setCurrentIndex(model_.index(row, 0));
            return;
        }
}

void MainWindow::updateActivateCommands(int row)
{
    if (row < 0 || row >= int(library_.Rows().size()) || !library_.Rows()[size_t(row)].patch)
        return;
    const bool active = library_.Rows()[size_t(row)].patch->Active == 1;
    const QString caption = active ? QStringLiteral("De&activate") : QStringLiteral("&Activate");
    activateAction->setText(caption);
    contextActivateAction->setText(caption);
    activateDown_ = active;
    activateButton->setChecked(active);
}

void MainWindow::clearActivateCommands()
{
    activateAction->setText(QStringLiteral("&Activate"));
    contextActivateAction->setText(QStringLiteral("&Activate"));
    activateDown_ = false;
    activateButton->setChecked(false);
}

// The toolbar button shows the state, not the click: put it back after a
// click that toggled nothing.
void MainWindow::restoreActivateButton()
{
    activateButton->setChecked(activateDown_);
}

void MainWindow::playResourceSound(const QString &name)
{
    sound_.play(name);
}

void MainWindow::sortByColumn(int column)
{
    beginCommand();
    model_.clickColumn(column);
    showSortIndicator();
}

void MainWindow::showSortIndicator()
{
    patchList->header()->setSortIndicator(model_.sortColumn(), model_.sortOrder());
}

void MainWindow::applyFilter()
{
    patchList->applyFilter(model_, filterEdit ? filterEdit->text().trimmed() : QString());
    showCounts();
}

QMenu *MainWindow::createPopupMenu()
{
    return nullptr;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == filterEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        filterEdit->clear();
        patchList->setFocus();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace jk::tavrin

#include "main_window.h"

#include "about_box.h"
#include "patch_list_view.h"
#include "patchmgr/core/game_folder.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/sound.h"
#include "property_form.h"
#include "resources.h"
#include "screen_fit.h"
#include "status_texts.h"
#include "window_settings.h"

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
    // The designed size where the screen has room for it; the user may make
    // it larger later, and the size is kept.
    resizeToFit(*this, DesignedSize);
    centreOnScreen(*this);

    createActions();
    createMenus();
    createToolBar();
    createPatchList();
    // Counts stay at the right; hints and messages take the rest.
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("CountLabel"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addPermanentWidget(countLabel_);

    library_.rowsReset = [this] { rebuildItems(); };
    library_.rowChanged = [this](int row) {
        updateItem(row);
        updateActivateCommands(row);
    };

    runReported(prompter_, [this] { startUp(); });
}

MainWindow::~MainWindow()
{
    shutDown();
    library_.rowsReset = nullptr;
    library_.rowChanged = nullptr;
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
    library_.SortColumn = 0;
    readSettings();
    // Without a game nothing may be created below whatever folder Tavrin
    // was started from: the user names the game first.
    if (!haveGame_) {
        reportInfo(QStringLiteral("The game folder was not found."));
        if (!chooseGameFolder())
            return;
    }
    library_.CreateStores();
    refreshAndReport();
    setAcceptDrops(true);
}

void MainWindow::readSettings()
{
    haveGame_ = patch::FindGameDir(library_);
    // From here shutdown stores the options: a value of the wrong shape that
    // fails the read below is replaced by five proper bytes.
    optionsReached_ = true;
    patch::ReadLaunchOptions(launchOptions);
    for (QAction *item : optionsMenu->actions())
        item->setChecked(launchOptions[size_t(item->data().toInt())]);
    readWindowSettings(*this, library_);
    // A size kept on a larger screen is cut down to this one.
    resizeToFit(*this, size());
    showSortIndicator();
}

void MainWindow::writeSettings()
{
    patch::WriteLaunchOptions(launchOptions);
    writeWindowSettings(*this, library_);
}

// One scan; archives that could not be read are named together in one box.
void MainWindow::refreshAndReport()
{
    const QStringList failures = library_.RefreshPatchList();
    if (!failures.isEmpty())
        reportError(prompter_, failures.join(u'\n'));
}

int MainWindow::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = patchList->selectedItems();
    return selected.isEmpty() ? -1 : patchList->indexOfTopLevelItem(selected.first());
}

void MainWindow::rebuildItems()
{
    // The selection stays on its patch across sorts and scans; a patch just
    // imported takes it, and one that is gone hands it to its neighbour.
    const int oldRow = selectedRow();
    QString wanted = std::exchange(selectAfterScan_, QString());
    if (wanted.isEmpty() && oldRow >= 0)
        wanted = itemKey(patchList->topLevelItem(oldRow));
    const QSignalBlocker block(patchList);
    patchList->clear();
    const auto &rows = library_.rows();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    int found = -1;
    for (const patch::PatchRow &row : rows) {
        auto *item = new PatchListItem(library_);
        const QString key = row.patch ? patchKey(*row.patch) : QString();
        item->setData(0, PatchListItem::PatchKeyRole, key);
        if (!wanted.isEmpty() && key == wanted)
            found = int(items.size());
        items.append(item);
    }
    patchList->addTopLevelItems(items);
    for (int i = 0; i < int(rows.size()); ++i)
        updateItem(i);
    if (found < 0 && oldRow >= 0 && !items.isEmpty())
        found = qMin(oldRow, int(items.size()) - 1);
    if (found >= 0) {
        patchList->setCurrentItem(items[found]);
        items[found]->setSelected(true);
        patchList->scrollToItem(items[found]);
    }
    // The commands follow the selected row, else the last row the scan added.
    if (found >= 0)
        updateActivateCommands(found);
    else if (!items.isEmpty())
        updateActivateCommands(int(items.size()) - 1);
    else
        clearActivateCommands();
    applyFilter();
    showCounts();
}

void MainWindow::showCounts()
{
    countLabel_->setText(patchCountText(library_));
}

void MainWindow::updateItem(int row)
{
    QTreeWidgetItem *item = patchList->topLevelItem(row);
    if (!item || row >= int(library_.rows().size()))
        return;
    const patch::PatchRow &r = library_.rows()[size_t(row)];
    item->setText(0, r.caption);
    item->setIcon(0, imageListIcon(r.stateImage));
    item->setText(1, r.type);
    item->setText(2, r.conflicts);
    // A toggle moves the patch to the other store.
    if (r.patch)
        item->setData(0, PatchListItem::PatchKeyRole, patchKey(*r.patch));
}

void MainWindow::updateActivateCommands(int row)
{
    if (row < 0 || row >= int(library_.rows().size()) || !library_.rows()[size_t(row)].patch)
        return;
    const bool active = library_.rows()[size_t(row)].patch->Active == 1;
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
    library_.ColumnClick(column);
    showSortIndicator();
}

void MainWindow::showSortIndicator()
{
    patchList->header()->setSortIndicator(library_.SortColumn,
                                          library_.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MainWindow::applyFilter()
{
    applyListFilter(*patchList, filterEdit ? filterEdit->text().trimmed() : QString());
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

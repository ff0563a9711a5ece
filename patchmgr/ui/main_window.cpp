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

TForm1::TForm1(Prompter &prompter, SoundPlayer &sound, Shell &shell, QWidget *parent)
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
        UpdateActivateCommands(row);
    };

    runReported(prompter_, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    FormDestroy();
    library_.rowsReset = nullptr;
    library_.rowChanged = nullptr;
}

void TForm1::setAboutBox(TAboutBox *box)
{
    aboutBox_ = box;
}

void TForm1::setPropertyForm(TPropertyForm *form)
{
    propertyForm_ = form;
}

void TForm1::FormDestroy()
{
    if (std::exchange(destroyed_, true))
        return;
    // Withdraw the drop registration before the options are stored.
    setAcceptDrops(false);
    if (optionsReached_)
        runReported(prompter_, [this] { WriteSettings(); });
}

void TForm1::FormCreate()
{
    library_.SortColumn = 0;
    ReadSettings();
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

void TForm1::ReadSettings()
{
    haveGame_ = patch::FindGameDir(library_);
    // From here shutdown stores the options: a value of the wrong shape that
    // fails the read below is replaced by five proper bytes.
    optionsReached_ = true;
    patch::ReadLaunchOptions(LaunchOptions);
    for (QAction *item : Options1->actions())
        item->setChecked(LaunchOptions[size_t(item->data().toInt())]);
    readWindowSettings(*this, library_);
    // A size kept on a larger screen is cut down to this one.
    resizeToFit(*this, size());
    showSortIndicator();
}

void TForm1::WriteSettings()
{
    patch::WriteLaunchOptions(LaunchOptions);
    writeWindowSettings(*this, library_);
}

// One scan; archives that could not be read are named together in one box.
void TForm1::refreshAndReport()
{
    const QStringList failures = library_.RefreshPatchList();
    if (!failures.isEmpty())
        reportError(prompter_, failures.join(u'\n'));
}

int TForm1::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = PatchList->selectedItems();
    return selected.isEmpty() ? -1 : PatchList->indexOfTopLevelItem(selected.first());
}

void TForm1::rebuildItems()
{
    // The selection stays on its patch across sorts and scans; a patch just
    // imported takes it, and one that is gone hands it to its neighbour.
    const int oldRow = selectedRow();
    QString wanted = std::exchange(selectAfterScan_, QString());
    if (wanted.isEmpty() && oldRow >= 0)
        wanted = itemKey(PatchList->topLevelItem(oldRow));
    const QSignalBlocker block(PatchList);
    PatchList->clear();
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
    PatchList->addTopLevelItems(items);
    for (int i = 0; i < int(rows.size()); ++i)
        updateItem(i);
    if (found < 0 && oldRow >= 0 && !items.isEmpty())
        found = qMin(oldRow, int(items.size()) - 1);
    if (found >= 0) {
        PatchList->setCurrentItem(items[found]);
        items[found]->setSelected(true);
        PatchList->scrollToItem(items[found]);
    }
    // The commands follow the selected row, else the last row the scan added.
    if (found >= 0)
        UpdateActivateCommands(found);
    else if (!items.isEmpty())
        UpdateActivateCommands(int(items.size()) - 1);
    else
        clearActivateCommands();
    applyFilter();
    showCounts();
}

void TForm1::showCounts()
{
    countLabel_->setText(patchCountText(library_));
}

void TForm1::updateItem(int row)
{
    QTreeWidgetItem *item = PatchList->topLevelItem(row);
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

void TForm1::UpdateActivateCommands(int row)
{
    if (row < 0 || row >= int(library_.rows().size()) || !library_.rows()[size_t(row)].patch)
        return;
    const bool active = library_.rows()[size_t(row)].patch->Active == 1;
    const QString caption = active ? QStringLiteral("De&activate") : QStringLiteral("&Activate");
    Activate1->setText(caption);
    Activate2->setText(caption);
    activateDown_ = active;
    ActivateButton->setChecked(active);
}

void TForm1::clearActivateCommands()
{
    Activate1->setText(QStringLiteral("&Activate"));
    Activate2->setText(QStringLiteral("&Activate"));
    activateDown_ = false;
    ActivateButton->setChecked(false);
}

// The toolbar button shows the state, not the click: put it back after a
// click that toggled nothing.
void TForm1::restoreActivateButton()
{
    ActivateButton->setChecked(activateDown_);
}

void TForm1::PlayResourceSound(const QString &name)
{
    sound_.play(name);
}

void TForm1::PatchListColumnClick(int column)
{
    library_.ColumnClick(column);
    showSortIndicator();
}

void TForm1::showSortIndicator()
{
    PatchList->header()->setSortIndicator(library_.SortColumn,
                                          library_.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TForm1::applyFilter()
{
    applyListFilter(*PatchList, FilterEdit ? FilterEdit->text().trimmed() : QString());
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FilterEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        FilterEdit->clear();
        PatchList->setFocus();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace jk::tavrin

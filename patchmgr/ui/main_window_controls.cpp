// Building the main window's controls: the actions with their keys, the
// menus, the toolbar with the filter field, and the patch list.

#include "main_window.h"

#include "patch_list_view.h"
#include "resources.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace jk::tavrin {

namespace {

// The spacer has no parent here; QToolBar::addWidget takes ownership of it, so a spacer that is
// never added to a bar would leak.
QWidget *spacer(int width)
{
    auto *w = new QWidget;
    w->setFixedWidth(width);
    return w;
}

// The launch options' menu items by option number: object name and text
// (the "&" marks the key that picks the item).
struct OptionItem {
    const char *name;
    const char *caption;
};
// The position in this array is the option number, which createOptionItems also stores in the menu
// item and followOptionItem uses as the index into launchOptions. Reordering the rows would make
// an item switch another option; the order on screen comes from patch::OptionMenuOrder instead.
// The doubled "&&" shows one plain ampersand.
constexpr std::array<OptionItem, patch::OptionCount> OptionItems{{
    {"ShowFramerateduringgameplay1", "Show &framerate during gameplay"},
    {"Allowadvanceddisplayconfiguration1", "Allow advanced &display configuration"},
    {"Displayplayerstatisticsduringgameplay1", "Display debugging &information during gameplay"},
    {"Enabledevelopermode1", "Enable de&veloper mode"},
    {"Showcutscenesinawindow1", "Show game interface && cut scenes in a &window"},
}};

} // namespace

// Creates the actions that createMenus then puts into the menus, so it has to run first. The keys
// work only once an action belongs to a widget, and the menus see to that.
void MainWindow::createActions()
{
    // The window is the parent and deletes the actions. An action made without a key is left with
    // no shortcut, or gets several from setShortcuts afterwards.
    auto action = [this](const QString &name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    addPatchAction = action(QStringLiteral("AddPatch2"), QStringLiteral("&Add Patch..."), Qt::Key_Insert);
    removePatchAction = action(QStringLiteral("RemovePatch1"), QStringLiteral("&Remove Patch..."), Qt::Key_Delete);
    launchAction = action(QStringLiteral("LaunchJediKnight1"), QStringLiteral("&Launch Jedi Knight"), Qt::Key_F9);
    propertiesAction = action(QStringLiteral("Properties1"), QStringLiteral("&Properties"));
    // The menu shows the first: "Alt+Enter"; the main Enter key works as well.
    propertiesAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)});
    exitAction = action(QStringLiteral("Exit1"), QStringLiteral("E&xit"));
    exitAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    activateAction = action(QStringLiteral("Activate1"), QStringLiteral("&Activate"), Qt::Key_F2);
    refreshAction = action(QStringLiteral("Refresh1"), QStringLiteral("&Refresh"), Qt::Key_F5);
    aboutAction = action(QStringLiteral("About1"), QStringLiteral("&About..."));
    gameFolderAction = action(QStringLiteral("GameFolder1"), QStringLiteral("&Game Folder..."));
    // The context menu has actions of its own, connected to the same slots as their twins in the
    // main menu. They carry no keys: a key set on two active actions would be ambiguous to Qt, and
    // neither would be triggered.
    contextActivateAction = action(QStringLiteral("Activate2"), QStringLiteral("&Activate"));
    contextDeleteAction = action(QStringLiteral("Delete1"), QStringLiteral("&Delete"));
    contextPropertiesAction = action(QStringLiteral("Properties2"), QStringLiteral("&Properties"));

    connect(addPatchAction, &QAction::triggered, this, &MainWindow::addPatches);
    connect(removePatchAction, &QAction::triggered, this, &MainWindow::removeSelectedPatch);
    connect(contextDeleteAction, &QAction::triggered, this, &MainWindow::removeSelectedPatch);
    connect(launchAction, &QAction::triggered, this, &MainWindow::launchGame);
    connect(activateAction, &QAction::triggered, this, &MainWindow::toggleSelectedPatch);
    connect(contextActivateAction, &QAction::triggered, this, &MainWindow::toggleSelectedPatch);
    connect(refreshAction, &QAction::triggered, this, &MainWindow::refreshPatches);
    // Exit goes through close(), as launchGame does after a successful start, so both end in the
    // same close event.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(gameFolderAction, &QAction::triggered, this, &MainWindow::changeGameFolder);
    connect(propertiesAction, &QAction::triggered, this, &MainWindow::showSelectedProperties);
    connect(contextPropertiesAction, &QAction::triggered, this, &MainWindow::showSelectedProperties);
}

// The menus stand in the bar in the order they are added, which is why createSetsMenu is called
// between Patch and Options. optionsMenu must exist before createOptionItems fills it.
void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(addPatchAction);
    file->addAction(removePatchAction);
    file->addSeparator();
    file->addAction(launchAction);
    file->addSeparator();
    file->addAction(propertiesAction);
    file->addAction(gameFolderAction);
    file->addAction(exitAction);
    QMenu *patchMenu = bar->addMenu(QStringLiteral("&Patch"));
    patchMenu->addAction(activateAction);
    patchMenu->addAction(refreshAction);
    createSetsMenu();
    optionsMenu = bar->addMenu(QStringLiteral("&Options"));
    optionsMenu->setObjectName(QStringLiteral("Options1"));
    createOptionItems();
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(aboutAction);

    // Belongs to no menu bar; the handler at the end of createPatchList pops it up.
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    contextMenu->addAction(contextActivateAction);
    contextMenu->addAction(contextDeleteAction);
    contextMenu->addAction(contextPropertiesAction);
}

void MainWindow::createOptionItems()
{
    // Indexed by option number, in the same order as OptionItems. Number 2, for example, takes the
    // caption "Display debugging information during gameplay" and ends up in
    // debugInformationOption, wherever the menu order places it.
    QAction **fields[patch::OptionCount] = {&showFramerateOption, &advancedDisplayOption, &debugInformationOption,
                                            &developerModeOption, &windowedGameOption};
    // This order decides only the place in the menu. A number missing from it would get no item,
    // and its field would not be set here.
    for (int number : patch::OptionMenuOrder) {
        const OptionItem &option = OptionItems[size_t(number)];
        auto *item = new QAction(QString::fromUtf8(option.caption), this);
        item->setObjectName(QString::fromUtf8(option.name));
        item->setCheckable(true);
        item->setData(number); // the item's tag
        // Qt has already flipped the check mark when triggered arrives, so followOptionItem reads
        // the new state. Unlike toggled, triggered is not emitted by setChecked, so ticking an
        // item from code writes no options.
        connect(item, &QAction::triggered, this, [this, item] { followOptionItem(item); });
        optionsMenu->addAction(item);
        *fields[number] = item;
    }
}

// The buttons are not tied to the menu actions; they only call the same slots. Enabling, disabling
// or checking an action therefore does not reach its button, and code that changes one has to
// change the other.
void MainWindow::createToolBar()
{
    toolBar = addToolBar(QStringLiteral("Toolbar"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(16, 16));
    // The image is a number in the list that imageListIcon reads. The hint serves both as the
    // tooltip and as the status bar text while the pointer is over the button.
    auto button = [this](const QString &name, int image, const QString &hint) {
        auto *b = new QToolButton(toolBar);
        b->setObjectName(name);
        b->setIcon(imageListIcon(image));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setFixedSize(23, 22);
        b->setAutoRaise(true);
        return b;
    };
    addButton = button(QStringLiteral("AddButton"), 3, QStringLiteral("Add New Patch"));
    deleteButton = button(QStringLiteral("DeleteButton"), 4, QStringLiteral("Remove Selected Patch"));
    activateButton = button(QStringLiteral("ActivateButton"), 1, QStringLiteral("Toggle Patch Activation"));
    activateButton->setCheckable(true);
    launchButton = button(QStringLiteral("LaunchButton"), 5, QStringLiteral("Launch Jedi Knight"));
    refreshButton = button(QStringLiteral("RefreshButton"), 6, QStringLiteral("Refresh Patch List"));

    toolBar->addWidget(spacer(4));
    toolBar->addWidget(addButton);
    toolBar->addWidget(deleteButton);
    toolBar->addWidget(spacer(8));
    toolBar->addWidget(activateButton);
    toolBar->addWidget(launchButton);
    toolBar->addWidget(spacer(8));
    toolBar->addWidget(refreshButton);
    toolBar->addWidget(spacer(8));
    filterEdit = new QLineEdit(toolBar);
    filterEdit->setObjectName(QStringLiteral("FilterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    filterEdit->setClearButtonEnabled(true);
    // The window's eventFilter sees the field's events before the field does and can keep them
    // from it.
    filterEdit->installEventFilter(this);
    toolBar->addWidget(filterEdit);
    // textChanged also comes from the clear button and from setText in code, so each of these
    // filters the list anew.
    connect(filterEdit, &QLineEdit::textChanged, this, [this] {
        beginCommand();
        applyFilter();
    });
    // This action has no text and is in no menu. Adding it to the window is what makes Ctrl+F
    // work; being the window's child would not be enough.
    auto *findKey = new QAction(this);
    findKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(findKey);
    connect(findKey, &QAction::triggered, this, [this] {
        filterEdit->setFocus(Qt::ShortcutFocusReason);
        // With the old filter selected, typing replaces it.
        filterEdit->selectAll();
    });

    // Qt flips a checkable button before it emits clicked, even if no row is selected or the
    // toggle then fails. The button is therefore set again after the toggle, once the outcome is
    // known.
    connect(activateButton, &QToolButton::clicked, this, [this] {
        toggleSelectedPatch();
        restoreActivateButton();
    });
    connect(refreshButton, &QToolButton::clicked, this, &MainWindow::refreshPatches);
    connect(addButton, &QToolButton::clicked, this, &MainWindow::addPatches);
    connect(deleteButton, &QToolButton::clicked, this, &MainWindow::removeSelectedPatch);
    connect(launchButton, &QToolButton::clicked, this, &MainWindow::launchGame);
}

void MainWindow::createPatchList()
{
    patchList = new PatchListView(this);
    patchList->setObjectName(QStringLiteral("PatchList"));
    // Comes before the connections below: setModel gives the view a new selection model, and a
    // connection made to an earlier one would miss the list's changes.
    patchList->setModel(&model_);
    patchList->setRootIsDecorated(false);
    patchList->setItemsExpandable(false);
    // The view measures one row and uses its height for the others, so the rows must stay equally
    // high.
    patchList->setUniformRowHeights(true);
    patchList->setSelectionMode(QAbstractItemView::SingleSelection);
    patchList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicks on the header go to sortByColumn, not to the view's own sorting. This call also
    // switches off clickable sections and the sort arrow, so the header calls that switch them on
    // again have to follow it.
    patchList->setSortingEnabled(false);
    // Needs the model in place, as the header has no columns to size before that.
    applyDesignedColumnWidths();
    patchList->setIconSize(QSize(16, 16));
    // "Conflicts With" takes whatever width the window gives.
    patchList->header()->setStretchLastSection(true);
    patchList->header()->setSectionsClickable(true);
    patchList->header()->setSectionsMovable(false);
    patchList->header()->setSortIndicatorShown(true);
    // Places the arrow only; with the view's sorting off, no row moves.
    patchList->header()->setSortIndicator(0, Qt::AscendingOrder);
    patchList->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(patchList);

    // PatchListModel::refresh resets the model around each scan, and a reset drops the selection.
    // The first slot runs while the old rows are still there, the second when the new ones are in.
    // As setModel came earlier, the view has handled the reset before followScan runs.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, &MainWindow::rememberSelection);
    connect(&model_, &QAbstractItemModel::modelReset, this, &MainWindow::followScan);
    // A sort moves the selection with its row; the list scrolls after it.
    connect(&model_, &QAbstractItemModel::layoutChanged, this, [this] { followRows(selectedRow()); });
    connect(patchList->header(), &QHeaderView::sectionClicked, this, &MainWindow::sortByColumn);
    connect(patchList, &PatchListView::listDoubleClicked, this, &MainWindow::toggleSelectedPatch);
    // During a reset the current index becomes invalid, and its row would be -1.
    connect(patchList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    updateActivateCommands(current.row());
            });
    // A row selected again without becoming current (after the filter hid
    // it) shows its state too; a click on empty space leaves no row
    // selected, and the commands say so.
    connect(patchList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int row = selectedRow();
        if (row >= 0)
            updateActivateCommands(row);
        else
            clearActivateCommands();
    });
    // An item view gives this position in its viewport's coordinates, below the header, so it is
    // the viewport that maps it to the screen.
    connect(patchList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { contextMenu->popup(patchList->viewport()->mapToGlobal(pos)); });
}

} // namespace jk::tavrin

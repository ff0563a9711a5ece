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

// The widget has no parent here; QToolBar::addWidget takes ownership of it when createToolBar
// places it.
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
// A row's position is its option number: createOptionItems looks rows up by it and OptionClick
// writes LaunchOptions with it. Swapping two rows would put a caption on the wrong option, and a
// row too few would still compile, leaving null strings. "&&" shows as a single "&".
constexpr std::array<OptionItem, patch::OptionCount> OptionItems{{
    {"ShowFramerateduringgameplay1", "Show &framerate during gameplay"},
    {"Allowadvanceddisplayconfiguration1", "Allow advanced &display configuration"},
    {"Displayplayerstatisticsduringgameplay1", "Display debugging &information during gameplay"},
    {"Enabledevelopermode1", "Enable de&veloper mode"},
    {"Showcutscenesinawindow1", "Show game interface && cut scenes in a &window"},
}};

} // namespace

// Must run before createMenus, which adds these pointers to the menus; they have no initial value
// until they are set here. The window is parent to the actions and deletes them.
void TForm1::createActions()
{
    auto action = [this](const QString &name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    AddPatch2 = action(QStringLiteral("AddPatch2"), QStringLiteral("&Add Patch..."), Qt::Key_Insert);
    RemovePatch1 = action(QStringLiteral("RemovePatch1"), QStringLiteral("&Remove Patch..."), Qt::Key_Delete);
    LaunchJediKnight1 = action(QStringLiteral("LaunchJediKnight1"), QStringLiteral("&Launch Jedi Knight"), Qt::Key_F9);
    Properties1 = action(QStringLiteral("Properties1"), QStringLiteral("&Properties"));
    // The menu shows the first: "Alt+Enter"; the main Enter key works as well.
    Properties1->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)});
    Exit1 = action(QStringLiteral("Exit1"), QStringLiteral("E&xit"));
    Exit1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    Activate1 = action(QStringLiteral("Activate1"), QStringLiteral("&Activate"), Qt::Key_F2);
    Refresh1 = action(QStringLiteral("Refresh1"), QStringLiteral("&Refresh"), Qt::Key_F5);
    About1 = action(QStringLiteral("About1"), QStringLiteral("&About..."));
    GameFolder1 = action(QStringLiteral("GameFolder1"), QStringLiteral("&Game Folder..."));
    // The popup menu's actions go to the same slots as Activate1, RemovePatch1 and Properties1 but
    // carry no keys, so each key keeps one owner.
    Activate2 = action(QStringLiteral("Activate2"), QStringLiteral("&Activate"));
    Delete1 = action(QStringLiteral("Delete1"), QStringLiteral("&Delete"));
    Properties2 = action(QStringLiteral("Properties2"), QStringLiteral("&Properties"));

    connect(AddPatch2, &QAction::triggered, this, &TForm1::AddPatch2Click);
    connect(RemovePatch1, &QAction::triggered, this, &TForm1::RemovePatch1Click);
    connect(Delete1, &QAction::triggered, this, &TForm1::RemovePatch1Click);
    connect(LaunchJediKnight1, &QAction::triggered, this, &TForm1::LaunchClick);
    connect(Activate1, &QAction::triggered, this, &TForm1::Activate1Click);
    connect(Activate2, &QAction::triggered, this, &TForm1::Activate1Click);
    connect(Refresh1, &QAction::triggered, this, &TForm1::Refresh1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(GameFolder1, &QAction::triggered, this, &TForm1::GameFolder1Click);
    connect(Properties1, &QAction::triggered, this, &TForm1::Properties2Click);
    connect(Properties2, &QAction::triggered, this, &TForm1::Properties2Click);
}

void TForm1::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(AddPatch2);
    file->addAction(RemovePatch1);
    file->addSeparator();
    file->addAction(LaunchJediKnight1);
    file->addSeparator();
    file->addAction(Properties1);
    file->addAction(GameFolder1);
    file->addAction(Exit1);
    QMenu *patchMenu = bar->addMenu(QStringLiteral("&Patch"));
    patchMenu->addAction(Activate1);
    patchMenu->addAction(Refresh1);
    // Options1 has to be set before createOptionItems runs, because the items are added to it.
    Options1 = bar->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    createOptionItems();
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(About1);

    // Belongs to no menu bar entry: the context menu handler set up in createPatchList pops it up
    // at the mouse.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Activate2);
    PopupMenu1->addAction(Delete1);
    PopupMenu1->addAction(Properties2);
}

// OptionMenuOrder decides only the order on screen; the number itself picks the caption, the
// member and the tag. If the order began with 3, the first item would read "Enable developer
// mode", be kept in Enabledevelopermode1 and switch LaunchOptions[3].
void TForm1::createOptionItems()
{
    // Addresses of the members, so the loop can fill each one by number. The order must match
    // OptionItems, and a number left out of OptionMenuOrder would leave its member unset.
    QAction **fields[patch::OptionCount] = {&ShowFramerateduringgameplay1, &Allowadvanceddisplayconfiguration1,
                                            &Displayplayerstatisticsduringgameplay1, &Enabledevelopermode1,
                                            &Showcutscenesinawindow1};
    for (int number : patch::OptionMenuOrder) {
        const OptionItem &option = OptionItems[size_t(number)];
        auto *item = new QAction(QString::fromUtf8(option.caption), this);
        item->setObjectName(QString::fromUtf8(option.name));
        item->setCheckable(true);
        item->setData(number); // the item's tag
        // QAction emits triggered after a user's click has flipped the check mark, so OptionClick
        // reads the new state. Calling setChecked from code does not emit it and so stores
        // nothing.
        connect(item, &QAction::triggered, this, [this, item] { OptionClick(item); });
        Options1->addAction(item);
        *fields[number] = item;
    }
}

void TForm1::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    // The image is an index for imageListIcon. The hint serves twice: as the tooltip and as the
    // status bar text while the mouse is over the button.
    auto button = [this](const QString &name, int image, const QString &hint) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setIcon(imageListIcon(image));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setFixedSize(23, 22);
        b->setAutoRaise(true);
        return b;
    };
    AddButton = button(QStringLiteral("AddButton"), 3, QStringLiteral("Add New Patch"));
    DeleteButton = button(QStringLiteral("DeleteButton"), 4, QStringLiteral("Remove Selected Patch"));
    ActivateButton = button(QStringLiteral("ActivateButton"), 1, QStringLiteral("Toggle Patch Activation"));
    // Checkable so that the button can stay down; the price is that a click flips it by itself,
    // which the clicked handler below has to deal with.
    ActivateButton->setCheckable(true);
    LaunchButton = button(QStringLiteral("LaunchButton"), 5, QStringLiteral("Launch Jedi Knight"));
    RefreshButton = button(QStringLiteral("RefreshButton"), 6, QStringLiteral("Refresh Patch List"));

    ToolBar1->addWidget(spacer(4));
    ToolBar1->addWidget(AddButton);
    ToolBar1->addWidget(DeleteButton);
    ToolBar1->addWidget(spacer(8));
    ToolBar1->addWidget(ActivateButton);
    ToolBar1->addWidget(LaunchButton);
    ToolBar1->addWidget(spacer(8));
    ToolBar1->addWidget(RefreshButton);
    ToolBar1->addWidget(spacer(8));
    FilterEdit = new QLineEdit(ToolBar1);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    FilterEdit->setClearButtonEnabled(true);
    // The window's eventFilter sees the field's events before the field does.
    FilterEdit->installEventFilter(this);
    ToolBar1->addWidget(FilterEdit);
    // textChanged also covers the clear button and text set from code, which textEdited would
    // miss.
    connect(FilterEdit, &QLineEdit::textChanged, this, &TForm1::applyFilter);
    auto *findKey = new QAction(this);
    findKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // A shortcut works only once its action is added to a widget; being the window's child is not
    // enough, and this action is in no menu.
    addAction(findKey);
    connect(findKey, &QAction::triggered, this, [this] {
        FilterEdit->setFocus(Qt::ShortcutFocusReason);
        FilterEdit->selectAll();
    });

    // The click has already flipped the button, even when no row is selected and Activate1Click
    // returns at once. The restore therefore comes last, after any toggle has been tried.
    connect(ActivateButton, &QToolButton::clicked, this, [this] {
        Activate1Click();
        restoreActivateButton();
    });
    connect(RefreshButton, &QToolButton::clicked, this, &TForm1::Refresh1Click);
    connect(AddButton, &QToolButton::clicked, this, &TForm1::AddPatch2Click);
    connect(DeleteButton, &QToolButton::clicked, this, &TForm1::RemovePatch1Click);
    connect(LaunchButton, &QToolButton::clicked, this, &TForm1::LaunchClick);
}

void TForm1::createPatchList()
{
    PatchList = new PatchListView(this);
    PatchList->setObjectName(QStringLiteral("PatchList"));
    PatchList->setRootIsDecorated(false);
    PatchList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A row's index in the list is also its index in library_.rows(), for the commands and the
    // tooltips alike. Sorting done by the widget would break that match, so header clicks go to
    // PatchListColumnClick instead.
    PatchList->setSortingEnabled(false);
    // The column order is fixed elsewhere too: PatchListItem::ConflictColumn is 2, and
    // applyListFilter searches columns 0 to 2.
    PatchList->setHeaderLabels({QStringLiteral("Patch"), QStringLiteral("Type"), QStringLiteral("Conflicts With")});
    // The three widths add up to 105 + 65 + 180 = 350, within the designed window width of 363.
    PatchList->setColumnWidth(0, 105);
    PatchList->setColumnWidth(1, 65);
    PatchList->setColumnWidth(2, 180);
    // isCutOff counts this width against the first column: at 105 pixels, 105 - (16 + 12) leaves
    // 77 for the caption before a tooltip shows it in full.
    PatchList->setIconSize(QSize(16, 16));
    // "Conflicts With" takes whatever width the window gives.
    PatchList->header()->setStretchLastSection(true);
    // With the view's own sorting off, the header emits sectionClicked only if its sections are
    // made clickable here.
    PatchList->header()->setSectionsClickable(true);
    PatchList->header()->setSectionsMovable(false);
    PatchList->header()->setSortIndicatorShown(true);
    // Only draws the arrow: with sorting disabled it moves no rows.
    PatchList->header()->setSortIndicator(0, Qt::AscendingOrder);
    PatchList->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(PatchList);

    connect(PatchList->header(), &QHeaderView::sectionClicked, this, &TForm1::PatchListColumnClick);
    // Comes after the base class has handled the click, so Activate1Click finds the selection
    // already updated.
    connect(PatchList, &PatchListView::listDoubleClicked, this, &TForm1::PatchListDblClick);
    // The current item is null when the list empties. The row is taken from the item passed in,
    // not from selectedRow(), because Qt keeps the current item and the selection apart and may
    // change them at different moments.
    connect(PatchList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            UpdateActivateCommands(PatchList->indexOfTopLevelItem(current));
    });
    // A click on empty space leaves no row selected: the commands say so.
    connect(PatchList, &QTreeWidget::itemSelectionChanged, this, [this] {
        // A selected row hidden by applyListFilter also ends up here, as it loses its selection
        // without the current item having to change.
        if (selectedRow() < 0)
            clearActivateCommands();
    });
    // A scroll area reports this position relative to its viewport; mapping it through PatchList
    // itself would open the menu too high by the header's height.
    connect(PatchList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(PatchList->viewport()->mapToGlobal(pos)); });
}

} // namespace jk::tavrin

#include "main_window.h"

#include "about_box.h"
#include "property_form.h"
#include "resources.h"
#include "patchmgr/core/conflict_report.h"
#include "patchmgr/core/game_folder.h"
#include "patchmgr/core/game_launcher.h"
#include "patchmgr/core/patch_import.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/prompt.h"
#include "platform/sound.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <utility>

namespace jk::tavrin {

namespace {

constexpr int PatchKeyRole = Qt::UserRole + 1;

QWidget *spacer(int width)
{
    auto *w = new QWidget;
    w->setFixedWidth(width);
    return w;
}

// Dropped local files and folders, in the order the drag carries them.
QStringList droppedNames(const QMimeData *mime)
{
    QStringList names;
    if (!mime)
        return names;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            names.append(url.toLocalFile());
    return names;
}

// A row stands for a patch by its store and file name: the scan replaces
// every record, so a record's address says nothing after it.
QString patchKey(const patch::TPatch &patch)
{
    return QString::number(patch.Active) + u'/' + patch.value(QStringLiteral("File Name")).toLower();
}

QString itemKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, PatchKeyRole).toString() : QString();
}

// A row of the list. Its conflict cell's tooltip names the shared entries,
// put together only when asked: most rows are never hovered.
class PatchListItem : public QTreeWidgetItem {
public:
    explicit PatchListItem(const patch::PatchLibrary &library) : library_(library) {}

    QVariant data(int column, int role) const override
    {
        if (role != Qt::ToolTipRole || !treeWidget())
            return QTreeWidgetItem::data(column, role);
        const int row = treeWidget()->indexOfTopLevelItem(const_cast<PatchListItem *>(this));
        QString text;
        if (column == ConflictColumn)
            text = patch::conflictToolTip(library_, row);
        if (text.isEmpty() && isCutOff(column))
            text = QTreeWidgetItem::data(column, Qt::DisplayRole).toString();
        if (column == 0 && hasTwin(row))
            text = (text.isEmpty() ? this->text(0) : text) + u'\n' + fileName(row);
        // Captions and names are text, never markup; lines do not wrap.
        return text.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    }

    static constexpr int ConflictColumn = 2;

private:
    // The cell's text is wider than its column leaves room for.
    bool isCutOff(int column) const
    {
        const QTreeWidget *tree = treeWidget();
        const int room = tree->columnWidth(column) - (column == 0 ? tree->iconSize().width() + 12 : 8);
        return tree->fontMetrics().horizontalAdvance(text(column)) > room;
    }
    // Another row shows the same caption: only the file name tells them apart.
    bool hasTwin(int row) const
    {
        const auto &rows = library_.rows();
        if (row < 0 || size_t(row) >= rows.size())
            return false;
        for (size_t i = 0; i < rows.size(); ++i)
            if (int(i) != row && rows[i].caption == rows[size_t(row)].caption)
                return true;
        return false;
    }
    QString fileName(int row) const
    {
        const auto &r = library_.rows()[size_t(row)];
        return r.patch ? r.patch->value(QStringLiteral("File Name")) : QString();
    }

    const patch::PatchLibrary &library_;
};

// The launch options' menu items by option number: object name and text
// (the "&" marks the key that picks the item).
struct OptionItem {
    const char *name;
    const char *caption;
};
constexpr std::array<OptionItem, patch::OptionCount> OptionItems{{
    {"ShowFramerateduringgameplay1", "Show &framerate during gameplay"},
    {"Allowadvanceddisplayconfiguration1", "Allow advanced &display configuration"},
    {"Displayplayerstatisticsduringgameplay1", "Display debugging &information during gameplay"},
    {"Enabledevelopermode1", "Enable de&veloper mode"},
    {"Showcutscenesinawindow1", "Show game interface && cut scenes in a &window"},
}};

} // namespace

QIcon imageListIcon(int index)
{
    initResources();
    return QIcon(QStringLiteral(":/images/image%1.png").arg(index));
}

void PatchListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit listDoubleClicked();
}

TForm1::TForm1(Prompter &prompter, SoundPlayer &sound, Shell &shell, QWidget *parent)
    : QMainWindow(parent), prompter_(prompter), sound_(sound), shell_(shell), library_(sound)
{
    initResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavrin"));
    setWindowIcon(QIcon(QStringLiteral(":/images/tavrin.png")));
    setFont(dialogFont());
    resize(363, 379);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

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

void TForm1::setAboutBox(TAboutBox *box) { aboutBox_ = box; }

void TForm1::setPropertyForm(TPropertyForm *form) { propertyForm_ = form; }

void TForm1::FormDestroy()
{
    if (std::exchange(destroyed_, true))
        return;
    // Withdraw the drop registration before the options are stored.
    setAcceptDrops(false);
    if (optionsReached_)
        runReported(prompter_, [this] { WriteSettings(); });
}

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
    Options1 = bar->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    createOptionItems();
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(About1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Activate2);
    PopupMenu1->addAction(Delete1);
    PopupMenu1->addAction(Properties2);
}

void TForm1::createOptionItems()
{
    QAction **fields[patch::OptionCount] = {&ShowFramerateduringgameplay1, &Allowadvanceddisplayconfiguration1,
                                            &Displayplayerstatisticsduringgameplay1, &Enabledevelopermode1,
                                            &Showcutscenesinawindow1};
    for (int number : patch::OptionMenuOrder) {
        const OptionItem &option = OptionItems[size_t(number)];
        auto *item = new QAction(QString::fromUtf8(option.caption), this);
        item->setObjectName(QString::fromUtf8(option.name));
        item->setCheckable(true);
        item->setData(number); // the item's tag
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
    FilterEdit->installEventFilter(this);
    ToolBar1->addWidget(FilterEdit);
    connect(FilterEdit, &QLineEdit::textChanged, this, &TForm1::applyFilter);
    auto *findKey = new QAction(this);
    findKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(findKey);
    connect(findKey, &QAction::triggered, this, [this] {
        FilterEdit->setFocus(Qt::ShortcutFocusReason);
        FilterEdit->selectAll();
    });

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
    PatchList->setSortingEnabled(false);
    PatchList->setHeaderLabels({QStringLiteral("Patch"), QStringLiteral("Type"), QStringLiteral("Conflicts With")});
    PatchList->setColumnWidth(0, 105);
    PatchList->setColumnWidth(1, 65);
    PatchList->setColumnWidth(2, 180);
    PatchList->setIconSize(QSize(16, 16));
    // "Conflicts With" takes whatever width the window gives.
    PatchList->header()->setStretchLastSection(true);
    PatchList->header()->setSectionsClickable(true);
    PatchList->header()->setSectionsMovable(false);
    PatchList->header()->setSortIndicatorShown(true);
    PatchList->header()->setSortIndicator(0, Qt::AscendingOrder);
    PatchList->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(PatchList);

    connect(PatchList->header(), &QHeaderView::sectionClicked, this, &TForm1::PatchListColumnClick);
    connect(PatchList, &PatchListView::listDoubleClicked, this, &TForm1::PatchListDblClick);
    connect(PatchList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            UpdateActivateCommands(PatchList->indexOfTopLevelItem(current));
    });
    // A click on empty space leaves no row selected: the commands say so.
    connect(PatchList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (selectedRow() < 0)
            clearActivateCommands();
    });
    connect(PatchList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(PatchList->viewport()->mapToGlobal(pos)); });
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
    readWindowSettings();
}

void TForm1::WriteSettings()
{
    patch::WriteLaunchOptions(LaunchOptions);
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(patch::TavrinRegistryKey, true))
        return;
    const QRect frame = geometry();
    reg.writeInteger(QStringLiteral("WindowLeft"), frame.x());
    reg.writeInteger(QStringLiteral("WindowTop"), frame.y());
    reg.writeInteger(QStringLiteral("WindowWidth"), frame.width());
    reg.writeInteger(QStringLiteral("WindowHeight"), frame.height());
    reg.writeInteger(QStringLiteral("SortColumn"), library_.SortColumn);
    reg.writeInteger(QStringLiteral("SortDescending"), library_.SortDescending ? 1 : 0);
}

// Size, position and sort order of the last run. Values of another type or
// out of range are passed over; a window that would lie off every screen
// keeps its centred default.
void TForm1::readWindowSettings()
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKeyReadOnly(patch::TavrinRegistryKey))
        return;
    auto number = [&reg](const char *name, int &value) {
        const QString key = QString::fromLatin1(name);
        if (reg.dataType(key) != RegDataType::Integer)
            return false;
        value = reg.readInteger(key);
        return true;
    };
    int column = 0, descending = 0;
    if (number("SortColumn", column) && column >= 0 && column <= 2)
        library_.SortColumn = column;
    if (number("SortDescending", descending))
        library_.SortDescending = descending != 0;
    showSortIndicator();
    int x = 0, y = 0, w = 0, h = 0;
    if (!number("WindowLeft", x) || !number("WindowTop", y) || !number("WindowWidth", w) || !number("WindowHeight", h))
        return;
    if (w < 100 || h < 100 || w > 10000 || h > 10000)
        return;
    const QRect wanted(x, y, w, h);
    for (const QScreen *screen : QGuiApplication::screens()) {
        // Enough of the title bar on a screen to grab it.
        if (screen->availableGeometry().intersected(QRect(x, y, w, 30)).width() >= 50) {
            setGeometry(wanted);
            return;
        }
    }
    resize(w, h);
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
        item->setData(0, PatchKeyRole, key);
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
    int active = 0;
    for (const patch::PatchRow &r : library_.rows())
        active += r.patch && r.patch->Active ? 1 : 0;
    const int count = int(library_.rows().size());
    countLabel_->setText(QStringLiteral("%1 %2, %3 active")
                             .arg(count)
                             .arg(count == 1 ? QStringLiteral("patch") : QStringLiteral("patches"))
                             .arg(active));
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
        item->setData(0, PatchKeyRole, patchKey(*r.patch));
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
void TForm1::restoreActivateButton() { ActivateButton->setChecked(activateDown_); }

void TForm1::PlayResourceSound(const QString &name) { sound_.play(name); }

void TForm1::Activate1Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The toggle moves files but keeps the rows where they are, so the rows
    // active before it tell which ones it switched off.
    std::vector<const patch::TPatch *> wereActive;
    for (const patch::PatchRow &r : library_.rows())
        wereActive.push_back(r.patch && r.patch->Active ? r.patch.get() : nullptr);
    const bool done = runReported(prompter_, [&] { library_.TogglePatch(row); });
    QStringList switchedOff;
    if (done && wereActive.size() == library_.rows().size())
        for (size_t i = 0; i < wereActive.size(); ++i)
            if (int(i) != row && wereActive[i] && wereActive[i] == library_.rows()[i].patch.get() && !wereActive[i]->Active)
                switchedOff.append(library_.rows()[i].caption);
    if (!switchedOff.isEmpty())
        statusBar()->showMessage(QStringLiteral("Switched off: %1").arg(switchedOff.join(QStringLiteral(", "))));
    showCounts();
}

void TForm1::PatchListDblClick() { Activate1Click(); }

void TForm1::Refresh1Click()
{
    if (!needGame())
        return;
    runReported(prompter_, [this] { refreshAndReport(); });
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

// Rows whose caption, type or conflict text holds the filter text, case ignored.
void TForm1::applyFilter()
{
    const QString text = FilterEdit ? FilterEdit->text().trimmed() : QString();
    for (int i = 0; i < PatchList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = PatchList->topLevelItem(i);
        bool shown = text.isEmpty();
        for (int column = 0; column < 3 && !shown; ++column)
            shown = item->text(column).contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        // A hidden row keeps no selection a command could act on unseen.
        if (!shown && item->isSelected())
            item->setSelected(false);
    }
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

void TForm1::Exit1Click() { close(); }

void TForm1::Properties2Click()
{
    const int row = selectedRow();
    if (row < 0 || !propertyForm_)
        return;
    propertyForm_->showPatch(*library_.rows()[size_t(row)].patch, patch::activeClashesByEntry(library_, row));
}

void TForm1::reportInfo(const QString &text)
{
    MessageBox box;
    box.icon = BoxIcon::Information;
    box.caption = applicationTitle();
    box.text = text;
    box.buttons = {BoxButton::Ok};
    prompter_.ask(box);
}

bool TForm1::chooseGameFolder()
{
    OpenFileRequest request;
    request.title = QStringLiteral("Choose the folder that holds jk.exe");
    request.chooseFolder = true;
    request.folder = library_.GameDir;
    const std::optional<QStringList> chosen = prompter_.chooseFiles(request);
    if (!chosen || chosen->isEmpty())
        return false;
    patch::ChooseGameDir(library_, chosen->first());
    haveGame_ = true;
    return true;
}

void TForm1::GameFolder1Click()
{
    runReported(prompter_, [this] {
        if (!chooseGameFolder())
            return;
        library_.CreateStores();
        refreshAndReport();
        setAcceptDrops(true);
    });
}

// Commands that read or fill the stores need a game; without one they ask for it.
bool TForm1::needGame()
{
    if (haveGame_)
        return true;
    bool chosen = false;
    runReported(prompter_, [&] {
        if (!chooseGameFolder())
            return;
        library_.CreateStores();
        chosen = true;
    });
    return chosen;
}

void TForm1::About1Click()
{
    if (aboutBox_)
        aboutBox_->exec();
}

void TForm1::AddPatch2Click()
{
    if (!needGame())
        return;
    runReported(prompter_, [this] {
        OpenFileRequest request;
        request.filter = QStringLiteral("GOB Files (*.gob)|*.gob");
        request.multiple = true;
        request.mustExist = true;
        const std::optional<QStringList> chosen = prompter_.chooseFiles(request);
        importAll(chosen ? *chosen : QStringList());
    });
}

void TForm1::RemovePatch1Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    runReported(prompter_, [&] {
        bool deleted;
        try {
            deleted = patch::DeletePatch(library_, prompter_, row);
        } catch (const Error &) {
            // The list must not keep showing a file whose state is unknown.
            refreshAndReport();
            throw;
        }
        if (deleted)
            refreshAndReport();
    });
}

void TForm1::WMDropFiles(const QStringList &names)
{
    runReported(prompter_, [&] { importAll(names); });
}

// A failed import ends the run, but what did land is listed before the error shows.
void TForm1::importAll(const QStringList &paths)
{
    try {
        for (const QString &path : paths)
            if (patch::ImportPatch(library_, prompter_, path))
                selectAfterScan_ = QStringLiteral("0/") + QFileInfo(path).fileName().toLower();
    } catch (const Error &) {
        refreshAndReport();
        throw;
    }
    refreshAndReport();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedNames(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QStringList names = droppedNames(event->mimeData());
    if (names.isEmpty())
        return;
    event->acceptProposedAction();
    WMDropFiles(names);
}

void TForm1::OptionClick(QAction *item)
{
    LaunchOptions[size_t(item->data().toInt())] = item->isChecked();
    // Stored now: a session that ends by logout or kill keeps the choice.
    runReported(prompter_, [this] { patch::WriteLaunchOptions(LaunchOptions); });
}

void TForm1::LaunchClick()
{
    if (!needGame())
        return;
    PlayResourceSound(QStringLiteral("LAUNCH"));
    // A game that did not start leaves Tavrin open to say why.
    if (runReported(prompter_, [this] { patch::StartGame(shell_, library_.GameDir, LaunchOptions); }))
        close();
}

} // namespace jk::tavrin

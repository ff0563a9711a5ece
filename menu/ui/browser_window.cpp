/*
 * Builds the browser window over a background picture and links its controls with browser_, which
 * holds the listing. Signals from the controls go to small handlers that call browser_ through
 * report(); the setters and getters at the end act on the controls in turn. Places are kept in the
 * picture's own units and turned into window pixels from the background's position and the current
 * scale, so the scale and the background are settled before any control is placed. The constructor
 * makes the controls, then the menus, then applies a first scale, and only then runs the start-up.
 */
#include "browser_window.h"

#include "file_list.h"
#include "folder_list.h"
#include "menu/core/unzip_engine.h"
#include "picture_button.h"
#include "platform/prompt.h"
#include "resources.h"
#include "scaled_style.h"
#include "screen_scale.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

namespace jk::menu {

namespace {

// Where the controls sit on the picture, in its own units.
constexpr QRect ConfigPlace(488, 14, 105, 30);
constexpr QRect ExitPlace(596, 14, 32, 30);
constexpr QRect FolderListPlace(31, 57, 183, 200);
constexpr QRect FileListPlace(247, 57, 359, 200);
// Only the starting value: the current place is in descriptionPlace_, which the "Erweitern" entry
// changes.
constexpr QRect DescriptionPlace(31, 271, 576, 175);
// "Erweitern" lets the description cover the folder list and the file list.
constexpr int ExpandedTop = 57;
// Expanded, the box runs from 57 to 448, about as far down as the collapsed one, which runs from
// 271 to 447.
constexpr int ExpandedHeight = 391;
constexpr int CollapsedTop = 271;
constexpr int CollapsedHeight = 176;

// Works on a copy of the given palette, so the roles not named here keep their colours.
QPalette whiteOnBlack(QPalette colours)
{
    for (const auto role : {QPalette::Window, QPalette::Base})
        colours.setColor(role, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text})
        colours.setColor(role, Qt::white);
    return colours;
}

} // namespace

BrowserWindow::BrowserWindow(Prompter &prompter, UnzipEngineLoader &engine, const QString &exeDir,
                             const QString &startFolder, cd::CdTreePtr tree, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), prompter_(prompter), engine_(engine),
      browser_(*this, startFolder, tree), descriptionPlace_(DescriptionPlace)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(QIcon(velmoraPicture(QStringLiteral("icon"))));
    setPalette(whiteOnBlack(palette()));
    setAutoFillBackground(true);
    createControls(startFolder, tree);
    // Needs the file list and the description, to which the menus are attached; applyScale in turn
    // needs the controls and both menus.
    createMenus();
    applyScale(1);
    // Without a program folder the start folder takes its place. This must be set before startUp,
    // which moves the folder list to it.
    ExeDir = exeDir.isEmpty() ? startFolder : QDir::cleanPath(exeDir);
    report([this] { startUp(); });
}

BrowserWindow::~BrowserWindow()
{
    // The engine goes with the window.
    engine_.unload();
    // The controls outlive the style they were given.
    setControlsStyle(nullptr);
}

// Handlers run their commands through here, so an error ends in a notice from the prompter and
// does not travel on through Qt's event handling.
bool BrowserWindow::report(const std::function<void()> &command)
{
    return runReported(prompter_, command);
}

void BrowserWindow::createControls(const QString &startFolder, const cd::CdTreePtr &tree)
{
    background = new QLabel(this);
    background->setObjectName(QStringLiteral("Image1"));
    // Drawn to its size, which the pictures for the scale match.
    background->setScaledContents(true);
    background->resize(DesignSize);
    background->lower();

    configButton = new PictureButton(QStringLiteral("config"), QSize(105, 30), this);
    configButton->setObjectName(QStringLiteral("Image2"));
    configButton->setToolTip(QStringLiteral("Konfiguration"));
    connect(configButton, &QAbstractButton::clicked, this, &BrowserWindow::openSettings);

    exitButton = new PictureButton(QStringLiteral("exit"), QSize(32, 30), this);
    exitButton->setObjectName(QStringLiteral("Image3"));
    exitButton->setToolTip(QStringLiteral("Beenden"));
    connect(exitButton, &QAbstractButton::clicked, this, &BrowserWindow::quit);

    folderList = new FolderList(startFolder, tree, this);
    folderList->setObjectName(QStringLiteral("Dirs"));
    folderList->resize(FolderListPlace.size());
    connect(folderList, &FolderList::change, this, &BrowserWindow::folderChanged);
    // The failure arrives as a finished text rather than an exception, so it is shown directly and
    // not through report().
    connect(folderList, &FolderList::moveFailed, this,
            [this](const QString &message) { reportError(prompter_, message); });

    fileList = new FileListView(this);
    fileList->setObjectName(QStringLiteral("FileList"));
    // The model holds no text of its own: it asks browser_ for a cell when one is needed. Its row
    // count must therefore match the listing, and is set through setItemCount.
    model_ = new FileListModel([this](int row, int column) { return browser_.cellText(row, column); }, this);
    fileList->setModel(model_);
    fileList->resize(FileListPlace.size());
    connect(fileList, &FileListView::cacheHint, this, [this](int first, int last) { browser_.cacheRows(first, last); });
    connect(fileList->horizontalHeader(), &QHeaderView::sectionClicked, this, &BrowserWindow::sortByColumn);
    connect(fileList, &FileListView::listClicked, this, &BrowserWindow::showFocusedFile);
    connect(fileList, &FileListView::listKeyUp, this, &BrowserWindow::listKeyReleased);
    connect(fileList, &FileListView::listDoubleClicked, this, &BrowserWindow::install);

    description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("Memo1"));
    description->setReadOnly(true);
    description->setFrameShape(QFrame::NoFrame);
    description->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    description->setPalette(whiteOnBlack(description->palette()));
    description->setLineWrapMode(QPlainTextEdit::NoWrap);
    description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->resize(DescriptionPlace.size());

    setTabOrder(folderList, fileList);
}

void BrowserWindow::createMenus()
{
    fileMenu = new QMenu(this);
    fileMenu->setObjectName(QStringLiteral("PopupMenu1"));
    installAction = fileMenu->addAction(QStringLiteral("Installieren"));
    installAction->setObjectName(QStringLiteral("Install"));
    // Stays disabled until setInstallEnabled(true) is called.
    installAction->setEnabled(false);
    connect(installAction, &QAction::triggered, this, &BrowserWindow::install);
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in the viewport's coordinates, so it is the viewport, not the list with
    // its header, that maps it to the screen.
    connect(fileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { fileMenu->popup(fileList->viewport()->mapToGlobal(at)); });

    descriptionMenu = new QMenu(this);
    descriptionMenu->setObjectName(QStringLiteral("PopupMenu2"));
    expandAction = descriptionMenu->addAction(QStringLiteral("Erweitern"));
    expandAction->setObjectName(QStringLiteral("Expand1"));
    expandAction->setCheckable(true);
    connect(expandAction, &QAction::triggered, this, &BrowserWindow::toggleExpanded);
    wordWrapAction = descriptionMenu->addAction(QStringLiteral("Zeilenumbruch"));
    wordWrapAction->setObjectName(QStringLiteral("Wordwrap1"));
    wordWrapAction->setCheckable(true);
    connect(wordWrapAction, &QAction::triggered, this, &BrowserWindow::toggleWordWrap);
    description->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(description, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { descriptionMenu->popup(description->viewport()->mapToGlobal(at)); });
}

// The extension is held twice, in the settings and in browser_; changing it here keeps the two
// equal.
void BrowserWindow::setLangExt(const QString &ext)
{
    settings.LangExt = ext;
    browser_.LangExt = ext;
}

// Does nothing when startUp already moved the folder list away from the folder it began with.
void BrowserWindow::listStartFolder()
{
    if (!startMoved_)
        report([this] { browser_.enterStartFolder(); });
}

void BrowserWindow::startUp()
{
    // The defaults are set before loading because LoadSettings leaves a field alone when its value
    // is missing.
    settings.CdChange = true;
    settings.AutoStart = true;
    const QStringList problems = LoadSettings(settings);
    browser_.LangExt = settings.LangExt;
    if (!problems.isEmpty())
        reportError(prompter_, problems.join(u'\n'));

    // Only the engine installed with the program counts, wherever the
    // program was started from.
    if (engine_.installed()) {
        engine_.load();
    } else {
        MessageBox box; // a plain message, without a title
        box.text = QStringLiteral("UNZDLL.DLL not found!");
        box.buttons = {BoxButton::Ok};
        prompter_.ask(box);
        // Only a flag: the start-up still runs to its end, so the window gets its folder and
        // layout even without the engine.
        terminate_ = true;
    }

    browser_.FileMask = QStringLiteral("#");
    browser_.Listing.ClearFiles();
    // A folder that cannot be entered is reported; the window still gets its layout.
    report([this] {
        // The folder list is compared before and after, since setting the directory need not
        // change it. If the move raises, startMoved_ keeps its earlier value.
        const QString before = folderList->directory();
        folderList->setDirectory(ExeDir);
        startMoved_ = folderList->directory() != before;
    });

    // Without a screen the picture's own size serves, which at scale 1 puts the picture at the
    // window's top left corner.
    const QScreen *shownOn = screen();
    placeControls(shownOn ? shownOn->size() : DesignSize);
}

// Changes the fonts, pictures and style but places nothing; placeControls does that afterwards.
// The scale and pixel ratio are remembered so that placeControls can tell when they no longer fit.
void BrowserWindow::applyScale(int scale)
{
    scale_ = scale;
    devicePixelRatio_ = devicePixelRatioF();
    const QFont text = textFont(scale);
    setFont(text);
    background->setPixmap(velmoraPicture(QStringLiteral("background"), scale, devicePixelRatio_));
    configButton->setScale(scale, devicePixelRatio_);
    exitButton->setScale(scale, devicePixelRatio_);
    folderList->setScale(scale, devicePixelRatio_);
    fileList->setScale(scale);
    description->setFont(memoFont(scale));
    // Menus are windows of their own: the window's font does not reach them.
    fileMenu->setFont(text);
    descriptionMenu->setFont(text);
    // Scroll bars and margins grow with the text; the old style goes once
    // no control uses it.
    std::unique_ptr<ScaledStyle> style = scale > 1 ? std::make_unique<ScaledStyle>(scale) : nullptr;
    setControlsStyle(style.get());
    style_ = std::move(style);
}

// Passing null takes the style away again. The style itself stays owned by style_, so it must
// outlive its use by these controls.
void BrowserWindow::setControlsStyle(QStyle *style)
{
    for (QWidget *control :
         std::initializer_list<QWidget *>{folderList, fileList, description, fileMenu, descriptionMenu})
        setStyleBelow(control, style);
}

// Reads the background's current position, so the background must be placed before any control is.
QRect BrowserWindow::onPicture(const QRect &design) const
{
    return scaledPlace(design, background->pos(), scale_);
}

// The reverse of onPicture: a control's present geometry in the picture's units.
QRect BrowserWindow::placeOnPicture(const QWidget *control) const
{
    return designPlace(control->geometry(), background->pos(), scale_);
}

void BrowserWindow::placeControls(const QSize &screen)
{
    const int scale = designScale(screen);
    // The pixel ratio is compared as well, because a screen with the same scale can still need
    // pictures of another density.
    if (scale != scale_ || devicePixelRatioF() != devicePixelRatio_)
        applyScale(scale);
    const QSize picture = DesignSize * scale_;
    // Centres the picture: one of 1280 by 960 on a 1920 by 1080 screen goes to 960 - 640 = 320 and
    // 540 - 480 = 60. A picture larger than the screen gets a negative position and is cut evenly
    // on both sides.
    background->setGeometry(
        QRect(QPoint(screen.width() / 2 - picture.width() / 2, screen.height() / 2 - picture.height() / 2), picture));
    configButton->setGeometry(onPicture(ConfigPlace));
    exitButton->setGeometry(onPicture(ExitPlace));
    folderList->setGeometry(onPicture(FolderListPlace));
    // Uses the kept place, so an expanded description stays expanded when the screen changes.
    description->setGeometry(onPicture(descriptionPlace_));
    // Activation places the list again; until then it sits where it will stay.
    fileList->setGeometry(onPicture(FileListPlace));
}

// A window can be shown many times; the unique connection keeps followScreen from being called
// several times for one change of screen.
void BrowserWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown on a screen, or moved to another one: the layout follows it.
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &BrowserWindow::followScreen, Qt::UniqueConnection);
    followScreen(screen());
}

void BrowserWindow::followScreen(QScreen *shownOn)
{
    if (!shownOn)
        return;
    // Only one screen is listened to at a time. The old connection is cut first, or a change in
    // the size of the screen just left would lay out the window for the wrong one.
    if (shownOn != screen_) {
        disconnect(screenResized_);
        screen_ = shownOn;
        screenResized_ =
            connect(shownOn, &QScreen::geometryChanged, this, [this, shownOn] { placeControls(shownOn->size()); });
    }
    placeControls(shownOn->size());
}

void BrowserWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The same event also arrives when the window loses activation, which needs no work.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        windowActivated();
}

void BrowserWindow::windowActivated()
{
    report([this] { browser_.windowActivated(); });
    // Runs even if browser_ raised an error, since report() has dealt with it. Only the position
    // is set; the size stays.
    fileList->move(onPicture(FileListPlace).topLeft());
}

void BrowserWindow::folderChanged()
{
    report([this] { browser_.enterFolder(folderList->directory()); });
}

void BrowserWindow::sortByColumn(int column)
{
    report([this, column] { browser_.sortByColumn(column); });
}

void BrowserWindow::showFocusedFile()
{
    report([this] { browser_.showFocusedFile(); });
}

// Acts on release, when the arrow key has already moved the focus, so the row shown is the new
// one. Return and Enter are the main and the keypad key.
void BrowserWindow::listKeyReleased(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        showFocusedFile();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        install();
}

// The menu entry, a double click and the Return key all end here. Only the menu entry is held back
// by setInstallEnabled, so the signal can also come while that entry is disabled.
void BrowserWindow::install()
{
    emit installRequested();
}

// Does nothing until a dialog has been set; exec then blocks until the dialog is closed.
void BrowserWindow::openSettings()
{
    if (configDialog_)
        configDialog_->exec();
}

// Goes through close(), so closeEvent clears the list as it does for any other way of closing.
void BrowserWindow::quit()
{
    close();
}

void BrowserWindow::toggleExpanded()
{
    // The entry is checkable, so its mark has already changed when this runs and tells the wanted
    // state. moveTop keeps the height, where setTop would stretch the box. The result is stored in
    // the picture's units, so the next layout keeps it.
    if (expandAction->isChecked()) {
        descriptionPlace_.moveTop(ExpandedTop);
        descriptionPlace_.setHeight(ExpandedHeight);
    } else {
        descriptionPlace_.setHeight(CollapsedHeight);
        descriptionPlace_.moveTop(CollapsedTop);
    }
    description->setGeometry(onPicture(descriptionPlace_));
}

void BrowserWindow::toggleWordWrap()
{
    const bool wrap = wordWrapAction->isChecked();
    description->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Wrapped lines end at the edge of the box, so there is nothing to scroll sideways.
    description->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void BrowserWindow::closeEvent(QCloseEvent *event)
{
    // The listing's entries go; the list must not ask for them any more.
    model_->deleteAllItems();
    browser_.Listing.ClearFiles();
    QWidget::closeEvent(event);
}

void BrowserWindow::clearDescription()
{
    description->clear();
}

void BrowserWindow::setDescription(const QString &text)
{
    // Taken as plain text, so anything in it that looks like markup is shown as written.
    description->setPlainText(text);
}

void BrowserWindow::setItemCount(int count)
{
    // Sets only the number of rows; their texts are fetched from browser_ when needed, so the
    // listing must be ready for them.
    model_->setItemCount(count);
}

int BrowserWindow::itemCount() const
{
    return model_->itemCount();
}

void BrowserWindow::deleteAllItems()
{
    model_->deleteAllItems();
}

int BrowserWindow::focusedRow() const
{
    return fileList->focusedRow();
}

void BrowserWindow::setInstallEnabled(bool enabled)
{
    installAction->setEnabled(enabled);
}

} // namespace jk::menu

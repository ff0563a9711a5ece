#include "browser_window.h"

#include "file_list.h"
#include "folder_list.h"
#include "menu/core/unzip_engine.h"
#include "picture_button.h"
#include "platform/prompt.h"
#include "resources.h"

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

namespace jk::menu {

namespace {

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
                             const QString &startFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), prompter_(prompter), engine_(engine),
      browser_(*this, startFolder)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(QIcon(velmoraPicture(QStringLiteral("icon"))));
    setPalette(whiteOnBlack(palette()));
    setAutoFillBackground(true);
    setFont(textFont());
    createControls(startFolder);
    createMenus();
    ExeDir = exeDir.isEmpty() ? startFolder : QDir::cleanPath(exeDir);
    report([this] { startUp(); });
}

BrowserWindow::~BrowserWindow()
{
    // The engine goes with the window.
    engine_.unload();
}

bool BrowserWindow::report(const std::function<void()> &command)
{
    return runReported(prompter_, command);
}

void BrowserWindow::createControls(const QString &startFolder)
{
    background = new QLabel(this);
    background->setObjectName(QStringLiteral("Image1"));
    background->setPixmap(velmoraPicture(QStringLiteral("background")));
    background->setFixedSize(640, 480);
    background->lower();

    configButton = new PictureButton(QStringLiteral("config"), QSize(105, 30), this);
    configButton->setObjectName(QStringLiteral("Image2"));
    configButton->setToolTip(QStringLiteral("Konfiguration"));
    connect(configButton, &QAbstractButton::clicked, this, &BrowserWindow::openSettings);

    exitButton = new PictureButton(QStringLiteral("exit"), QSize(32, 30), this);
    exitButton->setObjectName(QStringLiteral("Image3"));
    exitButton->setToolTip(QStringLiteral("Beenden"));
    connect(exitButton, &QAbstractButton::clicked, this, &BrowserWindow::quit);

    folderList = new FolderList(startFolder, this);
    folderList->setObjectName(QStringLiteral("Dirs"));
    folderList->resize(183, 200);
    connect(folderList, &FolderList::change, this, &BrowserWindow::folderChanged);
    connect(folderList, &FolderList::moveFailed, this,
            [this](const QString &message) { reportError(prompter_, message); });

    fileList = new FileListView(this);
    fileList->setObjectName(QStringLiteral("FileList"));
    model_ = new FileListModel([this](int row, int column) { return browser_.cellText(row, column); }, this);
    fileList->setModel(model_);
    fileList->resize(359, 200);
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
    description->setFont(memoFont());
    description->setPalette(whiteOnBlack(description->palette()));
    description->setLineWrapMode(QPlainTextEdit::NoWrap);
    description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->resize(576, 175);

    setTabOrder(folderList, fileList);
}

void BrowserWindow::createMenus()
{
    fileMenu = new QMenu(this);
    fileMenu->setObjectName(QStringLiteral("PopupMenu1"));
    installAction = fileMenu->addAction(QStringLiteral("Installieren"));
    installAction->setObjectName(QStringLiteral("Install"));
    installAction->setEnabled(false);
    connect(installAction, &QAction::triggered, this, &BrowserWindow::install);
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);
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

void BrowserWindow::setLangExt(const QString &ext)
{
    settings.LangExt = ext;
    browser_.LangExt = ext;
}

void BrowserWindow::startUp()
{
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
        terminate_ = true;
    }

    browser_.FileMask = QStringLiteral("#");
    browser_.Listing.ClearFiles();
    // A folder that cannot be entered is reported; the window still gets its layout.
    report([this] { folderList->setDirectory(ExeDir); });

    const QScreen *screen = QGuiApplication::primaryScreen();
    placeControls(screen ? screen->size() : QSize(640, 480));
}

void BrowserWindow::placeControls(const QSize &screen)
{
    const QPoint corner(screen.width() / 2 - 320, screen.height() / 2 - 240);
    background->move(corner);
    configButton->move(corner + QPoint(488, 14));
    exitButton->move(corner + QPoint(596, 14));
    folderList->move(corner + QPoint(31, 57));
    description->move(corner + QPoint(31, 271));
    // Activation places the list again; until then it sits where it will stay.
    fileList->move(corner + QPoint(247, 57));
}

void BrowserWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        windowActivated();
}

void BrowserWindow::windowActivated()
{
    report([this] { browser_.windowActivated(); });
    fileList->move(background->pos() + QPoint(247, 57));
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

void BrowserWindow::listKeyReleased(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        showFocusedFile();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        install();
}

void BrowserWindow::install()
{
    emit installRequested();
}

void BrowserWindow::openSettings()
{
    if (configDialog_)
        configDialog_->exec();
}

void BrowserWindow::quit()
{
    close();
}

void BrowserWindow::toggleExpanded()
{
    const int top = background->y();
    if (expandAction->isChecked()) {
        description->move(description->x(), top + 57);
        description->resize(description->width(), 391);
    } else {
        description->resize(description->width(), 176);
        description->move(description->x(), top + 271);
    }
}

void BrowserWindow::toggleWordWrap()
{
    const bool wrap = wordWrapAction->isChecked();
    description->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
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
    description->setPlainText(text);
}

void BrowserWindow::setItemCount(int count)
{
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

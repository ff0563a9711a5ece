/*
 * Builds the browser window and passes events between its controls and browser_. A folder move,
 * click or key release arrives as a signal, goes to browser_ through report(), and browser_
 * answers through the BrowserView methods at the end, which change the list, the memo and the menu
 * item. The list works the other way round: its model asks browser_ for each cell as it is drawn.
 * Installing is only announced by a signal. The controls must exist before FormCreate runs,
 * because moving to the first folder already sets off this exchange.
 */
#include "main_form.h"

#include "directory_list.h"
#include "file_list.h"
#include "menu/core/folder_tree.h"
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

// Window and WindowText colour plain widgets, Base and Text the contents of text controls such as
// Memo1; setting both pairs lets one palette serve both kinds.
QPalette whiteOnBlack(QPalette colours)
{
    for (const auto role : {QPalette::Window, QPalette::Base})
        colours.setColor(role, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text})
        colours.setColor(role, Qt::white);
    return colours;
}

} // namespace

// The order matters: createMenus attaches to FileList and Memo1, and FormCreate reads ExeDir and
// uses the controls. FormCreate goes through report(), like the later commands.
TMainForm::TMainForm(Prompter &prompter, UnzipEngineLoader &engine, const QString &exeDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), prompter_(prompter), engine_(engine)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(QIcon(velmoraPicture(QStringLiteral("icon"))));
    setPalette(whiteOnBlack(palette()));
    setAutoFillBackground(true);
    setFont(textFont());
    createControls();
    createMenus();
    ExeDir = exeDir;
    report([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    // FormDestroy: the engine goes with the window.
    engine_.Unload_Unz_Dll();
}

bool TMainForm::report(const std::function<void()> &command)
{
    return runReported(prompter_, command);
}

void TMainForm::createControls()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(velmoraPicture(QStringLiteral("background")));
    Image1->setFixedSize(640, 480);
    Image1->lower();

    Image2 = new PictureButton(QStringLiteral("config"), QSize(105, 30), this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("Konfiguration"));
    connect(Image2, &QAbstractButton::clicked, this, &TMainForm::Image2Click);

    Image3 = new PictureButton(QStringLiteral("exit"), QSize(32, 30), this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setToolTip(QStringLiteral("Beenden"));
    connect(Image3, &QAbstractButton::clicked, this, &TMainForm::Image3Click);

    Dirs = new TDirectoryListBox(this);
    Dirs->setObjectName(QStringLiteral("Dirs"));
    Dirs->resize(183, 200);
    // Connected before FormCreate moves to the first folder, so that this move already reaches
    // browser_.
    connect(Dirs, &TDirectoryListBox::change, this, &TMainForm::DirsChange);
    connect(Dirs, &TDirectoryListBox::moveFailed, this,
            [this](const QString &message) { reportError(prompter_, message); });

    FileList = new FileListView(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    // The model keeps no text; browser_ supplies it on demand, and its row count comes from
    // browser_ through setItemCount().
    model_ =
        new FileListModel([this](int row, int column) { return browser_.FileListODGetItemInfo(row, column); }, this);
    FileList->setModel(model_);
    FileList->resize(359, 200);
    connect(FileList, &FileListView::cacheHint, this,
            [this](int first, int last) { browser_.FileListODCacheHint(first, last); });
    connect(FileList->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainForm::FileListColumnClick);
    connect(FileList, &FileListView::listClicked, this, &TMainForm::FileListClick);
    connect(FileList, &FileListView::listKeyUp, this, &TMainForm::FileListKeyUp);
    connect(FileList, &FileListView::listDoubleClicked, this, &TMainForm::InstallClick);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    Memo1->setFont(memoFont());
    Memo1->setPalette(whiteOnBlack(Memo1->palette()));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->resize(576, 175);

    setTabOrder(Dirs, FileList);
}

void TMainForm::createMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Install = PopupMenu1->addAction(QStringLiteral("Installieren"));
    Install->setObjectName(QStringLiteral("Install"));
    // Stays disabled until browser_ calls setInstallEnabled(true).
    Install->setEnabled(false);
    connect(Install, &QAction::triggered, this, &TMainForm::InstallClick);
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the position in viewport coordinates, so the viewport has to do the
    // mapping; the widget itself would be off by the header's height.
    connect(FileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(FileList->viewport()->mapToGlobal(at)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Expand1 = PopupMenu2->addAction(QStringLiteral("Erweitern"));
    Expand1->setObjectName(QStringLiteral("Expand1"));
    Expand1->setCheckable(true);
    // triggered comes after the check mark has flipped, so the handler reads the new state. Unlike
    // toggled, it does not fire when code calls setChecked.
    connect(Expand1, &QAction::triggered, this, &TMainForm::Expand1Click);
    Wordwrap1 = PopupMenu2->addAction(QStringLiteral("Zeilenumbruch"));
    Wordwrap1->setObjectName(QStringLiteral("Wordwrap1"));
    Wordwrap1->setCheckable(true);
    connect(Wordwrap1, &QAction::triggered, this, &TMainForm::Wordwrap1Click);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(Memo1->viewport()->mapToGlobal(at)); });
}

void TMainForm::setLangExt(const QString &ext)
{
    settings.LangExt = ext;
    browser_.LangExt = ext;
}

void TMainForm::FormCreate()
{
    // Set ahead of LoadSettings, since afterwards they would overwrite whatever it stored in these
    // two fields.
    settings.CdChange = true;
    settings.AutoStart = true;
    const QStringList problems = LoadSettings(settings);
    // browser_ keeps its own copy of the extension, so it has to be brought into line by hand
    // after loading.
    browser_.LangExt = settings.LangExt;
    if (!problems.isEmpty())
        reportError(prompter_, problems.join(u'\n'));

    // The search uses the current folder and so must come before Dirs->setDirectory, which changes
    // that folder. A missing engine does not stop the set-up: the flag is set, the layout is
    // finished, and the caller asks terminationRequested() later.
    if (!findUnzipEngine(QDir::currentPath()).isEmpty()) {
        engine_.Load_Unz_Dll();
    } else {
        MessageBox box;
        box.caption = applicationTitle();
        box.text = QStringLiteral("UNZDLL.DLL not found!");
        box.buttons = {BoxButton::Ok};
        prompter_.ask(box);
        terminate_ = true;
    }

    // The mask and the empty listing have to be in place before setDirectory, whose change signal
    // makes browser_ handle the new folder at once.
    browser_.FileMask = QStringLiteral("#");
    browser_.Listing.ClearFiles();
    ExeDir = ExeDir.isEmpty() ? QDir::currentPath() : QDir::cleanPath(ExeDir);
    // A folder that cannot be entered is reported; the window still gets its layout.
    report([this] { Dirs->setDirectory(ExeDir); });

    const QScreen *screen = QGuiApplication::primaryScreen();
    placeControls(screen ? screen->size() : QSize(640, 480));
}

// Centres a 640 by 480 area and places everything relative to its corner. On a 1920 by 1080 screen
// the corner is (960 - 320, 540 - 240) = (640, 300), which puts Dirs at (671, 357) and Memo1 at
// (671, 571). On a screen of 640 by 480 the corner is (0, 0).
void TMainForm::placeControls(const QSize &screen)
{
    const QPoint corner(screen.width() / 2 - 320, screen.height() / 2 - 240);
    Image1->move(corner);
    Image2->move(corner + QPoint(488, 14));
    Image3->move(corner + QPoint(596, 14));
    Dirs->move(corner + QPoint(31, 57));
    Memo1->move(corner + QPoint(31, 271));
    // Activation places the list again; until then it sits where it will stay.
    FileList->move(corner + QPoint(247, 57));
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends this event on losing activation too, hence the second test. FormActivate therefore
    // runs each time the window becomes active again, for example after a dialog closes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::FormActivate()
{
    report([this] { browser_.FormActivate(); });
    FileList->move(Image1->pos() + QPoint(247, 57));
}

void TMainForm::DirsChange()
{
    report([this] { browser_.DirsChange(Dirs->Directory()); });
}

void TMainForm::FileListColumnClick(int column)
{
    report([this, column] { browser_.FileListColumnClick(column); });
}

void TMainForm::FileListClick()
{
    report([this] { browser_.FileListClick(); });
}

// Arrow keys have moved the focused row on the press, so the release handles the row where the
// movement ended. Enter arrives here only as a release, because the list swallows the press.
void TMainForm::FileListKeyUp(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        FileListClick();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        InstallClick();
}

// The window does not know the installer; whoever is connected to installClicked does the work.
void TMainForm::InstallClick()
{
    emit installClicked();
}

void TMainForm::Image2Click()
{
    // Config stays null until setConfigDialog is called, and a click before that does nothing.
    // exec() returns only when the dialog is closed.
    if (Config)
        Config->exec();
}

void TMainForm::Image3Click()
{
    close();
}

// Expanded, the memo covers the folder and file lists, from 57 to 448 pixels below the picture's
// top. It can do so because it was created after them and is therefore stacked above them.
// Measuring from Image1 keeps the result right wherever placeControls put the picture.
void TMainForm::Expand1Click()
{
    const int top = Image1->y();
    if (Expand1->isChecked()) {
        Memo1->move(Memo1->x(), top + 57);
        Memo1->resize(Memo1->width(), 391);
    } else {
        Memo1->resize(Memo1->width(), 176);
        Memo1->move(Memo1->x(), top + 271);
    }
}

void TMainForm::Wordwrap1Click()
{
    const bool wrap = Wordwrap1->isChecked();
    Memo1->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Wrapped lines fit the width, so the horizontal bar is needed only without wrapping.
    Memo1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // FormClose: the listing's entries go; the list must not ask for them any more.
    model_->deleteAllItems();
    browser_.Listing.ClearFiles();
    QWidget::closeEvent(event);
}

void TMainForm::clearMemo()
{
    Memo1->clear();
}

void TMainForm::setMemoText(const QString &text)
{
    Memo1->setPlainText(text);
}

// Part of browser_'s way back to the window. It needs model_, which is null until createControls
// has run, so browser_ must not be put to work earlier.
void TMainForm::setItemCount(int count)
{
    model_->setItemCount(count);
}

int TMainForm::itemCount() const
{
    return model_->itemCount();
}

void TMainForm::deleteAllItems()
{
    model_->deleteAllItems();
}

int TMainForm::focusedRow() const
{
    return FileList->focusedRow();
}

void TMainForm::setInstallEnabled(bool enabled)
{
    Install->setEnabled(enabled);
}

} // namespace jk::menu

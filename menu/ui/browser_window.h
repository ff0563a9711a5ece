#pragma once
// Velmora's browser window: the centred background picture with the folder
// list, the virtual file list, the description area and two picture
// buttons. The folder handling itself lives in FolderBrowser, which holds
// the folder shown; the window shows what it decides and reports failures
// in the error box.

#include "menu/core/folder_browser.h"
#include "menu/core/settings.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScreen;
class QStyle;

namespace jk {
class Prompter;
}

namespace jk::menu {

class FileListModel;
class FileListView;
class FolderList;
class PictureButton;
class ScaledStyle;
class UnzipEngineLoader;

class BrowserWindow : public QWidget, private BrowserView {
    Q_OBJECT
public:
    // Runs the start-up steps of the window: settings, engine, folder list,
    // layout. The folder list starts at `startFolder` and then moves to
    // `exeDir`, the program's own folder (or the CD folder given on the
    // command line); an empty `exeDir` stands for `startFolder`. Both are
    // folders of `tree`: the disk, or a CD image.
    BrowserWindow(Prompter &prompter, UnzipEngineLoader &engine, const QString &exeDir, const QString &startFolder,
                  cd::CdTreePtr tree = cd::diskTree(), QWidget *parent = nullptr);
    ~BrowserWindow() override;

    // The configuration dialog the configuration picture opens.
    void setConfigDialog(QDialog *dialog) { configDialog_ = dialog; }
    QDialog *configDialog() const { return configDialog_; }
    // Places the picture and the controls for a screen of this size (in
    // device-independent pixels), drawn at the largest whole factor of the
    // picture's own size that fits it.
    void placeControls(const QSize &screen);
    // The factor the picture and the controls are drawn at.
    int scale() const { return scale_; }
    // Where a control sits on the picture, in the picture's own 640 x 480 units.
    QRect placeOnPicture(const QWidget *control) const;
    // Set when start-up found no engine: the program ends once start-up is through.
    bool terminationRequested() const { return terminate_; }

    QLabel *background;
    PictureButton *configButton;
    PictureButton *exitButton;
    FolderList *folderList;
    FileListView *fileList;
    QPlainTextEdit *description;
    QMenu *fileMenu;         // the file list's popup menu
    QAction *installAction;  // "Installieren"
    QMenu *descriptionMenu;  // the description's popup menu
    QAction *expandAction;   // "Erweitern"
    QAction *wordWrapAction; // "Zeilenumbruch"

    FileListModel *fileListModel() const { return model_; }
    FolderBrowser &browser() { return browser_; }

    // State of the window: the settings and the folder handling's fields.
    Settings settings;
    QString ExeDir;
    const QString &langExt() const { return browser_.LangExt; }
    // The description files' extension, in the settings and the folder handling alike.
    void setLangExt(const QString &ext);
    // Once the language is set: the start folder's files and description,
    // where the start-up's move to it changed nothing.
    void listStartFolder();
    const QString &fileMask() const { return browser_.FileMask; }

signals:
    // A double click, Enter or "Installieren" asks to install the selection.
    void installRequested();

public slots:
    // The window became active: the general description, the list's place.
    void windowActivated();
    // The folder list moved.
    void folderChanged();
    void sortByColumn(int column);
    // A click in the list: the focused file's description.
    void showFocusedFile();
    // Up and Down show the focused file's description, Enter installs.
    void listKeyReleased(int key);
    void install();
    void openSettings();
    void quit();
    // "Erweitern": the description covers the folder list and the file list.
    void toggleExpanded();
    // "Zeilenumbruch".
    void toggleWordWrap();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startUp();
    // Texts, pictures and style for drawing at `scale` on this window's screen.
    void applyScale(int scale);
    // The controls with text and scroll bars; none: the application's style.
    void setControlsStyle(QStyle *style);
    void followScreen(QScreen *screen);
    QRect onPicture(const QRect &design) const;
    void createControls(const QString &startFolder, const cd::CdTreePtr &tree);
    void createMenus();
    bool report(const std::function<void()> &command);

    // BrowserView
    void clearDescription() override;
    void setDescription(const QString &text) override;
    void setItemCount(int count) override;
    int itemCount() const override;
    void deleteAllItems() override;
    int focusedRow() const override;
    void setInstallEnabled(bool enabled) override;

    Prompter &prompter_;
    UnzipEngineLoader &engine_;
    FolderBrowser browser_;
    FileListModel *model_ = nullptr;
    QDialog *configDialog_ = nullptr;
    bool terminate_ = false;
    bool startMoved_ = false;
    int scale_ = 1;
    qreal devicePixelRatio_ = 1.0;
    std::unique_ptr<ScaledStyle> style_; // for a scale above 1
    // The description's place on the picture; "Erweitern" changes it.
    QRect descriptionPlace_;
    QPointer<QScreen> screen_;
    QMetaObject::Connection screenResized_;
};

} // namespace jk::menu

#pragma once
// Velmora's browser window: the centred background picture with the folder
// list, the virtual file list, the description area and two picture
// buttons. The folder handling itself lives in FolderBrowser; the window
// shows what it decides and reports failures in the error box.

#include "menu/core/folder_browser.h"
#include "menu/core/settings.h"

#include <QWidget>

#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace jk {
class Prompter;
}

namespace jk::menu {

class FileListModel;
class FileListView;
class PictureButton;
class TDirectoryListBox;
class UnzipEngineLoader;

class TMainForm : public QWidget, private BrowserView {
    Q_OBJECT
public:
    // Runs FormCreate. `exeDir` is the program's own folder (or the CD folder
    // given on the command line).
    TMainForm(Prompter &prompter, UnzipEngineLoader &engine, const QString &exeDir, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The configuration dialog Image2 opens.
    void setConfigDialog(QDialog *dialog) { Config = dialog; }
    // Places the picture and the controls for a screen of this size.
    void placeControls(const QSize &screen);
    // Set when start-up found no engine: the program ends once start-up is through.
    bool terminationRequested() const { return terminate_; }

    QLabel *Image1;
    PictureButton *Image2;
    PictureButton *Image3;
    TDirectoryListBox *Dirs;
    FileListView *FileList;
    QPlainTextEdit *Memo1;
    QMenu *PopupMenu1;
    QAction *Install;
    QMenu *PopupMenu2;
    QAction *Expand1;
    QAction *Wordwrap1;
    QDialog *Config = nullptr;

    FileListModel *fileListModel() const { return model_; }
    FolderBrowser &browser() { return browser_; }

    // State of the window: the settings and the folder handling's fields.
    Settings settings;
    QString ExeDir;
    const QString &LangExt() const { return browser_.LangExt; }
    // The description files' extension, in the settings and the folder handling alike.
    void setLangExt(const QString &ext);
    const QString &FileMask() const { return browser_.FileMask; }

signals:
    // InstallClick ran (double click, Enter or "Installieren").
    void installClicked();

public slots:
    void FormActivate();
    void DirsChange();
    void FileListColumnClick(int column);
    void FileListClick();
    void FileListKeyUp(int key);
    void InstallClick();
    void Image2Click();
    void Image3Click();
    void Expand1Click();
    void Wordwrap1Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void createControls();
    void createMenus();
    bool report(const std::function<void()> &command);

    // BrowserView
    void clearMemo() override;
    void setMemoText(const QString &text) override;
    void setItemCount(int count) override;
    int itemCount() const override;
    void deleteAllItems() override;
    int focusedRow() const override;
    void setInstallEnabled(bool enabled) override;

    Prompter &prompter_;
    UnzipEngineLoader &engine_;
    FolderBrowser browser_{*this};
    FileListModel *model_ = nullptr;
    bool terminate_ = false;
};

} // namespace jk::menu

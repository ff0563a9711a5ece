#pragma once
// Tavrin's main window: the patch list with its toolbar and menus. The window
// only wires controls to the patch library and its list model, and shows
// what they report.

#include "patch_list_model.h"
#include "patch_list_view.h"
#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch_library.h"
#include "resources.h"

#include <QMainWindow>
#include <QPointer>
#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace jk {
class Prompter;
class Shell;
class SoundPlayer;
} // namespace jk

namespace jk::tavrin {

class TAboutBox;
class TPropertyForm;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Prompter &prompter, SoundPlayer &sound, Shell &shell, QWidget *parent = nullptr);
    ~MainWindow() override;

    patch::PatchLibrary &library() { return library_; }
    PatchListModel &model() { return model_; }
    void setAboutBox(TAboutBox *box);
    void setPropertyForm(TPropertyForm *form);
    // Index of the selected row, -1 when none.
    int selectedRow() const;

    QToolBar *toolBar;
    QToolButton *addButton;
    QToolButton *deleteButton;
    QToolButton *activateButton;
    QToolButton *launchButton;
    QToolButton *refreshButton;
    PatchListView *patchList;
    QLineEdit *filterEdit = nullptr;

    QAction *addPatchAction;
    QAction *removePatchAction;
    QAction *launchAction;
    QAction *propertiesAction;
    QAction *exitAction;
    QAction *activateAction;
    QAction *refreshAction;
    QMenu *optionsMenu;
    QAction *showFramerateOption;
    QAction *advancedDisplayOption;
    QAction *debugInformationOption;
    QAction *developerModeOption;
    QAction *windowedGameOption;
    QAction *aboutAction;
    QAction *gameFolderAction;
    QMenu *contextMenu;
    QAction *contextActivateAction;
    QAction *contextDeleteAction;
    QAction *contextPropertiesAction;

public slots:
    void addPatches();
    void removeSelectedPatch();
    // Imports the names in order and rescans once; the first failing import
    // ends the drop, and what landed before it is listed before it is reported.
    void importDropped(const QStringList &names);
    // Called after the item's check mark flipped: the option follows it.
    void followOptionItem(QAction *item);
    void launchGame();
    void toggleSelectedPatch();
    void refreshPatches();
    void sortByColumn(int column);
    void showAbout();
    // Asks for the game's folder, keeps it and lists its stores.
    void changeGameFolder();
    void showSelectedProperties();
    void updateActivateCommands(int row);
    void playResourceSound(const QString &name);

public:
    patch::LaunchOptionSet launchOptions{};
    // The designed size in device-independent pixels.
    static constexpr QSize DesignedSize{363, 379};

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the settings, creates the stores and lists them; a failure ends
    // it at that step, and the window stays.
    void startUp();
    // Withdraws the drop registration and stores the settings.
    void shutDown();
    void createActions();
    void createMenus();
    void createToolBar();
    void createPatchList();
    void createOptionItems();
    void readSettings();
    void writeSettings();
    void refreshAndReport();
    void importAll(const QStringList &paths);
    // Around a scan: the selection stays on its patch, a patch just imported
    // takes it, and one that is gone hands it to its neighbour.
    void rememberSelection();
    void followScan();
    // After a scan or a sort: the commands follow the selected row, else the
    // last row; the filter and the counts follow the rows.
    void followRows(int selected);
    void restoreActivateButton();
    void clearActivateCommands();
    void reportInfo(const QString &text);
    bool chooseGameFolder();
    bool needGame();
    void showCounts();
    void showSortIndicator();
    void applyFilter();

    Prompter &prompter_;
    SoundPlayer &sound_;
    Shell &shell_;
    patch::PatchLibrary library_;
    PatchListModel model_{library_};
    // Windows of their own that may close for good before this one.
    QPointer<TAboutBox> aboutBox_;
    QPointer<TPropertyForm> propertyForm_;
    bool activateDown_ = false;
    // "store/file name" of the patch the next scan selects (an import, or the
    // toggled patch when a failed toggle rescans).
    QString selectAfterScan_;
    // The selection when the scan began: its row and its patch.
    int rowBeforeScan_ = -1;
    QString keyBeforeScan_;
    // Start-up got as far as the stored options; until then shutdown must not
    // overwrite them with the defaults.
    bool optionsReached_ = false;
    bool destroyed_ = false;
    // A game folder is known (chosen, or the game's key exists).
    bool haveGame_ = false;
    // What was wrong with the game's key when there is no game; may be empty.
    QString noGameReason_;
    QLabel *countLabel_ = nullptr;
};

} // namespace jk::tavrin

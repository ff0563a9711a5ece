#pragma once
// Tavrin's main window: the patch list with its toolbar and menus. The window
// only wires controls to the patch library and its list model, and shows
// what they report.

#include "patch_list_model.h"
#include "patch_list_view.h"
#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch_library.h"
#include "resources.h"
#include "screen_fit.h"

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

class ElidedLabel;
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
    // Index of the selected row, -1 when none. Of several selected rows
    // (the patches an import brought) the current one, else the first.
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
    QMenu *setsMenu = nullptr;
    QAction *saveSetAction = nullptr;
    QAction *deleteSetAction = nullptr;
    QMenu *contextMenu;
    QAction *contextActivateAction;
    QAction *contextDeleteAction;
    QAction *contextPropertiesAction;

public slots:
    void addPatches();
    void removeSelectedPatch();
    // Imports the names (GOBs, or archives that hold them) in order and
    // rescans once; a refused file does not stop the rest, and the
    // refusals are reported together after the rescan.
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
    // Asks for a name and saves the active store's patches under it.
    void saveCurrentSet();
    // Makes the active store hold the set's patches and lists the stores again.
    void applySet(const QString &name);
    // Asks which set to forget, and whether to.
    void deleteSet();
    void updateActivateCommands(int row);
    void playResourceSound(const QString &name);

public:
    patch::LaunchOptionSet launchOptions{};
    // The designed outer size, frame included, in device-independent pixels.
    static constexpr QSize DesignedSize{363, 379};
    // The list's designed column widths, for the designed font, whose line
    // is 13 pixels high; other fonts widen or narrow them in proportion.
    static constexpr std::array<int, PatchListModel::ColumnCount> DesignedColumnWidths{105, 65, 180};
    static constexpr int DesignedLineHeight = 13;

    // No toggle for the toolbar: hidden, it could only come back through the
    // very menu that hid it, and the menu bar's context menu is found by few.
    QMenu *createPopupMenu() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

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
    void createSetsMenu();
    // The menu's items: one per saved set, read again each time it opens.
    void fillSetsMenu();
    // Tells of the switches of patch sets that taking the stores finished.
    void reportFinishedSwitches();
    void readSettings();
    void writeSettings();
    // The window's place and size and the column widths kept for this
    // screen's size, and keeping them.
    void restoreLayout();
    void keepLayout();
    void refreshAndReport();
    void importAll(const QStringList &paths);
    // Around a scan: the selection stays on its patch, the patches just
    // imported take it, and one that is gone hands it to its neighbour.
    void rememberSelection();
    void followScan();
    // After a scan or a sort: the commands follow the selected row, else the
    // last row; the filter and the counts follow the rows.
    void followRows(int selected);
    void restoreActivateButton();
    void clearActivateCommands();
    void reportInfo(const QString &text);
    void reportWarning(const QString &text);
    // Says why it asks, then asks for the game's folder.
    bool askForGameFolder();
    // Asks until a folder that holds the game is chosen or the dialog is
    // cancelled; keeps the folder chosen.
    bool chooseGameFolder();
    bool needGame();
    // A command begins: what the last one left in the status bar goes.
    void beginCommand();
    // Selects the first row shown when no row is selected.
    void selectFirstRow();
    void showGameFolder();
    void showCounts();
    // The client size that gives the designed outer size in the frame the
    // window has now, as far as the screen has room; kept until the user
    // (or a kept size) sizes the window otherwise.
    void fitDesignedSize();
    void resizeClient(QSize size);
    // The column widths for the list's font.
    void applyDesignedColumnWidths();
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
    // "store/file name" of the patches the next scan selects (those just
    // imported, or the toggled patch when a failed toggle rescans).
    QStringList selectAfterScan_;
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
    ElidedLabel *folderLabel_ = nullptr;
    // The window has its designed size: the size set last, and the frame it
    // was set for.
    bool designedSize_ = true;
    QSize fittedClient_;
    QMargins fittedFrame_;
    ScreenCentring centring_;
};

} // namespace jk::tavrin

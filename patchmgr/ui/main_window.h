#pragma once
// Tavrin's main window: the patch list with its toolbar and menus. The window
// only wires controls to the patch library and shows what it reports.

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

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(Prompter &prompter, SoundPlayer &sound, Shell &shell, QWidget *parent = nullptr);
    ~TForm1() override;

    patch::PatchLibrary &library() { return library_; }
    void setAboutBox(TAboutBox *box);
    void setPropertyForm(TPropertyForm *form);
    // Index of the selected row, -1 when none.
    int selectedRow() const;

    QToolBar *ToolBar1;
    QToolButton *AddButton;
    QToolButton *DeleteButton;
    QToolButton *ActivateButton;
    QToolButton *LaunchButton;
    QToolButton *RefreshButton;
    PatchListView *PatchList;
    QLineEdit *FilterEdit = nullptr;

    QAction *AddPatch2;
    QAction *RemovePatch1;
    QAction *LaunchJediKnight1;
    QAction *Properties1;
    QAction *Exit1;
    QAction *Activate1;
    QAction *Refresh1;
    QMenu *Options1;
    QAction *ShowFramerateduringgameplay1;
    QAction *Allowadvanceddisplayconfiguration1;
    QAction *Displayplayerstatisticsduringgameplay1;
    QAction *Enabledevelopermode1;
    QAction *Showcutscenesinawindow1;
    QAction *About1;
    QAction *GameFolder1;
    QMenu *PopupMenu1;
    QAction *Activate2;
    QAction *Delete1;
    QAction *Properties2;

public slots:
    void FormCreate();
    void FormDestroy();
    void AddPatch2Click();
    void RemovePatch1Click();
    // Imports the names in order and rescans once; the first failing import
    // is reported and ends the drop without a rescan.
    void WMDropFiles(const QStringList &names);
    // Called after the item's check mark flipped: the option follows it.
    void OptionClick(QAction *item);
    void LaunchClick();
    void Activate1Click();
    void PatchListDblClick();
    void Refresh1Click();
    void PatchListColumnClick(int column);
    void Exit1Click();
    void About1Click();
    // Asks for the game's folder, keeps it and lists its stores.
    void GameFolder1Click();
    void Properties2Click();
    void UpdateActivateCommands(int row);
    void PlayResourceSound(const QString &name);

public:
    patch::LaunchOptionSet LaunchOptions{};
    // The designed size in device-independent pixels.
    static constexpr QSize DesignedSize{363, 379};

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createPatchList();
    void createOptionItems();
    void ReadSettings();
    void WriteSettings();
    void refreshAndReport();
    void importAll(const QStringList &paths);
    void rebuildItems();
    void updateItem(int row);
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
    // Windows of their own that may close for good before this one.
    QPointer<TAboutBox> aboutBox_;
    QPointer<TPropertyForm> propertyForm_;
    bool activateDown_ = false;
    // "store/file name" of the patch the next rebuild selects (an import).
    QString selectAfterScan_;
    // Start-up got as far as the stored options; until then shutdown must not
    // overwrite them with the defaults.
    bool optionsReached_ = false;
    bool destroyed_ = false;
    // A game folder is known (chosen, or the game's key exists).
    bool haveGame_ = false;
    QLabel *countLabel_ = nullptr;
};

} // namespace jk::tavrin

#pragma once
// Velmora's configuration dialog "Einstellungen": the game's folder and
// executable, typed or taken from the game's registry entry, checked and
// saved. The hidden controls carry the other settings through unchanged.
// "Installierte Add-ons..." lists the installs in the game folder, which
// can be undone there.

#include "design_layout.h"
#include "menu/core/install_removal.h"
#include "menu/core/settings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace jk {
class Prompter;
}

namespace jk::menu {

class ConfigDialog : public QDialog {
    Q_OBJECT
public:
    // Edits `settings` (the browser window's) and asks through `prompter`.
    ConfigDialog(Settings &settings, Prompter &prompter, QWidget *parent = nullptr);
    ~ConfigDialog() override;

    QGroupBox *gameBox;
    QLabel *folderLabel;
    QLineEdit *folderEdit; // GamePath
    QPushButton *searchButton;
    QLabel *exeLabel;
    QComboBox *exeCombo; // GameExe
    // Hidden, they carry their settings through the dialog.
    QLabel *paramsLabel;
    QLineEdit *paramsEdit;    // GameParams
    QCheckBox *cdChangeCheck; // CdChange
    QGroupBox *autoStartBox;
    QRadioButton *autoStartYes; // AutoStart set
    QRadioButton *autoStartNo;  // AutoStart clear
    QPushButton *okButton;
    QPushButton *cancelButton;
    QPushButton *installedButton; // left of the bottom row, where the form has nothing

    // Drawn at `scale` times the form's size, as the browser window is on
    // the same screen; showing the dialog sets it for the screen it opens on.
    void setScale(int scale);
    int scale() const { return layout_.scale(); }
    // Where a control sits, in the form's own units.
    QRect designPlace(const QWidget *control) const;

    void setVisible(bool visible) override;

    // Removes what killed extractions left in a folder; the window gives the
    // engine's sweep.
    LeftoverSweep sweepLeftovers;

public slots:
    // The controls from the settings, each time the dialog becomes active.
    void fillFromSettings();
    // "Suchen": the game's own registry entry.
    void searchGameEntry();
    // "OK": checks the executable, then saves and closes.
    void acceptSettings();
    // "Abbrechen" or Esc: nothing changes, as with the close box.
    void cancel();
    // "Installierte Add-ons...": the installs in the game folder in force.
    void showInstalled();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    bool report(const std::function<void()> &command);

    DesignLayout layout_;
    Settings &settings_;
    Prompter &prompter_;
    // Forwards to the program's prompter and fills the controls again once a
    // box closes, as the dialog does each time it becomes active again.
    std::unique_ptr<Prompter> boxes_;
    QButtonGroup *autoStartGroup_;
    // Set when the dialog lost the focus to another application: becoming
    // active again then fills the controls. Losing it to one of its own boxes
    // does not, since their closing has filled them already, and Qt reports
    // that activation only after the handler that asked went on.
    bool refillOnActivation_ = false;
};

} // namespace jk::menu

#pragma once
// "Installierte Add-ons": the installs that the game folder's journal can
// undo, oldest first, with the date, the archive or GOB installed and the
// number of its files; "Entfernen" undoes the selected one and tells in
// boxes what it had to keep.

#include "menu/core/install_journal.h"
#include "menu/core/install_removal.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace jk {
class Prompter;
}

namespace jk::menu {

class InstalledDialog : public QDialog {
    Q_OBJECT
public:
    // Raises when the journal of `gameFolder` cannot be read. `sweep`
    // removes what killed extractions left (the unzip engine's part).
    InstalledDialog(const QString &gameFolder, Prompter &prompter, LeftoverSweep sweep, QWidget *parent = nullptr);

    QTreeWidget *list;
    QPushButton *removeButton;
    QPushButton *closeButton;

    // Drawn at `scale` times its own size, as the browser window is on the
    // same screen; showing the dialog sets it for the screen it opens on.
    void setScale(int scale);
    void setVisible(bool visible) override;

    // The install of each row, in the list's order.
    const QList<InstalledAddOn> &installs() const { return installs_; }

public slots:
    // Undoes the selected install, shows what it tells, and lists again.
    void removeSelected();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void selectionChanged();

    InstallJournal journal_;
    Prompter &prompter_;
    LeftoverSweep sweep_;
    QList<InstalledAddOn> installs_;
};

} // namespace jk::menu

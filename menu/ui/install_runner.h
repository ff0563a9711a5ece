#pragma once
// Joins the browser window to the installer: on a double click, Enter or
// "Installieren" it takes the window's selection, with the folder shown and
// the game folder, and runs the installer with the progress window,
// reporting a failure in the error box.

#include "menu/core/installer.h"

#include <QObject>
#include <memory>

namespace jk {
class Prompter;
}

namespace jk::menu {

class BrowserWindow;
class ProgressWindow;

class InstallRunner : public QObject {
    Q_OBJECT
public:
    // `zip` is the window's zip component; without one the runner keeps its own.
    InstallRunner(BrowserWindow &window, ProgressWindow &progress, Prompter &prompter, TZipMaster *zip);
    ~InstallRunner() override;

    Installer &installer() { return *installer_; }

public slots:
    void run();

private:
    BrowserWindow &window_;
    Prompter &prompter_;
    std::unique_ptr<TZipMaster> ownZip_;
    std::unique_ptr<Installer> installer_;
};

} // namespace jk::menu

#pragma once
// Joins the browser window to the installer: on a double click, Enter or
// "Installieren" it takes the window's selection and runs the installer with
// the progress window, reporting a failure in the error box.

#include "menu/core/installer.h"

#include <QObject>
#include <memory>

namespace jk {
class Prompter;
}

namespace jk::menu {

class TMainForm;
class TMsgForm;

class InstallRunner : public QObject {
    Q_OBJECT
public:
    // `zip` is the window's zip component; without one the runner keeps its own.
    InstallRunner(TMainForm &form, TMsgForm &msgForm, Prompter &prompter, TZipMaster *zip);
    ~InstallRunner() override;

    Installer &installer() { return *installer_; }

public slots:
    void run();

private:
    TMainForm &form_;
    Prompter &prompter_;
    std::unique_ptr<TZipMaster> ownZip_;
    std::unique_ptr<Installer> installer_;
};

} // namespace jk::menu

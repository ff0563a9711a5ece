#pragma once
// The application object of a window program: whatever an event handler
// raises (a failure, memory that ran out) is shown in the error box and the
// program goes on, instead of leaving through Qt's event loop, which
// cannot carry an exception and ends the program.

#include <QApplication>

namespace jk {

class Prompter;

class ReportingApplication : public QApplication {
public:
    ReportingApplication(int &argc, char **argv);
    // Where failures are shown; none (the default) lets them pass as before.
    // The prompter must outlive the application object.
    void setPrompter(Prompter *prompter) { prompter_ = prompter; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    Prompter *prompter_ = nullptr;
};

} // namespace jk

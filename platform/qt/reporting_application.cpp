#include "platform/qt/reporting_application.h"

#include "platform/prompt.h"

#include <cstdio>

namespace jk {

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    if (!prompter_)
        return QApplication::notify(receiver, event);
    bool handled = true;
    try {
        runReported(*prompter_, [&] { handled = QApplication::notify(receiver, event); });
    } catch (...) {
        // The box itself could not be shown (memory still short): the terminal hears of it.
        std::fputs("An error occurred that could not be shown in a window.\n", stderr);
    }
    return handled;
}

} // namespace jk

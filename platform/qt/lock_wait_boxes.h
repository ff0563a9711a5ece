#pragma once
// A window program waits for a lock another process holds without freezing:
// while one of these lives, such a wait on the GUI thread runs an event loop
// (the windows keep painting); after a moment an application-modal box says
// who holds what, with a button that gives the wait up. The box goes by
// itself once the lock is free and the operation goes on.

#include "platform/file_lock.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace jk {

// What the box says, in the program's language.
struct LockWaitWording {
    std::function<QString(const files::LockWait &)> text;
    QString cancel; // the button's caption
};

class LockWaitBoxes {
public:
    // `setup` runs on the box just before it shows (a program drawn larger
    // than Qt's own size has it follow). Make it on the GUI thread.
    explicit LockWaitBoxes(LockWaitWording wording, std::function<void(QWidget &)> setup = {});

    // The box's objectName, for whoever looks for it.
    static const char BoxName[];

private:
    bool wait(files::LockAttempt &attempt);

    LockWaitWording wording_;
    std::function<void(QWidget &)> setup_;
    // A wait given up holds for the rest of its command: the locks its
    // clean-up takes are not waited for again. It ends once the event loop runs.
    bool cancelled_ = false;
    QObject context_;
    files::LockWaitHandler handler_;
};

} // namespace jk

#include "lock_wait_boxes.h"

#include "platform/files.h"
#include "platform/lock_waiter.h"
#include "platform/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

namespace jk {

namespace {

// How often a held lock is tried again: soon enough that the operation goes
// on as the other program lets go, seldom enough to cost nothing.
constexpr int PollMs = 50;

} // namespace

const char LockWaitBoxes::BoxName[] = "LockWaitBox";

LockWaitBoxes::LockWaitBoxes(LockWaitWording wording, std::function<void(QWidget &)> setup)
    : wording_(std::move(wording)), setup_(std::move(setup)),
      handler_([this](files::LockAttempt &attempt) { return wait(attempt); })
{}

bool LockWaitBoxes::wait(files::LockAttempt &attempt)
{
    if (cancelled_)
        return false;
    using Step = files::LockWaiter::Step;
    files::LockWaiter waiter(attempt, files::LockWaiter::Clock::now());
    Step step = Step::Waiting;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        step = waiter.poll(files::LockWaiter::Clock::now());
        if (step != Step::Waiting)
            loop.quit();
    });
    poll.start();
    // Until the box is up nothing may start a second command: clicks and
    // keys wait for the operation, as they would for a short one.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (step == Step::Notice) {
        // Application-modal, so input reaches only the box while it is up.
        QMessageBox box(QMessageBox::Information, applicationTitle(),
                        files::displayName(wording_.text(waiter.noticed())), QMessageBox::Cancel,
                        QApplication::activeWindow());
        box.setObjectName(QString::fromLatin1(BoxName));
        box.setWindowModality(Qt::ApplicationModal);
        box.button(QMessageBox::Cancel)->setText(wording_.cancel);
        if (setup_)
            setup_(box);
        // The button, Escape or the window's close: all give the wait up.
        QObject::connect(&box, &QDialog::finished, &loop, [&] {
            waiter.cancel();
            step = waiter.poll(files::LockWaiter::Clock::now());
            loop.quit();
        });
        step = Step::Waiting;
        box.show();
        loop.exec();
        QObject::disconnect(&box, &QDialog::finished, &loop, nullptr);
    }
    if (step == Step::Taken)
        return true;
    cancelled_ = true;
    QTimer::singleShot(0, &context_, [this] { cancelled_ = false; });
    return false;
}

} // namespace jk

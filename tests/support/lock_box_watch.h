#pragma once
// The box a window shows while it waits for a lock another process holds
// (jk::LockWaitBoxes), met from inside the wait: the command that waits does
// not return before the wait ends, so the test acts from within its loop.

#include "platform/qt/lock_wait_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace jk::test {

// Runs `seen` with the box once it is up, inside the wait's event loop.
// Should none show within a minute, the test fails and `giveUp` (which lets
// the holder go) ends the wait.
class LockBoxWatch : public QObject {
public:
    LockBoxWatch(std::function<void(QMessageBox &)> seen, std::function<void()> giveUp)
        : seen_(std::move(seen)), giveUp_(std::move(giveUp))
    {
        qApp->installEventFilter(this);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            if (shown_)
                return;
            ADD_FAILURE() << "no box said that the lock is busy";
            giveUp_();
        });
        deadline_.start(60000);
    }
    ~LockBoxWatch() override { qApp->removeEventFilter(this); }

    bool shown() const { return shown_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || shown_ || watched->objectName() != QLatin1String(LockWaitBoxes::BoxName))
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            shown_ = true;
            // Once the show has run its course and the wait's loop runs.
            QTimer::singleShot(0, box, [this, box] { seen_(*box); });
        }
        return false;
    }

private:
    std::function<void(QMessageBox &)> seen_;
    std::function<void()> giveUp_;
    QTimer deadline_;
    bool shown_ = false;
};

// Runs `painted` once, the first time `widget` paints after arm().
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget &widget, std::function<void()> painted) : painted_(std::move(painted))
    {
        widget.installEventFilter(this);
    }
    void arm() { armed_ = true; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (armed_ && event->type() == QEvent::Paint) {
            armed_ = false;
            painted_();
        }
        return false;
    }

private:
    std::function<void()> painted_;
    bool armed_ = false;
};

} // namespace jk::test

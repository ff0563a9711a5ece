/*
 * Shows install progress in a small window that the installer drives through the ProgressSink
 * methods. Label text is set at once, while bar values are stored and applied from the event
 * queue.
 */
#include "msg_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace jk::menu {

TMsgForm::TMsgForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Installiere"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    setFont(font);
    setFixedSize(368, 37);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 0, 368, 17);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 17, 368, 21);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
}

void TMsgForm::showProgress()
{
    // Repeated calls leave an open window where it is, even if the user has moved it.
    if (isVisible())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
}

void TMsgForm::closeProgress()
{
    close();
}

void TMsgForm::setLabel(const QString &text)
{
    Label1->setText(text);
}

void TMsgForm::setBar(int minimum, int maximum, int position)
{
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    // One queued call is enough: three updates before the next event processing lead to one
    // applyBar with the third set of values.
    if (barPending_)
        return;
    barPending_ = true;
    QMetaObject::invokeMethod(this, &TMsgForm::applyBar, Qt::QueuedConnection);
}

void TMsgForm::applyBar()
{
    barPending_ = false;
    // The range goes first because QProgressBar ignores a value outside it: 150 would be lost
    // while the maximum is still 100.
    ProgressBar1->setRange(minimum_, maximum_);
    ProgressBar1->setValue(position_);
}

} // namespace jk::menu

#include "progress_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace jk::menu {

ProgressWindow::ProgressWindow(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Installiere"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    setFont(font);
    setFixedSize(368, 37);

    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("Label1"));
    fileLabel->setAlignment(Qt::AlignCenter);
    fileLabel->setGeometry(0, 0, 368, 17);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setGeometry(0, 17, 368, 21);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
}

void ProgressWindow::showProgress()
{
    if (isVisible())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
}

void ProgressWindow::closeProgress()
{
    close();
}

void ProgressWindow::setLabel(const QString &text)
{
    fileLabel->setText(text);
}

void ProgressWindow::setBar(int minimum, int maximum, int position)
{
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    if (barPending_)
        return;
    barPending_ = true;
    QMetaObject::invokeMethod(this, &ProgressWindow::applyBar, Qt::QueuedConnection);
}

void ProgressWindow::applyBar()
{
    barPending_ = false;
    progressBar->setRange(minimum_, maximum_);
    progressBar->setValue(position_);
}

} // namespace jk::menu

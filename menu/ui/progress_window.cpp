/*
 * Shows the installer's progress in a small tool window of fixed size. showProgress() scales and
 * centres the window before it appears, and setBar() stores the newest values and queues one
 * applyBar() to hand them to the bar.
 */
#include "progress_window.h"

#include "resources.h"
#include "screen_centre.h"
#include "screen_scale.h"
#include "window_scale.h"

#include <QLabel>
#include <QProgressBar>

namespace jk::menu {

namespace {

constexpr QSize ClientSize(368, 37);
constexpr QRect LabelPlace(0, 0, 368, 17);
constexpr QRect BarPlace(0, 17, 368, 21);

} // namespace

ProgressWindow::ProgressWindow(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MsgForm"));
    setWindowTitle(QStringLiteral("Installiere"));

    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("Label1"));
    fileLabel->setAlignment(Qt::AlignCenter);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    setScale(1);
}

void ProgressWindow::setScale(int scale)
{
    drawAtScale(*this, formFont(), scale);
    setFixedSize(ClientSize * scale);
    fileLabel->setGeometry(scaledPlace(LabelPlace, {}, scale));
    progressBar->setGeometry(scaledPlace(BarPlace, {}, scale));
}

void ProgressWindow::showProgress()
{
    if (isVisible())
        return;
    // Over the browser window, wherever that is.
    setScale(ownerScale(*this));
    // Comes after setScale(), because centring works from the window's size, which the scale may
    // just have changed.
    centreOnScreen(*this);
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
    // The queued applyBar() reads the members when it runs, so it takes these values too:
    // setBar(0, 100, 10) and then setBar(0, 100, 20) before it runs move the bar once, to 20.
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

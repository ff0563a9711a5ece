#include "progress_window.h"

#include "screen_scale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace jk::menu {

namespace {

constexpr QSize ClientSize(368, 37);
constexpr QRect LabelPlace(0, 0, 368, 17);
constexpr QRect BarPlace(0, 17, 368, 21);
constexpr int FontPixels = 10;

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
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(FontPixels * scale);
    setFont(font);
    setFixedSize(ClientSize * scale);
    fileLabel->setGeometry(scaledPlace(LabelPlace, {}, scale));
    progressBar->setGeometry(scaledPlace(BarPlace, {}, scale));
}

void ProgressWindow::showProgress()
{
    if (isVisible())
        return;
    // Over the browser window, wherever that is.
    const QWidget *owner = parentWidget();
    if (const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen()) {
        setScale(designScale(screen->size()));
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

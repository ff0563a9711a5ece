// The main window's size and layout: its designed outer size in the frame
// the window manager gives it, centred on the screen; the list's column
// widths from the font; what is kept of them per screen size.

#include "main_window.h"

#include "screen_fit.h"
#include "window_settings.h"

#include <QHeaderView>
#include <QResizeEvent>

namespace jk::tavrin {

void MainWindow::restoreLayout()
{
    const WindowLayout layout = readWindowSettings(library_, screenSize(*this));
    if (layout.geometry) {
        designedSize_ = false;
        centring_.stop();
        placeWindow(*this, *layout.geometry);
    }
    // The last column takes whatever width the window gives.
    for (int column = 0; column + 1 < layout.columnWidths.size(); ++column)
        patchList->setColumnWidth(column, layout.columnWidths[column]);
    // A size kept on a larger screen is cut down to this one.
    resizeClient(size());
}

void MainWindow::keepLayout()
{
    WindowLayout layout;
    layout.geometry = geometry();
    for (int column = 0; column < PatchListModel::ColumnCount; ++column)
        layout.columnWidths.append(patchList->columnWidth(column));
    writeWindowSettings(library_, screenSize(*this), layout);
}

void MainWindow::resizeClient(QSize size)
{
    resizeToFit(*this, size);
    fittedClient_ = this->size();
}

void MainWindow::fitDesignedSize()
{
    if (!designedSize_)
        return;
    const QMargins frame = knownFrame(*this);
    if (frame == fittedFrame_)
        return;
    fittedFrame_ = frame;
    resizeClient(DesignedSize.shrunkBy(frame));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitDesignedSize();
    centring_.follow(*this);
}

// The window manager frames a window after it has shown, and moves it as it does.
void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    fitDesignedSize();
    centring_.follow(*this);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A size the user or the window manager chose ends the designed one.
    if (event->size() != fittedClient_)
        designedSize_ = false;
    fitDesignedSize();
    centring_.follow(*this);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyDesignedColumnWidths();
}

void MainWindow::applyDesignedColumnWidths()
{
    const double scale = double(patchList->fontMetrics().height()) / DesignedLineHeight;
    for (int column = 0; column + 1 < PatchListModel::ColumnCount; ++column)
        patchList->setColumnWidth(column, qRound(DesignedColumnWidths[size_t(column)] * scale));
    // The last column takes the rest of the list's width: it stretches to
    // it, and shrinks to it down to the header's least width (given a width
    // of its own, the list would scroll sideways before it got narrower).
    patchList->setColumnWidth(PatchListModel::ColumnCount - 1, patchList->header()->minimumSectionSize());
}

} // namespace jk::tavrin

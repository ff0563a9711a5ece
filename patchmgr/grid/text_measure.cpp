/*
 * Takes font metrics from a paint device and delivers grid messages as Qt events.
 */
#include "patchmgr/grid/text_measure.h"

#include "patchmgr/grid/grid_messages.h"

#include <QCoreApplication>

namespace jk::grid {

FontMeasure::FontMeasure(const QFont &font, QPaintDevice *device)
    : metrics_(device ? QFontMetrics(font, device) : QFontMetrics(font))
{}

void sendGridMessage(QObject *grid, GridMessage message)
{
    // The event may live on the stack because sendEvent returns only after it was handled.
    QEvent event(gridEventType(message));
    QCoreApplication::sendEvent(grid, &event);
}

} // namespace jk::grid

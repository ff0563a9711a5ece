#pragma once
// The notices the column collection sends its grid. They are delivered
// synchronously (QCoreApplication::sendEvent), so the grid has acted on them
// before the sender goes on.

#include <QEvent>

class QObject;

namespace jk::grid {

enum GridMessage {
    GM_BEGINLAYOUT = 0x0464,
    GM_ENDLAYOUT = 0x0465,
    GM_LAYOUTCHANGED = 0x0466,
    GM_CALCROWHEIGHTS = 0x0467,
    GM_AUTOSIZECOLUMNS = 0x0468,
};

inline QEvent::Type gridEventType(GridMessage message)
{
    return QEvent::Type(QEvent::User + int(message));
}

// Sends the message to the grid and returns once it is handled.
void sendGridMessage(QObject *grid, GridMessage message);

} // namespace jk::grid

/*
 * Keeps the full text in the label and shortens it afresh at each paint, so a wider label shows
 * more of it.
 */
#include "elided_label.h"

#include <QPainter>
#include <QStyle>

namespace jk::tavrin {

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width lets a layout shrink the label below its text.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

} // namespace jk::tavrin

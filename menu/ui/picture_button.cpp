/*
 * Draws a button from up to three pictures, chosen at each repaint from the pressed state kept by
 * QAbstractButton and the mouse flag kept here.
 */
#include "picture_button.h"

#include "resources.h"

#include <QPainter>

namespace jk::menu {

PictureButton::PictureButton(const QString &name, const QSize &size, QWidget *parent)
    : QAbstractButton(parent), size_(size), normal_(velmoraPicture(name)),
      hover_(velmoraPicture(name + QStringLiteral("_hover"))), down_(velmoraPicture(name + QStringLiteral("_down")))
{
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    // Pressed wins over hovered, and a missing picture falls back: without a down picture, a
    // pressed button under the mouse shows the hover one.
    const QPixmap &picture = isDown() && !down_.isNull() ? down_ : (under_ && !hover_.isNull() ? hover_ : normal_);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture);
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    under_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    under_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace jk::menu

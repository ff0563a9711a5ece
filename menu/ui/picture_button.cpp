/*
 * Draws a button from up to three pixmaps of one name. setScale() loads them and fixes the size,
 * the enter and leave events keep the hover flag, and paintEvent() picks a picture from that flag
 * and the pressed state.
 */
#include "picture_button.h"

#include "resources.h"

#include <QPainter>

namespace jk::menu {

PictureButton::PictureButton(const QString &name, const QSize &size, QWidget *parent)
    : QAbstractButton(parent), name_(name), designSize_(size)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setScale(1, 1.0);
}

void PictureButton::setScale(int scale, qreal devicePixelRatio)
{
    setFixedSize(designSize_ * scale);
    normal_ = velmoraPicture(name_, scale, devicePixelRatio);
    hover_ = velmoraPicture(name_ + QStringLiteral("_hover"), scale, devicePixelRatio);
    down_ = velmoraPicture(name_ + QStringLiteral("_down"), scale, devicePixelRatio);
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    // Pressed wins over hover, and a missing picture falls back one step: without a _down picture
    // a pressed button shows the hover one while the mouse is on it, else the one at rest.
    const QPixmap &picture = isDown() && !down_.isNull() ? down_ : (under_ && !hover_.isNull() ? hover_ : normal_);
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Only a screen between two of the artwork's sizes needs it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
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

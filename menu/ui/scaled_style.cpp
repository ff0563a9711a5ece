#include "scaled_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace jk::menu {

ScaledStyle::ScaledStyle(int scale) : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), scale_(scale)
{}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
    case PM_HeaderMargin:
    case PM_HeaderMarkSize:
    case PM_HeaderGripMargin:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuPanelWidth:
    case PM_MenuScrollerHeight:
    case PM_SmallIconSize:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_FocusFrameHMargin:
    case PM_FocusFrameVMargin: return size * scale_;
    default: return size;
    }
}

void setStyleBelow(QWidget *widget, QStyle *style)
{
    widget->setStyle(style);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->setStyle(style);
}

} // namespace jk::menu

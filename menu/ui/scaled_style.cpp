#include "scaled_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>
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
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_FocusFrameHMargin:
    case PM_FocusFrameVMargin:
    case PM_MessageBoxIconSize:
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
    case PM_ListViewIconSize:
    case PM_IconViewIconSize:
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        // A style answers -1 where it has no fixed size (layouts then ask layoutSpacing()).
        return size > 0 ? size * scale_ : size;
    default: return size;
    }
}

int ScaledStyle::layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                               Qt::Orientation orientation, const QStyleOption *option, const QWidget *widget) const
{
    const int spacing = QProxyStyle::layoutSpacing(control1, control2, orientation, option, widget);
    return spacing > 0 ? spacing * scale_ : spacing;
}

QSize ScaledStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                    const QWidget *widget) const
{
    // A button's margins and its least width are the style's own numbers:
    // the size it asks for at its text's design size, grown alike.
    if (type == CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, contents / scale_, widget) * scale_;
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect ScaledStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                                  const QWidget *widget) const
{
    // The drop-down's arrow button is as wide as the style makes it at the
    // field's design size, grown alike, and the text leaves it that room.
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (control == CC_ComboBox && combo && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField)) {
        QStyleOptionComboBox design = *combo;
        design.rect = QRect(combo->rect.topLeft() / scale_, combo->rect.size() / scale_);
        const QRect drawn = QProxyStyle::subControlRect(control, &design, part, widget);
        return {drawn.topLeft() * scale_, drawn.size() * scale_};
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
}

QIcon ScaledStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // An icon comes at a few sizes, and a larger one than there is is never
    // drawn: each size is there at the factor too, enlarged.
    const QIcon drawn = QProxyStyle::standardIcon(icon, option, widget);
    QIcon grown;
    for (const QSize &size : drawn.availableSizes()) {
        const QPixmap picture = drawn.pixmap(size);
        grown.addPixmap(picture);
        grown.addPixmap(picture.scaled(size * scale_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return grown.isNull() ? drawn : grown;
}

void setStyleBelow(QWidget *widget, QStyle *style)
{
    widget->setStyle(style);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->setStyle(style);
}

} // namespace jk::menu

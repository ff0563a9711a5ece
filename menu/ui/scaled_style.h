#pragma once
// The application's style with the sizes it draws by (scroll bars, header
// and menu margins, check marks, icons, the margins and spacing of layouts,
// a button's least size, a drop-down's arrow, the standard icons) at a
// whole multiple, for the controls of a window
// drawn larger: their fonts grow with the window, and so must the bars and
// margins around the text.

#include <QProxyStyle>

class QWidget;

namespace jk::menu {

class ScaledStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ScaledStyle(int scale);
    int scale() const { return scale_; }

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2, Qt::Orientation orientation,
                      const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    int scale_;
};

// Gives `widget` and every widget below it `style`; none gives them the
// application's style back.
void setStyleBelow(QWidget *widget, QStyle *style);

} // namespace jk::menu

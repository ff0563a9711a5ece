#pragma once
// Controls at fixed places given in a window's own units (the pixels of its
// form), drawn at a whole factor of them, as the browser window's controls
// are on its picture.

#include <QList>
#include <QRect>

class QWidget;

namespace jk::menu {

class DesignLayout {
public:
    // `control` at `design`; with an empty size the control takes the size
    // its text asks for, at whatever scale.
    void place(QWidget *control, const QRect &design);
    // Every control at its place, `scale` times; call it after the font
    // changed to the scale's.
    void apply(int scale);
    int scale() const { return scale_; }
    // Where `control` sits, in the window's own units.
    QRect designPlace(const QWidget *control) const;

private:
    struct Placed {
        QWidget *control;
        QRect design;
    };
    QList<Placed> placed_;
    int scale_ = 1;
};

} // namespace jk::menu

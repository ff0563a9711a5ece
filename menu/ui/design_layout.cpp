/*
 * Keeps each control's place in design units and multiplies it by the current scale, so a new
 * scale starts again from the design.
 */
#include "design_layout.h"

#include "screen_scale.h"

#include <QWidget>

namespace jk::menu {

namespace {

void put(QWidget *control, const QRect &design, int scale)
{
    // With an empty size only the corner is scaled: (10, 20) at scale 2 goes to (20, 40).
    if (design.size().isEmpty()) {
        control->move(design.topLeft() * scale);
        control->adjustSize();
    } else {
        control->setGeometry(scaledPlace(design, {}, scale));
    }
}

} // namespace

void DesignLayout::place(QWidget *control, const QRect &design)
{
    placed_.append({control, design});
    put(control, design, scale_);
}

void DesignLayout::apply(int scale)
{
    scale_ = scale;
    for (const Placed &p : std::as_const(placed_))
        put(p.control, p.design, scale);
}

QRect DesignLayout::designPlace(const QWidget *control) const
{
    return menu::designPlace(control->geometry(), {}, scale_);
}

} // namespace jk::menu

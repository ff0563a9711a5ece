#include "window_scale.h"

#include "scaled_style.h"
#include "screen_centre.h"
#include "screen_scale.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace jk::menu {

int ownerScale(const QWidget &window)
{
    const QScreen *screen = ownerScreen(window);
    return screen ? designScale(screen->size()) : 1;
}

void drawAtScale(QWidget &window, const QFont &designFont, int scale)
{
    QFont font = designFont;
    if (designFont.pixelSize() > 0)
        font.setPixelSize(designFont.pixelSize() * scale);
    else
        font.setPointSizeF(designFont.pointSizeF() * scale);
    window.setFont(font);

    auto *old = window.findChild<ScaledStyle *>(QString(), Qt::FindDirectChildrenOnly);
    ScaledStyle *style = old && old->scale() == scale ? old : nullptr;
    if (!style && scale > 1) {
        // A child made after the window's controls goes after them, so no
        // control outlives its style.
        style = new ScaledStyle(scale);
        style->setParent(&window);
    }
    // Also the controls made since the last time.
    setStyleBelow(&window, style);
    if (old != style)
        delete old;
}

namespace {

// Qt's message box breaks its text at 500 pixels whatever the font, and is
// never wider than 1000 nor the screen less 480: at a factor, its lines
// keep the length they have at 1, as far as those limits let them.
constexpr int BoxTextBreak = 500;
constexpr int BoxWidest = 1000;
constexpr int BoxScreenMargin = 480;

void keepLineLength(QMessageBox &box, int scale)
{
    auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QScreen *screen = ownerScreen(box);
    if (scale == 1 || !text || !screen || !box.layout())
        return;
    const int widest =
        std::min({BoxTextBreak * scale, BoxWidest, screen->availableGeometry().width() - BoxScreenMargin});
    // What the box holds beside the text: its icon, margins and spacing.
    const int beside = box.layout()->sizeHint().width() - text->sizeHint().width();
    const int oneLine = text->sizeHint().width();
    text->setMinimumWidth(std::max(0, std::min(oneLine, widest - beside)));
}

} // namespace

void fitToOwner(QWidget &window)
{
    const int scale = ownerScale(window);
    drawAtScale(window, QApplication::font(&window), scale);
    if (auto *box = qobject_cast<QMessageBox *>(&window))
        keepLineLength(*box, scale);
}

} // namespace jk::menu

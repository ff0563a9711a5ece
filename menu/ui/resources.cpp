/*
 * Supplies the artwork and fonts shared by the window's controls.
 */
#include "resources.h"

#include "velmora_assets.h"

namespace jk::menu {

QPixmap velmoraPicture(const QString &name)
{
    // Called before every lookup, so callers need no set-up of their own.
    initVelmoraAssets();
    return QPixmap(QStringLiteral(":/velmora/%1.png").arg(name));
}

QFont textFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

QFont listFont()
{
    QFont font = textFont();
    font.setStretch(QFont::Condensed);
    return font;
}

QFont memoFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // If the named face is not installed, the hint steers Qt to another monospaced one.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

} // namespace jk::menu

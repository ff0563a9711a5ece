#include "resources.h"

#include "velmora_assets.h"

#include <algorithm>
#include <cmath>

namespace jk::menu {

QPixmap velmoraPicture(const QString &name, int scale, qreal devicePixelRatio)
{
    initVelmoraAssets();
    // A ratio a hair above a whole number (a rounding of the screen's) asks
    // for no larger file.
    const int wanted = std::clamp(int(std::ceil(scale * devicePixelRatio - 0.01)), 1, LargestArtworkScale);
    // The icon comes at one size only: the largest file there is, then.
    for (int drawnAt = wanted; drawnAt >= 1; --drawnAt) {
        QPixmap picture(drawnAt == 1 ? QStringLiteral(":/velmora/%1.png").arg(name)
                                     : QStringLiteral(":/velmora/%1@%2x.png").arg(name).arg(drawnAt));
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(qreal(drawnAt) / scale);
            return picture;
        }
    }
    return {};
}

namespace {

QFont sansFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont textFont(int scale)
{
    return sansFont(13 * scale);
}

QFont formFont(int scale)
{
    return sansFont(10 * scale);
}

QFont listFont(int scale)
{
    QFont font = textFont(scale);
    font.setStretch(QFont::Condensed);
    return font;
}

QFont memoFont(int scale)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13 * scale);
    return font;
}

} // namespace jk::menu

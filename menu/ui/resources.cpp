#include "resources.h"

namespace jk::menu {

QPixmap velmoraPicture(const QString &name)
{
    return QPixmap(QStringLiteral(":/velmora/%1.png").arg(name));
}

QFont textFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

QFont memoFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

} // namespace jk::menu

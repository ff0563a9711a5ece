#include "resources.h"

#include <QtCore/qglobal.h>

// Qt's resource initialisers must be referenced outside any namespace; the
// reference also keeps the linker from dropping them from the static library.
static bool registerTavrinResources()
{
    Q_INIT_RESOURCE(tavrin_images);
    Q_INIT_RESOURCE(tavrin_sounds);
    return true;
}

namespace jk::tavrin {

QIcon imageListIcon(int index)
{
    initResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/image%1.png").arg(index), QSize(16, 16));
    icon.addFile(QStringLiteral(":/images/image%1_32.png").arg(index), QSize(32, 32));
    return icon;
}

QIcon programIcon()
{
    initResources();
    QIcon icon;
    for (int size : ProgramIconSizes)
        icon.addFile(QStringLiteral(":/images/icons/tavrin_%1.png").arg(size), QSize(size, size));
    return icon;
}

QFont dialogFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

void initResources()
{
    static const bool done = registerTavrinResources();
    Q_UNUSED(done);
}

} // namespace jk::tavrin

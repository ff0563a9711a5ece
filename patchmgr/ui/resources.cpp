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

QFont dialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

void initResources()
{
    static const bool done = registerTavrinResources();
    Q_UNUSED(done);
}

} // namespace jk::tavrin

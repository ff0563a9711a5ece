#include "velmora_assets.h"

#include <QtCore/qglobal.h>

// Qt's resource initialiser has to be named outside any namespace; naming it
// here also keeps the linker from leaving the pictures out of a program.
static bool registerVelmoraAssets()
{
    Q_INIT_RESOURCE(velmora_images);
    return true;
}

void initVelmoraAssets()
{
    static const bool done = registerVelmoraAssets();
    Q_UNUSED(done);
}

/*
 * The tighter side decides: 1920 x 1080 gives min(3, 2) = 2.
 */
#include "screen_scale.h"

#include <algorithm>

namespace jk::menu {

int designScale(const QSize &screen)
{
    return std::max(1, std::min(screen.width() / DesignSize.width(), screen.height() / DesignSize.height()));
}

} // namespace jk::menu

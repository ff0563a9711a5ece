#include "window_settings.h"

#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch_library.h"
#include "platform/registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace jk::tavrin {

void readWindowSettings(QWidget &window, patch::PatchLibrary &library)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKeyReadOnly(patch::TavrinRegistryKey))
        return;
    auto number = [&reg](const char *name, int &value) {
        const QString key = QString::fromLatin1(name);
        if (reg.dataType(key) != RegDataType::Integer)
            return false;
        value = reg.readInteger(key);
        return true;
    };
    int column = 0, descending = 0;
    if (number("SortColumn", column) && column >= 0 && column < patch::SortKeyCount)
        library.SortColumn = patch::SortKey(column);
    if (number("SortDescending", descending))
        library.SortDescending = descending != 0;
    int x = 0, y = 0, w = 0, h = 0;
    if (!number("WindowLeft", x) || !number("WindowTop", y) || !number("WindowWidth", w) || !number("WindowHeight", h))
        return;
    if (w < 100 || h < 100 || w > 10000 || h > 10000)
        return;
    const QRect wanted(x, y, w, h);
    for (const QScreen *screen : QGuiApplication::screens()) {
        // Enough of the title bar on a screen to grab it.
        if (screen->availableGeometry().intersected(QRect(x, y, w, 30)).width() >= 50) {
            window.setGeometry(wanted);
            return;
        }
    }
    window.resize(w, h);
}

void writeWindowSettings(const QWidget &window, const patch::PatchLibrary &library)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(patch::TavrinRegistryKey, true))
        return;
    const QRect frame = window.geometry();
    reg.writeInteger(QStringLiteral("WindowLeft"), frame.x());
    reg.writeInteger(QStringLiteral("WindowTop"), frame.y());
    reg.writeInteger(QStringLiteral("WindowWidth"), frame.width());
    reg.writeInteger(QStringLiteral("WindowHeight"), frame.height());
    reg.writeInteger(QStringLiteral("SortColumn"), int(library.SortColumn));
    reg.writeInteger(QStringLiteral("SortDescending"), library.SortDescending ? 1 : 0);
}

} // namespace jk::tavrin

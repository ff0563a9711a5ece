#pragma once
// The offscreen desktop of screens.json: screens of several sizes side by
// side, among them a 3840 x 2160 screen that the desktop scales by 2
// ("UHDScaled", 1920 x 1080 device-independent pixels). Qt lists them by
// name, so the primary screen is "Exact" (1280 x 960). The test executable
// here runs on it.

#include <QGuiApplication>
#include <QScreen>

namespace jk::test {

// Before the application exists, whichever environment the test runs in.
inline const bool screensSet = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREENS_CONFIG);
    return true;
}();

inline QScreen *screenNamed(const char *name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

} // namespace jk::test

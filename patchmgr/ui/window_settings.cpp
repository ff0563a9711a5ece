/*
 * Keeps the list's sort order and the window's layout under the current user's registry key.
 * Geometry and column widths are stored under names that contain the screen size, while the sort
 * order is shared by all sizes. Reading puts the sort order straight into the library but returns
 * the layout, which the caller applies, the geometry through placeWindow. Stored values are
 * checked for type and range first, and one that fails leaves its default in place.
 */
#include "window_settings.h"

#include "patch_list_model.h"

#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch_library.h"
#include "platform/registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace jk::tavrin {

namespace {

QString windowValue(QSize screen)
{
    return QStringLiteral("Window ") + screenSizeName(screen);
}

QString columnsValue(QSize screen)
{
    return QStringLiteral("Columns ") + screenSizeName(screen);
}

// Comma-separated whole numbers; nothing when any is not one.
std::optional<QList<int>> numbers(const QString &text)
{
    QList<int> values;
    // Empty text splits into one empty part, which is no number, so a missing value ends as
    // nothing rather than as an empty list.
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        values.append(value);
    }
    return values;
}

} // namespace

QString screenSizeName(QSize screen)
{
    return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
}

// Only width and height are limited, to 100..10000. Left and top may be negative, as on a screen
// left of the main one: "-1200,40,800,600" passes, "0,0,99,600" does not. Whether the place can be
// seen is left to placeWindow.
std::optional<QRect> parseGeometry(const QString &text)
{
    const std::optional<QList<int>> v = numbers(text);
    if (!v || v->size() != 4)
        return std::nullopt;
    const QRect geometry((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
    if (geometry.width() < 100 || geometry.height() < 100 || geometry.width() > 10000 || geometry.height() > 10000)
        return std::nullopt;
    return geometry;
}

// All or nothing: with three columns "105,65,180" passes, while "105,65" or "105,65,4" gives an
// empty list, so widths never land on the wrong columns.
QList<int> parseColumnWidths(const QString &text, int columns)
{
    const std::optional<QList<int>> v = numbers(text);
    if (!v || v->size() != columns)
        return {};
    for (int width : *v)
        if (width < 8 || width > 10000)
            return {};
    return *v;
}

WindowLayout readWindowSettings(patch::PatchLibrary &library, QSize screen)
{
    WindowLayout layout;
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKeyReadOnly(patch::TavrinRegistryKey))
        return layout;
    // Asks for the type before reading and leaves `value` alone when it does not match.
    auto number = [&reg](const char *name, int &value) {
        const QString key = QString::fromLatin1(name);
        if (reg.dataType(key) != RegDataType::Integer)
            return false;
        value = reg.readInteger(key);
        return true;
    };
    int column = 0, descending = 0;
    // The range is checked before the cast, so a stored number outside the known keys leaves the
    // library's sort column as it was.
    if (number("SortColumn", column) && column >= 0 && column < patch::SortKeyCount)
        library.SortColumn = patch::SortKey(column);
    if (number("SortDescending", descending))
        library.SortDescending = descending != 0;
    auto text = [&reg](const QString &name) {
        return reg.dataType(name) == RegDataType::String ? reg.readString(name) : QString();
    };
    layout.geometry = parseGeometry(text(windowValue(screen)));
    layout.columnWidths = parseColumnWidths(text(columnsValue(screen)), PatchListModel::ColumnCount);
    return layout;
}

void writeWindowSettings(const patch::PatchLibrary &library, QSize screen, const WindowLayout &layout)
{
    Registry reg(RootKey::CurrentUser);
    if (!reg.openKey(patch::TavrinRegistryKey, true))
        return;
    // A layout without geometry or widths leaves the values stored earlier for this screen size
    // untouched.
    if (layout.geometry) {
        const QRect &g = *layout.geometry;
        reg.writeString(windowValue(screen),
                        QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    }
    if (!layout.columnWidths.isEmpty()) {
        QStringList widths;
        for (int width : layout.columnWidths)
            widths.append(QString::number(width));
        reg.writeString(columnsValue(screen), widths.join(u','));
    }
    reg.writeInteger(QStringLiteral("SortColumn"), int(library.SortColumn));
    reg.writeInteger(QStringLiteral("SortDescending"), library.SortDescending ? 1 : 0);
}

// Each screen is tested by itself against the top 30 rows of the geometry. On a free area spanning
// 0 to 1919, a window 800 wide at left 1870 overlaps by 50 and is placed; at 1880 it overlaps by
// 40 and is only resized.
void placeWindow(QWidget &window, const QRect &geometry)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        // Enough of the title bar on a screen to grab it.
        if (screen->availableGeometry().intersected(QRect(geometry.x(), geometry.y(), geometry.width(), 30)).width()
            >= 50) {
            window.setGeometry(geometry);
            return;
        }
    }
    window.resize(geometry.size());
}

} // namespace jk::tavrin

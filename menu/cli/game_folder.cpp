// Where velmora-cli's commands find the game folder: --game, or the settings
// that the window's configuration dialog saved.

#include "commands.h"

#include "menu/core/settings.h"
#include "platform/files.h"
#include "platform/terminal_text.h"

#include <QTextStream>

namespace jk::menu::cli {

QString gameFolder(const QString &gamePath, QTextStream &err)
{
    if (gamePath.isNull()) {
        Settings settings;
        const QStringList problems = LoadSettings(settings);
        for (const QString &problem : problems)
            printMessage(err, problem);
        return settings.GamePath;
    }
    // A relative game folder means the one the command was started in.
    if (!gamePath.isEmpty() && !gamePath.startsWith(u'/'))
        return files::currentFolder() + u'/' + gamePath;
    return gamePath;
}

} // namespace jk::menu::cli

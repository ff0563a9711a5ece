#include "cd_folder.h"

#include "platform/errors.h"
#include "platform/files.h"

#include <QDir>
#include <QTextStream>

namespace jk::menu::cli {

bool CdFolder::open(const QString &path, QTextStream &err)
{
    const QString folder = files::expandFileName(path);
    if (!files::directoryExists(folder)) {
        err << "Folder not found: " << folder << '\n';
        return false;
    }
    browser_.LangExt = QStringLiteral(".GER");
    try {
        // The folder list makes the chosen folder the current one and reads it back.
        files::changeCurrentFolder(folder);
        browser_.DirsChange(QDir::currentPath());
    } catch (const Error &e) {
        err << e.message() << '\n';
        return false;
    }
    return true;
}

} // namespace jk::menu::cli

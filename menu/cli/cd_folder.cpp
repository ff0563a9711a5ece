#include "cd_folder.h"

#include "menu/core/folder_tree.h"
#include "platform/errors.h"
#include "platform/files.h"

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
        // As the folder list shows it: the path the system resolves.
        browser_.enterFolder(resolveFolder(folder));
    } catch (const Error &e) {
        err << e.message() << '\n';
        return false;
    }
    return true;
}

} // namespace jk::menu::cli

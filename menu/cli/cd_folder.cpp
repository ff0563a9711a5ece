#include "cd_folder.h"

#include "menu/cd/cd_tree.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/terminal_text.h"

#include <QTextStream>

namespace jk::menu::cli {

bool CdFolder::open(const QString &path, QTextStream &err)
{
    const QString folder = files::expandFileName(path);
    if (cd::imageInPath(folder).isEmpty() && !files::directoryExists(folder)) {
        printMessage(err, QStringLiteral("Folder not found: ") + folder);
        return false;
    }
    try {
        // As the folder list shows it: the path the system resolves.
        const cd::CdLocation place = cd::openCdLocation(folder);
        browser_ = std::make_unique<FolderBrowser>(view_, place.folder, place.tree);
        browser_->LangExt = QStringLiteral(".GER");
    } catch (const Error &e) {
        printMessage(err, e.message());
        return false;
    }
    try {
        browser_->enterFolder(browser_->folder());
    } catch (const Error &e) {
        // Only the description is refused: the folder's files are listed.
        printMessage(err, e.message());
        descriptionRefused_ = true;
    }
    return true;
}

} // namespace jk::menu::cli

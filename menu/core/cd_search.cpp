/*
 * Recognises an add-on CD by what its top folder holds and looks for such folders among mounted
 * media. findAddOnCds takes a list of roots, which mediaRoots can build from a user name, resolves
 * each folder below them and keeps those that isAddOnCd accepts. That test looks for the general
 * description file first and counts category words only when there is none.
 */
#include "menu/core/cd_search.h"

#include "menu/core/browser_text.h"
#include "menu/core/folder_tree.h"
#include "menu/core/installer.h"
#include "platform/errors.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace jk::menu {

QStringList cdCategoryWords()
{
    QStringList words{QLatin1String(LevelWord)};
    for (const ZipCategory &category : ZipCategories)
        words << QLatin1String(category.word);
    return words;
}

bool isAddOnCd(const cd::CdTree &tree, const QString &folder, const QString &langExt)
{
    if (folder.isEmpty() || !cd::isFolder(tree, folder))
        return false;
    if (!findDescriptionFile(tree, folder, QStringLiteral("JEDI") + langExt).isEmpty())
        return true;
    const QStringList folders = subFolders(tree, folder);
    const QStringList words = cdCategoryWords();
    const auto present = [&](const QString &word) {
        return std::any_of(folders.begin(), folders.end(),
                           [&](const QString &name) { return PathContains(name, word); });
    };
    // Words are counted, not folders: LEVELS and LEVEL2 side by side count only once for the word
    // LEVEL.
    return std::count_if(words.begin(), words.end(), present) >= 2;
}

QStringList mediaRoots(const QString &user)
{
    QStringList roots;
    // An empty name or one with a slash would lead to folders other than the user's own.
    if (!user.isEmpty() && !user.contains(u'/'))
        roots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    roots << QStringLiteral("/media") << QStringLiteral("/mnt");
    return roots;
}

QString loginName()
{
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty())
        return user;
    const passwd *account = ::getpwuid(::getuid());
    return account && account->pw_name ? QString::fromLocal8Bit(account->pw_name) : QString();
}

QStringList findAddOnCds(const QStringList &roots, const QString &langExt)
{
    const cd::CdTreePtr disk = cd::diskTree();
    QStringList found;
    for (const QString &root : roots) {
        QStringList names = subFolders(*disk, root);
        names.sort();
        for (const QString &name : names) {
            QString folder;
            try {
                folder = disk->resolveFolder(cd::joinPath(root, name));
            } catch (const Error &) {
                continue; // not enterable: no CD to offer
            }
            // The resolved path is compared, so a CD reached a second time through a link is
            // neither tested again nor offered twice.
            if (!found.contains(folder) && isAddOnCd(*disk, folder, langExt))
                found << folder;
        }
    }
    return found;
}

} // namespace jk::menu

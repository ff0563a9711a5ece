/*
 * Points three XDG variables of this process at folders, named in lower case, inside one temporary
 * tree.
 */
#include "private_user_folders.h"

#include <QFile>

namespace jk::test {

PrivateUserFolders::PrivateUserFolders()
{
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QFile::encodeName(tree_.mkdir(QString::fromLatin1(variable).toLower())));
}

} // namespace jk::test

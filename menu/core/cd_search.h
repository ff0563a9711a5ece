#pragma once
// Finding an add-on CD for a program started without one: a CD is known by
// its layout, and mounted media are looked through for it.

#include "menu/cd/cd_tree.h"

#include <QString>
#include <QStringList>

namespace jk::menu {

// The words of an add-on CD's category folders: the word of the level
// folders, then those of the installer's ZIP destinations.
QStringList cdCategoryWords();

// Whether `folder` of `tree` is laid out as an add-on CD: it holds the
// general description "JEDI" + `langExt` (in any letter case), or folders of
// at least two of the categories (a folder counts for each word its name
// holds, in any letter case).
bool isAddOnCd(const cd::CdTree &tree, const QString &folder, const QString &langExt);

// Where removable media are mounted: the user's folders below /media and
// /run/media (when the user is known), then /media and /mnt.
QStringList mediaRoots(const QString &user);
// The name of the user running the program: $USER, else the account's.
QString loginName();

// The add-on CDs among the folders directly below each root (hidden ones
// left out), each once as the system resolves it, in the roots' order and
// in name order below each. Roots that are missing or unreadable add none.
QStringList findAddOnCds(const QStringList &roots, const QString &langExt);

} // namespace jk::menu

#pragma once
// The Wine prefix the game usually lives in on Linux, and how its Windows
// paths ("C:\Games\Jedi Knight\") reach native folders: each drive letter is
// a link in the prefix's dosdevices folder ("dosdevices/c:" -> "../drive_c").

#include <QString>

namespace jk::wine {

// $WINEPREFIX, else ~/.wine. The folder need not exist.
QString prefixPath();

// "X:" alone or followed by a backslash or slash.
bool isWindowsPath(const QString &path);

// The native path of a Windows path through `prefix`'s drive links: the
// drive's link target followed by the rest, each existing component in its
// real letter case (Windows names ignore case). A trailing delimiter stays.
// Empty when the path has no drive letter or the drive is not linked.
QString nativePath(const QString &windowsPath, const QString &prefix = prefixPath());

} // namespace jk::wine

#pragma once
/* The machine hive of a Wine prefix ($WINEPREFIX/system.reg), read only.
   HKEY_LOCAL_MACHINE falls back to it for keys our own hive lacks, so a game
   installed under Wine is found without copying its entry. Wine's format:

     WINE REGISTRY Version 2
     ;; All keys relative to \\Machine
     #arch=win32

     [Software\\LucasArts Entertainment Company\\JediKnight\\v1.0] 1602012345
     #time=1d6a0b1c2d3e4f5
     "Install Path"="C:\\Games\\Jedi Knight\\"
     "Size"=dword:0000000a
     "Blob"=hex:01,02,\
       03

   Key and value names and strings escape backslashes and quotes with a
   backslash and other characters as \n, \t, octal \ooo or hexadecimal \xhhhh.
   Lines we do not understand are passed over: the file is Wine's, not ours. */

#include "reg_hive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace jk::wine {

// The keys of a system.reg text, relative to the machine root ("Software\...").
RegHive parseSystemReg(const QByteArray &text);

// The string with Wine's escapes undone; `end` receives the position just
// after the closing `close` character, or -1 when there is none.
QString unescape(const QString &text, qsizetype from, QChar close, qsizetype *end);

// Adds to `hive` the key at `segments` from the prefix's machine hive (its
// values, or just its existence when only deeper keys exist). Keys under
// "Software" are also looked up below "Software\Wow6432Node", where 32-bit
// programs in a 64-bit prefix keep them. Answers whether anything was added;
// a missing prefix or system.reg adds nothing.
bool addMachineKey(RegHive &hive, const QStringList &segments, const QString &prefix);

} // namespace jk::wine

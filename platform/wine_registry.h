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
#include <memory>
#include <optional>

namespace jk::wine {

// The keys of a system.reg text, relative to the machine root ("Software\...").
RegHive parseSystemReg(const QByteArray &text);

// The string with Wine's escapes undone; `end` receives the position just
// after the closing `close` character, or -1 when there is none.
QString unescape(QStringView text, qsizetype from, QChar close, qsizetype *end);

// The prefix's machine hive, parsed once per change of its system.reg; null
// when the prefix or its system.reg is missing. A system.reg that cannot be
// read or is not a regular file raises jk::Error.
std::shared_ptr<const RegHive> machineHive(const QString &prefix);

// Where `machine` holds the key at `segments`: there, or for keys under
// "Software" below "Software\Wow6432Node", where 32-bit programs in a 64-bit
// prefix keep them. nullopt when neither exists.
std::optional<QStringList> machineKeyPath(const RegHive &machine, const QStringList &segments);

} // namespace jk::wine

#pragma once
/* The ".reg" export text for one hive:

     Windows Registry Editor Version 5.00

     [HKEY_CURRENT_USER\Software\Orbisk\Tavrin]
     @="default"
     "Name"="text with \\ and \""
     "Count"=dword:0000000a
     "Bytes"=hex:01,00,\
       ff

   Besides strings, dwords and hex: binaries, values of the other types
   (hex(2): expandable strings, hex(7): lists, ...) are kept as
   RegDataType::Unknown with their type code and bytes, and written back
   unchanged: a file touched by another tool must not lose them. Comment
   lines (";") are accepted and dropped. Deletion entries ("[-key]",
   "name"=-) belong to import scripts, not to a stored hive, and count as
   damage. */

#include "reg_hive.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace jk {

// Reads the text of a hive whose root is called rootName (HKEY_CURRENT_USER).
// A line that is none of the forms above raises jk::Error
// "Damaged registry file <fileName>, line <n>: <what>". Empty input is an
// empty hive. UTF-8 (with or without a byte-order mark) and UTF-16LE with a
// byte-order mark are read; text that is neither is damage.
RegHive parseRegText(const QByteArray &text, const QString &rootName, const QString &fileName);

// Writes the hive as UTF-8 text that parseRegText reads back to an equal hive.
QByteArray formatRegText(const RegHive &hive, const QString &rootName);

// The same text handed to `write` in pieces of some ten kilobytes, so a large
// hive needs no second copy in memory. Stops and answers false as soon as
// `write` does.
bool writeRegText(const RegHive &hive, const QString &rootName, const std::function<bool(QByteArrayView)> &write);

} // namespace jk

#pragma once
// Names kept in our own text files (patch sets, the switch journal) and set
// names made into file names, losing nothing: '%', control characters, bytes
// of a file name that are not UTF-8 and any characters the caller adds
// become "%XX", so every name is one line of UTF-8 and comes back as it was.

#include <QString>
#include <QStringView>

namespace jk::patch {

QString escapeName(const QString &name, QStringView alsoEscaped = {});
// The name again; a "%" not followed by two hex digits stays as it is.
QString unescapeName(QStringView text);
// Whether the name holds a control character (a line break, a tab...).
bool hasControlCharacter(QStringView name);

} // namespace jk::patch

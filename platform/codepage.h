#pragma once
// The game and its archives speak Windows-1252; the CD's description files
// are DOS text in CP850. Rules stated in ASCII stay byte-wise (ascii_case.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace jk {

QString fromWindows1252(QByteArrayView bytes);
// The one UTF-16 unit a Windows-1252 byte stands for.
char16_t windows1252Unit(unsigned char byte);
QByteArray toWindows1252(const QString &text);
QString fromCp850(QByteArrayView bytes);
// UTF-8 as it stands, for a piece cut out of a longer text: a leading U+FEFF
// is a character there, which QString::fromUtf8 would drop as a byte-order mark.
QString fromUtf8Piece(QByteArrayView bytes);

} // namespace jk

/*
 * Makes copies of byte arrays and strings in which only the case of ASCII letters differs, by the
 * header's per-letter rules.
 */
#include "platform/ascii_case.h"

namespace jk {

QByteArray asciiUpper(QByteArrayView bytes)
{
    QByteArray out(bytes.data(), bytes.size());
    for (char &c : out)
        c = asciiUpperByte(c);
    return out;
}

QByteArray asciiLower(QByteArrayView bytes)
{
    // Needs no filling: asciiLowerBytes writes every one of these bytes.
    QByteArray out(bytes.size(), Qt::Uninitialized);
    asciiLowerBytes(bytes.data(), out.data(), bytes.size());
    return out;
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(asciiUpperUnit(c.unicode()));
    return out;
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(asciiLowerUnit(c.unicode()));
    return out;
}

} // namespace jk

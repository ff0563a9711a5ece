#include "patchmgr/core/escaped_names.h"

namespace jk::patch {

namespace {

// The file layer spells a byte that is not UTF-8 as U+DC80..U+DCFF.
constexpr char16_t RawByteBase = 0xDC00;

bool isRawByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString escapeName(const QString &name, QStringView alsoEscaped)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'%' || isControl(u) || isRawByte(u) || alsoEscaped.contains(c)) {
            static const char digits[] = "0123456789ABCDEF";
            const int byte = isRawByte(u) ? u - RawByteBase : u;
            text += u'%';
            text += QLatin1Char(digits[byte >> 4]);
            text += QLatin1Char(digits[byte & 15]);
        } else {
            text += c;
        }
    }
    return text;
}

QString unescapeName(QStringView text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int high = text[i] == u'%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            name += text[i];
            continue;
        }
        const int byte = high * 16 + low;
        name += QChar(char16_t(byte >= 0x80 ? RawByteBase + byte : byte));
        i += 2;
    }
    return name;
}

bool hasControlCharacter(QStringView name)
{
    for (const QChar c : name)
        if (isControl(c.unicode()))
            return true;
    return false;
}

} // namespace jk::patch

#include "patchmgr/core/escaped_names.h"

#include "platform/file_sys.h"

namespace jk::patch {

namespace {

// The file layer spells a byte that is not UTF-8 as U+DC80..U+DCFF.
constexpr char16_t RawByteBase = 0xDC00;

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

// The byte of "%XX" at `at`, -1 when there is none.
int percentByte(QStringView text, qsizetype at)
{
    if (text[at] != u'%' || at + 2 >= text.size())
        return -1;
    const QStringView digits = text.sliced(at + 1, 2);
    const auto isHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
    bool ok = false;
    const int byte = digits.toInt(&ok, 16);
    return ok && isHex(digits[0]) && isHex(digits[1]) ? byte : -1;
}

} // namespace

QString escapeName(const QString &name, QStringView alsoEscaped)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const char16_t u = c.unicode();
        // A unit of a character beyond 16 bits is text, though its second
        // half may look like a byte standing alone.
        const int rawByte = files::sys::escapedByte(name, i);
        if (u == u'%' || isControl(u) || rawByte >= 0 || alsoEscaped.contains(c)) {
            static const char digits[] = "0123456789ABCDEF";
            const int byte = rawByte >= 0 ? rawByte : u;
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
        const int byte = percentByte(text, i);
        if (byte < 0) {
            name += text[i];
            continue;
        }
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

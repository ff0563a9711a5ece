/*
 * Converts between Qt strings and bytes in Windows-1252, CP850 and UTF-8, and changes the case of
 * ASCII letters alone. Windows-1252 decoding uses one shared table built on first use; the other
 * conversions create a Qt converter per call.
 */
#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace jk {

namespace {

// Windows-1252 maps every byte to one UTF-16 unit (the few unassigned bytes
// to themselves), so a table decodes without opening a decoder each time:
// archives hold thousands of names.
const std::array<char16_t, 256> &windows1252Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        char bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        QStringDecoder decoder("windows-1252");
        const QString decoded = decoder(QByteArrayView(bytes, 256));
        // If the decoder does not yield exactly 256 units, each byte maps to its own number, so
        // the table is never read past the decoded text.
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = decoded.size() == 256 ? decoded[i].unicode() : char16_t(i);
        return t;
    }();
    return table;
}

} // namespace

char16_t windows1252Unit(unsigned char byte)
{
    return windows1252Table()[byte];
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const std::array<char16_t, 256> &table = windows1252Table();
    // Where char is signed, byte 0xE9 would be -23 and index before the table; the cast makes it
    // 233.
    for (const char c : bytes)
        *out++ = table[static_cast<unsigned char>(c)];
    return text;
}

QByteArray toWindows1252(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    return encoder(text);
}

QString fromCp850(QByteArrayView bytes)
{
    QStringDecoder decoder("IBM850");
    return decoder(bytes);
}

QString fromUtf8Piece(QByteArrayView bytes)
{
    // Stateless treats a sequence cut off at the end as an error instead of holding it back for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QByteArray asciiUpper(QByteArrayView bytes)
{
    QByteArray out(bytes.data(), bytes.size());
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

QByteArray asciiLower(QByteArrayView bytes)
{
    QByteArray out(bytes.data(), bytes.size());
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

QString asciiLower(const QString &text)
{
    // The copy shares its data with the argument until the loop's non-const access detaches it, so
    // the caller's text stays unchanged.
    QString out = text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    return out;
}

} // namespace jk

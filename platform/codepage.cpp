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

} // namespace jk

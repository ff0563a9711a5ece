#pragma once
// Letter case by the rules the game's tools state in ASCII: only a..z and
// A..Z change, every other byte or UTF-16 unit stays as it is. The one place
// for it, fast enough for the registry's and the archives' inner loops.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstring>

namespace jk {

constexpr char asciiLowerByte(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

constexpr char asciiUpperByte(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

constexpr char16_t asciiLowerUnit(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

constexpr char16_t asciiUpperUnit(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

namespace ascii_detail {

constexpr quint64 Ones = 0x0101010101010101ull;

// 0x20 in each byte of `w` that is a letter A..Z; every byte must lie below 0x80.
constexpr quint64 upperLetterBits(quint64 w)
{
    const quint64 fromA = w + (0x80 - 'A') * Ones; // top bit set from 'A' on
    const quint64 pastZ = w + (0x7f - 'Z') * Ones; // top bit set after 'Z'
    return (fromA & ~pastZ & (0x80 * Ones)) >> 2;  // the top bit moved to 0x20
}

} // namespace ascii_detail

// The ASCII letters of eight bytes lowered at once; bytes from 0x80 on stay.
constexpr quint64 asciiLowerWord(quint64 w)
{
    // Without the top bits no sum carries into the next byte; a byte that
    // had its top bit set is no letter.
    const quint64 low = w & (0x7f * ascii_detail::Ones);
    return w | (ascii_detail::upperLetterBits(low) & ~(w >> 2));
}

// The same for eight bytes all below 0x80, in two steps fewer.
constexpr quint64 asciiLowerAsciiWord(quint64 w)
{
    return w | ascii_detail::upperLetterBits(w);
}

// Lowers the ASCII letters of `n` bytes into `out` (which may be `in`), eight
// at a time; answers whether any byte lies beyond ASCII.
inline bool asciiLowerBytes(const char *in, char *out, qsizetype n)
{
    constexpr quint64 High = 0x8080808080808080ull;
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, in + i, 8);
        seen |= w;
        w = asciiLowerWord(w);
        std::memcpy(out + i, &w, 8);
    }
    for (; i < n; ++i) {
        seen |= quint8(in[i]);
        out[i] = asciiLowerByte(in[i]);
    }
    return (seen & High) != 0;
}

// Whether the two are the same without regard to the case of ASCII letters.
inline bool asciiEqualNoCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && asciiLowerByte(a[i]) != asciiLowerByte(b[i]))
            return false;
    }
    return true;
}

inline bool asciiStartsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && asciiEqualNoCase(text.first(prefix.size()), prefix);
}

QByteArray asciiUpper(QByteArrayView bytes);
QByteArray asciiLower(QByteArrayView bytes);
QString asciiUpper(const QString &text);
QString asciiLower(const QString &text);

} // namespace jk

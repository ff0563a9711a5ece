#include "patchmgr/core/entry_names.h"

#include "platform/ascii_case.h"
#include "platform/codepage.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace jk::patch {

namespace {

// Letters compare as Qt compares text without regard to case: one UTF-16
// unit at a time, each folded on its own.
char16_t foldedUnit(unsigned char byte)
{
    if (byte < 0x80)
        return asciiLowerUnit(byte);
    return QChar::toCaseFolded(windows1252Unit(byte));
}

constexpr quint64 HighBits = 0x8080808080808080ull;

// One byte standing for each class of bytes that sameEntryName finds equal,
// so that names fold byte for byte. A class with an ASCII member stands as
// asciiLowerWord leaves that member, so both ways of folding agree.
const std::array<unsigned char, 256> &canonicalBytes()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> canonical{};
        for (int b = 0; b < 256; ++b) {
            int pick = -1;
            for (int c = 0; c < 256; ++c) {
                if (foldedUnit(uchar(c)) != foldedUnit(uchar(b)))
                    continue;
                if (c < 0x80) {
                    pick = int(asciiLowerWord(quint64(c)) & 0xff);
                    break;
                }
                pick = c; // the highest member of a class without ASCII
            }
            canonical[size_t(b)] = uchar(pick);
        }
        return canonical;
    }();
    return table;
}

quint64 foldWord(quint64 w, const std::array<unsigned char, 256> &canonical)
{
    if (!(w & HighBits))
        return asciiLowerAsciiWord(w);
    quint64 folded = 0;
    for (int shift = 0; shift < 64; shift += 8)
        folded |= quint64(canonical[(w >> shift) & 0xff]) << shift;
    return folded;
}

quint64 mixWord(quint64 h, quint64 w)
{
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
}

quint32 finish(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return quint32(h ^ (h >> 32));
}

// Folded words of the name, the bytes past its end taken as zero. `readable`
// bytes from `name` may be read, which lets the last word load whole.
quint32 hashName(const char *name, qsizetype length, qsizetype readable,
                 const std::array<unsigned char, 256> &canonical)
{
    quint64 h = 0x9e3779b97f4a7c15ull ^ quint64(length);
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8)
        h = mixWord(h, foldWord(qFromLittleEndian<quint64>(name + i), canonical));
    if (i < length) {
        const qsizetype rest = length - i;
        quint64 w = 0;
        if (i + 8 <= readable) {
            w = qFromLittleEndian<quint64>(name + i) & ((quint64(1) << (8 * rest)) - 1);
        } else {
            uchar tail[8] = {};
            std::memcpy(tail, name + i, size_t(rest));
            w = qFromLittleEndian<quint64>(tail);
        }
        h = mixWord(h, foldWord(w, canonical));
    }
    return finish(h);
}

} // namespace

EntryNames::EntryNames(const QStringList &names)
{
    for (const QString &name : names)
        append(name);
}

QString EntryNames::at(qsizetype i) const
{
    return fromWindows1252(bytesAt(i));
}

void EntryNames::clear()
{
    text_.clear();
    ends_.clear();
    hashes_.clear();
}

void EntryNames::append(const QString &name)
{
    const QByteArray bytes = toWindows1252(name);
    text_.append(bytes);
    ends_.append(quint32(text_.size()));
    hashes_.append(foldedEntryHash(bytes));
}

void EntryNames::appendIndexNames(const char *first, qsizetype count, qsizetype stride, qsizetype maxSize)
{
    constexpr qsizetype chunk = 16;
    const qsizetype oldCount = ends_.size();
    const qsizetype start = text_.size();
    ends_.resize(oldCount + count);
    hashes_.resize(oldCount + count);
    quint32 *ends = ends_.data() + oldCount;
    quint32 *hashes = hashes_.data() + oldCount;
    const auto &canonical = canonicalBytes();
    qsizetype total = start;
    for (qsizetype i = 0; i < count; ++i) {
        const char *name = first + i * stride;
        const qsizetype length = qsizetype(strnlen(name, size_t(maxSize)));
        hashes[i] = hashName(name, length, maxSize, canonical);
        total += length;
        ends[i] = quint32(total);
    }
    // Names are copied in whole chunks, which may write past a name's end
    // into room the next name (or the slack below) takes over.
    text_.resize(total + chunk);
    char *out = text_.data() + start;
    qsizetype from = start;
    for (qsizetype i = 0; i < count; ++i) {
        const char *name = first + i * stride;
        const qsizetype length = qsizetype(ends[i]) - from;
        from = ends[i];
        qsizetype k = 0;
        for (; k < length && k + chunk <= maxSize; k += chunk)
            std::memcpy(out + k, name + k, chunk);
        if (k < length)
            std::memcpy(out + k, name + k, size_t(length - k));
        out += length;
    }
    text_.truncate(total);
}

void EntryNames::removeAt(qsizetype i)
{
    const qsizetype start = i == 0 ? 0 : ends_[i - 1];
    const qsizetype length = ends_[i] - start;
    text_.remove(start, length);
    ends_.removeAt(i);
    hashes_.removeAt(i);
    for (qsizetype k = i; k < ends_.size(); ++k)
        ends_[k] -= quint32(length);
}

QStringList EntryNames::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(at(i));
    return names;
}

bool sameEntryName(QByteArrayView a, QByteArrayView b)
{
    // Every byte is one unit, so names of different lengths never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && foldedUnit(x) != foldedUnit(y))
            return false;
    }
    return true;
}

quint32 foldedEntryHash(QByteArrayView name)
{
    return hashName(name.data(), name.size(), name.size(), canonicalBytes());
}

} // namespace jk::patch

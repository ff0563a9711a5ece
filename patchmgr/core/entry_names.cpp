#include "patchmgr/core/entry_names.h"

#include "platform/codepage.h"

#include <cstring>

namespace jk::patch {

namespace {

// Letters compare as Qt compares text without regard to case: one UTF-16
// unit at a time, each folded on its own.
char16_t foldedUnit(unsigned char byte)
{
    if (byte < 0x80)
        return byte >= 'A' && byte <= 'Z' ? char16_t(byte + 32) : char16_t(byte);
    return QChar::toCaseFolded(windows1252Unit(byte));
}

} // namespace

EntryNames::EntryNames(const QStringList &names)
{
    for (const QString &name : names)
        append(name);
}

QString EntryNames::at(qsizetype i) const { return fromWindows1252(bytesAt(i)); }

void EntryNames::clear()
{
    text_.clear();
    ends_.clear();
}

void EntryNames::append(const QString &name)
{
    text_.append(toWindows1252(name));
    ends_.append(quint32(text_.size()));
}

void EntryNames::appendIndexNames(const char *first, qsizetype count, qsizetype stride, qsizetype maxSize)
{
    constexpr qsizetype chunk = 16;
    const qsizetype oldCount = ends_.size();
    const qsizetype start = text_.size();
    ends_.resize(oldCount + count);
    quint32 *ends = ends_.data() + oldCount;
    qsizetype total = start;
    for (qsizetype i = 0; i < count; ++i) {
        total += qsizetype(strnlen(first + i * stride, size_t(maxSize)));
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

quint64 foldedEntryHash(QByteArrayView name)
{
    quint64 hash = 1469598103934665603ull;
    for (const char c : name) {
        hash ^= foldedUnit(static_cast<unsigned char>(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace jk::patch

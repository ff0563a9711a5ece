#include "menu/catalogue/name_keys.h"

#include "menu/catalogue/quick_sort.h"
#include "platform/ascii_case.h"

#include <cstring>

namespace jk {

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Appends the ASCII text lowered; false (and nothing kept) when a code unit
// lies outside ASCII: only within it does folding come down to lowering A-Z.
bool appendAsciiLowered(const QString &text, QByteArray &out)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *next = out.data() + start;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            out.truncate(start);
            return false;
        }
        *next++ = char(asciiLowerUnit(unit));
    }
    return true;
}

// The first bytes as numbers that order as the bytes do. Padding with zero
// keeps the order exact wherever the heads differ, as no byte is below zero.
void fillHead(const char *bytes, qsizetype length, quint64 (&head)[2])
{
    head[0] = head[1] = 0;
    for (qsizetype i = 0; i < qsizetype(sizeof head) && i < length; ++i)
        head[i / 8] |= quint64(quint8(bytes[i])) << (56 - 8 * (i % 8));
}

} // namespace

NameKeys::NameKeys(std::vector<QString> texts, const QLocale &locale)
    : texts_(std::move(texts)), collator_(locale), plain_(locale.language() == QLocale::C)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    entries_.reserve(texts_.size());
    if (!plain_)
        collated_.reserve(texts_.size());
    for (const QString &text : texts_) {
        Entry entry{{0, 0}, lowered_.size(), 0, int(entries_.size()), false};
        if (plain_) {
            entry.ascii = appendAsciiLowered(text, lowered_);
            entry.length = lowered_.size() - entry.offset;
        } else {
            collated_.push_back(collator_.sortKey(text));
        }
        entries_.push_back(entry);
    }
    // The heads point into the finished buffer, which no longer moves.
    for (Entry &entry : entries_)
        fillHead(lowered_.constData() + entry.offset, entry.length, entry.head);
}

int NameKeys::compare(int a, int b) const
{
    return compareEntries(entries_[size_t(a)], entries_[size_t(b)]);
}

std::vector<int> NameKeys::sorted(bool ascending) const
{
    // The entries themselves are sorted, not positions into them: the
    // partitioning then walks memory in order.
    std::vector<Entry> entries = entries_;
    const int direction = ascending ? 1 : -1;
    quickSort(entries, 0, size() - 1, [&](const Entry &a, const Entry &b) { return direction * compareEntries(a, b); });
    std::vector<int> positions;
    positions.reserve(entries.size());
    for (const Entry &entry : entries)
        positions.push_back(entry.position);
    return positions;
}

int NameKeys::compareEntries(const Entry &a, const Entry &b) const
{
    if (plain_) {
        if (!a.ascii || !b.ascii)
            return compareTexts(a.position, b.position);
        for (int i = 0; i < 2; ++i) {
            if (a.head[i] != b.head[i])
                return a.head[i] < b.head[i] ? -1 : 1;
        }
        const qsizetype common = qMin(a.length, b.length);
        if (common > 16) {
            const char *bytes = lowered_.constData();
            if (const int result = std::memcmp(bytes + a.offset + 16, bytes + b.offset + 16, size_t(common - 16)))
                return sign(result);
        }
        return (a.length > b.length) - (a.length < b.length);
    }
    // The collator puts an empty text before all others, even before texts
    // that collate as nothing; sort keys would call those equal.
    if (texts_[size_t(a.position)].isEmpty() || texts_[size_t(b.position)].isEmpty())
        return compareTexts(a.position, b.position);
    return sign(collated_[size_t(a.position)].compare(collated_[size_t(b.position)]));
}

int NameKeys::compareTexts(int a, int b) const
{
    return sign(collator_.compare(texts_[size_t(a)], texts_[size_t(b)]));
}

} // namespace jk

#include "patchmgr/core/entry_names.h"

#include "platform/codepage.h"

#include <array>
#include <cstring>


namespace jk::patch {

EntryNames::EntryNames(const QStringList &names)
{
    for (const QString &name : names)
        append(name);
}

void EntryNames::clear()
{
    text_.clear();
    ends_.clear();
}

void EntryNames::reserve(qsizetype names, qsizetype characters)
{
    ends_.reserve(names);
    text_.reserve(characters);
}

void EntryNames::append(QStringView name)
{
    text_.append(name);
    ends_.append(text_.size());
}

namespace {

// Windows-1252 maps every byte to one UTF-16 unit (the few unassigned bytes
// to themselves), so a table widens names without a decoder per name.
const std::array<char16_t, 256> &windows1252Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        char bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        const QString decoded = fromWindows1252(QByteArrayView(bytes, 256));
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = decoded.size() == 256 ? decoded[i].unicode() : char16_t(i);
        return t;
    }();
    return table;
}

// Restrict tells the compiler the two buffers do not overlap, so it can
// widen many bytes at a time.
void widenLatin1(const unsigned char *__restrict from, qsizetype length, char16_t *__restrict to)
{
    for (qsizetype k = 0; k < length; ++k)
        to[k] = from[k];
}

} // namespace

void EntryNames::appendWindows1252(const char *first, qsizetype count, qsizetype stride, qsizetype maxSize)
{
    const qsizetype start = text_.size();
    qsizetype total = 0;
    ends_.reserve(ends_.size() + count);
    for (qsizetype i = 0; i < count; ++i) {
        total += qsizetype(strnlen(first + i * stride, size_t(maxSize)));
        ends_.append(start + total);
    }
    text_.resize(start + total);
    char16_t *out = reinterpret_cast<char16_t *>(text_.data()) + start;
    const std::array<char16_t, 256> &table = windows1252Table();
    qsizetype from = start;
    for (qsizetype i = 0; i < count; ++i) {
        const auto *name = reinterpret_cast<const unsigned char *>(first + i * stride);
        const qsizetype end = ends_[ends_.size() - count + i];
        const qsizetype length = end - from;
        // Latin-1 agrees with Windows-1252 outside 0x80..0x9f: widen plainly,
        // and go through the table only for a name with high bytes.
        widenLatin1(name, length, out);
        unsigned char high = 0;
        for (qsizetype k = 0; k < length; ++k)
            high |= name[k];
        if (high & 0x80)
            for (qsizetype k = 0; k < length; ++k)
                out[k] = table[name[k]];
        out += length;
        from = end;
    }
}

void EntryNames::removeAt(qsizetype i)
{
    const qsizetype start = i == 0 ? 0 : ends_[i - 1];
    const qsizetype length = ends_[i] - start;
    text_.remove(start, length);
    ends_.removeAt(i);
    for (qsizetype k = i; k < ends_.size(); ++k)
        ends_[k] -= length;
}

QStringList EntryNames::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (QStringView name : *this)
        names.append(name.toString());
    return names;
}

bool EntryNames::operator==(const QStringList &other) const
{
    if (other.size() != size())
        return false;
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) != other[i])
            return false;
    return true;
}

} // namespace jk::patch

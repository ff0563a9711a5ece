#include "patchmgr/core/entry_names.h"

#include "platform/codepage.h"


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

void EntryNames::appendWindows1252(const char *bytes, qsizetype maxSize)
{
    const qsizetype start = text_.size();
    text_.resize(start + maxSize);
    char16_t *out = reinterpret_cast<char16_t *>(text_.data()) + start;
    qsizetype size = 0;
    unsigned char high = 0;
    for (; size < maxSize; ++size) {
        const auto c = static_cast<unsigned char>(bytes[size]);
        if (c == 0)
            break;
        high |= c;
        out[size] = c; // below 0x80 Windows-1252 and Latin-1 agree
    }
    text_.truncate(start + size);
    if (high & 0x80) {
        text_.truncate(start);
        text_.append(fromWindows1252(QByteArrayView(bytes, size)));
    }
    ends_.append(text_.size());
}

void EntryNames::removeLast()
{
    ends_.removeLast();
    text_.truncate(ends_.isEmpty() ? 0 : ends_.last());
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

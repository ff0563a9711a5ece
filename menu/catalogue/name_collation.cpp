#include "menu/catalogue/name_collation.h"

#include <cstring>

namespace jk {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// The ASCII text lowered, or nothing when a code unit lies outside ASCII:
// only then does folding each unit come down to lowering A to Z.
std::optional<QByteArray> asciiLowered(const QString &text)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return std::nullopt;
        *out++ = char(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
    }
    return result;
}

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = qMin(a.size(), b.size());
    if (const int result = common ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0)
        return sign(result);
    return (a.size() > b.size()) - (a.size() < b.size());
}

} // namespace

NameCollation::NameCollation(const QLocale &locale)
    : collator_(locale), plain_(locale.language() == QLocale::C)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

NameCollation::Key NameCollation::key(const QString &text) const
{
    Key key;
    key.text_ = text;
    if (plain_) {
        if (std::optional<QByteArray> lowered = asciiLowered(text)) {
            key.lowered_ = std::move(*lowered);
            key.ascii_ = true;
        }
    } else {
        key.collated_ = collator_.sortKey(text);
    }
    return key;
}

int NameCollation::compare(const Key &a, const Key &b) const
{
    if (plain_) {
        if (a.ascii_ && b.ascii_)
            return compareBytes(a.lowered_, b.lowered_);
        return compareTexts(a.text_, b.text_);
    }
    // The collator puts an empty text before all others, even before texts
    // that collate as nothing; sort keys would call those equal.
    if (a.text_.isEmpty() || b.text_.isEmpty())
        return compareTexts(a.text_, b.text_);
    return sign(a.collated_->compare(*b.collated_));
}

int NameCollation::compareTexts(const QString &a, const QString &b) const
{
    return sign(collator_.compare(a, b));
}

} // namespace jk

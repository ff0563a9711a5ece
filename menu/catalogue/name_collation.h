#pragma once
// The listing's case-insensitive, locale-aware text order, made cheap for
// sorting many names: each text gets its key once, and comparing two keys
// answers exactly what QCollator::compare answers for the two texts.
//
// In a real locale the key is the collator's own sort key. In the C locale
// the collator compares case-folded code units, but its sort key would not
// fold case, so there the key is the ASCII-lowered text, and any pair with a
// non-ASCII text is handed to the collator itself.

#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <QString>

#include <optional>

namespace jk {

class NameCollation {
public:
    class Key {
        friend class NameCollation;
        QString text_;
        QByteArray lowered_;                 // C locale, ASCII texts only
        bool ascii_ = false;
        std::optional<QCollatorSortKey> collated_; // real locales
    };

    explicit NameCollation(const QLocale &locale = QLocale());

    Key key(const QString &text) const;
    // -1, 0 or 1, as the sign of QCollator::compare on the keys' texts.
    int compare(const Key &a, const Key &b) const;
    // The collator itself, for checking the keys against it.
    int compareTexts(const QString &a, const QString &b) const;

private:
    QCollator collator_;
    bool plain_; // the C locale: code-unit order after case folding
};

} // namespace jk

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

#include <vector>

namespace jk {

class NameKeys {
public:
    NameKeys(std::vector<QString> texts, const QLocale &locale = QLocale());

    int size() const { return int(texts_.size()); }
    // -1, 0 or 1, as the sign of QCollator::compare on texts a and b.
    int compare(int a, int b) const;
    // The positions of the texts in the order the listing's quicksort gives
    // them with compare() (descending: the opposite sign), ties included.
    std::vector<int> sorted(bool ascending) const;

private:
    struct Entry {
        quint64 head[2];  // C locale: the first 16 lowered bytes, big-endian, zero-padded
        qsizetype offset; // of the lowered bytes in lowered_
        qsizetype length;
        int position;
        bool ascii; // lowered bytes exist; otherwise the collator decides
    };

    int compareEntries(const Entry &a, const Entry &b) const;
    int compareTexts(int a, int b) const;

    std::vector<QString> texts_;
    QCollator collator_;
    bool plain_; // the C locale: code-unit order after case folding
    QByteArray lowered_;
    std::vector<Entry> entries_;
    std::vector<QCollatorSortKey> collated_; // real locales, by position
};

} // namespace jk

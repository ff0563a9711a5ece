#include "menu/catalogue/mask_search.h"

#include "menu/catalogue/quick_sort.h"

#include <QCollator>
#include <QLocale>

namespace jk {

namespace {

QCollator listCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Only codes up to the space count as blanks, as the masks are typed text.
QString trimControls(QStringView part)
{
    qsizetype begin = 0;
    qsizetype end = part.size();
    while (begin < end && part[begin].unicode() <= 32)
        ++begin;
    while (end > begin && part[end - 1].unicode() <= 32)
        --end;
    return part.sliced(begin, end - begin).toString();
}

QString widened(const QString &mask)
{
    const bool hasDot = mask.contains(u'.');
    const bool hasWildcard = mask.contains(u'*') || mask.contains(u'?');
    if (!hasDot && !hasWildcard)
        return u'*' + mask + u'*';
    if (!hasDot && !mask.endsWith(u'*'))
        return mask + u'*';
    return mask;
}

// Units a "?" or a star's step consumes: a surrogate pair is one character.
qsizetype charLength(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// Anchored wildcard match. A literal after a star is first tried at its
// earliest occurrence; when the rest of the mask then fails, the star takes
// one more character and the match resumes from there.
bool matchWildcards(QStringView name, QStringView mask)
{
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype afterStar = -1; // mask position just past the last star seen
    qsizetype starFrom = 0;   // name position that star's run ends at so far
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            afterStar = ++m;
            starFrom = n;
        } else if (m < mask.size() && mask[m] == u'?') {
            n += charLength(name, n);
            ++m;
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++n;
            ++m;
        } else if (afterStar >= 0) {
            starFrom += charLength(name, starFrom);
            n = starFrom;
            m = afterStar;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

void MaskList::setSorted(bool sorted)
{
    if (sorted && !sorted_ && entries_.size() > 1) {
        const QCollator collator = listCollator();
        quickSort(entries_, 0, int(entries_.size()) - 1,
                  [&](const QString &a, const QString &b) { return collator.compare(a, b); });
    }
    sorted_ = sorted;
}

void MaskList::add(const QString &mask)
{
    if (!sorted_) {
        entries_.append(mask);
        return;
    }
    // Binary search for the first entry not below the new one.
    const QCollator collator = listCollator();
    qsizetype low = 0;
    qsizetype high = entries_.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (collator.compare(entries_[middle], mask) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (ignoreDuplicates_ && low < entries_.size() && collator.compare(entries_[low], mask) == 0)
        return;
    entries_.insert(low, mask);
}

void BuildMaskList(const QString &Text, MaskList &List, bool Widen)
{
    List.clear();
    List.setSorted(false);
    if (Text.isEmpty()) {
        List.add(QStringLiteral("*"));
        return;
    }
    QString text = Text;
    text.replace(u',', u';');
    if (!text.endsWith(u';'))
        text += u';';
    qsizetype start = 0;
    for (qsizetype semi = text.indexOf(u';'); semi >= 0; semi = text.indexOf(u';', start)) {
        List.add(trimControls(QStringView(text).sliced(start, semi - start)).toLower());
        start = semi + 1;
    }
    if (Widen) {
        for (int i = 0; i < List.count(); ++i)
            List.replace(i, widened(List.at(i)));
    }
    List.setSorted(true);
    List.setIgnoreDuplicates(true);
}

bool MatchMask(QStringView Name, QStringView Mask, bool WholeName)
{
    if (Mask == u"*")
        return true;
    if (Mask == u"*.*" && Name.contains(u'.'))
        return true;
    if (!Mask.contains(u'*') && !Mask.contains(u'?')) {
        if (WholeName)
            return Name == Mask;
        return !Mask.isEmpty() && Name.contains(Mask);
    }
    return matchWildcards(Name, Mask);
}

bool MatchMaskList(const QString &Name, const MaskList *List, bool WholeName)
{
    const QString name = Name.toLower();
    if (name.isEmpty())
        return true;
    if (List == nullptr)
        return false;
    for (const QString &mask : List->entries()) {
        if (MatchMask(name, mask, WholeName))
            return true;
    }
    return false;
}

} // namespace jk

#pragma once
// File masks: a text such as "*.ZIP" or "a*.gob, readme" becomes a list of
// lower-case wildcard masks ("*" any run, "?" one character), and names are
// tested against one mask or the whole list.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace jk {

// A string list that can keep itself sorted (case-insensitive, the user's
// locale order) and refuse later additions equal to an entry it holds.
class MaskList {
public:
    void clear() { entries_.clear(); }
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QString &at(int index) const { return entries_.at(index); }
    const QStringList &entries() const { return entries_; }

    bool sorted() const { return sorted_; }
    // Switching the sorted mode on sorts the entries held so far; entries
    // that are already duplicates stay.
    void setSorted(bool sorted);
    bool ignoreDuplicates() const { return ignoreDuplicates_; }
    void setIgnoreDuplicates(bool ignore) { ignoreDuplicates_ = ignore; }

    // Appends in unsorted mode; in sorted mode inserts at the entry's place,
    // or drops it when an equal entry exists and duplicates are ignored.
    void add(const QString &mask);
    // Rewrites an entry in place, without re-sorting.
    void replace(int index, const QString &mask) { entries_[index] = mask; }

private:
    QStringList entries_;
    bool sorted_ = false;
    bool ignoreDuplicates_ = false;
};

// Fills List from a mask text whose masks are separated by "," or ";". With
// Widen, masks without a dot are widened ("readme" -> "*readme*",
// "a?c" -> "a?c*") so that a bare word finds names holding it.
void BuildMaskList(const QString &Text, MaskList &List, bool Widen);

// Tests Name against one mask, case-sensitively. A mask without wildcards is
// a substring test, or an equality test with WholeName.
bool MatchMask(QStringView Name, QStringView Mask, bool WholeName);

// Lower-cases Name and tests it against the (lower-case) masks of List. An
// empty name always fits; any other name never fits an absent or empty list.
bool MatchMaskList(const QString &Name, const MaskList *List, bool WholeName);

} // namespace jk

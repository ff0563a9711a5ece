#include "patchmgr/core/conflict_index.h"

#include <algorithm>
#include <bit>

namespace jk::patch {

namespace {

// Hash of the case-folded name. ASCII names, nearly all of them, fold in
// place without building a folded copy.
quint64 foldedHash(QStringView name)
{
    quint64 hash = 1469598103934665603ull;
    const auto mix = [&hash](char16_t c) {
        hash ^= c;
        hash *= 1099511628211ull;
    };
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            hash = 1469598103934665603ull;
            for (const QChar f : name.toString().toCaseFolded())
                mix(f.unicode());
            return hash;
        }
        const char16_t u = c.unicode();
        mix(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return hash;
}

struct Slot {
    quint64 hash = 0;
    QStringView name;                // null: empty slot
    int firstHolder = -1;
    int moreHolders = -1;            // index into the holder lists, -1 when none
};

} // namespace

std::vector<std::vector<int>> findClashes(const std::vector<const EntryNames *> &entryLists)
{
    qsizetype total = 0;
    for (const EntryNames *list : entryLists)
        total += list->size();
    const size_t capacity = std::bit_ceil(size_t(total) * 2 + 2);
    const size_t mask = capacity - 1;
    std::vector<Slot> table(capacity);
    std::vector<std::vector<int>> holders;   // every holder of a name held more than once

    for (size_t patch = 0; patch < entryLists.size(); ++patch) {
        for (const QStringView name : *entryLists[patch]) {
            const quint64 hash = foldedHash(name);
            size_t at = size_t(hash) & mask;
            while (!table[at].name.isNull()
                   && (table[at].hash != hash || table[at].name.compare(name, Qt::CaseInsensitive) != 0))
                at = (at + 1) & mask;
            Slot &slot = table[at];
            if (slot.name.isNull()) {
                slot = {hash, name, int(patch), -1};
                continue;
            }
            if (slot.moreHolders < 0) {
                if (slot.firstHolder == int(patch))
                    continue;   // the same name twice in one patch
                slot.moreHolders = int(holders.size());
                holders.push_back({slot.firstHolder});
            }
            std::vector<int> &list = holders[size_t(slot.moreHolders)];
            if (list.back() != int(patch))
                list.push_back(int(patch));
        }
    }

    std::vector<std::vector<int>> result(entryLists.size());
    for (const std::vector<int> &list : holders)
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) {
                result[size_t(list[a])].push_back(list[b]);
                result[size_t(list[b])].push_back(list[a]);
            }
    for (std::vector<int> &list : result) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return result;
}

} // namespace jk::patch

#include "patchmgr/core/conflict_index.h"

#include <algorithm>
#include <bit>

namespace jk::patch {

namespace {

// Small slots keep a table for a million names in far fewer cache lines;
// the name itself is looked up only when the hashes' low halves agree.
struct Slot {
    quint32 hash = 0;                // low half of the name's hash
    int firstHolder = -1;            // -1: empty slot
    int entry = 0;                   // the name's position in the first holder's list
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
        const EntryNames &names = *entryLists[patch];
        for (qsizetype entry = 0; entry < names.size(); ++entry) {
            const QByteArrayView name = names.bytesAt(entry);
            const quint64 hash = foldedEntryHash(name);
            const auto sameAs = [&](const Slot &slot) {
                return slot.hash == quint32(hash)
                       && sameEntryName(entryLists[size_t(slot.firstHolder)]->bytesAt(slot.entry), name);
            };
            // The high half picks the slot, so the stored low half still tells names apart.
            size_t at = size_t(hash >> 32) & mask;
            while (table[at].firstHolder >= 0 && !sameAs(table[at]))
                at = (at + 1) & mask;
            Slot &slot = table[at];
            if (slot.firstHolder < 0) {
                slot = {quint32(hash), int(patch), int(entry), -1};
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

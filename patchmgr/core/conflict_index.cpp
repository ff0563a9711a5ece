#include "patchmgr/core/conflict_index.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <unordered_map>

namespace jk::patch {

namespace {

// A name by its number among all names of all lists, numbered list by list.
struct Item {
    quint32 hash;
    quint32 name;
};

// About this many names share a partition, so its filters stay in the
// first-level cache.
constexpr quint64 PartitionSize = 1024;
constexpr int MaxPartitionBits = 16;
// Bits of a partition's filters per name: about one name in sixteen meets
// another by chance and is looked at more closely.
constexpr int FilterBitsPerName = 16;

int partitionBits(quint64 total)
{
    int bits = 0;
    while (bits < MaxPartitionBits && (total >> bits) > PartitionSize)
        ++bits;
    return bits;
}

} // namespace

ConflictIndex::ConflictIndex(const std::vector<const EntryNames *> &entryLists)
{
    const int patchCount = int(entryLists.size());
    // Where each list's names start in the numbering of all names.
    std::vector<quint64> firstName(size_t(patchCount) + 1, 0);
    for (int p = 0; p < patchCount; ++p)
        firstName[size_t(p) + 1] = firstName[size_t(p)] + quint64(entryLists[size_t(p)]->size());
    const quint64 total = firstName.back();

    // Every name's hash, list by list, counted by partition (their top bits)
    // as they come; then one pass scatters them.
    const std::unique_ptr<quint32[]> hashes(new quint32[total]);
    const int bits = partitionBits(total);
    const auto partitionOf = [bits](quint32 hash) { return bits == 0 ? 0u : hash >> (32 - bits); };
    std::vector<quint64> start((size_t(1) << bits) + 1, 0);
    for (int p = 0; p < patchCount; ++p) {
        quint32 *listHashes = hashes.get() + firstName[size_t(p)];
        entryLists[size_t(p)]->hashAll(listHashes);
        for (qsizetype i = 0, n = entryLists[size_t(p)]->size(); i < n; ++i)
            ++start[partitionOf(listHashes[i]) + 1];
    }
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    const std::unique_ptr<Item[]> items(new Item[total]);
    {
        std::vector<quint64> next(start.begin(), start.end() - 1);
        for (quint32 name = 0; name < total; ++name)
            items[next[partitionOf(hashes[name])]++] = {hashes[name], name};
    }

    // Most names are held once. In each partition two bitmaps over the next
    // bits of the hashes find the names whose bits another name shares; only
    // those go through a small table, which pairs every later name of a
    // hash with the first. Partitions keep the order of the names, so the
    // first is the lowest.
    std::vector<std::pair<quint32, quint32>> repeats; // (first name, later name)
    std::vector<quint64> seen, shared;
    std::vector<Item> candidates;
    struct Slot {
        quint32 stamp;    // partition + 1; another value: empty
        quint32 position; // the candidate's position
    };
    std::vector<Slot> table;
    for (size_t b = 0; b + 1 < start.size(); ++b) {
        const Item *part = items.get() + start[b];
        const quint64 size = start[b + 1] - start[b];
        if (size < 2)
            continue;
        const int filterBits = std::clamp(int(std::bit_width(size * FilterBitsPerName)), 6, 32 - bits);
        const auto bitOf = [&](quint32 hash) {
            return quint32(quint64(hash) << bits >> (32 - filterBits)) & ((quint64(1) << filterBits) - 1);
        };
        seen.assign(size_t(1) << (filterBits - 6), 0);
        shared.assign(seen.size(), 0);
        for (quint64 k = 0; k < size; ++k) {
            const quint32 bit = bitOf(part[k].hash);
            const quint64 mask = quint64(1) << (bit & 63);
            shared[bit >> 6] |= seen[bit >> 6] & mask;
            seen[bit >> 6] |= mask;
        }
        // Each name is written, and kept only when its bit is shared: a
        // branch on that would be guessed wrong for nearly every candidate.
        // The room of the largest partition so far serves the next ones.
        if (candidates.size() < size)
            candidates.resize(size);
        quint32 kept = 0;
        for (quint64 k = 0; k < size; ++k) {
            const quint32 bit = bitOf(part[k].hash);
            candidates[kept] = part[k];
            kept += shared[bit >> 6] >> (bit & 63) & 1;
        }
        const size_t capacity = std::bit_ceil(size_t(kept) * 2);
        const size_t mask = capacity - 1;
        if (table.size() < capacity)
            table.resize(capacity, Slot{0, 0});
        const quint32 stamp = quint32(b + 1);
        for (quint32 k = 0; k < kept; ++k) {
            const quint32 hash = candidates[k].hash;
            size_t at = hash & mask;
            while (table[at].stamp == stamp && candidates[table[at].position].hash != hash)
                at = (at + 1) & mask;
            if (table[at].stamp != stamp)
                table[at] = {stamp, k};
            else
                repeats.emplace_back(candidates[table[at].position].name, candidates[k].name);
        }
    }
    std::sort(repeats.begin(), repeats.end());

    const auto memberOf = [&](quint32 name) {
        const auto after = std::upper_bound(firstName.begin(), firstName.end(), quint64(name));
        const int patch = int(after - firstName.begin()) - 1;
        return Member{patch, int(name - firstName[size_t(patch)])};
    };
    const auto bytesOf = [&](const Member &m) { return entryLists[size_t(m.patch)]->bytesAt(m.entry); };

    // Names of one hash, split by what they really are: hashes may collide.
    std::vector<Member> pending, group, rest;
    for (size_t r = 0; r < repeats.size();) {
        pending.assign(1, memberOf(repeats[r].first));
        for (const quint32 first = repeats[r].first; r < repeats.size() && repeats[r].first == first; ++r)
            pending.push_back(memberOf(repeats[r].second));
        while (!pending.empty()) {
            group.assign(1, pending.front());
            rest.clear();
            for (size_t k = 1; k < pending.size(); ++k)
                (sameEntryName(bytesOf(pending.front()), bytesOf(pending[k])) ? group : rest).push_back(pending[k]);
            addGroup(group);
            pending.swap(rest);
        }
    }

    // Each patch's holdings, by patch (counted), then by entry.
    holdingStart_.assign(size_t(patchCount) + 1, 0);
    for (const Member &m : members_)
        ++holdingStart_[size_t(m.patch) + 1];
    for (size_t p = 1; p < holdingStart_.size(); ++p)
        holdingStart_[p] += holdingStart_[p - 1];
    holdings_.resize(members_.size());
    {
        std::vector<int> next(holdingStart_.begin(), holdingStart_.end() - 1);
        for (size_t g = 0; g + 1 < groupStart_.size(); ++g)
            for (int k = groupStart_[g]; k < groupStart_[g + 1]; ++k) {
                const Member &m = members_[size_t(k)];
                holdings_[size_t(next[size_t(m.patch)]++)] = {m.entry, int(g)};
            }
    }
    for (int p = 0; p < patchCount; ++p)
        std::sort(holdings_.begin() + holdingStart_[size_t(p)], holdings_.begin() + holdingStart_[size_t(p) + 1],
                  [](const Holding &a, const Holding &b) { return a.entry < b.entry; });
    buildClashes(patchCount);
}

void ConflictIndex::addGroup(std::vector<Member> &members)
{
    // Numbered list by list, the members come sorted; a name twice in one
    // patch alone clashes with nothing.
    if (members.front().patch == members.back().patch)
        return;
    members_.insert(members_.end(), members.begin(), members.end());
    groupStart_.push_back(int(members_.size()));
}

void ConflictIndex::buildClashes(int patchCount)
{
    // Names often come with the same holders (copies or versions of one mod):
    // each distinct set of holders is walked once per patch, not once per name.
    const size_t groupCount = groupStart_.size() - 1;
    std::vector<int> classOf(groupCount);
    std::vector<int> holders, holderStart{0}; // each class's patches, ascending
    std::unordered_multimap<quint64, int> classesByKey;
    std::vector<int> distinct;
    for (size_t g = 0; g < groupCount; ++g) {
        distinct.clear();
        quint64 key = 0;
        for (int k = groupStart_[g]; k < groupStart_[g + 1]; ++k) {
            const int q = members_[size_t(k)].patch;
            if (distinct.empty() || distinct.back() != q) {
                distinct.push_back(q);
                key = (key ^ quint64(q)) * 0x9e3779b97f4a7c15ull;
            }
        }
        int found = -1;
        for (auto [at, end] = classesByKey.equal_range(key); at != end && found < 0; ++at) {
            const int c = at->second;
            if (std::equal(distinct.begin(), distinct.end(), holders.begin() + holderStart[size_t(c)],
                           holders.begin() + holderStart[size_t(c) + 1]))
                found = c;
        }
        if (found < 0) {
            found = int(holderStart.size()) - 1;
            holders.insert(holders.end(), distinct.begin(), distinct.end());
            holderStart.push_back(int(holders.size()));
            classesByKey.emplace(key, found);
        }
        classOf[g] = found;
    }

    // Each patch marks the patches it meets in a bitmap; they come out of
    // it ascending, unless they are few enough that sorting them is cheaper
    // than reading the whole bitmap. A patch is marked and noted without a
    // look whether it was met already: that branch goes either way and is
    // guessed wrong half the time, which cost more than the marking. The
    // patch itself holds every name it shares, so it is among them too.
    clashes_.assign(size_t(patchCount), {});
    std::vector<quint64> met((size_t(patchCount) + 63) / 64, 0);
    std::vector<int> classSeenBy(holderStart.size() - 1, -1);
    std::vector<int> others;
    for (int p = 0; p < patchCount; ++p) {
        others.clear();
        for (int h = holdingStart_[size_t(p)]; h < holdingStart_[size_t(p) + 1]; ++h) {
            const int c = classOf[size_t(holdings_[size_t(h)].group)];
            if (classSeenBy[size_t(c)] == p)
                continue;
            classSeenBy[size_t(c)] = p;
            for (int k = holderStart[size_t(c)]; k < holderStart[size_t(c) + 1]; ++k) {
                const int q = holders[size_t(k)];
                met[size_t(q) >> 6] |= quint64(1) << (q & 63);
                others.push_back(q);
            }
        }
        if (others.size() * 16 < met.size()) {
            std::sort(others.begin(), others.end());
            others.erase(std::unique(others.begin(), others.end()), others.end());
            for (const int q : others)
                met[size_t(q) >> 6] = 0;
            others.erase(std::remove(others.begin(), others.end(), p), others.end());
        } else {
            others.clear();
            for (size_t w = 0; w < met.size(); ++w) {
                for (quint64 bits = met[w]; bits != 0; bits &= bits - 1) {
                    const int q = int(w * 64) + std::countr_zero(bits);
                    if (q != p)
                        others.push_back(q);
                }
                met[w] = 0;
            }
        }
        clashes_[size_t(p)] = others;
    }
}

std::vector<ConflictIndex::Shared> ConflictIndex::sharedEntries(int patch) const
{
    const std::vector<int> &others = clashes_[size_t(patch)];
    std::vector<Shared> result(others.size());
    for (size_t k = 0; k < others.size(); ++k)
        result[k].other = others[k];
    for (int h = holdingStart_[size_t(patch)]; h < holdingStart_[size_t(patch) + 1]; ++h) {
        const Holding holding = holdings_[size_t(h)];
        int previous = patch;
        for (int k = groupStart_[size_t(holding.group)]; k < groupStart_[size_t(holding.group) + 1]; ++k) {
            const int q = members_[size_t(k)].patch;
            if (q == patch || q == previous)
                continue; // members come by patch: each other patch once
            previous = q;
            const size_t at = size_t(std::lower_bound(others.begin(), others.end(), q) - others.begin());
            result[at].entries.push_back(holding.entry);
        }
    }
    return result;
}

} // namespace jk::patch

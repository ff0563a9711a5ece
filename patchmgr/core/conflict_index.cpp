#include "patchmgr/core/conflict_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <unordered_map>

namespace jk::patch {

namespace {

// The first filter's bits per name, two of them set for each in one word:
// about one name in two hundred meets earlier ones by chance and is kept.
constexpr quint64 FilterBitsPerName = 16;
// The second filter, over the few names the first one kept.
constexpr quint64 SecondBitsPerName = 32;
constexpr int MaxFilterBits = 30;
// How many names ahead the first filter's words are asked for: they lie all
// over it, most of them beyond the nearest caches.
constexpr quint64 Ahead = 256;

int filterBits(quint64 names, quint64 bitsPerName)
{
    return std::clamp(int(std::bit_width(names * bitsPerName - 1)), 6, MaxFilterBits);
}

} // namespace

ConflictIndex::ConflictIndex(const std::vector<const EntryNames *> &entryLists)
{
    const int patchCount = int(entryLists.size());
    // Where each list's names start in the numbering of all names, list by list.
    std::vector<quint64> firstName(size_t(patchCount) + 1, 0);
    for (int p = 0; p < patchCount; ++p)
        firstName[size_t(p) + 1] = firstName[size_t(p)] + quint64(entryLists[size_t(p)]->size());
    const quint64 total = firstName.back();

    // Most names are held once. A filter filled name by name, in order,
    // keeps each name whose bits earlier names have set: every later name of
    // a hash, and a few that met others by chance. The word is chosen by the
    // hash's top bits, the two bits in it by its lowest twelve. Each list's
    // hashes are looked at while they are still in the cache.
    const std::unique_ptr<quint32[]> hashes(new quint32[total]);
    const std::unique_ptr<quint32[]> kept(new quint32[total]); // names, ascending
    quint64 keptCount = 0;
    if (total > 0) {
        const int wordBits = filterBits(total, FilterBitsPerName) - 6;
        std::vector<quint64> seen(size_t(1) << wordBits, 0);
        const auto wordOf = [wordBits](quint32 hash) { return size_t(quint64(hash) >> (32 - wordBits)); };
        const auto look = [&](quint64 name) {
            const quint32 hash = hashes[name];
            quint64 &word = seen[wordOf(hash)];
            const quint64 bits = quint64(1) << (hash & 63) | quint64(1) << (hash >> 6 & 63);
            // Written always, counted only when seen: a branch would be
            // guessed wrong for nearly every name kept.
            kept[keptCount] = quint32(name);
            keptCount += (word & bits) == bits;
            word |= bits;
        };
        quint64 looked = 0;
        for (int p = 0; p < patchCount; ++p) {
            entryLists[size_t(p)]->hashAll(hashes.get() + firstName[size_t(p)],
                                           p + 1 < patchCount ? entryLists[size_t(p) + 1] : nullptr);
            for (const quint64 hashed = firstName[size_t(p) + 1]; looked + Ahead < hashed; ++looked) {
                __builtin_prefetch(&seen[wordOf(hashes[looked + Ahead])]);
                look(looked);
            }
        }
        for (; looked < total; ++looked)
            look(looked);
    }

    // The first names of those hashes are found through a second, small
    // bitmap over the kept hashes' low bits, in one pass over all names:
    // every name of a repeated hash, ascending, among a few of others.
    quint64 candidateCount = 0;
    std::unique_ptr<quint32[]> candidates, candidateHashes;
    if (keptCount > 0) {
        const int bits = filterBits(keptCount, SecondBitsPerName);
        const quint32 mask = quint32((quint64(1) << bits) - 1);
        std::vector<quint64> wanted(size_t(1) << (bits - 6), 0);
        for (quint64 k = 0; k < keptCount; ++k) {
            const quint32 bit = hashes[kept[k]] & mask;
            wanted[bit >> 6] |= quint64(1) << (bit & 63);
        }
        candidates.reset(new quint32[total]);
        candidateHashes.reset(new quint32[total]);
        for (quint64 name = 0; name < total; ++name) {
            const quint32 hash = hashes[name];
            const quint32 bit = hash & mask;
            candidates[candidateCount] = quint32(name);
            candidateHashes[candidateCount] = hash;
            candidateCount += wanted[bit >> 6] >> (bit & 63) & 1;
        }
    }

    // The candidates counted by hash in a table: a hash met once is no repeat.
    struct Slot {
        quint32 hash;
        quint32 hashGroup; // NoGroup: empty
    };
    constexpr quint32 NoGroup = 0xffffffff;
    std::vector<quint32> groupOfCandidate(candidateCount);
    std::vector<quint32> hashGroupSize;
    {
        const size_t capacity = std::bit_ceil(size_t(candidateCount) * 2 + 2);
        const size_t mask = capacity - 1;
        std::vector<Slot> table(capacity, Slot{0, NoGroup});
        for (quint64 c = 0; c < candidateCount; ++c) {
            const quint32 hash = candidateHashes[c];
            size_t at = hash & mask;
            while (table[at].hashGroup != NoGroup && table[at].hash != hash)
                at = (at + 1) & mask;
            if (table[at].hashGroup == NoGroup) {
                table[at] = {hash, quint32(hashGroupSize.size())};
                hashGroupSize.push_back(0);
            }
            groupOfCandidate[c] = table[at].hashGroup;
            ++hashGroupSize[table[at].hashGroup];
        }
    }
    // The repeated hashes' names, hash by hash, each ascending, as members
    // (the candidates come list by list, so a cursor finds each one's patch).
    std::vector<quint32> hashGroupStart(hashGroupSize.size() + 1, 0);
    for (size_t g = 0; g < hashGroupSize.size(); ++g)
        hashGroupStart[g + 1] = hashGroupStart[g] + (hashGroupSize[g] > 1 ? hashGroupSize[g] : 0);
    std::vector<Member> byHash(hashGroupStart.back());
    {
        std::vector<quint32> next(hashGroupStart.begin(), hashGroupStart.end() - 1);
        int patch = 0;
        for (quint64 c = 0; c < candidateCount; ++c) {
            const quint32 g = groupOfCandidate[c];
            if (hashGroupSize[g] < 2)
                continue;
            const quint64 name = candidates[c];
            while (firstName[size_t(patch) + 1] <= name)
                ++patch;
            byHash[next[g]++] = {patch, int(name - firstName[size_t(patch)])};
        }
    }

    const auto bytesOf = [&](const Member &m) { return entryLists[size_t(m.patch)]->bytesAt(m.entry); };
    // The names lie all over memory: all are asked for before any is compared.
    for (const Member &m : byHash)
        __builtin_prefetch(bytesOf(m).data());
    // Names of one hash, split by what they really are: hashes may collide.
    std::vector<Member> pending, group, rest;
    for (size_t g = 0; g + 1 < hashGroupStart.size(); ++g) {
        if (hashGroupStart[g] == hashGroupStart[g + 1])
            continue;
        pending.assign(byHash.begin() + hashGroupStart[g], byHash.begin() + hashGroupStart[g + 1]);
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

ConflictIndex::SharedList ConflictIndex::sharedEntries(int patch, std::span<const int> placeOf) const
{
    SharedList list;
    const int first = holdingStart_[size_t(patch)], last = holdingStart_[size_t(patch) + 1];
    size_t bound = 0; // each group holds `patch` at least once
    for (int h = first; h < last; ++h) {
        const int group = holdings_[size_t(h)].group;
        bound += size_t(groupStart_[size_t(group) + 1] - groupStart_[size_t(group)] - 1);
    }
    // A place and an entry as one number, made entry by entry: sorted by
    // place alone, keeping that order, they come by place, then by entry.
    std::vector<quint64> keys, sorted;
    keys.reserve(bound);
    int highest = 0;
    for (int h = first; h < last; ++h) {
        const Holding holding = holdings_[size_t(h)];
        int previous = patch;
        for (int k = groupStart_[size_t(holding.group)]; k < groupStart_[size_t(holding.group) + 1]; ++k) {
            const int q = members_[size_t(k)].patch;
            if (q == patch || q == previous)
                continue; // members come by patch: each other patch once
            previous = q;
            const int place = placeOf.empty() ? q : placeOf[size_t(q)];
            highest |= place;
            keys.push_back(quint64(quint32(place)) << 32 | quint32(holding.entry));
        }
    }
    // By the place's bytes, lowest first, each pass keeping the last one's
    // order: for a few hundred keys this costs less than comparing them.
    sorted.resize(keys.size());
    for (int shift = 0; shift < 32 && (shift == 0 || highest >> shift != 0); shift += 8) {
        std::array<int, 257> start{};
        const auto byteOf = [shift](quint64 key) { return size_t(key >> (32 + shift) & 0xff); };
        for (const quint64 key : keys)
            ++start[byteOf(key) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const quint64 key : keys)
            sorted[size_t(start[byteOf(key)]++)] = key;
        keys.swap(sorted);
    }
    list.entries_.resize(keys.size());
    list.groups_.reserve(clashes_[size_t(patch)].size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const int place = int(keys[k] >> 32);
        if (list.groups_.empty() || list.groups_.back().other != place)
            list.groups_.push_back({place, 0});
        list.entries_[k] = int(quint32(keys[k]));
        list.groups_.back().end = int(k) + 1;
    }
    return list;
}

} // namespace jk::patch

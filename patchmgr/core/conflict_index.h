#pragma once
// Which patches clash and on which entries, found from the names' folded
// hashes instead of comparing every pair of entry lists. Two filters in two
// passes over the hashes leave the few names that may be held twice, which a
// small table groups by hash; only names whose hashes agree are compared.
// Patches are numbered by their position in the lists given.

#include "patchmgr/core/entry_names.h"

#include <vector>

namespace jk::patch {

class ConflictIndex {
public:
    ConflictIndex() = default;
    // Reads the lists only while building; they need not outlive the index.
    explicit ConflictIndex(const std::vector<const EntryNames *> &entryLists);

    int patchCount() const { return int(clashes_.size()); }
    // The other patches sharing at least one name with `patch` (compared
    // without regard to case), ascending.
    const std::vector<int> &clashesOf(int patch) const { return clashes_[size_t(patch)]; }

    struct Shared {
        int other;                // the clashing patch
        std::vector<int> entries; // positions in `patch`'s list of the names both hold, ascending
    };
    // For each clashing patch, ascending, the entries of `patch` it holds too.
    std::vector<Shared> sharedEntries(int patch) const;

private:
    struct Member {
        int patch;
        int entry;
        bool operator<(const Member &o) const { return patch != o.patch ? patch < o.patch : entry < o.entry; }
    };
    struct Holding {
        int entry;
        int group;
    };

    void addGroup(std::vector<Member> &members);
    void buildClashes(int patchCount);

    // Names held by more than one patch: members_[groupStart_[g] .. groupStart_[g + 1]),
    // sorted by patch, then entry.
    std::vector<Member> members_;
    std::vector<int> groupStart_{0};
    // Each patch's entries that lie in a group, by entry:
    // holdings_[holdingStart_[p] .. holdingStart_[p + 1]).
    std::vector<Holding> holdings_;
    std::vector<int> holdingStart_;
    std::vector<std::vector<int>> clashes_;
};

} // namespace jk::patch

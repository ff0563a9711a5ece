#pragma once
// Which patches clash and on which entries, found from the names' folded
// hashes instead of comparing every pair of entry lists. Two filters in two
// passes over the hashes leave the few names that may be held twice, which a
// small table groups by hash; only names whose hashes agree are compared.
// Patches are numbered by their position in the lists given.

#include "patchmgr/core/entry_names.h"

#include <span>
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
        int other;                    // the clashing patch, or its place
        std::span<const int> entries; // positions in `patch`'s list of the names both hold, ascending
    };
    // Every clashing patch's entries in one block, so that a row's list costs
    // a few allocations, not one per patch it meets. The entries of each
    // Shared live in the list: it must outlive them.
    class SharedList {
    public:
        size_t size() const { return groups_.size(); }
        bool empty() const { return groups_.empty(); }
        Shared operator[](size_t k) const
        {
            const int start = k == 0 ? 0 : groups_[k - 1].end;
            return {groups_[k].other,
                    std::span<const int>(entries_).subspan(size_t(start), size_t(groups_[k].end - start))};
        }

        class const_iterator {
        public:
            Shared operator*() const { return (*list_)[at_]; }
            const_iterator &operator++()
            {
                ++at_;
                return *this;
            }
            bool operator==(const const_iterator &o) const = default;

        private:
            friend class SharedList;
            const_iterator(const SharedList *list, size_t at) : list_(list), at_(at) {}
            const SharedList *list_;
            size_t at_;
        };
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }

    private:
        friend class ConflictIndex;
        struct Group {
            int other;
            int end; // past its last entry in entries_
        };
        std::vector<Group> groups_;
        std::vector<int> entries_;
    };
    // For each clashing patch, the entries of `patch` it holds too. Without
    // `placeOf` the patches come ascending, as themselves; with it each comes
    // as placeOf[other], ascending by that (a list's rows in their order).
    SharedList sharedEntries(int patch, std::span<const int> placeOf = {}) const;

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

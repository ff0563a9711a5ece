#pragma once
// The two stores below the game folder, the rows of patches found in them,
// the conflict pass and the toggle. Widget-free and silent: each operation
// answers what it did, for a list model or the terminal to show; the library
// never prompts and holds no display text.

#include "patchmgr/core/conflict_index.h"
#include "patchmgr/core/patch.h"
#include "patchmgr/core/set_journal.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace jk {
class SoundPlayer;
namespace files {
class FolderLock;
}
} // namespace jk

namespace jk::patch {

inline const QString InactiveDir = QStringLiteral("Tavrin/");
inline const QString ActiveDir = QStringLiteral("Tavrin/active/");
inline const QString GameRegistryKey = QStringLiteral("SOFTWARE\\LucasArts Entertainment Company\\JediKnight\\v1.0");

// Where a row's patch stands: in the inactive store, in the active store, or
// in the inactive store while it clashes with an active patch.
enum class PatchState { Inactive, Active, Clashing };
// The state as a number: 0 inactive, 1 active, 2 clashing. The list shows
// the picture of that number, tavrin-cli prints it.
int StateNumber(PatchState state);

// What the rows are sorted by. The numbers are kept between runs.
enum class SortKey { Name = 0, Type = 1, Conflicts = 2 };
inline constexpr int SortKeyCount = 3;

struct PatchRow {
    std::unique_ptr<TPatch> patch; // owned by the row
    PatchState state = PatchState::Inactive;
};

// The texts a row is sorted by: its patch's Name, its "Type", and the Names
// of the patches it clashes with, as the last conflict pass found them,
// joined by "; ".
struct SortTexts {
    QString name;
    QString type;
    QString conflicts;
};

// What a toggle did, by row.
struct ToggleResult {
    int row = -1;                 // the row toggled; -1 when there was none
    bool activated = false;       // its patch now lies in the active store
    std::vector<int> switchedOff; // the active rows switched off first, in list order
    std::vector<int> changed;     // the rows whose state changed, ascending
    // A patch it moved (the row or one switched off) shares its file name, in
    // any letter case, with another row: a twin in the other store, as a move
    // killed between its link and its unlink leaves. A move onto an identical
    // twin removes its source instead of placing it (files::moveFile), so the
    // rows may no longer be the stores, and only a rescan shows what is left.
    bool movedTwin = false;
};

class PatchLibrary {
public:
    explicit PatchLibrary(SoundPlayer &sound);
    ~PatchLibrary();

    QString GameDir;       // with a trailing "/", or empty: relative to the current folder
    QString GameDirOrigin; // where GameDir came from, for messages
    SortKey SortColumn = SortKey::Name;
    bool SortDescending = false;

    // "Install Path" of the game's key under HKEY_LOCAL_MACHINE (a Wine path
    // mapped to its native folder); GameDir stays
    // empty without the key. Raises jk::Error for a value that is not a string.
    void ReadGameDir();
    // InactiveDir, then ActiveDir, one level each. Raises "Cannot create
    // folder <store>: <reason>"; a missing game folder is named with its
    // origin. Without a GameDir nothing is created (it raises): never below
    // the current folder.
    void CreateStores();
    // Rebuilds all rows from both stores, sorts, runs the conflict pass. An
    // archive that cannot be read keeps a row of the type "Damaged", a link
    // that leads nowhere one of the type "Broken link", so that they can be
    // deleted (a FIFO or a folder gets none); the answer holds one message
    // per failure (path and reason), for one error box. Raises, with no
    // rows and nothing moved, when the stores are one folder (CheckStoresApart).
    QStringList RefreshPatchList();
    // Which rows clash, and the states from them; switches the later of two
    // clashing active rows off. Answers the switch-offs that failed;
    // `droppedTwin` says whether one went onto its twin in the inactive store.
    QStringList FindConflicts(bool *droppedTwin = nullptr);

    // Sorts the rows by SortColumn and SortDescending. Answers, for each row,
    // where it stood before.
    std::vector<int> Sort();
    // The list's order: the sort column's texts upper-cased in ASCII and
    // compared byte by byte, then the names the same way; descending negates.
    static int PatchListCompare(const SortTexts &a, const SortTexts &b, SortKey sortColumn, bool descending);
    // Whether the two records hold an entry of the same name (case ignored).
    static bool PatchesShareEntry(const TPatch &a, const TPatch &b);

    // Moves the row's patch to the other store; activating it first switches
    // off every active row it clashes with, all in one step (set_journal.h):
    // a run killed part-way is finished by the next hold of the stores, and
    // a move that fails puts the earlier ones back and raises. Nothing
    // happens for a row that does not exist. A switch finished as the lock
    // was taken raises too, as the rows are from before it: the error tells
    // of that switch. `hook` lets a test stop a toggle of several moves.
    ToggleResult TogglePatch(int row, const SwitchHook &hook = {});

    const std::vector<PatchRow> &Rows() const { return rows_; }
    // Rows that clash with `row`, ascending.
    const std::vector<int> &ClashesOf(int row) const { return clashes_[size_t(row)]; }
    // The same rows in the order the last conflict pass found them, which a
    // sort since then does not change; none before the first pass.
    std::vector<int> ConflictRows(int row) const;
    // Their Names joined by "; ": the text a sort by conflicts compares.
    QString ConflictText(int row) const;
    // For each row clashing with `row`, in list order, the entries of `row`'s
    // patch (positions in its Files, archive order) that the other holds too.
    // As the last conflict pass found them; empty for a row out of range.
    // The entries are read from the list: it must outlive them.
    ConflictIndex::SharedList SharedEntries(int row) const;
    QString StorePath(int store) const;           // GameDir + InactiveDir / ActiveDir, case-resolved
    QString PatchPath(const TPatch &patch) const; // store folder + "File Name"
    // Every change of the stores holds this for its duration; it waits for
    // another process's change to end. Nested holds in one process are fine.
    // Stores that are one folder are refused, as CheckStoresApart says. A
    // switch of patch sets that a killed run left is finished first
    // (set_journal.h), and kept for TakeFinishedSwitches.
    std::unique_ptr<files::FolderLock> LockStores() const;
    // The switches finished since the last call, for the user to be told.
    std::vector<FinishedSwitch> TakeFinishedSwitches();
    // Raises "The active store <path> is the inactive store <path>" when the
    // two are one folder (the active store a link to the inactive one, or a
    // bind mount of it): nothing may be listed or moved then.
    void CheckStoresApart() const;

private:
    // The row's name and the text of the current sort column; the other stays empty.
    SortTexts SortTextsOf(int row) const;
    // The row's patch to the other store, alone: one move.
    void MoveRow(int row);
    // The rows `switchOff` out of the active store, then `row` into it, under one journal.
    void SwitchOn(int row, const std::vector<int> &switchOff, const SwitchHook &hook);
    std::vector<int> UpdateStates();
    // Each row's state as the stores now are: active, clashing with an active row, or inactive.
    std::vector<PatchState> States() const;

    SoundPlayer &sound_;
    std::vector<PatchRow> rows_;
    std::vector<std::vector<int>> clashes_;
    ConflictIndex index_;              // numbers patches by their rows at the last pass
    std::vector<int> indexPatchOfRow_; // follows the rows through sorts
    std::vector<int> rowOfIndexPatch_;
    // Taking the lock may finish a switch, which is news whoever took it.
    mutable std::vector<FinishedSwitch> finishedSwitches_;
};

} // namespace jk::patch

#pragma once
// The two stores below the game folder, the rows the patch list shows, the
// conflict pass and the toggle. Widget-free: the window listens through
// rowChanged / rowsReset and shows failures itself; the library never prompts.

#include "patchmgr/core/conflict_index.h"
#include "patchmgr/core/patch.h"

#include <QString>
#include <QStringList>
#include <functional>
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

struct PatchRow {
    QString caption;               // column "Patch": the record's Name
    std::unique_ptr<TPatch> patch; // owned by the row
    QString type;                  // column "Type"
    QString conflicts;             // column "Conflicts With": captions joined by "; "
    int stateImage = 0;            // 0 inactive, 1 active, 2 inactive and clashing with an active one
};

class PatchLibrary {
public:
    explicit PatchLibrary(SoundPlayer &sound);
    ~PatchLibrary();

    // rowChanged(i) after row i's state image or record changed (the toggled
    // row comes last); rowsReset() after a scan or a sort rebuilt the rows.
    std::function<void(int)> rowChanged;
    std::function<void()> rowsReset;

    QString GameDir;       // with a trailing "/", or empty: relative to the current folder
    QString GameDirOrigin; // where GameDir came from, for messages
    int SortColumn = 0;    // 0 "Patch", 1 "Type", 2 "Conflicts With"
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
    // per failure (path and reason), for one error box. Raises, changing
    // nothing, when the stores are one folder (checkStoresApart).
    QStringList RefreshPatchList();
    // Conflict texts and state images from the current rows; switches the
    // later of two clashing active rows off. Answers the switch-offs that failed.
    QStringList FindConflicts();

    void ColumnClick(int column); // same column flips the direction, another sorts it ascending
    void Sort();
    static int PatchListCompare(const PatchRow &a, const PatchRow &b, int sortColumn, bool descending);
    // Whether the two records hold an entry of the same name (case ignored).
    static bool PatchesShareEntry(const TPatch &a, const TPatch &b);

    // Moves the row's patch to the other store; activating it first switches
    // off every active row it clashes with. A failed move rescans, then raises.
    void TogglePatch(int row);

    const std::vector<PatchRow> &rows() const { return rows_; }
    // Rows that clash with `row`, ascending.
    const std::vector<int> &clashesOf(int row) const { return clashes_[size_t(row)]; }
    // For each row clashing with `row`, in list order, the entries of `row`'s
    // patch (positions in its Files, archive order) that the other holds too.
    // As the last conflict pass found them; empty for a row out of range.
    std::vector<ConflictIndex::Shared> sharedEntries(int row) const;
    QString storePath(int store) const;           // GameDir + InactiveDir / ActiveDir, case-resolved
    QString patchPath(const TPatch &patch) const; // store folder + "File Name"
    // Every change of the stores holds this for its duration; it waits for
    // another process's change to end. Nested holds in one process are fine.
    // Stores that are one folder are refused, as checkStoresApart says.
    std::unique_ptr<files::FolderLock> lockStores() const;
    // Raises "The active store <path> is the inactive store <path>" when the
    // two are one folder (the active store a link to the inactive one, or a
    // bind mount of it): nothing may be listed or moved then.
    void checkStoresApart() const;

private:
    void sortRows();
    void toggleRow(int row);
    void movePatch(TPatch &patch, int fromStore, int toStore);
    void updateStateImages(int lastRow);
    int stateImageFor(int row) const;

    SoundPlayer &sound_;
    std::vector<PatchRow> rows_;
    std::vector<std::vector<int>> clashes_;
    ConflictIndex index_;              // numbers patches by their rows at the last pass
    std::vector<int> indexPatchOfRow_; // follows the rows through sorts
    std::vector<int> rowOfIndexPatch_;
};

} // namespace jk::patch

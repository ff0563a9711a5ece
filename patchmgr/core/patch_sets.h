#pragma once
// Named sets of active patches, kept per game folder: one file per set in
// the folder "sets" of the inactive store, holding the file names of the
// patches that were active when it was saved. Applying a set makes the
// active store hold exactly its patches, in one step (set_journal.h).
// Every operation holds the stores' lock; none of them rescans.

#include "patchmgr/core/set_journal.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace jk::patch {

class PatchLibrary;

// What an apply did and what it could not do.
struct SetApplyResult {
    QStringList activated;   // file names moved into the active store
    QStringList deactivated; // moved out of it
    QStringList missing;     // set patches in neither store
    QStringList notPatches;  // set patches that are no plain file any more (a FIFO, a folder)
    struct Clash {
        QString kept; // active
        QString left; // stays off: it clashes with `kept`, which comes first by file name
    };
    std::vector<Clash> clashes;
    QStringList unreadable; // set patches whose archive could not be read: active all the same, one message each
    QStringList vanished;   // gone from both stores while they were moved
    // Whether the active store now holds exactly the set.
    bool exact() const;
};

// The set names, sorted (letter case ignored, then exactly).
QStringList PatchSetNames(const PatchLibrary &library);

// Saves the file names of the active store's patches under `name`,
// replacing a set of that name (in any letter case). Answers the names saved.
QStringList SavePatchSet(const PatchLibrary &library, const QString &name);

// The file names a set holds, in the order its patches are applied (by file
// name). Raises "No set named NAME".
QStringList PatchSetFiles(const PatchLibrary &library, const QString &name);

// Forgets the set. Raises "No set named NAME".
void DeletePatchSet(const PatchLibrary &library, const QString &name);

// Makes the active store hold exactly the set's patches that exist, of two
// that clash the first by file name. Refuses, changing nothing, a set that
// does not exist and a patch that lies in both stores. A failure part-way
// puts everything back and raises (runSwitch). `hook` lets a test stop it.
SetApplyResult ApplyPatchSet(const PatchLibrary &library, const QString &name, const SwitchHook &hook = {});

// One line for each thing the apply could not do, naming the file and why.
QStringList setApplyProblems(const QString &name, const SetApplyResult &result);

// Raises "Cannot use NAME as a set name: <why>" for an empty name, one with
// a control character, or one too long for a file name.
void checkSetName(const QString &name);

} // namespace jk::patch

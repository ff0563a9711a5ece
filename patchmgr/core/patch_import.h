#pragma once
// Adding patch files to the stores and removing them. Questions go to the
// prompter as confirmation boxes; failures raise jk::Error. Neither operation
// rescans: the caller rescans once after its last file.

#include <QString>

namespace jk {
class Prompter;
}

namespace jk::patch {

class PatchLibrary;

// Copies `path` into the inactive store under its own file name; a file
// that is not a readable GOB archive is refused with the reader's error. When a
// patch of that name (in any letter case) lies in a store, asks
// "Patch N already exists. Overwrite?" first and, on "&Yes", replaces it: the
// copy lands beside the earlier file and takes its place only when whole, and
// the other store's file goes after that, so a failed copy loses nothing.
// A file that already is the inactive store's own is left as it is; one from
// the active store ends up in the inactive store. An earlier file that
// cannot be removed raises "Cannot delete file" after the copy. Holds the
// stores' lock. Answers whether the store changed.
bool ImportPatch(const PatchLibrary &library, Prompter &prompter, const QString &path);

// Asks "Delete <Name>?" and on "&Yes" deletes the row's file from its
// store; a file that cannot be deleted raises "Cannot delete file <path>:
// <reason>" (the caller still rescans). Answers whether the user agreed;
// nothing happens for a row that does not exist.
bool DeletePatch(const PatchLibrary &library, Prompter &prompter, int row);

} // namespace jk::patch

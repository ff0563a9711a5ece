#pragma once
// Adding patch files to the stores and removing them. Questions go to the
// prompter as confirmation boxes; failures raise jk::Error. Neither operation
// rescans: the caller rescans once after its last file.

#include "platform/prompt.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace jk::files {
class TrashError;
}

namespace jk::patch {

class PatchLibrary;

// Copies `path` into the inactive store under its own file name. A name
// that does not end in ".gob" is refused with "Cannot import <path>: not a
// GOB patch, ...", a file that is not a readable GOB archive with the
// reader's error. When a
// patch of that name (in any letter case) lies in a store, asks
// "Patch N already exists. Overwrite?" first and, on "&Yes", replaces it: the
// copy lands beside the earlier file and takes its place only when whole, and
// the other store's file goes after that, so a failed copy loses nothing.
// A file that already is the inactive store's own is left as it is; one from
// the active store ends up in the inactive store. An earlier file that
// cannot be removed raises "Cannot delete file" after the copy. Holds the
// stores' lock. Answers whether the store changed.
bool ImportPatch(const PatchLibrary &library, Prompter &prompter, const QString &path);

// What an import did, file by file.
struct ImportResult {
    QStringList imported; // file names now in the inactive store, in the order they went in
    QStringList kept;     // file names whose earlier patch stays, as the user answered "&No"
    QStringList refused;  // one message per file or archive entry that did not go in: path and reason
    void add(const ImportResult &other);
};

// A GOB (as ImportPatch) or, for an archive's name (isArchiveName), every
// GOB inside it (ImportArchive). Raises nothing: what it refuses, also an
// earlier file it could not remove, is in the answer.
ImportResult ImportFile(const PatchLibrary &library, Prompter &prompter, const QString &path);

// What became of a patch offered to the inactive store.
enum class Offer {
    Imported,
    Kept,         // the user kept the earlier patch of that name
    AlreadyThere, // the source is the inactive store's own file
};

// The overwrite question and the replacement that ImportPatch and
// ImportArchive share, for the file name `name`: when a patch of that name
// (in any letter case) lies in a store, asks "Patch N already exists.
// Overwrite?" (before the stores' lock, as the user takes their time); on
// "&Yes", or with no such patch, `put` writes the new file to the full
// path it is given, under the lock, and the earlier files of that name go
// after it. `source`, when not empty, is the file being imported: one that
// already is the inactive store's own is left as it is. Earlier files that
// cannot be removed are added to `failures` ("Cannot delete file ...").
Offer offerPatch(const PatchLibrary &library, Prompter &prompter, const QString &name, const QString &source,
                 const std::function<void(const QString &target)> &put, QStringList &failures);

enum class Removal {
    ToTrash, // where the user can get it back (files::trashFile)
    ForGood,
};

// Asks "Delete <Name>?" and on "&Yes" removes the row's file from its
// store (removePatchFile). Answers whether the user agreed; nothing happens
// for a row that does not exist.
bool DeletePatch(const PatchLibrary &library, Prompter &prompter, int row, Removal removal = Removal::ToTrash);

// Removes the row's file, without a question, under the stores' lock. A
// file that no trash takes stays and raises files::TrashError; one that
// cannot be deleted raises "Cannot delete file <path>: <reason>" (the
// caller still rescans).
void removePatchFile(const PatchLibrary &library, int row, Removal removal);

// What to ask when the trash refused a patch: "<path> cannot be moved to the
// trash: <reason>.", then "Delete it for good?" on a line of its own, in a
// confirmation box whose default is "&No".
MessageBox forGoodQuestion(const files::TrashError &refused);

} // namespace jk::patch

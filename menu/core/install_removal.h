#pragma once
// Undoing one install that the journal records.

#include "menu/core/install_journal.h"

#include <QStringList>
#include <functional>

namespace jk::menu {

struct RemovalOutcome {
    bool found = false;    // the journal knows the install
    bool complete = false; // nothing of it is left: it is no longer listed
    QStringList notes;     // for the user, one box each
};

// What the user reads once an install is removed completely.
QString removalDoneText();

// Removes from `folder` what killed runs left there.
using LeftoverSweep = std::function<void(const QString &folder)>;

// Undoes install `id`: deletes the files it created, puts back from their
// backups the files it replaced, removes the folders it made once they are
// empty, and forgets it with its backups. A file changed since it was
// placed (its size or content differs) is kept, named in a note, and its
// record and backup stay: the install stays listed with what is left of
// it. A file that a later install replaced again is left to that one,
// which from then on puts back what stood there before this install. What
// killed runs left in its folders goes first: the installer's copies, and
// through `sweep` the unzip engine's. A removal killed half-way finishes
// when it runs again. Raises when the journal cannot be read or written.
RemovalOutcome removeInstall(const InstallJournal &journal, int id, const LeftoverSweep &sweep = {});

} // namespace jk::menu

#pragma once
// One install as the journal records it. It begins in the journal before
// anything of it is placed, so a journal that cannot be written stops the
// install with the reason while the game folder is untouched; then every
// folder it makes and every file it places is recorded, and flushed,
// before it appears, with a backup of the file it replaces.

#include "menu/core/install_backup.h"
#include "menu/core/install_journal.h"
#include "platform/file_sys.h"

#include <QStringList>
#include <functional>

namespace jk::menu {

class InstallRecorder {
public:
    // Begins the install of `source` into `destination`, a folder below the
    // journal's game folder. Raises with the reason when the journal
    // cannot be written.
    InstallRecorder(const InstallJournal &journal, const QString &source, const QString &destination);
    ~InstallRecorder();
    InstallRecorder(const InstallRecorder &) = delete;
    InstallRecorder &operator=(const InstallRecorder &) = delete;

    const InstallJournal &journal() const { return journal_; }
    int id() const { return id_; }
    // The files recorded so far.
    int files() const { return files_; }
    // Whether a process, this one or another, is at work on install `id`
    // of `journal`: a removal must wait for its end. A process that ended,
    // killed or not, is at work on nothing.
    static bool running(const InstallJournal &journal, int id);

    // Records the folder `path`, then runs `make`, which makes it; false,
    // with nothing done, when the folder stands there by then.
    bool makeFolder(const QString &path, const std::function<void()> &make);
    // Backs up what stands at `target`, records the finished file `placed`
    // (its size and hash) as what will stand there, then runs `place`,
    // which renames it there; all under the journal's lock, so that no
    // other install comes in between.
    void placeFile(const QString &target, const FileDigest &placed, const std::function<void()> &place);
    // For the unzip engine, which makes its folders and places its files
    // itself and never replaces one: what is about to appear is staged,
    // then the staged records are written and flushed at once, under the
    // journal's lock, before any of it appears. A file that another install
    // puts at such a name meanwhile keeps it: the engine never replaces.
    void stageFolder(const QString &path);
    void stageFile(const QString &path, const QString &written);
    void commitStaged();
    // Forgets the install when it left nothing behind: no file recorded
    // and none of the folders it made still there. A journal that cannot be
    // written then keeps it, empty, which does no harm.
    void finish();

private:
    void append(const QList<JournalRecord> &records);

    const InstallJournal &journal_;
    int id_ = 0;
    files::sys::Fd marker_; // the lock that says this install is at work
    int files_ = 0;
    QStringList folders_;
    QList<JournalRecord> staged_;
};

} // namespace jk::menu

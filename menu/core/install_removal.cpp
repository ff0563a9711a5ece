#include "menu/core/install_removal.h"

#include "menu/core/install_backup.h"
#include "menu/core/install_recorder.h"
#include "platform/copy_leftovers.h"
#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <QSet>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace jk::menu {

namespace {

using files::sys::encode;
using Kind = JournalRecord::Kind;

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(encode(path).constData(), &st) == 0;
}

bool below(const QString &path, const QString &folder)
{
    return path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == u'/';
}

bool samePrior(const PriorState &a, const PriorState &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case PriorState::Kind::Nothing: return true;
    case PriorState::Kind::File: return a.size == b.size && a.hash == b.hash;
    case PriorState::Kind::Link: return a.target == b.target;
    }
    return false;
}

class Removal {
public:
    Removal(const InstallJournal &journal, Journal &contents, int id, RemovalOutcome &outcome)
        : journal_(journal), records_(contents.records), id_(id), gone_(size_t(records_.size()), false),
          notes_(outcome.notes)
    {}

    void sweepFolders(const LeftoverSweep &sweep);
    void undoFiles();
    void undoFolders();
    // Whether nothing but its beginning is left of the install.
    bool undone() const;
    void dropGone();

private:
    // With the name's own bytes, as the installer's messages have them: two
    // names that differ only in a byte that is not UTF-8 stay two names.
    QString shown(const QString &relative) const { return journal_.absolute(relative); }
    void undoFile(qsizetype i);
    void undoFolder(qsizetype i);
    // The first record after `i` at the same path that is still in the journal; -1 when none.
    qsizetype nextAt(qsizetype i) const;
    void changed(const JournalRecord &r);

    const InstallJournal &journal_;
    QList<JournalRecord> &records_;
    const int id_;
    std::vector<bool> gone_;
    QList<JournalRecord> handedOver_; // folders that go with another install now
    QStringList &notes_;
};

void Removal::sweepFolders(const LeftoverSweep &sweep)
{
    QSet<QString> folders;
    for (const JournalRecord &r : std::as_const(records_)) {
        if (r.install != id_)
            continue;
        if (r.kind == Kind::Begin) {
            folders.insert(r.destination);
            // An archive of a CD image is copied out beside its destination first.
            folders.insert(r.destination.contains(u'/') ? r.destination.left(r.destination.lastIndexOf(u'/'))
                                                        : QString());
        } else if (r.kind == Kind::Folder)
            folders.insert(r.path);
        else
            folders.insert(r.path.contains(u'/') ? r.path.left(r.path.lastIndexOf(u'/')) : QString());
    }
    for (const QString &folder : std::as_const(folders)) {
        const QString path = folder.isEmpty() ? journal_.gameFolder() : journal_.absolute(folder);
        files::removeInstallLeftovers(path + u'/');
        if (sweep)
            sweep(path);
    }
}

qsizetype Removal::nextAt(qsizetype i) const
{
    for (qsizetype k = i + 1; k < records_.size(); ++k)
        if (!gone_[size_t(k)] && records_[k].kind == Kind::File && records_[k].path == records_[i].path)
            return k;
    return -1;
}

void Removal::changed(const JournalRecord &r)
{
    const QString path = shown(r.path);
    QString note = QStringLiteral("%1 wurde nach der Installierung verändert und bleibt erhalten.").arg(path);
    if (r.prior.kind != PriorState::Kind::Nothing)
        note += QStringLiteral(
                    " Was dort vorher stand, bleibt gesichert: löschen Sie %1 und entfernen Sie das "
                    "Add-on noch einmal, um es zurückzuholen.")
                    .arg(path);
    notes_ << note;
}

void Removal::undoFiles()
{
    for (qsizetype i = records_.size() - 1; i >= 0; --i)
        if (records_[i].install == id_ && records_[i].kind == Kind::File)
            undoFile(i);
}

void Removal::undoFile(qsizetype i)
{
    JournalRecord &r = records_[i];
    const QString path = journal_.absolute(r.path);
    // A later install that replaced this one's file now stands for what
    // stood there before this one.
    for (qsizetype k = i + 1; k < records_.size(); ++k) {
        JournalRecord &later = records_[k];
        if (gone_[size_t(k)] || later.kind != Kind::File || later.path != r.path || later.over != id_)
            continue;
        later.prior = r.prior;
        later.over = r.over;
        gone_[size_t(i)] = true;
        notes_ << QStringLiteral("%1 wurde von der späteren Installierung %2 wieder ersetzt und bleibt ihr überlassen.")
                      .arg(shown(r.path))
                      .arg(later.install);
        return;
    }
    const qsizetype next = nextAt(i);
    if (next >= 0) {
        // Replaced later, but not this one's file: it never took its place,
        // or it had changed before the later install came.
        if (samePrior(records_[next].prior, r.prior))
            gone_[size_t(i)] = true;
        else
            changed(r);
        return;
    }
    try {
        if (holdsPlaced(path, r.size, r.hash)) {
            if (r.prior.kind == PriorState::Kind::Nothing) {
                if (::unlink(encode(path).constData()) != 0 && errno != ENOENT)
                    throw Error(
                        QStringLiteral("Datei %1 kann nicht gelöscht werden: %2").arg(path, files::sys::reason(errno)));
            } else {
                restorePrior(r.prior, journal_.backups(), path);
            }
        } else if (holdsPrior(path, r.prior)) {
            // Never placed (its run was killed first), or put back already.
        } else if (!exists(path)) {
            // The add-on's file is gone; what stood there before comes back.
            restorePrior(r.prior, journal_.backups(), path);
        } else {
            changed(r);
            return;
        }
        gone_[size_t(i)] = true;
    } catch (const Error &e) {
        notes_ << e.message();
    }
}

void Removal::undoFolders()
{
    // The deepest first, so that a folder's own folders are gone before it.
    std::vector<qsizetype> folders;
    for (qsizetype i = 0; i < records_.size(); ++i)
        if (records_[i].install == id_ && records_[i].kind == Kind::Folder)
            folders.push_back(i);
    std::stable_sort(folders.begin(), folders.end(), [this](qsizetype a, qsizetype b) {
        return records_[a].path.count(u'/') > records_[b].path.count(u'/');
    });
    for (const qsizetype i : folders)
        undoFolder(i);
}

void Removal::undoFolder(qsizetype i)
{
    JournalRecord &r = records_[i];
    const QString path = journal_.absolute(r.path);
    // What stands there and is no folder was never the install's: it could
    // not make its folder over it.
    struct stat st;
    if (::lstat(encode(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || ::rmdir(encode(path).constData()) == 0) {
        gone_[size_t(i)] = true;
        return;
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
        notes_ << QStringLiteral("Das Verzeichnis %1 kann nicht entfernt werden: %2")
                      .arg(shown(r.path), files::sys::reason(errno));
        return;
    }
    // Not empty: what another install placed in it goes with that one,
    // and the folder after it.
    bool ownLeft = false;
    int other = 0;
    for (qsizetype k = 0; k < records_.size(); ++k) {
        const JournalRecord &inside = records_[k];
        if (k == i || gone_[size_t(k)] || inside.kind == Kind::Begin || !below(inside.path, r.path))
            continue;
        if (inside.install == id_)
            ownLeft = true;
        else if (other == 0)
            other = inside.install;
    }
    if (ownLeft)
        return; // its own changed files keep it
    if (other > 0) {
        JournalRecord handedOver = r;
        handedOver.install = other;
        handedOver_.append(handedOver);
        gone_[size_t(i)] = true;
        return;
    }
    gone_[size_t(i)] = true;
    notes_ << QStringLiteral("Das Verzeichnis %1 ist nicht leer und bleibt erhalten.").arg(shown(r.path));
}

bool Removal::undone() const
{
    for (qsizetype i = 0; i < records_.size(); ++i)
        if (records_[i].install == id_ && records_[i].kind != Kind::Begin && !gone_[size_t(i)])
            return false;
    return true;
}

void Removal::dropGone()
{
    const bool all = undone();
    QList<JournalRecord> kept;
    for (qsizetype i = 0; i < records_.size(); ++i) {
        const JournalRecord &r = records_[i];
        if (!gone_[size_t(i)] && !(all && r.install == id_))
            kept.append(r);
    }
    // Every record follows its install's beginning.
    for (const JournalRecord &folder : std::as_const(handedOver_)) {
        const auto begin = std::find_if(kept.begin(), kept.end(), [&](const JournalRecord &r) {
            return r.kind == Kind::Begin && r.install == folder.install;
        });
        kept.insert(begin == kept.end() ? kept.size() : begin - kept.begin() + 1, folder);
    }
    records_ = kept;
}

} // namespace

QString removalDoneText()
{
    return QStringLiteral("Deinstallation abgeschlossen!");
}

RemovalOutcome removeInstall(const InstallJournal &journal, int id, const LeftoverSweep &sweep)
{
    RemovalOutcome outcome;
    const InstallJournal::Lock lock(journal);
    Journal contents = journal.read();
    outcome.found = std::any_of(contents.records.cbegin(), contents.records.cend(),
                                [id](const JournalRecord &r) { return r.kind == Kind::Begin && r.install == id; });
    if (!outcome.found) {
        outcome.notes << QStringLiteral("Keine Installierung mit der Nummer %1.").arg(id);
        return outcome;
    }
    if (InstallRecorder::running(journal, id)) {
        outcome.notes << QStringLiteral("Die Installierung %1 läuft noch.").arg(id);
        return outcome;
    }
    Removal removal(journal, contents, id, outcome);
    removal.sweepFolders(sweep);
    removal.undoFiles();
    removal.undoFolders();
    outcome.complete = removal.undone();
    removal.dropGone();
    journal.rewrite(contents);
    if (outcome.complete)
        ::unlink(encode(journal.marker(id)).constData()); // what a killed install left
    return outcome;
}

} // namespace jk::menu

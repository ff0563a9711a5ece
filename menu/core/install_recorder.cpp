#include "menu/core/install_recorder.h"

#include "menu/core/install_backup.h"
#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <utility>

namespace jk::menu {

namespace {

// A folder the install made; a file, a FIFO or a link of that name is the
// player's, left where the folder could not be made.
bool folderExists(const QString &path)
{
    struct stat st;
    return ::lstat(files::sys::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

InstallRecorder::InstallRecorder(const InstallJournal &journal, const QString &source, const QString &destination)
    : journal_(journal)
{
    JournalRecord begin;
    begin.kind = JournalRecord::Kind::Begin;
    begin.source = files::expandFileName(source);
    begin.destination = journal.relative(destination);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    begin.time = now.addMSecs(-now.time().msec());

    const InstallJournal::Lock lock(journal);
    const Journal current = journal.read();
    // What runs killed before they recorded a backup left goes now.
    journal.removeUnusedBackups(current);
    // A number past the highest would be one the journal cannot read again.
    if (current.lastId == INT_MAX)
        throw Error(QStringLiteral("Das Installationsprotokoll %1 hat keine Nummer mehr frei für eine weitere "
                                   "Installierung.")
                        .arg(journal.file()));
    id_ = current.lastId + 1;
    begin.install = id_;
    const QByteArray marker = files::sys::encode(journal.marker(id_));
    marker_.reset(
        files::sys::retry([&] { return ::open(marker.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644); }));
    if (!marker_.valid() || ::flock(marker_.get(), LOCK_EX | LOCK_NB) != 0)
        throw Error(QStringLiteral("Das Installationsprotokoll %1 kann nicht geschrieben werden: %2")
                        .arg(journal.file(), files::sys::reason(errno)));
    try {
        journal.append({begin});
    } catch (...) {
        ::unlink(marker.constData());
        throw;
    }
}

InstallRecorder::~InstallRecorder()
{
    ::unlink(files::sys::encode(journal_.marker(id_)).constData());
}

bool InstallRecorder::running(const InstallJournal &journal, int id)
{
    // Never blocking: a FIFO put there would hold the removal up for ever.
    const files::sys::Fd marker(files::sys::retry([&] {
        return ::open(files::sys::encode(journal.marker(id)).constData(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }));
    return marker.valid() && ::flock(marker.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

void InstallRecorder::append(const QList<JournalRecord> &records)
{
    journal_.append(records);
    for (const JournalRecord &record : records) {
        if (record.kind == JournalRecord::Kind::File)
            ++files_;
        else
            folders_ << record.path;
    }
}

bool InstallRecorder::makeFolder(const QString &path, const std::function<void()> &make)
{
    const InstallJournal::Lock lock(journal_);
    // Another install, at work at the same time, may have made it since the
    // caller looked: it is that one's.
    if (folderExists(path))
        return false;
    stageFolder(path);
    commitStaged();
    make();
    return true;
}

void InstallRecorder::stageFolder(const QString &path)
{
    JournalRecord record;
    record.kind = JournalRecord::Kind::Folder;
    record.install = id_;
    record.path = journal_.relative(path);
    staged_.append(record);
}

void InstallRecorder::stageFile(const QString &path, const QString &written)
{
    JournalRecord record;
    record.kind = JournalRecord::Kind::File;
    record.install = id_;
    record.path = journal_.relative(path);
    const FileDigest placed = digestOf(written);
    record.size = placed.size;
    record.hash = placed.hash;
    staged_.append(record);
}

void InstallRecorder::commitStaged()
{
    // Dropped also when the writing fails: none of them may appear then.
    const QList<JournalRecord> records = std::exchange(staged_, {});
    if (records.isEmpty())
        return;
    const InstallJournal::Lock lock(journal_);
    append(records);
}

void InstallRecorder::placeFile(const QString &target, const FileDigest &placed, const std::function<void()> &place)
{
    JournalRecord record;
    record.kind = JournalRecord::Kind::File;
    record.install = id_;
    record.path = journal_.relative(target);
    record.size = placed.size;
    record.hash = placed.hash;

    const InstallJournal::Lock lock(journal_);
    const Journal current = journal_.read();
    record.prior = backUp(target, journal_.backups(), id_);
    // Which install's file this one replaces, so that removing that one
    // later leaves the file to this one.
    for (qsizetype i = current.records.size() - 1; i >= 0; --i) {
        const JournalRecord &r = current.records[i];
        if (r.kind != JournalRecord::Kind::File || r.path != record.path)
            continue;
        if (r.install != id_ && record.prior.kind == PriorState::Kind::File && record.prior.size == r.size
            && record.prior.hash == r.hash)
            record.over = r.install;
        break;
    }
    try {
        append({record});
    } catch (...) {
        journal_.removeUnusedBackups(current);
        throw;
    }
    place();
}

void InstallRecorder::finish()
{
    if (files_ > 0)
        return;
    for (const QString &folder : std::as_const(folders_))
        if (folderExists(journal_.absolute(folder)))
            return;
    try {
        const InstallJournal::Lock lock(journal_);
        Journal journal = journal_.read();
        journal.records.removeIf([this](const JournalRecord &r) { return r.install == id_; });
        journal_.rewrite(journal);
    } catch (const Error &) {
        // The empty install stays listed; removing it does nothing.
    }
}

} // namespace jk::menu

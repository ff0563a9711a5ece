// The journal's text: one record per line, fields split by tabs, names as
// the disk's bytes with '%', tabs, line ends and other control bytes
// written as %XX. The first line names the format:
//
//   velmora-journal 1
//   last   ID                                  (the highest number given, after a rewrite)
//   begin  ID  TIME  SOURCE  DESTINATION
//   folder ID  PATH
//   file   ID  PATH  SIZE  SHA1  OVER  -                         (nothing stood there)
//   file   ID  PATH  SIZE  SHA1  OVER  file  BACKUP  SIZE  SHA1  (a file, copied to BACKUP)
//   file   ID  PATH  SIZE  SHA1  OVER  link  BACKUP  TARGET
//
// OVER is the install whose file this one replaced, or "-".
//
// Records are only ever added at the end, each with one write that is
// flushed before its file is placed; a removal writes the whole journal
// anew and renames it into place.

#include "menu/core/install_journal.h"

#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace jk::menu {

namespace {

using files::sys::decode;
using files::sys::encode;
using files::sys::Fd;
using files::sys::reason;
using files::sys::retry;

const QByteArray Magic = "velmora-journal";
const QByteArray Version = "1";

[[noreturn]] void failWith(const char *text, const QString &path, int error)
{
    throw Error(QString::fromUtf8(text).arg(path, reason(error)));
}

[[noreturn]] void cannotWrite(const QString &path, int error)
{
    failWith("Das Installationsprotokoll %1 kann nicht geschrieben werden: %2", path, error);
}

// What stands at the journal's name where a regular file should: a FIFO
// someone put there, or a link, which could carry the journal out of the
// game folder. Neither is read or written through.
[[noreturn]] void notRegular(const char *text, const QString &path)
{
    struct stat st {};
    QString kind;
    if (::lstat(encode(path).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            kind = QStringLiteral(", sondern ein symbolischer Link");
        else if (S_ISFIFO(st.st_mode))
            kind = QStringLiteral(", sondern ein FIFO");
        else if (S_ISDIR(st.st_mode))
            kind = QStringLiteral(", sondern ein Verzeichnis");
        else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            kind = QStringLiteral(", sondern ein Gerät");
        else if (S_ISSOCK(st.st_mode))
            kind = QStringLiteral(", sondern ein Socket");
    }
    throw Error(QString::fromUtf8(text).arg(path, QStringLiteral("es ist keine gewöhnliche Datei") + kind));
}

QByteArray escaped(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f || b == '%')
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

// False for a broken escape or an escaped NUL, which no name holds.
bool unescaped(const QByteArray &field, QByteArray &out)
{
    out.clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        bool ok = false;
        const int b = i + 2 < field.size() ? field.sliced(i + 1, 2).toInt(&ok, 16) : 0;
        if (!ok || b == 0)
            return false;
        out += char(b);
        i += 2;
    }
    return true;
}

QByteArray field(const QString &text)
{
    return escaped(encode(text));
}

bool textOf(const QByteArray &field, QString &out)
{
    QByteArray bytes;
    if (!unescaped(field, bytes))
        return false;
    out = decode(bytes.constData());
    return true;
}

// A path below the game folder, written plainly: no "." or "..", no empty
// part, and never into the journal's own folder.
bool validPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return parts.first() != u".velmora";
}

// A backup's name: what this program gives, "<install>-<n>".
bool validBackupName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]*-[1-9][0-9]*$"));
    return pattern.match(name).hasMatch();
}

bool numberOf(const QByteArray &field, qint64 &out, qint64 minimum)
{
    bool ok = false;
    out = field.toLongLong(&ok);
    return ok && out >= minimum && !field.startsWith('+') && !(field.size() > 1 && field.startsWith('0'));
}

bool validHash(const QByteArray &hash)
{
    if (hash.size() != 40)
        return false;
    for (const char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

QByteArray line(const JournalRecord &r)
{
    QByteArrayList fields;
    const QByteArray id = QByteArray::number(r.install);
    switch (r.kind) {
    case JournalRecord::Kind::Begin:
        fields = {"begin", id, r.time.toUTC().toString(Qt::ISODate).toLatin1(), field(r.source), field(r.destination)};
        break;
    case JournalRecord::Kind::Folder: fields = {"folder", id, field(r.path)}; break;
    case JournalRecord::Kind::File:
        fields = {"file",        id,
                  field(r.path), QByteArray::number(r.size),
                  r.hash,        r.over > 0 ? QByteArray::number(r.over) : QByteArray("-")};
        switch (r.prior.kind) {
        case PriorState::Kind::Nothing: fields << "-"; break;
        case PriorState::Kind::File:
            fields << "file" << field(r.prior.backup) << QByteArray::number(r.prior.size) << r.prior.hash;
            break;
        case PriorState::Kind::Link: fields << "link" << field(r.prior.backup) << field(r.prior.target); break;
        }
        break;
    }
    return fields.join('\t') + '\n';
}

// Reads one line's fields into a record; false when they make none.
bool parseRecord(const QByteArrayList &f, JournalRecord &r, qint64 &id)
{
    if (f.size() < 2 || !numberOf(f[1], id, 1) || id > INT_MAX)
        return false;
    r.install = int(id);
    if (f[0] == "begin") {
        r.kind = JournalRecord::Kind::Begin;
        // Whole seconds in UTC, as they are written.
        r.time = QDateTime::fromString(QString::fromLatin1(f.size() > 2 ? f[2] : QByteArray()), Qt::ISODate).toUTC();
        r.time = r.time.addMSecs(-r.time.time().msec());
        return f.size() == 5 && r.time.isValid() && textOf(f[3], r.source) && !r.source.isEmpty()
               && textOf(f[4], r.destination) && (r.destination.isEmpty() || validPath(r.destination));
    }
    if (f[0] == "folder") {
        r.kind = JournalRecord::Kind::Folder;
        return f.size() == 3 && textOf(f[2], r.path) && validPath(r.path);
    }
    if (f[0] != "file" || f.size() < 7)
        return false;
    r.kind = JournalRecord::Kind::File;
    qint64 over = 0;
    if (!textOf(f[2], r.path) || !validPath(r.path) || !numberOf(f[3], r.size, 0) || !validHash(f[4])
        || !(f[5] == "-" || (numberOf(f[5], over, 1) && over != id && over <= INT_MAX)))
        return false;
    r.hash = f[4];
    r.over = int(over);
    if (f[6] == "-")
        return f.size() == 7;
    if (f.size() < 9 || !textOf(f[7], r.prior.backup) || !validBackupName(r.prior.backup))
        return false;
    if (f[6] == "file") {
        r.prior.kind = PriorState::Kind::File;
        r.prior.hash = f.size() == 10 ? f[9] : QByteArray();
        return f.size() == 10 && numberOf(f[8], r.prior.size, 0) && validHash(r.prior.hash);
    }
    r.prior.kind = PriorState::Kind::Link;
    return f.size() == 9 && f[6] == "link" && textOf(f[8], r.prior.target) && !r.prior.target.isEmpty();
}

} // namespace

Journal parseJournal(const QByteArray &bytes, const QString &path)
{
    Journal journal;
    // A line that a killed write cut short was never flushed, so nothing
    // was placed after it.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    const QByteArrayList lines = bytes.first(end).split('\n');
    QSet<int> begun;
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
        const QByteArrayList f = lines[n].split('\t');
        const auto damaged = [&] {
            throw Error(
                QStringLiteral("Das Installationsprotokoll %1 ist beschädigt (Zeile %2).").arg(path).arg(n + 1));
        };
        if (n == 0) {
            if (f.size() == 2 && f[0] == Magic && f[1] != Version)
                throw Error(QStringLiteral("Das Installationsprotokoll %1 stammt von einer neueren Version des "
                                           "Programms und wird nicht verändert.")
                                .arg(path));
            if (f.size() != 2 || f[0] != Magic)
                damaged();
            continue;
        }
        qint64 id = 0;
        if (f.size() == 2 && f[0] == "last") {
            if (!numberOf(f[1], id, 0) || id > INT_MAX)
                damaged();
            journal.lastId = std::max(journal.lastId, int(id));
            continue;
        }
        JournalRecord record;
        if (!parseRecord(f, record, id))
            damaged();
        // A number begins once, and every other record follows its begin.
        const bool known = begun.contains(record.install);
        if (record.kind == JournalRecord::Kind::Begin ? known : !known)
            damaged();
        begun.insert(record.install);
        journal.lastId = std::max(journal.lastId, record.install);
        journal.records.append(record);
    }
    return journal;
}

QByteArray journalText(const Journal &journal)
{
    QByteArray text = Magic + '\t' + Version + '\n' + "last\t" + QByteArray::number(journal.lastId) + '\n';
    for (const JournalRecord &record : journal.records)
        text += line(record);
    return text;
}

namespace {

// The length of the journal's complete lines: what follows the last line
// end is a line that a killed write cut short.
off_t completeLength(int fd, off_t size)
{
    char block[4096];
    for (off_t end = size; end > 0;) {
        const off_t start = end > off_t(sizeof block) ? end - off_t(sizeof block) : 0;
        const ssize_t n = retry([&] { return ::pread(fd, block, size_t(end - start), start); });
        if (n <= 0)
            return -1;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (block[i] == '\n')
                return start + i + 1;
        end = start;
    }
    return 0;
}

// Flushes a folder's entries, so a file made or renamed in it stays.
bool syncFolder(const QString &folder)
{
    Fd dir(retry([&] { return ::open(encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    // A file system that cannot flush a folder (EINVAL) has nothing more to offer.
    return dir.valid() && (::fsync(dir.get()) == 0 || errno == EINVAL);
}

bool writeAt(int fd, const QByteArray &text, off_t at)
{
    qint64 written = 0;
    return ::lseek(fd, at, SEEK_SET) == at && files::sys::writeAll(fd, text.constData(), text.size(), written);
}

// Throws unless `path` is a folder of its own: a link could carry the
// journal and its backups out of the game folder.
void checkOwnFolder(const QString &path, bool mayBeMissing)
{
    struct stat st;
    if (::lstat(encode(path).constData(), &st) != 0) {
        if (errno == ENOENT && mayBeMissing)
            return;
        failWith("Das Installationsprotokoll %1 kann nicht gelesen werden: %2", path, errno);
    }
    if (!S_ISDIR(st.st_mode))
        throw Error(
            QStringLiteral("Das Installationsprotokoll %1 ist kein Verzeichnis des Spiels und wird nicht benutzt.")
                .arg(path));
}

} // namespace

InstallJournal::InstallJournal(const QString &gameFolder)
    : game_(QDir::cleanPath(gameFolder.startsWith(u'/') ? gameFolder : files::currentFolder() + u'/' + gameFolder))
{}

QString InstallJournal::folder() const
{
    return absolute(QStringLiteral(".velmora"));
}

QString InstallJournal::file() const
{
    return folder() + QStringLiteral("/journal");
}

QString InstallJournal::backups() const
{
    return folder() + QStringLiteral("/backups");
}

QString InstallJournal::marker(int id) const
{
    return folder() + QStringLiteral("/running-%1").arg(id);
}

QString InstallJournal::absolute(const QString &relative) const
{
    return game_ == u"/" ? u'/' + relative : game_ + u'/' + relative;
}

QString InstallJournal::relative(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    const QString prefix = game_ == u"/" ? game_ : game_ + u'/';
    const QString below = clean.startsWith(prefix) ? clean.mid(prefix.size()) : QString();
    if (!validPath(below))
        throw Error(
            QStringLiteral("%1 liegt nicht im Spielverzeichnis %2 und wird nicht installiert.").arg(path, game_));
    return below;
}

Journal InstallJournal::read() const
{
    checkOwnFolder(folder(), true);
    const QString path = file();
    Fd fd(retry([&] { return ::open(encode(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
    if (!fd.valid()) {
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            notRegular("Das Installationsprotokoll %1 kann nicht gelesen werden: %2", path);
        failWith("Das Installationsprotokoll %1 kann nicht gelesen werden: %2", path, errno);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        failWith("Das Installationsprotokoll %1 kann nicht gelesen werden: %2", path, errno);
    if (!S_ISREG(st.st_mode))
        notRegular("Das Installationsprotokoll %1 kann nicht gelesen werden: %2", path);
    if (st.st_size > MaxSize)
        throw Error(
            QStringLiteral("Das Installationsprotokoll %1 ist beschädigt: es ist größer als jedes Protokoll (%2 "
                           "Bytes).")
                .arg(path)
                .arg(st.st_size));
    QByteArray bytes;
    char block[65536];
    for (;;) {
        const ssize_t n = retry([&] { return ::read(fd.get(), block, sizeof block); });
        if (n < 0)
            failWith("Das Installationsprotokoll %1 kann nicht gelesen werden: %2", path, errno);
        if (n == 0)
            break;
        bytes.append(block, n);
    }
    return parseJournal(bytes, path);
}

QList<InstalledAddOn> InstallJournal::installsOf(const Journal &journal)
{
    QList<InstalledAddOn> out;
    QHash<int, qsizetype> index;
    for (const JournalRecord &r : journal.records) {
        if (r.kind == JournalRecord::Kind::Begin) {
            index.insert(r.install, out.size());
            out.append({r.install, r.time, r.source, 0});
        } else if (r.kind == JournalRecord::Kind::File) {
            ++out[index.value(r.install)].files;
        }
    }
    return out;
}

InstallJournal::Lock::Lock(const InstallJournal &journal)
{
    const QString folder = journal.folder();
    checkOwnFolder(folder, true);
    if (::mkdir(encode(folder).constData(), 0755) != 0 && errno != EEXIST)
        failWith("Das Installationsprotokoll %1 kann nicht angelegt werden: %2", folder, errno);
    checkOwnFolder(folder, false);
    try {
        lock_ = std::make_unique<files::FolderLock>(folder, QStringLiteral("lock"));
    } catch (const files::LockWaitCancelled &) {
        throw files::LockWaitCancelled(
            QStringLiteral("Abgebrochen: Das Installationsprotokoll %1 wird von einem anderen Programm benutzt")
                .arg(folder));
    } catch (const Error &e) {
        throw Error(
            QStringLiteral("Das Installationsprotokoll %1 kann nicht gesperrt werden: %2").arg(folder, e.message()));
    }
}

InstallJournal::Lock::~Lock() = default;

void InstallJournal::append(const QList<JournalRecord> &records) const
{
    QByteArray text;
    for (const JournalRecord &record : records)
        text += line(record);
    const QString path = file();
    Fd fd(retry([&] { return ::open(encode(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644); }));
    struct stat st;
    if (!fd.valid() && errno == ELOOP)
        notRegular("Das Installationsprotokoll %1 kann nicht geschrieben werden: %2", path);
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        cannotWrite(path, errno);
    if (!S_ISREG(st.st_mode))
        notRegular("Das Installationsprotokoll %1 kann nicht geschrieben werden: %2", path);
    const off_t end = completeLength(fd.get(), st.st_size);
    if (end < 0)
        cannotWrite(path, errno);
    if (end == 0)
        text.prepend(Magic + '\t' + Version + '\n');
    // What a killed write left after the last whole line was never flushed.
    if (end < st.st_size && ::ftruncate(fd.get(), end) != 0)
        cannotWrite(path, errno);
    if (!writeAt(fd.get(), text, end) || ::fdatasync(fd.get()) != 0 || (st.st_size == 0 && !syncFolder(folder()))) {
        const int error = errno;
        // Nothing of a record that is not whole may stay: it was never flushed.
        (void)::ftruncate(fd.get(), end);
        cannotWrite(path, error);
    }
    if (!fd.close())
        cannotWrite(path, errno);
}

void InstallJournal::rewrite(const Journal &journal) const
{
    const QByteArray text = journalText(journal);
    const QString path = file();
    const QString fresh = path + QStringLiteral(".new");
    const QByteArray freshBytes = encode(fresh);
    // Whatever stands at the new name (what a killed rewrite left, a FIFO that
    // would never open, a link) is not the journal: with the lock held it goes.
    ::unlink(freshBytes.constData());
    Fd fd(retry(
        [&] { return ::open(freshBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); }));
    if (!fd.valid() || !writeAt(fd.get(), text, 0) || ::fsync(fd.get()) != 0 || !fd.close()
        || ::rename(freshBytes.constData(), encode(path).constData()) != 0) {
        const int error = errno;
        ::unlink(freshBytes.constData());
        cannotWrite(path, error);
    }
    (void)syncFolder(folder());
    removeUnusedBackups(journal);
}

void InstallJournal::removeUnusedBackups(const Journal &journal) const
{
    QSet<QByteArray> used;
    for (const JournalRecord &r : journal.records)
        if (r.kind == JournalRecord::Kind::File && r.prior.kind != PriorState::Kind::Nothing)
            used.insert(encode(r.prior.backup));
    // Never through a link: what it points to is not ours to clear.
    const int fd =
        retry([&] { return ::open(encode(backups()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat st;
        if (validBackupName(QString::fromLatin1(name)) && !used.contains(name)
            && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace jk::menu

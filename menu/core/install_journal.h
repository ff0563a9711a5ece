#pragma once
// The journal of Velmora's installs in one game folder. The text file
// <game>/.velmora/journal lists, in the order they happened, each install
// (one installed row: a GOB with its text, or a ZIP), every folder it made
// and every file it placed, with the hash of what it placed and what stood
// there before: nothing, or a copy in .velmora/backups/. Each record is on
// disk before its file or folder appears, so an install killed at any
// moment can still be undone; the order of the records tells which install
// replaced a file last. One writer at a time, across processes: writers
// hold the lock on .velmora.

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace jk::files {
class FolderLock;
}

namespace jk::menu {

// What stood at a path before an install put its file there.
struct PriorState {
    enum class Kind { Nothing, File, Link };
    Kind kind = Kind::Nothing;
    QString backup;  // File, Link: the copy's name in the backups folder
    qint64 size = 0; // File: its size
    QByteArray hash; // File: its SHA-1 in hex
    QString target;  // Link: where it pointed
    bool operator==(const PriorState &) const = default;
};

struct JournalRecord {
    enum class Kind { Begin, Folder, File };
    Kind kind = Kind::Begin;
    int install = 0;
    QDateTime time;      // Begin: when it began, in UTC
    QString source;      // Begin: the archive or GOB installed, a full path
    QString destination; // Begin: the folder it goes to, relative to the game folder
    QString path;        // Folder, File: relative to the game folder
    qint64 size = 0;     // File: the size of what was placed
    QByteArray hash;     // File: the SHA-1 of what was placed, in hex
    PriorState prior;    // File
    // File: the install whose file at `path` this one replaced (what that
    // one placed was still there); 0 when it replaced none.
    int over = 0;
    bool operator==(const JournalRecord &) const = default;
};

struct Journal {
    QList<JournalRecord> records; // oldest first
    int lastId = 0;               // the highest number ever given, also of installs removed since
    bool operator==(const Journal &) const = default;
};

// The journal's text as a whole, and back. Parsing raises jk::Error naming
// `path` and the line where the text is damaged; a last line without its
// line end, which a killed write left, does not count.
QByteArray journalText(const Journal &journal);
Journal parseJournal(const QByteArray &text, const QString &path);

// One install still in effect.
struct InstalledAddOn {
    int id = 0;
    QDateTime time; // UTC
    QString source;
    int files = 0; // the files it placed that are still its own
};

class InstallJournal {
public:
    // `gameFolder` may be relative (to the current folder) and end in '/'.
    explicit InstallJournal(const QString &gameFolder);

    // Absolute and cleaned, without a trailing delimiter.
    const QString &gameFolder() const { return game_; }
    QString folder() const;  // <game>/.velmora
    QString file() const;    // the journal itself
    QString backups() const; // the copies of replaced files
    // Locked by the process that is at work on install `id`, for as long as it is.
    QString marker(int id) const;
    // A recorded path below the game folder as a full path, and back; a
    // path that is not below the game folder cannot be recorded and raises.
    QString absolute(const QString &relative) const;
    QString relative(const QString &path) const;

    // The journal as it stands; an empty one when there is none. A last
    // line that a killed write cut short does not count. Raises jk::Error
    // naming the journal and the line when it is damaged.
    Journal read() const;
    // The installs in effect, oldest first.
    QList<InstalledAddOn> installs() const { return installsOf(read()); }
    static QList<InstalledAddOn> installsOf(const Journal &journal);

    // Held while records are written and their files placed. Makes
    // .velmora when it is missing; raises with the reason when it cannot,
    // or when .velmora is anything but a folder of its own (a link to
    // elsewhere included).
    class Lock {
    public:
        explicit Lock(const InstallJournal &journal);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        std::unique_ptr<files::FolderLock> lock_;
    };

    // With the lock held: adds the records at the end, flushed to the disk
    // when it returns. A failure raises and leaves the journal as it was.
    void append(const QList<JournalRecord> &records) const;
    // With the lock held: replaces the journal by `journal` as a whole, then
    // deletes the backups that none of its records names.
    void rewrite(const Journal &journal) const;
    // With the lock held: deletes the backups that none of the records
    // names (the copies of runs killed before they recorded them).
    void removeUnusedBackups(const Journal &journal) const;

private:
    QString game_;
};

} // namespace jk::menu

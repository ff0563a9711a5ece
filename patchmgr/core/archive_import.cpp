#include "patchmgr/core/archive_import.h"

#include "patchmgr/core/archive_reader.h"
#include "patchmgr/core/escaped_names.h"
#include "patchmgr/core/patch.h"
#include "patchmgr/core/patch_library.h"
#include "platform/copy_leftovers.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_sys.h"
#include "platform/files.h"
#include "platform/part_file.h"
#include "platform/terminal_text.h"

#include <QHash>
#include <QSet>
#include <climits>
#include <memory>
#include <optional>
#include <sys/statvfs.h>
#include <vector>

namespace jk::patch {

namespace {

constexpr qint64 BufferSize = 256 * 1024;

// A GOB unpacked into the store's temporary file, waiting for its question.
struct Unpacked {
    QString entry; // its path in the archive
    QString name;  // its file name in the store
    std::unique_ptr<files::PartFile> part;
};

// An entry's path as messages show it: one line, its bytes readable.
QString shown(const QString &entry)
{
    return escapeControls(entry);
}

QString refusal(const QString &entry, const QString &archive, const QString &reason)
{
    return QStringLiteral("Cannot import %1 from %2: %3").arg(shown(entry), archive, reason);
}

QString fileNameOf(const QString &entry)
{
    return entry.mid(entry.lastIndexOf(u'/') + 1);
}

// Why `name` cannot be a file name in the store; empty when it can.
QString nameProblem(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("it has no file name of its own");
    if (hasControlCharacter(name))
        return QStringLiteral("its file name holds a control character");
    if (files::sys::encode(name).size() > NAME_MAX)
        return QStringLiteral("its file name is longer than %1 bytes").arg(NAME_MAX);
    return {};
}

std::optional<qint64> freeBytes(const QString &folder)
{
    struct statvfs disk {};
    if (::statvfs(files::sys::encode(folder).constData(), &disk) != 0)
        return std::nullopt; // the writes themselves will tell
    return qint64(disk.f_bavail) * qint64(disk.f_frsize ? disk.f_frsize : 4096);
}

// What keeps a file entry from being unpacked before a byte is written;
// empty when nothing does.
QString entryProblem(const ArchiveReader::Entry &entry, const QString &name, const QString &store)
{
    if (entry.kind == ArchiveReader::Kind::Link)
        return QStringLiteral("it is a link, not a file");
    if (entry.kind == ArchiveReader::Kind::Special)
        return QStringLiteral("it is a device or a FIFO, not a file");
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        return problem;
    if (entry.size && *entry.size > MaxGobBytes)
        return QStringLiteral("it is larger than 2 GiB (%1 bytes)").arg(*entry.size);
    if (const std::optional<qint64> free = freeBytes(store); entry.size && free && *entry.size > *free)
        return QStringLiteral("it needs %1 bytes, the disk of %2 has %3 free").arg(*entry.size).arg(store).arg(*free);
    return {};
}

// Writes the current entry's data into a temporary file for `target` and
// checks it with the GOB reader. Raises the refusal.
std::unique_ptr<files::PartFile> unpack(ArchiveReader &reader, const ArchiveReader::Entry &entry, const QString &target,
                                        const QString &archive)
{
    auto part = std::make_unique<files::PartFile>(target);
    // What the archive declares bounds what may come: a lying entry (a
    // bomb that inflates to gigabytes) is stopped there.
    const qint64 limit = entry.size.value_or(MaxGobBytes);
    std::vector<char> buffer(static_cast<size_t>(BufferSize));
    for (;;) {
        qint64 got;
        try {
            got = reader.read(buffer.data(), BufferSize);
        } catch (const Error &error) {
            throw Error(refusal(entry.path, archive, error.message()));
        }
        if (got == 0)
            break;
        if (part->written() + got > limit)
            throw Error(refusal(
                entry.path, archive,
                entry.size ? QStringLiteral("it holds more than the %1 bytes the archive declares").arg(*entry.size)
                           : QStringLiteral("it is larger than 2 GiB")));
        part->write(buffer.data(), got);
    }
    if (entry.size && part->written() != *entry.size)
        throw Error(refusal(
            entry.path, archive,
            QStringLiteral("it holds %1 of the %2 bytes the archive declares").arg(part->written()).arg(*entry.size)));
    part->finish();
    try {
        TPatch probe;
        probe.LoadFromFile(part->path());
    } catch (const Error &error) {
        // The reader's words, about the entry rather than the temporary file.
        QString message = error.message();
        message.replace(part->path(), QStringLiteral("%1 in %2").arg(shown(entry.path), archive));
        throw Error(message);
    }
    return part;
}

// Reads the whole archive into temporary files under the stores' lock:
// the GOBs that may go in, in archive order, with `result` holding the
// refusals, one for each entry refused. File entries of one name (any
// letter case) are all refused.
std::vector<Unpacked> unpackAll(const PatchLibrary &library, const QString &path, ImportResult &result)
{
    const auto lock = library.LockStores();
    const QString store = library.StorePath(0);
    ArchiveReader reader(path);
    // What an import killed half-way left; one look for the whole archive.
    files::removeInstallLeftovers(store);
    std::vector<Unpacked> unpacked;
    struct Named {
        int number;
        QString entry;
    };
    QHash<QString, QList<Named>> byName; // the file entries named *.gob, by their folded name
    QStringList names;                   // its keys in archive order
    QSet<int> refused;                   // their numbers, when refused already
    bool anyGob = false;
    const auto refuse = [&](int number, const QString &message) {
        result.refused.append(message);
        refused.insert(number);
    };
    try {
        ArchiveReader::Entry entry;
        for (int number = 1; reader.next(entry); ++number) {
            if (!entry.nameError.isEmpty()) {
                // It may have been a GOB: said, not passed over.
                refuse(number,
                       QStringLiteral("Cannot import entry %1 of %2: %3").arg(number).arg(path, entry.nameError));
                continue;
            }
            const QString name = fileNameOf(entry.path);
            if (entry.kind == ArchiveReader::Kind::Folder || !name.endsWith(u".gob", Qt::CaseInsensitive))
                continue;
            anyGob = true;
            QList<Named> *namesakes = nullptr;
            if (entry.kind == ArchiveReader::Kind::File) {
                const QString key = name.toCaseFolded();
                if (!byName.contains(key))
                    names.append(key);
                namesakes = &byName[key];
                namesakes->append({number, entry.path});
            }
            if (const QString problem = entryProblem(entry, name, store); !problem.isEmpty())
                refuse(number, refusal(entry.path, path, problem));
            else if (namesakes->size() == 1) // a later namesake is refused with it below, unread
                try {
                    unpacked.push_back({entry.path, name, unpack(reader, entry, store + name, path)});
                } catch (const Error &error) {
                    refuse(number, error.message());
                }
        }
    } catch (const Error &damaged) {
        // What was read whole before the damage still goes in.
        result.refused.append(damaged.message());
    }

    for (const QString &key : names) {
        const QList<Named> &namesakes = byName[key];
        if (namesakes.size() < 2)
            continue;
        for (const Named &one : namesakes) {
            if (refused.contains(one.number))
                continue;
            QStringList others;
            for (const Named &other : namesakes)
                if (other.number != one.number)
                    others.append(shown(other.entry));
            result.refused.append(refusal(one.entry, path,
                                          QStringLiteral("the archive holds another GOB of that name (%1)")
                                              .arg(others.join(QStringLiteral(", ")))));
        }
        std::erase_if(unpacked, [&](const Unpacked &u) { return u.name.toCaseFolded() == key; });
    }
    if (!anyGob && result.refused.isEmpty())
        result.refused.append(QStringLiteral("%1: holds no GOB patch").arg(path));
    return unpacked;
}

} // namespace

bool isArchiveName(const QString &name)
{
    static const char *const suffixes[] = {".zip", ".7z", ".rar", ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz"};
    for (const char *suffix : suffixes)
        if (name.endsWith(QLatin1StringView(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

ImportResult ImportArchive(const PatchLibrary &library, Prompter &prompter, const QString &path)
{
    ImportResult result;
    std::vector<Unpacked> unpacked = unpackAll(library, path, result);
    std::vector<std::optional<Offer>> offers(unpacked.size()); // none for a GOB that failed
    std::vector<size_t> asking;
    {
        // The GOBs that no file in either store is named like go in at once,
        // under one hold of the lock after one look at each store: an
        // archive of thousands costs no more than its size.
        const auto lock = library.LockStores();
        QSet<QString> taken;
        for (int store = 0; store < 2; ++store)
            (void)files::findFilesWhere(library.StorePath(store), [&](const QString &name) {
                taken.insert(name.toCaseFolded());
                return false;
            });
        for (size_t i = 0; i < unpacked.size(); ++i) {
            if (taken.contains(unpacked[i].name.toCaseFolded())) {
                asking.push_back(i);
                continue;
            }
            try {
                unpacked[i].part->placeNew();
                offers[i] = Offer::Imported;
            } catch (const Error &error) {
                result.refused.append(error.message());
            }
            unpacked[i].part.reset();
        }
    }
    // The others each with the question, in turn; one that fails does not stop the rest.
    for (size_t i : asking) {
        Unpacked &gob = unpacked[i];
        try {
            offers[i] = offerPatch(
                library, prompter, gob.name, QString(), [&](const QString &) { gob.part->place(); }, result.refused);
        } catch (const Error &error) {
            result.refused.append(error.message());
        }
        gob.part.reset(); // a temporary file not placed goes now, not at the end
    }
    for (size_t i = 0; i < unpacked.size(); ++i) {
        if (offers[i] == Offer::Imported)
            result.imported.append(unpacked[i].name);
        else if (offers[i] == Offer::Kept)
            result.kept.append(unpacked[i].name);
    }
    return result;
}

} // namespace jk::patch

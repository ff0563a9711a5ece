#include "patchmgr/core/patch_sets.h"

#include "patchmgr/core/conflict_index.h"
#include "patchmgr/core/escaped_names.h"
#include "patchmgr/core/patch.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_reader.h"
#include "platform/files.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <new>

namespace jk::patch {

namespace {

const QString SetSuffix = QStringLiteral(".set");
const QString PatchSuffix = QStringLiteral(".gob");
const QByteArray SetMagic = "Tavrin patch set 1";
// Far more names than any game has patches.
constexpr qint64 MaxSetSize = 16 * 1024 * 1024;
constexpr qsizetype MaxFileNameBytes = 255;

QString setsFolder(const PatchLibrary &library)
{
    return files::resolvePathNoCase(library.StorePath(0) + QStringLiteral("sets")) + u'/';
}

// Any set name makes one file name of its own, never a path or a hidden file.
QString escapedFileName(const QString &name)
{
    QString file = escapeName(name, u"/");
    if (file.startsWith(u'.'))
        file.replace(0, 1, QStringLiteral("%2E"));
    return file + SetSuffix;
}

QString setFileName(const QString &name)
{
    checkSetName(name);
    return escapedFileName(name);
}

bool isSetFile(const QString &file)
{
    return file.endsWith(SetSuffix, Qt::CaseInsensitive) && !file.startsWith(u'.');
}

// By file name: letter case ignored, then exactly, so the order never depends on the disk.
bool namedBefore(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

QStringList sortedByName(QStringList names)
{
    std::sort(names.begin(), names.end(), namedBefore);
    return names;
}

// The set's file in the folder, in any letter case; empty when there is none.
QString findSetFile(const QString &folder, const QString &name)
{
    return files::findNameNoCase(folder, setFileName(name));
}

QString existingSetFile(const QString &folder, const QString &name)
{
    const QString file = findSetFile(folder, name);
    if (file.isEmpty() || !files::fileExists(folder + file))
        throw Error(QStringLiteral("No set named %1").arg(name));
    return file;
}

// What the scan lists as a patch: a plain file, also through a link.
bool isPatchEntry(const files::FileIdentity &entry, const QString &path)
{
    return entry.regular || (entry.link && files::regularFileExists(path));
}

bool isPatchFile(const QString &folder, const QString &name)
{
    return name.endsWith(PatchSuffix, Qt::CaseInsensitive) && files::regularFileExists(folder + name);
}

QStringList readSetFile(const QString &path, const QString &name)
{
    const files::FileHead head = files::readFileHead(path, MaxSetSize);
    const auto damaged = [&](const QString &why) {
        throw Error(QStringLiteral("Cannot read the set \"%1\": %2 %3").arg(name, path, why));
    };
    if (head.leftOut() > 0)
        damaged(QStringLiteral("is larger than any set"));
    const QList<QByteArray> lines = head.bytes.split('\n');
    if (lines.first() != SetMagic)
        damaged(QStringLiteral("is not a patch set"));
    QStringList files;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QString file = unescapeName(QString::fromUtf8(lines[i]));
        // A name with a folder part would reach outside the stores.
        if (file.contains(u'/') || file == u"." || file == u"..")
            damaged(QStringLiteral("names %1, which is no file name in a store").arg(file));
        files.append(file);
    }
    return files;
}

// A store's names, found again in any letter case without a look at the disk.
class StoreListing {
public:
    explicit StoreListing(const QString &folder) : names_(files::entryNames(folder))
    {
        for (const QString &name : names_)
            byFolded_[name.toCaseFolded()].append(name);
    }
    const QStringList &names() const { return names_; }
    // The entry of that name, else the first of its case variants in binary
    // order (as files::findNameNoCase answers); empty when none.
    QString find(const QString &name) const
    {
        const auto it = byFolded_.constFind(name.toCaseFolded());
        if (it == byFolded_.constEnd())
            return {};
        return it->contains(name) ? name : *std::min_element(it->begin(), it->end());
    }

private:
    QStringList names_;
    QHash<QString, QStringList> byFolded_;
};

struct Member {
    QString file;
    int store;
    EntryNames entries;
};

// The set's patches as the stores hold them, by file name; one in the
// active store needs no move.
std::vector<Member> findMembers(const QStringList &wanted, const StoreFolders &stores,
                                const std::array<StoreListing, 2> &listings, SetApplyResult &result)
{
    std::vector<Member> members;
    QSet<QString> seen[2];
    for (const QString &file : wanted) {
        if (!file.endsWith(PatchSuffix, Qt::CaseInsensitive)) {
            result.notPatches.append(file);
            continue;
        }
        const QString active = listings[1].find(file);
        const QString inactive = listings[0].find(file);
        if (active.isEmpty() && inactive.isEmpty()) {
            result.missing.append(file);
            continue;
        }
        // One in the active store stays there; none needs a move.
        const int store = active.isEmpty() ? 0 : 1;
        const QString found = store ? active : inactive;
        if (seen[store].contains(found))
            continue; // named twice, in two spellings
        seen[store].insert(found);
        Member member{found, store, {}};
        const QString path = stores[size_t(store)] + found;
        try {
            member.entries = readEntryNames(path);
        } catch (const Error &error) {
            // A FIFO, a folder or a link that leads nowhere is nothing to
            // move, also in the active store's way.
            if (!files::regularFileExists(path)) {
                result.notPatches.append(found);
                continue;
            }
            result.unreadable.append(error.message());
        } catch (const std::bad_alloc &) {
            result.unreadable.append(QStringLiteral("Cannot read file %1: out of memory").arg(path));
        }
        members.push_back(std::move(member));
    }
    return members;
}

// Of two members that clash, the one that comes first by file name stays on.
std::vector<bool> keptMembers(const std::vector<Member> &members, SetApplyResult &result)
{
    std::vector<const EntryNames *> lists;
    lists.reserve(members.size());
    for (const Member &member : members)
        lists.push_back(&member.entries);
    const ConflictIndex index(lists);
    std::vector<bool> kept(members.size(), true);
    for (size_t i = 0; i < members.size(); ++i) {
        for (int j : index.clashesOf(int(i))) {
            if (size_t(j) < i && kept[size_t(j)]) {
                kept[i] = false;
                result.clashes.push_back({members[size_t(j)].file, members[i].file});
                break;
            }
        }
    }
    return kept;
}

} // namespace

bool SetApplyResult::exact() const
{
    return missing.isEmpty() && notPatches.isEmpty() && clashes.empty() && unreadable.isEmpty() && vanished.isEmpty();
}

void checkSetName(const QString &name)
{
    QString why;
    if (name.isEmpty())
        why = QStringLiteral("it is empty");
    else if (hasControlCharacter(name))
        why = QStringLiteral("it holds a control character");
    else if (files::nativePath(escapedFileName(name)).size() > MaxFileNameBytes)
        why = QStringLiteral("it is too long");
    if (!why.isEmpty())
        throw Error(QStringLiteral("Cannot use \"%1\" as a set name: %2").arg(escapeName(name), why));
}

QStringList PatchSetNames(const PatchLibrary &library)
{
    QStringList names;
    const QString folder = setsFolder(library);
    for (const QString &file : files::entryNames(folder)) {
        if (!isSetFile(file) || !files::fileExists(folder + file))
            continue;
        const QString name = unescapeName(QStringView(file).chopped(SetSuffix.size()));
        // A file that Tavrin did not make may spell a name no command could give.
        if (!hasControlCharacter(name))
            names.append(name);
    }
    return sortedByName(names);
}

QStringList SavePatchSet(const PatchLibrary &library, const QString &name)
{
    const QString file = setFileName(name);
    const auto lock = library.LockStores();
    const QString active = library.StorePath(1);
    QStringList saved;
    for (const QString &entry : files::entryNames(active))
        if (isPatchFile(active, entry))
            saved.append(entry);
    saved = sortedByName(saved);

    QByteArray text = SetMagic + '\n';
    for (const QString &entry : saved)
        text += escapeName(entry).toUtf8() + '\n';
    const QString folder = setsFolder(library);
    if (!files::directoryExists(folder))
        files::createFolder(folder.chopped(1));
    const QString earlier = findSetFile(folder, name);
    files::writeFileSynced(folder + file, text);
    // The same set under another spelling goes once the new one is whole.
    if (!earlier.isEmpty() && earlier != file)
        files::removeFile(folder + earlier);
    return saved;
}

QStringList PatchSetFiles(const PatchLibrary &library, const QString &name)
{
    const QString folder = setsFolder(library);
    return sortedByName(readSetFile(folder + existingSetFile(folder, name), name));
}

void DeletePatchSet(const PatchLibrary &library, const QString &name)
{
    const auto lock = library.LockStores();
    const QString folder = setsFolder(library);
    files::removeFile(folder + existingSetFile(folder, name));
}

SetApplyResult ApplyPatchSet(const PatchLibrary &library, const QString &name, const SwitchHook &hook)
{
    checkSetName(name);
    const auto lock = library.LockStores();
    const QStringList wanted = PatchSetFiles(library, name);
    const StoreFolders stores{library.StorePath(0), library.StorePath(1)};
    const std::array<StoreListing, 2> listings{StoreListing(stores[0]), StoreListing(stores[1])};

    SetApplyResult result;
    const std::vector<Member> members = findMembers(wanted, stores, listings, result);
    const std::vector<bool> kept = keptMembers(members, result);
    QSet<QString> stayActive;
    for (size_t i = 0; i < members.size(); ++i)
        if (kept[i] && members[i].store == 1)
            stayActive.insert(members[i].file);

    SwitchJournal journal{SwitchKind::Set, name, false, {}};
    // Out first: an active store with little room then has room for what comes in.
    for (const QString &entry : sortedByName(listings[1].names())) {
        if (stayActive.contains(entry) || !entry.endsWith(PatchSuffix, Qt::CaseInsensitive))
            continue;
        const files::FileIdentity identity = files::entryIdentity(stores[1] + entry);
        if (!isPatchEntry(identity, stores[1] + entry))
            continue; // what the scan lists as no patch (a FIFO, a folder) stays
        const QString namesake = listings[0].find(entry);
        if (!namesake.isEmpty())
            throw Error(QStringLiteral("Cannot apply the set \"%1\": %2 lies in both stores (%3 and %4); delete one "
                                       "of them first")
                            .arg(name, entry, stores[1] + entry, stores[0] + namesake));
        journal.moves.push_back({1, 0, entry, identity});
        result.deactivated.append(entry);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        if (!kept[i] || members[i].store != 0)
            continue;
        journal.moves.push_back({0, 1, members[i].file, files::entryIdentity(stores[0] + members[i].file)});
        result.activated.append(members[i].file);
    }
    result.vanished = runSwitch(stores, journal, hook);
    return result;
}

QStringList setApplyProblems(const QString &name, const SetApplyResult &result)
{
    QStringList lines;
    const QString set = QStringLiteral("the set \"%1\"").arg(name);
    for (const QString &file : result.missing)
        lines.append(QStringLiteral("%1 of %2 is in neither store").arg(file, set));
    for (const QString &file : result.notPatches)
        lines.append(
            QStringLiteral("%1 of %2 is not a patch (a plain .gob file) and was left where it is").arg(file, set));
    for (const SetApplyResult::Clash &clash : result.clashes)
        lines.append(QStringLiteral("%1 of %2 clashes with %3 and stays off").arg(clash.left, set, clash.kept));
    for (const QString &message : result.unreadable)
        lines.append(QStringLiteral("%1; it is active all the same, unchecked for clashes").arg(message));
    for (const QString &file : result.vanished)
        lines.append(QStringLiteral("%1 of %2 was in neither store when its turn came").arg(file, set));
    return lines;
}

} // namespace jk::patch

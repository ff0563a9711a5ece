#include "patchmgr/core/patch_library.h"

#include "patchmgr/core/conflict_index.h"
#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/copy_leftovers.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/finally.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/wine_paths.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <utility>

namespace jk::patch {

namespace {

const QString InstallPath = QStringLiteral("Install Path");
const QString Click = QStringLiteral("CLICK");
const QString LockName = QStringLiteral(".tavrin.lock");

// A copy killed half-way leaves its temporary file; only a scan holding the
// lock knows that no copy of ours is running. An import from an archive
// killed half-way leaves its own, which name the process that wrote them.
void removeLeftovers(const QString &folder)
{
    for (const files::SearchRec &found : files::findFiles(folder, QStringLiteral(".~copy-*.tmp")))
        if (!(found.attributes & files::Directory))
            (void)files::deleteFile(folder + found.name); // one that stays is tried again by the next scan
    files::removeInstallLeftovers(folder);
}

// An archive that cannot be read still gets a row, so it can be moved or
// deleted like any patch; so does a link that leads nowhere.
std::unique_ptr<TPatch> damagedPatch(const QString &fileName, const QString &type = QStringLiteral("Damaged"))
{
    auto patch = std::make_unique<TPatch>();
    patch->Name = files::displayName(fileName);
    patch->SetValue(QStringLiteral("File Name"), fileName);
    patch->SetValue(QStringLiteral("Type"), type);
    return patch;
}

// The list sorts on texts upper-cased in ASCII and compared byte by byte.
QByteArray sortKey(const QString &text)
{
    return asciiUpper(QByteArrayView(toWindows1252(text)));
}

// Bytes count as unsigned, so 0xE9 sorts after 'z' even where char is signed. When one text begins
// the other, the shorter comes first: "AB" against "ABC" gives 2 - 3 = -1.
int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    return int(a.size() - b.size());
}

struct RowKey {
    QByteArray text; // the sort column's text; empty when sorting by name
    QByteArray name;
};

RowKey rowKey(const SortTexts &texts, SortKey column)
{
    const QString &text = column == SortKey::Type ? texts.type : texts.conflicts;
    return {column == SortKey::Name ? QByteArray() : sortKey(text), sortKey(texts.name)};
}

int compareKeys(const RowKey &a, const RowKey &b, SortKey column, bool descending)
{
    int result = column == SortKey::Name ? 0 : compareBytes(a.text, b.text);
    if (result == 0)
        result = compareBytes(a.name, b.name);
    return descending ? -result : result;
}

bool hasTwin(const std::vector<PatchRow> &rows, int row)
{
    const auto fileName = [&](size_t i) { return rows[i].patch->Value(QStringLiteral("File Name")); };
    const QString name = fileName(size_t(row));
    for (size_t other = 0; other < rows.size(); ++other)
        if (int(other) != row && fileName(other).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int StateNumber(PatchState state)
{
    switch (state) {
    case PatchState::Inactive: return 0;
    case PatchState::Active: return 1;
    case PatchState::Clashing: return 2;
    }
    return 0;
}

PatchLibrary::PatchLibrary(SoundPlayer &sound) : sound_(sound) {}

PatchLibrary::~PatchLibrary() = default;

void PatchLibrary::ReadGameDir()
{
    Registry reg(RootKey::LocalMachine);
    Finally close([&reg] { reg.closeKey(); });
    if (!reg.openKey(GameRegistryKey, false))
        return;
    // From here on the origin is set even when the value is missing or empty; that is how
    // FindGameDir tells an existing game key from none.
    GameDir = reg.valueExists(InstallPath) ? reg.readString(InstallPath) : QString();
    GameDirOrigin = QStringLiteral("\"Install Path\" of the game's registry key");
    // An entry from a Wine prefix names a Windows folder ("C:\Games\JK\").
    if (wine::isWindowsPath(GameDir)) {
        const QString native = wine::nativePath(GameDir);
        // GameDir still holds the Windows form here, so the origin must be extended before the
        // next line replaces it.
        GameDirOrigin += QStringLiteral(", %1 in the Wine prefix").arg(GameDir);
        GameDir = native.isEmpty() ? QString(GameDir).replace(u'\\', u'/') : native;
    }
    if (!GameDir.isEmpty() && !GameDir.endsWith(u'/'))
        GameDir += u'/';
}

QString PatchLibrary::StorePath(int store) const
{
    QString path = files::resolvePathNoCase(GameDir + (store == 0 ? InactiveDir : ActiveDir));
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString PatchLibrary::PatchPath(const TPatch &patch) const
{
    return StorePath(patch.Active) + patch.Value(QStringLiteral("File Name"));
}

std::unique_ptr<files::FolderLock> PatchLibrary::LockStores() const
{
    CheckStoresApart();
    // The active store lies inside the inactive one: one lock covers both.
    auto lock = std::make_unique<files::FolderLock>(StorePath(0), LockName);
    // Nothing may see the stores half-switched; the lock says no switch of ours runs.
    if (lock->held())
        if (std::optional<FinishedSwitch> done = finishSwitch({StorePath(0), StorePath(1)}))
            finishedSwitches_.push_back(std::move(*done));
    return lock;
}

std::vector<FinishedSwitch> PatchLibrary::TakeFinishedSwitches()
{
    return std::exchange(finishedSwitches_, {});
}

void PatchLibrary::CheckStoresApart() const
{
    // One folder reached twice (a link, a bind mount) would list every patch
    // twice, and a move between them would remove the only copy.
    if (files::sameFile(StorePath(0), StorePath(1)))
        throw Error(QStringLiteral("The active store %1 is the inactive store %2").arg(StorePath(1), StorePath(0)));
}

void PatchLibrary::CreateStores()
{
    // Stores below whatever folder the program was started from would be no
    // game's; the callers find a game first.
    if (GameDir.isEmpty())
        throw Error(QStringLiteral("Cannot create the stores: no game folder is known"));
    // The active store lies inside the inactive one, so that comes first.
    if (!files::directoryExists(GameDir))
        throw Error(
            QStringLiteral("Cannot create folder %1: the game folder %2 does not exist (%3)")
                .arg(StorePath(0), GameDir, GameDirOrigin.isEmpty() ? QStringLiteral("as configured") : GameDirOrigin));
    for (int store = 0; store < 2; ++store) {
        const QString path = StorePath(store);
        if (!files::directoryExists(path))
            files::createFolder(path);
    }
}

QStringList PatchLibrary::RefreshPatchList()
{
    // Cleared first: stores that are refused list nothing, not the last scan.
    // A wait for their lock given up keeps it: nothing was looked at.
    const auto clearList = [this] {
        rows_.clear();
        clashes_.clear();
        index_ = ConflictIndex();
        indexPatchOfRow_.clear();
        rowOfIndexPatch_.clear();
    };
    std::unique_ptr<files::FolderLock> lock;
    try {
        lock = LockStores();
    } catch (const files::LockWaitCancelled &) {
        throw;
    } catch (...) {
        clearList();
        throw;
    }
    clearList();
    QStringList failures;
    for (int store = 0; store < 2; ++store) {
        const QString folder = StorePath(store);
        QString unreadable;
        QList<files::UnreadableEntry> dangling;
        const QList<files::SearchRec> found =
            files::findFiles(folder, QStringLiteral("*.gob"), files::AnyFile, &unreadable, &dangling);
        if (!unreadable.isEmpty())
            failures.append(unreadable);
        removeLeftovers(folder);
        const auto addRow = [&](std::unique_ptr<TPatch> patch) {
            patch->Active = quint8(store);
            PatchRow row;
            row.state = store ? PatchState::Active : PatchState::Inactive;
            row.patch = std::move(patch);
            rows_.push_back(std::move(row));
        };
        for (const files::SearchRec &entry : found) {
            const QString path = folder + entry.name;
            // A FIFO or a device would block the scan or never end; the
            // listing's own look at the entry tells, and the reader refuses
            // one that took its place since.
            if (!entry.regular) {
                failures.append(QStringLiteral("Cannot open file %1: not a regular file").arg(path));
                continue;
            }
            auto patch = std::make_unique<TPatch>();
            try {
                patch->LoadFromFile(path);
            } catch (const Error &error) {
                failures.append(error.message());
                patch = damagedPatch(entry.name);
            } catch (const std::bad_alloc &) {
                failures.append(QStringLiteral("Cannot read file %1: out of memory").arg(path));
                patch = damagedPatch(entry.name);
            }
            addRow(std::move(patch));
        }
        // Reported at every scan, so it must be possible to delete it too.
        for (const files::UnreadableEntry &link : dangling) {
            failures.append(link.message);
            addRow(damagedPatch(link.name, QStringLiteral("Broken link")));
        }
    }
    clashes_.resize(rows_.size());
    // Sorted before the conflict pass, which switches off the later of two
    // active rows: a sort by conflicts here sorts by name.
    Sort();
    bool droppedTwin = false;
    failures += FindConflicts(&droppedTwin);
    // A twin dropped leaves its row for a file that is gone: the stores as
    // they now are. Each drop removes a file, so this ends.
    if (droppedTwin)
        return RefreshPatchList();
    return failures;
}

QStringList PatchLibrary::FindConflicts(bool *droppedTwin)
{
    std::vector<const EntryNames *> entryLists;
    entryLists.reserve(rows_.size());
    for (const PatchRow &row : rows_)
        entryLists.push_back(&row.patch->Files);
    index_ = ConflictIndex(entryLists);
    indexPatchOfRow_.resize(rows_.size());
    std::iota(indexPatchOfRow_.begin(), indexPatchOfRow_.end(), 0);
    rowOfIndexPatch_ = indexPatchOfRow_;
    clashes_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        clashes_[i] = index_.clashesOf(int(i));

    // Pairs in list order: of two active rows that clash, the later one goes off.
    QStringList failures;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].patch->Active)
            continue; // only later rows go off, so this one stays as it is
        for (int j : clashes_[i]) {
            if (size_t(j) <= i || !rows_[size_t(j)].patch->Active)
                continue;
            try {
                MoveRow(j);
                if (droppedTwin && hasTwin(rows_, j))
                    *droppedTwin = true;
            } catch (const Error &error) {
                failures.append(error.message()); // the file stayed in the active store, and the row says so
            }
        }
    }
    (void)UpdateStates();
    return failures;
}

std::vector<int> PatchLibrary::ConflictRows(int row) const
{
    if (row < 0 || size_t(row) >= indexPatchOfRow_.size())
        return {};
    std::vector<int> rows;
    for (int patch : index_.clashesOf(indexPatchOfRow_[size_t(row)]))
        rows.push_back(rowOfIndexPatch_[size_t(patch)]);
    return rows;
}

QString PatchLibrary::ConflictText(int row) const
{
    QStringList names;
    for (int other : ConflictRows(row))
        names.append(rows_[size_t(other)].patch->Name);
    return names.join(QStringLiteral("; "));
}

ConflictIndex::SharedList PatchLibrary::SharedEntries(int row) const
{
    if (row < 0 || size_t(row) >= indexPatchOfRow_.size())
        return {};
    return index_.sharedEntries(indexPatchOfRow_[size_t(row)], rowOfIndexPatch_);
}

// Compares names pairwise and stops at the first match, so the cost grows with the product of both
// counts. An empty list shares nothing.
bool PatchLibrary::PatchesShareEntry(const TPatch &a, const TPatch &b)
{
    for (const QByteArrayView name : a.Files)
        for (const QByteArrayView other : b.Files)
            if (sameEntryName(name, other))
                return true;
    return false;
}

int PatchLibrary::PatchListCompare(const SortTexts &a, const SortTexts &b, SortKey sortColumn, bool descending)
{
    return compareKeys(rowKey(a, sortColumn), rowKey(b, sortColumn), sortColumn, descending);
}

SortTexts PatchLibrary::SortTextsOf(int row) const
{
    const TPatch &patch = *rows_[size_t(row)].patch;
    SortTexts texts{patch.Name, {}, {}};
    if (SortColumn == SortKey::Type)
        texts.type = patch.Value(QStringLiteral("Type"));
    else if (SortColumn == SortKey::Conflicts)
        texts.conflicts = ConflictText(row);
    return texts;
}

std::vector<int> PatchLibrary::Sort()
{
    std::vector<RowKey> keys;
    keys.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        keys.push_back(rowKey(SortTextsOf(int(i)), SortColumn));
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareKeys(keys[size_t(a)], keys[size_t(b)], SortColumn, SortDescending) < 0;
    });

    // The clash lists name rows by position: carry them over to the new order.
    std::vector<int> newPosition(rows_.size());
    for (size_t k = 0; k < order.size(); ++k)
        newPosition[size_t(order[k])] = int(k);
    std::vector<PatchRow> sorted;
    std::vector<std::vector<int>> clashes(rows_.size());
    sorted.reserve(rows_.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t old = size_t(order[k]);
        sorted.push_back(std::move(rows_[old]));
        if (old < clashes_.size()) {
            for (int j : clashes_[old])
                clashes[k].push_back(newPosition[size_t(j)]);
            std::sort(clashes[k].begin(), clashes[k].end());
        }
    }
    rows_ = std::move(sorted);
    clashes_ = std::move(clashes);
    // The conflict index keeps its own numbering; only the mapping moves.
    if (indexPatchOfRow_.size() == rows_.size()) {
        std::vector<int> byRow(rows_.size());
        for (size_t k = 0; k < order.size(); ++k)
            byRow[k] = indexPatchOfRow_[size_t(order[k])];
        indexPatchOfRow_ = std::move(byRow);
        for (size_t k = 0; k < indexPatchOfRow_.size(); ++k)
            rowOfIndexPatch_[size_t(indexPatchOfRow_[k])] = int(k);
    }
    return order;
}

ToggleResult PatchLibrary::TogglePatch(int row, const SwitchHook &hook)
{
    ToggleResult result;
    if (row < 0 || size_t(row) >= rows_.size())
        return result;
    const auto lock = LockStores();
    if (!finishedSwitches_.empty()) {
        QStringList news;
        for (const FinishedSwitch &done : TakeFinishedSwitches())
            news.append(finishedSwitchText(done));
        throw Error(news.join(u' ') + QStringLiteral(" The list was from before; nothing was toggled"));
    }
    if (!rows_[size_t(row)].patch->Active)
        for (int other : clashes_[size_t(row)])
            if (rows_[size_t(other)].patch->Active)
                result.switchedOff.push_back(other);
    if (result.switchedOff.empty())
        MoveRow(row); // one rename is one step
    else
        SwitchOn(row, result.switchedOff, hook);
    result.row = row;
    result.activated = rows_[size_t(row)].patch->Active;
    result.changed = UpdateStates();
    result.movedTwin = hasTwin(rows_, row)
                       || std::any_of(result.switchedOff.begin(), result.switchedOff.end(),
                                      [&](int other) { return hasTwin(rows_, other); });
    return result;
}

void PatchLibrary::MoveRow(int row)
{
    TPatch &patch = *rows_[size_t(row)].patch;
    const QString name = patch.Value(QStringLiteral("File Name"));
    files::moveFile(StorePath(patch.Active) + name, StorePath(1 - patch.Active) + name);
    patch.Active = quint8(1 - patch.Active);
    sound_.play(Click);
}

void PatchLibrary::SwitchOn(int row, const std::vector<int> &switchOff, const SwitchHook &hook)
{
    const auto fileName = [&](int r) { return rows_[size_t(r)].patch->Value(QStringLiteral("File Name")); };
    const StoreFolders stores{StorePath(0), StorePath(1)};
    SwitchJournal journal{SwitchKind::Toggle, fileName(row), false, {}};
    for (int other : switchOff)
        journal.moves.push_back(plannedMove(stores, 1, fileName(other)));
    journal.moves.push_back(plannedMove(stores, 0, fileName(row)));
    // Planned under the lock, every file is where the journal says: only a
    // finish of a killed run finds one in neither store.
    (void)runSwitch(stores, journal, hook);
    for (int other : switchOff) {
        rows_[size_t(other)].patch->Active = 0;
        sound_.play(Click);
    }
    rows_[size_t(row)].patch->Active = 1;
    sound_.play(Click);
}

std::vector<PatchState> PatchLibrary::States() const
{
    // From the few active rows: the many inactive ones need not walk their
    // clashes each. Clashes go both ways. The active flags are gathered
    // first, as the rows' records lie all over memory.
    std::vector<char> active(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        active[i] = rows_[i].patch->Active != 0;
    std::vector<PatchState> states(rows_.size(), PatchState::Inactive);
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!active[i])
            continue;
        states[i] = PatchState::Active;
        for (const int j : clashes_[i])
            if (!active[size_t(j)])
                states[size_t(j)] = PatchState::Clashing;
    }
    return states;
}

std::vector<int> PatchLibrary::UpdateStates()
{
    std::vector<int> changed;
    const std::vector<PatchState> states = States();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (states[i] != rows_[i].state) {
            rows_[i].state = states[i];
            changed.push_back(int(i));
        }
    }
    return changed;
}

} // namespace jk::patch

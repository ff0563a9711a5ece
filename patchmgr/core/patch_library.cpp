#include "patchmgr/core/patch_library.h"

#include "patchmgr/core/conflict_index.h"
#include "platform/codepage.h"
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

namespace jk::patch {

namespace {

const QString InstallPath = QStringLiteral("Install Path");
const QString Click = QStringLiteral("CLICK");
const QString LockName = QStringLiteral(".tavrin.lock");

// A copy killed half-way leaves its temporary file; only a scan holding the
// lock knows that no copy of ours is running.
void removeLeftovers(const QString &folder)
{
    for (const files::SearchRec &found : files::findFiles(folder, QStringLiteral(".~copy-*.tmp")))
        if (!(found.attributes & files::Directory))
            (void)files::deleteFile(folder + found.name); // one that stays is tried again by the next scan
}

// An archive that cannot be read still gets a row, so it can be moved or
// deleted like any patch.
std::unique_ptr<TPatch> damagedPatch(const QString &fileName)
{
    auto patch = std::make_unique<TPatch>();
    patch->Name = files::displayName(fileName);
    patch->setValue(QStringLiteral("File Name"), fileName);
    patch->setValue(QStringLiteral("Type"), QStringLiteral("Damaged"));
    return patch;
}

// The list sorts on texts upper-cased in ASCII and compared byte by byte.
QByteArray sortKey(const QString &text)
{
    return asciiUpper(QByteArrayView(toWindows1252(text)));
}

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

const QString &columnText(const PatchRow &row, int column)
{
    return column == 1 ? row.type : row.conflicts;
}

struct RowKey {
    QByteArray text; // the sort column's text; empty for column 0
    QByteArray caption;
};

RowKey rowKey(const PatchRow &row, int column)
{
    return {column == 0 ? QByteArray() : sortKey(columnText(row, column)), sortKey(row.caption)};
}

int compareKeys(const RowKey &a, const RowKey &b, int column, bool descending)
{
    int result = column == 0 ? 0 : compareBytes(a.text, b.text);
    if (result == 0)
        result = compareBytes(a.caption, b.caption);
    return descending ? -result : result;
}

} // namespace

PatchLibrary::PatchLibrary(SoundPlayer &sound) : sound_(sound) {}

PatchLibrary::~PatchLibrary() = default;

void PatchLibrary::ReadGameDir()
{
    Registry reg(RootKey::LocalMachine);
    Finally close([&reg] { reg.closeKey(); });
    if (!reg.openKey(GameRegistryKey, false))
        return;
    GameDir = reg.valueExists(InstallPath) ? reg.readString(InstallPath) : QString();
    GameDirOrigin = QStringLiteral("\"Install Path\" of the game's registry key");
    // An entry from a Wine prefix names a Windows folder ("C:\Games\JK\").
    if (wine::isWindowsPath(GameDir)) {
        const QString native = wine::nativePath(GameDir);
        GameDirOrigin += QStringLiteral(", %1 in the Wine prefix").arg(GameDir);
        GameDir = native.isEmpty() ? QString(GameDir).replace(u'\\', u'/') : native;
    }
    if (!GameDir.isEmpty() && !GameDir.endsWith(u'/'))
        GameDir += u'/';
}

QString PatchLibrary::storePath(int store) const
{
    QString path = files::resolvePathNoCase(GameDir + (store == 0 ? InactiveDir : ActiveDir));
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString PatchLibrary::patchPath(const TPatch &patch) const
{
    return storePath(patch.Active) + patch.value(QStringLiteral("File Name"));
}

std::unique_ptr<files::FolderLock> PatchLibrary::lockStores() const
{
    // The active store lies inside the inactive one: one lock covers both.
    return std::make_unique<files::FolderLock>(storePath(0), LockName);
}

void PatchLibrary::CreateStores()
{
    // The active store lies inside the inactive one, so that comes first.
    if (!GameDir.isEmpty() && !files::directoryExists(GameDir))
        throw Error(
            QStringLiteral("Cannot create folder %1: the game folder %2 does not exist (%3)")
                .arg(storePath(0), GameDir, GameDirOrigin.isEmpty() ? QStringLiteral("as configured") : GameDirOrigin));
    for (int store = 0; store < 2; ++store) {
        const QString path = storePath(store);
        if (!files::directoryExists(path))
            files::createFolder(path);
    }
}

QStringList PatchLibrary::RefreshPatchList()
{
    const auto lock = lockStores();
    rows_.clear();
    clashes_.clear();
    index_ = ConflictIndex();
    indexPatchOfRow_.clear();
    rowOfIndexPatch_.clear();
    QStringList failures;
    for (int store = 0; store < 2; ++store) {
        const QString folder = storePath(store);
        QString unreadable;
        QStringList dangling;
        const QList<files::SearchRec> found =
            files::findFiles(folder, QStringLiteral("*.gob"), files::AnyFile, &unreadable, &dangling);
        if (!unreadable.isEmpty())
            failures.append(unreadable);
        failures += dangling;
        removeLeftovers(folder);
        for (const files::SearchRec &entry : found) {
            const QString path = folder + entry.name;
            // A FIFO or a device would block the scan or never end.
            if (!files::regularFileExists(path)) {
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
            patch->Active = quint8(store);
            PatchRow row;
            row.stateImage = store;
            row.caption = patch->Name;
            row.type = patch->value(QStringLiteral("Type"));
            row.patch = std::move(patch);
            rows_.push_back(std::move(row));
        }
    }
    clashes_.resize(rows_.size());
    sortRows();
    failures += FindConflicts();
    if (rowsReset)
        rowsReset();
    return failures;
}

QStringList PatchLibrary::FindConflicts()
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

    // Captions joined by "; ", each text sized once and written in place.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::vector<int> &others = clashes_[i];
        qsizetype length = others.empty() ? 0 : 2 * qsizetype(others.size() - 1);
        for (int j : others)
            length += rows_[size_t(j)].caption.size();
        QString text(length, Qt::Uninitialized);
        QChar *out = text.data();
        for (int j : others) {
            if (out != text.data()) {
                *out++ = u';';
                *out++ = u' ';
            }
            const QString &caption = rows_[size_t(j)].caption;
            std::copy_n(caption.constData(), caption.size(), out);
            out += caption.size();
        }
        rows_[i].conflicts = std::move(text);
    }

    // Pairs in list order: of two active rows that clash, the later one goes off.
    QStringList failures;
    for (size_t i = 0; i < rows_.size(); ++i) {
        for (int j : clashes_[i]) {
            if (size_t(j) <= i || !rows_[i].patch->Active || !rows_[size_t(j)].patch->Active)
                continue;
            try {
                toggleRow(j);
            } catch (const Error &error) {
                // The file stayed in the active store; the row says so.
                rows_[size_t(j)].patch->Active = 1;
                failures.append(error.message());
            }
        }
    }
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].stateImage = stateImageFor(int(i));
    return failures;
}

std::vector<ConflictIndex::Shared> PatchLibrary::sharedEntries(int row) const
{
    if (row < 0 || size_t(row) >= indexPatchOfRow_.size())
        return {};
    std::vector<ConflictIndex::Shared> shared = index_.sharedEntries(indexPatchOfRow_[size_t(row)]);
    for (ConflictIndex::Shared &s : shared)
        s.other = rowOfIndexPatch_[size_t(s.other)];
    std::sort(shared.begin(), shared.end(),
              [](const ConflictIndex::Shared &a, const ConflictIndex::Shared &b) { return a.other < b.other; });
    return shared;
}

bool PatchLibrary::PatchesShareEntry(const TPatch &a, const TPatch &b)
{
    for (const QByteArrayView name : a.Files)
        for (const QByteArrayView other : b.Files)
            if (sameEntryName(name, other))
                return true;
    return false;
}

void PatchLibrary::ColumnClick(int column)
{
    if (column == SortColumn) {
        SortDescending = !SortDescending;
    } else {
        SortColumn = column;
        SortDescending = false;
    }
    Sort();
}

void PatchLibrary::Sort()
{
    sortRows();
    if (rowsReset)
        rowsReset();
}

int PatchLibrary::PatchListCompare(const PatchRow &a, const PatchRow &b, int sortColumn, bool descending)
{
    return compareKeys(rowKey(a, sortColumn), rowKey(b, sortColumn), sortColumn, descending);
}

void PatchLibrary::sortRows()
{
    std::vector<RowKey> keys;
    keys.reserve(rows_.size());
    for (const PatchRow &row : rows_)
        keys.push_back(rowKey(row, SortColumn));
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
}

void PatchLibrary::TogglePatch(int row)
{
    if (row < 0 || size_t(row) >= rows_.size())
        return;
    const auto lock = lockStores();
    try {
        toggleRow(row);
    } catch (const Error &error) {
        // Part of the toggle may have happened: show the disk as it is now.
        const QStringList failures = RefreshPatchList();
        throw Error(failures.isEmpty() ? error.message() : error.message() + u'\n' + failures.join(u'\n'));
    }
    updateStateImages(row);
}

void PatchLibrary::toggleRow(int row)
{
    TPatch &patch = *rows_[size_t(row)].patch;
    const int oldStore = patch.Active;
    patch.Active = quint8(1 - oldStore);
    if (patch.Active) {
        for (int other : clashes_[size_t(row)])
            if (rows_[size_t(other)].patch->Active)
                toggleRow(other);
    }
    movePatch(patch, oldStore, patch.Active);
    sound_.play(Click);
}

void PatchLibrary::movePatch(TPatch &patch, int fromStore, int toStore)
{
    const QString name = patch.value(QStringLiteral("File Name"));
    files::moveFile(storePath(fromStore) + name, storePath(toStore) + name);
}

int PatchLibrary::stateImageFor(int row) const
{
    if (rows_[size_t(row)].patch->Active)
        return 1;
    for (int other : clashes_[size_t(row)])
        if (rows_[size_t(other)].patch->Active)
            return 2;
    return 0;
}

void PatchLibrary::updateStateImages(int lastRow)
{
    std::vector<int> changed;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int image = stateImageFor(int(i));
        if (image != rows_[i].stateImage) {
            rows_[i].stateImage = image;
            if (int(i) != lastRow)
                changed.push_back(int(i));
        }
    }
    if (!rowChanged)
        return;
    for (int i : changed)
        rowChanged(i);
    rowChanged(lastRow);
}

} // namespace jk::patch

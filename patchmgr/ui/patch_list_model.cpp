#include "patch_list_model.h"

#include "resources.h"

#include "platform/errors.h"
#include "platform/file_lock.h"

#include <QFileInfo>
#include <QSet>
#include <QTextDocument>
#include <algorithm>

namespace jk::tavrin {

namespace {

using patch::SortKey;

// The columns by number, each with the key the library sorts it by.
struct ColumnInfo {
    const char *caption;
    SortKey key;
};
constexpr std::array<ColumnInfo, PatchListModel::ColumnCount> Columns{{
    {"Patch", SortKey::Name},
    {"Type", SortKey::Type},
    {"Conflicts With", SortKey::Conflicts},
}};

QString fileNameOf(const patch::TPatch &patch)
{
    return patch.Value(QStringLiteral("File Name"));
}

} // namespace

QString patchKey(const patch::TPatch &patch)
{
    return QString::number(patch.Active) + u'/' + fileNameOf(patch).toLower();
}

// Imports land in the inactive store.
QString importedPatchKey(const QString &path)
{
    return QStringLiteral("0/") + QFileInfo(path).fileName().toLower();
}

PatchListModel::PatchListModel(patch::PatchLibrary &library, QObject *parent)
    : QAbstractTableModel(parent), library_(library)
{
    for (int image = 0; image < int(stateIcons_.size()); ++image)
        stateIcons_[size_t(image)] = imageListIcon(image);
}

int PatchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(library_.Rows().size());
}

int PatchListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatchListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const patch::PatchRow &r = library_.Rows()[size_t(row)];
    switch (role) {
    case Qt::DisplayRole: return text(row, index.column());
    case Qt::DecorationRole:
        if (index.column() == PatchColumn)
            return stateIcons_[size_t(patch::StateNumber(r.state))];
        return {};
    case Qt::ToolTipRole: {
        const QString tip = toolTip(row, index.column());
        // Captions and names are text, never markup; lines do not wrap.
        return tip.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap));
    }
    case StateImageRole: return patch::StateNumber(r.state);
    case PatchKeyRole: return patchKey(*r.patch);
    default: return {};
    }
}

QVariant PatchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(Columns[size_t(section)].caption);
}

Qt::ItemFlags PatchListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString PatchListModel::text(int row, int column) const
{
    const patch::TPatch &patch = *library_.Rows()[size_t(row)].patch;
    switch (column) {
    case PatchColumn: return patch.Name;
    case TypeColumn: return patch.Value(QStringLiteral("Type"));
    // As the last scan found them: a toggle or a sort changes no text.
    case ConflictsColumn: return library_.ConflictText(row);
    default: return {};
    }
}

QString PatchListModel::toolTip(int row, int column) const
{
    if (column == ConflictsColumn)
        return conflictToolTip(row);
    if (column == PatchColumn)
        return captionToolTip(row);
    return {};
}

// Put together only when asked: most rows are never hovered.
QString PatchListModel::conflictToolTip(int row) const
{
    const patch::EntryNames &files = library_.Rows()[size_t(row)].patch->Files;
    QStringList lines;
    for (const patch::ConflictIndex::Shared &shared : library_.SharedEntries(row)) {
        QStringList names;
        const size_t shown = std::min(shared.entries.size(), size_t(ToolTipEntries));
        for (size_t k = 0; k < shown; ++k)
            names.append(files.at(shared.entries[k]));
        QString line =
            library_.Rows()[size_t(shared.other)].patch->Name + QStringLiteral(": ") + names.join(QStringLiteral(", "));
        if (shared.entries.size() > shown)
            line += QStringLiteral(" and %1 more").arg(shared.entries.size() - shown);
        lines.append(line);
    }
    return lines.join(u'\n');
}

// Another row shows the same caption: only the file name tells them apart.
QString PatchListModel::captionToolTip(int row) const
{
    const auto &rows = library_.Rows();
    const patch::TPatch &patch = *rows[size_t(row)].patch;
    for (size_t i = 0; i < rows.size(); ++i)
        if (int(i) != row && rows[i].patch->Name == patch.Name)
            return patch.Name + u'\n' + fileNameOf(patch);
    return {};
}

int PatchListModel::sortColumn() const
{
    for (int column = 0; column < ColumnCount; ++column)
        if (Columns[size_t(column)].key == library_.SortColumn)
            return column;
    return PatchColumn;
}

Qt::SortOrder PatchListModel::sortOrder() const
{
    return library_.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void PatchListModel::clickColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    if (column == sortColumn())
        sort(column, sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

void PatchListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    library_.SortColumn = Columns[size_t(column)].key;
    library_.SortDescending = order == Qt::DescendingOrder;
    const std::vector<int> wasAt = library_.Sort();
    std::vector<int> nowAt(wasAt.size());
    for (size_t row = 0; row < wasAt.size(); ++row)
        nowAt[size_t(wasAt[row])] = int(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(nowAt[size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList PatchListModel::refresh()
{
    // A wait for the stores' lock keeps the window painting: it comes before
    // the rows are taken down, as a view shows none of a model being reset.
    // Stores that are refused are the scan's to report.
    std::unique_ptr<files::FolderLock> lock;
    try {
        lock = library_.LockStores();
    } catch (const files::LockWaitCancelled &) {
        throw;
    } catch (const Error &) {}
    beginResetModel();
    QStringList failures;
    try {
        failures = library_.RefreshPatchList();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
    return failures;
}

patch::ToggleResult PatchListModel::toggle(int row)
{
    patch::ToggleResult result;
    try {
        result = library_.TogglePatch(row);
    } catch (const files::LockWaitCancelled &) {
        // Given up before the lock was ours: nothing moved, and a rescan would wait again.
        throw;
    } catch (const Error &error) {
        // The stores may differ from the rows (a killed run's switch was finished first, or what a failed
        // toggle moved could not be put back): show them as they are now.
        const QStringList failures = refresh();
        throw Error(failures.isEmpty() ? error.message() : error.message() + u'\n' + failures.join(u'\n'));
    }
    if (result.movedTwin)
        return rescanAfter(result);
    // Only the state pictures change; the texts stay as the scan made them.
    for (int changed : result.changed)
        emit dataChanged(index(changed, PatchColumn), index(changed, PatchColumn),
                         {Qt::DecorationRole, StateImageRole, PatchKeyRole});
    return result;
}

patch::ToggleResult PatchListModel::rescanAfter(const patch::ToggleResult &done)
{
    const auto &rows = library_.Rows();
    const QString toggled = patchKey(*rows[size_t(done.row)].patch);
    QStringList switchedOff;
    for (int row : done.switchedOff)
        switchedOff.append(patchKey(*rows[size_t(row)].patch));
    (void)refresh(); // the scan before the toggle told of any archive that cannot be read
    // The same patches in the new rows; a twin that went into the other is gone.
    patch::ToggleResult result;
    result.row = rowOfKey(toggled);
    result.activated = done.activated;
    for (const QString &key : switchedOff)
        if (const int row = rowOfKey(key); row >= 0)
            result.switchedOff.push_back(row);
    return result;
}

bool PatchListModel::rowMatches(int row, const QString &text) const
{
    if (text.isEmpty())
        return true;
    // Not the conflict text: a filter for one patch would show every patch
    // that clashes with it too.
    const QString fields[] = {this->text(row, PatchColumn), this->text(row, TypeColumn),
                              fileNameOf(*library_.Rows()[size_t(row)].patch)};
    for (const QString &field : fields)
        if (field.contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

int PatchListModel::rowOfKey(const QString &key) const
{
    const std::vector<int> found = rowsOfKeys({key});
    return found.empty() ? -1 : found.front();
}

std::vector<int> PatchListModel::rowsOfKeys(const QStringList &keys) const
{
    const QSet<QString> wanted(keys.begin(), keys.end());
    std::vector<int> found;
    const auto &rows = library_.Rows();
    for (size_t i = 0; i < rows.size() && !wanted.isEmpty(); ++i)
        if (wanted.contains(patchKey(*rows[i].patch)))
            found.push_back(int(i));
    return found;
}

} // namespace jk::tavrin

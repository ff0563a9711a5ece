#pragma once
// The patch list as a table over the library's rows: the columns "Patch",
// "Type" and "Conflicts With", their texts, the state pictures, the tooltips
// and the sort. The library's operations that change the rows go through the
// model, which tells the views: a scan resets it, a toggle changes the rows
// whose state it changed, a sort moves the rows (selections move with them).

#include "patchmgr/core/patch_library.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <array>

namespace jk::tavrin {

class PatchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PatchColumn, TypeColumn, ConflictsColumn, ColumnCount };
    enum Role {
        // The row's picture in the image list: 0 inactive, 1 active, 2 clashing.
        StateImageRole = Qt::UserRole + 1,
        // "store/file name": the row's patch across scans (see patchKey).
        PatchKeyRole,
    };
    // Entries named per clashing patch in a tooltip before the rest is only counted.
    static constexpr int ToolTipEntries = 10;

    explicit PatchListModel(patch::PatchLibrary &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts by the column's texts; the library keeps the order between scans.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The column the rows are sorted by and the direction.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    // A click on a column's header: the same column again flips the
    // direction, another one sorts by it ascending.
    void clickColumn(int column);

    // Rescans the stores (a reset); answers the archives that could not be
    // read, one message each.
    QStringList refresh();
    // Toggles the row's patch. A failed move rescans, so that the list shows
    // the stores as they are, and raises the move's error with the rescan's.
    // A toggle that moved a twin (ToggleResult::movedTwin) rescans too, and
    // answers the rows of the same patches after it.
    patch::ToggleResult toggle(int row);

    // Whether the row's caption, type or file name holds `text`, letter
    // case ignored; every row holds the empty text.
    bool rowMatches(int row, const QString &text) const;
    // The row whose patch has `key`; -1 when none.
    int rowOfKey(const QString &key) const;
    // The rows whose patches have one of `keys`, ascending; one pass over
    // the rows however many keys there are.
    std::vector<int> rowsOfKeys(const QStringList &keys) const;

private:
    patch::ToggleResult rescanAfter(const patch::ToggleResult &done);
    QString text(int row, int column) const;
    QString toolTip(int row, int column) const;
    QString conflictToolTip(int row) const;
    QString captionToolTip(int row) const;

    patch::PatchLibrary &library_;
    std::array<QIcon, 3> stateIcons_;
};

// A row stands for a patch by its store and file name: the scan replaces
// every record, so a record's address says nothing after it.
QString patchKey(const patch::TPatch &patch);
// The key of the patch a file gets when it is imported.
QString importedPatchKey(const QString &path);

} // namespace jk::tavrin

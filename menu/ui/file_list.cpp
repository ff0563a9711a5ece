/*
 * Shows a list whose model stores only a row count and fetches each cell's text through a callback
 * when the view paints. Before painting, the view emits cacheHint() with the visible rows, so a
 * listener can load them first. The column table feeds both the model's headers and alignment and
 * the view's widths. Mouse and key events become signals once the base class has handled them, and
 * a Return counts only if its press also came to the list.
 */
#include "file_list.h"

#include "resources.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace jk::menu {

namespace {

struct Column {
    const char16_t *header;
    int width;
    Qt::Alignment alignment;
};

const Column Columns[] = {
    {u"Datei Name", 120, Qt::AlignLeft | Qt::AlignVCenter},
    {u"Größe", 90, Qt::AlignRight | Qt::AlignVCenter},
    {u"Datum", 120, Qt::AlignHCenter | Qt::AlignVCenter},
};
constexpr int ColumnCount = int(std::size(Columns));
constexpr int RowHeight = 16;

} // namespace

FileListModel::FileListModel(CellText cellText, QObject *parent)
    : QAbstractTableModel(parent), cellText_(std::move(cellText))
{}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no rows beneath them.
    return parent.isValid() ? 0 : count_;
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model or outside the current rows and columns, so the callback
    // sees only existing rows and Columns is never read past its end.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole: return cellText_(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Columns[index.column()].alignment);
    default: return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return QString::fromUtf16(Columns[section].header);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Columns[section].alignment);
    default: return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void FileListModel::setItemCount(int count)
{
    // A negative count is taken as an empty list.
    count = qMax(count, 0);
    if (count > count_) {
        // The range is inclusive and count_ changes between begin and end, as Qt requires: growing
        // from 3 to 5 rows inserts 3 to 4, shrinking from 5 to 2 removes 2 to 4.
        beginInsertRows({}, count_, count - 1);
        count_ = count;
        endInsertRows();
    } else if (count < count_) {
        beginRemoveRows({}, count, count_ - 1);
        count_ = count;
        endRemoveRows();
    }
    // The rows that stay may now stand for other entries, so their text is announced as changed.
    // With an unchanged count this is the only signal that makes the view ask again.
    if (count_ > 0)
        emit dataChanged(index(0, 0), index(count_ - 1, ColumnCount - 1), {Qt::DisplayRole});
}

void FileListModel::deleteAllItems()
{
    // Unlike setItemCount(0), a reset makes the views drop their selection and focused row as a
    // whole.
    beginResetModel();
    count_ = 0;
    endResetModel();
}

FileListView::FileListView(QWidget *parent) : QTableView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // There is no model yet, so this sets only fonts and row heights; setModel() calls it again
    // for the column widths.
    setScale(1);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
}

void FileListView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // Column widths can only be set once the model has brought its columns.
    setScale(scale_);
}

void FileListView::setScale(int scale)
{
    scale_ = scale;
    setFont(listFont(scale));
    horizontalHeader()->setFont(listFont(scale));
    // The header's own minimum follows its font, not the list's rows.
    verticalHeader()->setMinimumSectionSize(RowHeight * scale);
    verticalHeader()->setDefaultSectionSize(RowHeight * scale);
    if (model())
        for (int c = 0; c < ColumnCount; ++c)
            setColumnWidth(c, Columns[c].width * scale);
}

int FileListView::focusedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QModelIndex FileListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A table's Home and End stay in the row; rows are what this list has.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void FileListView::paintEvent(QPaintEvent *event)
{
    // The hint must go out before the base class paints, because painting is what asks for the
    // cells.
    if (model() && model()->rowCount() > 0) {
        const int first = rowAt(0);
        int last = rowAt(viewport()->height() - 1);
        // rowAt() gives -1 below the last row: with 5 rows in a view that has room for 20, last
        // becomes 4.
        if (last < 0)
            last = model()->rowCount() - 1;
        if (first >= 0)
            emit cacheHint(first, last);
    }
    QTableView::paintEvent(event);
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so listeners find the selection as the click left it.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listClicked();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Also below the last row: the install then takes what is selected.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listDoubleClicked();
}

namespace {

bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

void FileListView::keyPressEvent(QKeyEvent *event)
{
    // Enter installs on release; the view must not act on it as well.
    if (isReturn(event)) {
        // Repeats do not set the flag, so a Return pressed elsewhere and still held when the list
        // gets the focus does not count as pressed here.
        if (!event->isAutoRepeat())
            returnHeld_ = true;
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileListView::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    // A held key can send releases between its repeats; only the real one at the end is passed on.
    if (event->isAutoRepeat())
        return;
    // Cleared before the install runs: it shows boxes of its own.
    if (isReturn(event) && !std::exchange(returnHeld_, false))
        return;
    // Other keys get here whether or not their press was seen; the receiver tells them apart by
    // the key code.
    emit listKeyUp(event->key());
}

void FileListView::focusOutEvent(QFocusEvent *event)
{
    // The release may now go to another widget. If the flag stayed set, a later release without
    // its own press would pass for a full keystroke.
    returnHeld_ = false;
    QTableView::focusOutEvent(event);
}

} // namespace jk::menu

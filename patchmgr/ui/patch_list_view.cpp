#include "patch_list_view.h"

#include "patchmgr/core/conflict_report.h"
#include "patchmgr/core/patch_library.h"

#include <QFileInfo>
#include <QTextDocument>

namespace jk::tavrin {

void PatchListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit listDoubleClicked();
}

QVariant PatchListItem::data(int column, int role) const
{
    if (role != Qt::ToolTipRole || !treeWidget())
        return QTreeWidgetItem::data(column, role);
    const int row = treeWidget()->indexOfTopLevelItem(const_cast<PatchListItem *>(this));
    QString text;
    if (column == ConflictColumn)
        text = patch::conflictToolTip(library_, row);
    if (text.isEmpty() && isCutOff(column))
        text = QTreeWidgetItem::data(column, Qt::DisplayRole).toString();
    if (column == 0 && hasTwin(row))
        text = (text.isEmpty() ? this->text(0) : text) + u'\n' + fileName(row);
    // Captions and names are text, never markup; lines do not wrap.
    return text.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
}

// The cell's text is wider than its column leaves room for.
bool PatchListItem::isCutOff(int column) const
{
    const QTreeWidget *tree = treeWidget();
    const int room = tree->columnWidth(column) - (column == 0 ? tree->iconSize().width() + 12 : 8);
    return tree->fontMetrics().horizontalAdvance(text(column)) > room;
}

// Another row shows the same caption: only the file name tells them apart.
bool PatchListItem::hasTwin(int row) const
{
    const auto &rows = library_.rows();
    if (row < 0 || size_t(row) >= rows.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (int(i) != row && rows[i].caption == rows[size_t(row)].caption)
            return true;
    return false;
}

QString PatchListItem::fileName(int row) const
{
    const auto &r = library_.rows()[size_t(row)];
    return r.patch ? r.patch->value(QStringLiteral("File Name")) : QString();
}

QString patchKey(const patch::TPatch &patch)
{
    return QString::number(patch.Active) + u'/' + patch.value(QStringLiteral("File Name")).toLower();
}

// Imports land in the inactive store.
QString importedPatchKey(const QString &path)
{
    return QStringLiteral("0/") + QFileInfo(path).fileName().toLower();
}

QString itemKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, PatchListItem::PatchKeyRole).toString() : QString();
}

void applyListFilter(QTreeWidget &list, const QString &text)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list.topLevelItem(i);
        bool shown = text.isEmpty();
        for (int column = 0; column < 3 && !shown; ++column)
            shown = item->text(column).contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        // A hidden row keeps no selection a command could act on unseen.
        if (!shown && item->isSelected())
            item->setSelected(false);
    }
}

} // namespace jk::tavrin

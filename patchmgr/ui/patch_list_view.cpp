/*
 * Answers hovers with tooltips and hides the rows a filter text rules out. A hover goes through
 * viewportEvent to toolTipFor, which falls back on isCutOff's measurement when the model has no
 * tip. The filter text is not kept, and a model reset forgets hidden rows, so applyFilter must run
 * again after one.
 */
#include "patch_list_view.h"

#include "patch_list_model.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QTextDocument>
#include <QToolTip>

namespace jk::tavrin {

void PatchListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    emit listDoubleClicked();
}

bool PatchListView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? toolTipFor(index) : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    // Handled even without a tip, so the base view does not show one of its own.
    return true;
}

QString PatchListView::toolTipFor(const QModelIndex &index) const
{
    // A valid but empty tip from the model also suppresses the cut-off text.
    const QVariant own = index.data(Qt::ToolTipRole);
    if (own.isValid())
        return own.toString();
    // Text, never markup; lines do not wrap.
    return isCutOff(index) ? Qt::convertFromPlainText(index.data().toString(), Qt::WhiteSpaceNoWrap) : QString();
}

// The cell's text is wider than its column leaves room for beside the
// picture and the margins.
bool PatchListView::isCutOff(const QModelIndex &index) const
{
    const int column = index.column();
    // With 16-pixel icons, a 100-pixel column 0 leaves 72 for text, another column 92.
    const int room = columnWidth(column) - (column == 0 ? iconSize().width() + 12 : 8);
    return fontMetrics().horizontalAdvance(index.data().toString()) > room;
}

void PatchListView::applyFilter(const PatchListModel &model, const QString &text)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool hide = !model.rowMatches(row, text);
        if (hide != isRowHidden(row, {}))
            setRowHidden(row, {}, hide);
        // Hiding a row does not deselect it.
        if (hide && selectionModel()->isRowSelected(row, {}))
            selectionModel()->select(model.index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

} // namespace jk::tavrin

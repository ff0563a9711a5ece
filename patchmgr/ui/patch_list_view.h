#pragma once
// The patch list's view over its model: a double click anywhere in it
// reaches the window after the click itself has moved the selection, a cell
// whose text is cut off shows it whole as its tooltip, and a filter text
// hides the rows that do not hold it.

#include <QTreeView>

namespace jk::tavrin {

class PatchListModel;

class PatchListView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    // Shows the rows that `model` says hold `text`; a row it hides loses its
    // selection, so that no command acts on it unseen.
    void applyFilter(const PatchListModel &model, const QString &text);
    // The tooltip a hover over the cell shows, as rich text: the model's,
    // else the whole text of a cell too narrow for it; empty for none.
    QString toolTipFor(const QModelIndex &index) const;

signals:
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool isCutOff(const QModelIndex &index) const;
};

} // namespace jk::tavrin

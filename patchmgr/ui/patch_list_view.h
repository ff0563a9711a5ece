#pragma once
// The patch list's control and its rows: how a row names its patch across
// scans, what its tooltips say, and which rows the filter text leaves shown.

#include <QTreeWidget>

namespace jk::patch {
class PatchLibrary;
class TPatch;
} // namespace jk::patch

namespace jk::tavrin {

// The list view: a double click anywhere in it reaches the window, after the
// click itself has moved the selection.
class PatchListView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
signals:
    void listDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A row of the list. Its conflict cell's tooltip names the shared entries,
// put together only when asked: most rows are never hovered.
class PatchListItem : public QTreeWidgetItem {
public:
    explicit PatchListItem(const patch::PatchLibrary &library) : library_(library) {}

    QVariant data(int column, int role) const override;

    static constexpr int ConflictColumn = 2;
    // The item data that holds the row's patch key.
    static constexpr int PatchKeyRole = Qt::UserRole + 1;

private:
    bool isCutOff(int column) const;
    bool hasTwin(int row) const;
    QString fileName(int row) const;

    const patch::PatchLibrary &library_;
};

// A row stands for a patch by its store and file name: the scan replaces
// every record, so a record's address says nothing after it.
QString patchKey(const patch::TPatch &patch);
// The key of the patch a file name gets when it is imported.
QString importedPatchKey(const QString &path);
QString itemKey(const QTreeWidgetItem *item);

// Shows the rows whose caption, type or conflict text holds `text`, case
// ignored; a row it hides loses its selection.
void applyListFilter(QTreeWidget &list, const QString &text);

} // namespace jk::tavrin

#pragma once
// The virtual file list: a model that holds only a row count and asks the
// window for each cell, and the table view that shows it in report style.

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

namespace jk::menu {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellText = std::function<QString(int row, int column)>;

    explicit FileListModel(CellText cellText, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int itemCount() const { return count_; }
    // Grows or shrinks the rows at the end, so the view keeps its scroll
    // position; rows that stay are asked for again.
    void setItemCount(int count);
    void deleteAllItems();

private:
    CellText cellText_;
    int count_ = 0;
};

class FileListView : public QTableView {
    Q_OBJECT
public:
    explicit FileListView(QWidget *parent = nullptr);
    // The focused row; -1 when none.
    void setModel(QAbstractItemModel *model) override;
    int focusedRow() const;
    // Drawn at `scale` times its size: text, row height and column widths.
    void setScale(int scale);

signals:
    // The rows from first to last (inclusive) are about to be asked for.
    void cacheHint(int first, int last);
    void listClicked();
    void listKeyUp(int key);
    void listDoubleClicked();

protected:
    // Home and End go to the first and the last row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Set while a Return (or Enter) pressed in the list is held: only its
    // release installs, never that of a Return whose press went elsewhere,
    // such as to the message box it closed.
    bool returnHeld_ = false;
    int scale_ = 1;
};

} // namespace jk::menu

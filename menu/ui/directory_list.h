#pragma once
// The folder list: the path from the root to the current folder, each level
// indented with an open folder picture, then the current folder's sub-folders
// with closed ones. A double click or Enter on an item moves there.

#include <QListWidget>

namespace jk::menu {

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    // Starts at the process's current folder.
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    QString Directory() const { return directory_; }
    // Moves to `path`: it becomes the process's current folder, the list
    // shows it and change() follows. Moving to the shown folder does nothing.
    // Raises jk::Error when the folder cannot be entered.
    void setDirectory(const QString &path);
    // Re-reads the shown folder's sub-folders.
    void refill();

signals:
    void change();
    // An item could not be entered; the text names the folder and the reason.
    void moveFailed(const QString &message);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openItem(QListWidgetItem *item);

    QString directory_;
};

} // namespace jk::menu

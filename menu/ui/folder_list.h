#pragma once
// The folder list: the path from the root to the folder shown, each level
// indented with an open folder picture, then that folder's sub-folders with
// closed ones. A double click or Enter on an item moves there. The folder
// shown is a value of the list: moving never changes the process's current
// folder.

#include "menu/cd/cd_tree.h"

#include <QIcon>
#include <QListWidget>

namespace jk::menu {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    // Starts at `folder`, a full path of `tree` (the disk, or a CD image
    // whose file is the list's root).
    explicit FolderList(const QString &folder, cd::CdTreePtr tree = cd::diskTree(), QWidget *parent = nullptr);

    QString directory() const { return directory_; }
    // Moves to `path`: the list shows it, as the system resolves it, and
    // change() follows. Moving to the shown folder does nothing. Raises
    // jk::Error when the folder cannot be entered.
    void setDirectory(const QString &path);
    // Re-reads the shown folder's sub-folders.
    void refill();
    // Drawn at `scale` times its size: text, item height, indent and
    // pictures, these from the files for this many device pixels.
    void setScale(int scale, qreal devicePixelRatio);
    int scale() const { return scale_; }

signals:
    void change();
    // An item could not be entered; the text names the folder and the reason.
    void moveFailed(const QString &message);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openItem(QListWidgetItem *item);

    cd::CdTreePtr tree_;
    QString directory_;
    int scale_ = 1;
    QIcon open_;
    QIcon closed_;
};

} // namespace jk::menu

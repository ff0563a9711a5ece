/*
 * Lists the levels that folderLevels() gives for the current folder and lets the user move by
 * double click or Enter. Each item carries its level, path and open state in its own data roles,
 * which the delegate, the navigation and the rescaling read back. A move resolves the path through
 * the tree, rebuilds the list and then emits change(); a failed one started from an item ends in
 * moveFailed().
 */
#include "folder_list.h"

#include "menu/core/folder_tree.h"
#include "platform/errors.h"
#include "resources.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace jk::menu {

namespace {

constexpr int ItemHeight = 16;
constexpr int Indent = 10;
constexpr int IconSize = 14;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2;
constexpr int OpenRole = Qt::UserRole + 3;

// Indents each item by its level and keeps the rows 16 pixels high, both
// at the list's scale.
class LevelDelegate : public QStyledItemDelegate {
public:
    explicit LevelDelegate(FolderList *list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        // Shifts only the left edge: level 3 at scale 2 starts 3 * 10 * 2 = 60 pixels further
        // right.
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(size.width() + indent(index));
        size.setHeight(ItemHeight * list_->scale());
        return size;
    }

private:
    int indent(const QModelIndex &index) const { return index.data(LevelRole).toInt() * Indent * list_->scale(); }
    const FolderList *list_;
};

} // namespace

// The path is cleaned because refill() and setDirectory() compare it as plain text.
FolderList::FolderList(const QString &folder, cd::CdTreePtr tree, QWidget *parent)
    : QListWidget(parent), tree_(std::move(tree)), directory_(QDir::cleanPath(folder))
{
    setItemDelegate(new LevelDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // Must come before refill(), which gives the items the pictures loaded here.
    setScale(1, 1.0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    refill();
}

void FolderList::setScale(int scale, qreal devicePixelRatio)
{
    scale_ = scale;
    setFont(textFont(scale));
    setIconSize(QSize(IconSize, IconSize) * scale);
    open_ = QIcon(velmoraPicture(QStringLiteral("folder_open"), scale, devicePixelRatio));
    closed_ = QIcon(velmoraPicture(QStringLiteral("folder_closed"), scale, devicePixelRatio));
    // Items keep their own copy of the icon, so those already listed need the new pictures too.
    for (int row = 0; row < count(); ++row)
        item(row)->setIcon(item(row)->data(OpenRole).toBool() ? open_ : closed_);
    // The rows' height changed with the scale; the folder shown stays in view.
    scheduleDelayedItemsLayout();
    if (currentItem())
        scrollToItem(currentItem());
}

void FolderList::refill()
{
    clear();
    QListWidgetItem *current = nullptr;
    for (const FolderLevel &level : folderLevels(*tree_, directory_)) {
        auto *item = new QListWidgetItem(level.open ? open_ : closed_, level.name, this);
        item->setData(LevelRole, level.level);
        item->setData(PathRole, level.path);
        item->setData(OpenRole, level.open);
        // The current folder's row is found by exact path; if none matches, the list has no
        // current item.
        if (level.path == directory_)
            current = item;
    }
    setCurrentItem(current);
    if (current)
        scrollToItem(current); // deep paths push the folder shown below the fold
}

void FolderList::setDirectory(const QString &path)
{
    if (QDir::cleanPath(path) == directory_)
        return;
    // If resolving raises, directory_ and the list stay as they were and change() is not sent. The
    // resolved path is stored, which may differ from the one given.
    directory_ = tree_->resolveFolder(path);
    refill();
    emit change();
}

void FolderList::openItem(QListWidgetItem *item)
{
    if (!item)
        return;
    try {
        // The move rebuilds the list and deletes this item, so its path is fetched first and the
        // item must not be used afterwards.
        setDirectory(item->data(PathRole).toString());
    } catch (const Error &e) {
        // The error stops here as a signal, since exceptions must not pass through Qt's event
        // handling.
        emit moveFailed(e.message());
    }
}

void FolderList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not called: the item under the mouse may be gone once the move is done. A
    // double click on empty space gives null, which openItem() ignores.
    QListWidgetItem *item = itemAt(event->position().toPoint());
    event->accept();
    openItem(item);
}

void FolderList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        openItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace jk::menu

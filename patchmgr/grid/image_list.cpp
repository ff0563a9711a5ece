/*
 * Scales pixmaps to one common size and paints them by index.
 */
#include "patchmgr/grid/image_list.h"

#include <QPainter>

namespace jk::grid {

TImageList::TImageList(int width, int height, QObject *parent) : QObject(parent), width_(width), height_(height) {}

int TImageList::Add(const QPixmap &image)
{
    images_.append(image.scaled(width_, height_));
    // The new image's index, to be passed to Draw.
    return int(images_.size()) - 1;
}

void TImageList::Draw(QPainter &painter, int x, int y, int index) const
{
    // An index outside the list draws nothing.
    if (index >= 0 && index < images_.size())
        painter.drawPixmap(x, y, images_[index]);
}

} // namespace jk::grid

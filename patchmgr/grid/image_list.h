#pragma once
// A list of equally sized images the grid can draw into its cells.

#include <QList>
#include <QObject>
#include <QPixmap>

class QPainter;

namespace jk::grid {

class TImageList : public QObject {
    Q_OBJECT

public:
    TImageList(int width, int height, QObject *parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    int Add(const QPixmap &image);
    // Draws image index with its top left corner at (x, y), unclipped.
    void Draw(QPainter &painter, int x, int y, int index) const;

private:
    int width_;
    int height_;
    QList<QPixmap> images_;
};

} // namespace jk::grid

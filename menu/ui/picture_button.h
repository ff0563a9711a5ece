#pragma once
// A picture that acts as a button: its own picture at rest, another under
// the mouse and a third while pressed. Missing pictures leave it blank.

#include <QAbstractButton>
#include <QPixmap>

namespace jk::menu {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    // Pictures NAME, NAME_hover and NAME_down of the artwork, `size` large.
    PictureButton(const QString &name, const QSize &size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return size(); }
    // Drawn at `scale` times its size, from the pictures for this many
    // device pixels.
    void setScale(int scale, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString name_;
    QSize designSize_;
    QPixmap normal_;
    QPixmap hover_;
    QPixmap down_;
    bool under_ = false;
};

} // namespace jk::menu

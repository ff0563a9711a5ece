#pragma once
// A one-line label that shortens its text in the middle to the width it is
// given, so that a long path keeps both its start and its last folder, and
// never asks its window for the width of the whole text.

#include <QLabel>

namespace jk::tavrin {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as drawn in the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace jk::tavrin

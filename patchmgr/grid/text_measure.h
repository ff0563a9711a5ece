#pragma once
// Text measuring for layout decisions. The cell layout and the column widths
// take this interface so that tests can give exact, font-free numbers.

#include <QFont>
#include <QFontMetrics>
#include <QString>

class QPaintDevice;

namespace jk::grid {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int TextWidth(const QString &text) const = 0;
    virtual int TextHeight(const QString &text) const = 0;
    virtual int AverageCharWidth() const = 0;
};

// The real metrics of a font on a paint device (the screen when none).
class FontMeasure : public TextMeasure {
public:
    explicit FontMeasure(const QFont &font, QPaintDevice *device = nullptr);
    int TextWidth(const QString &text) const override { return metrics_.horizontalAdvance(text); }
    int TextHeight(const QString &) const override { return metrics_.height(); }
    int AverageCharWidth() const override { return metrics_.averageCharWidth(); }

private:
    QFontMetrics metrics_;
};

} // namespace jk::grid

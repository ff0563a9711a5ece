// Tavrin's pictures: each list and toolbar picture at 16 and 32 pixels
// showing the same thing, and the program icon at every desktop size.

#include <QColor>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage load(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Mean difference per channel, 0..255, of two pictures of one size, colours
// weighted by coverage so that hidden colour under clear pixels counts not.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const double pa = p.alphaF(), qa = q.alphaF();
            sum += std::abs(p.red() * pa - q.red() * qa) + std::abs(p.green() * pa - q.green() * qa)
                   + std::abs(p.blue() * pa - q.blue() * qa) + std::abs(p.alpha() - q.alpha());
        }
    return sum / (4.0 * a.width() * a.height());
}

TEST(TavrinAssets, EveryPictureComesAt16And32PixelsAlike)
{
    std::vector<QImage> small;
    for (int i = 0; i < 7; ++i) {
        const QImage at16 = load(QStringLiteral(":/images/image%1.png").arg(i));
        const QImage at32 = load(QStringLiteral(":/images/image%1_32.png").arg(i));
        ASSERT_EQ(at16.size(), QSize(16, 16)) << i;
        ASSERT_EQ(at32.size(), QSize(32, 32)) << i;
        // Halved, the large one looks like the small one, and more like it
        // than like any other picture: the files are not mixed up.
        const QImage halved = at32.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(halved, at16), 20.0) << i;
        small.push_back(halved);
    }
    for (int i = 0; i < 7; ++i) {
        const QImage own = load(QStringLiteral(":/images/image%1.png").arg(i));
        for (int j = 0; j < 7; ++j) {
            if (i == j)
                continue;
            const QImage other = load(QStringLiteral(":/images/image%1.png").arg(j));
            EXPECT_GT(meanDifference(small[size_t(i)], other), meanDifference(small[size_t(i)], own))
                << i << " against " << j;
        }
    }
}

TEST(TavrinAssets, ProgramIconAtEveryDesktopSize)
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage icon = load(QStringLiteral(":/images/icons/tavrin_%1.png").arg(size));
        ASSERT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << size << ": the corners are clear";
        EXPECT_EQ(icon.pixelColor(size / 2, size * 3 / 4).alpha(), 255) << size << ": the box is solid";
    }
}

} // namespace

// The menu program's pictures reach a program through the static library,
// at the sizes its window lays out, and the buttons show their states.

#include "velmora_assets.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage load(const QString &name)
{
    initVelmoraAssets();
    return QImage(QStringLiteral(":/velmora/") + name).convertToFormat(QImage::Format_ARGB32);
}

// Mean difference per channel between two pictures of one size, 0..255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                   + std::abs(p.alpha() - q.alpha());
        }
    return sum / (4.0 * a.width() * a.height());
}

// First in this file, so that it runs before any test has called the helper:
// the windows load the pictures without calling it.
TEST(VelmoraAssets, LinkingTheLibraryIsEnoughToFindThePictures)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/velmora/background.png")));
    EXPECT_FALSE(QImage(QStringLiteral(":/velmora/config_hover.png")).isNull());
}

TEST(VelmoraAssets, EveryPictureLoadsAtTheSizeTheWindowExpects)
{
    const struct {
        const char *name;
        QSize size;
    } cases[] = {
        {"background.png", {640, 480}}, {"config.png", {105, 30}},     {"config_hover.png", {105, 30}},
        {"config_down.png", {105, 30}}, {"exit.png", {32, 30}},        {"exit_hover.png", {32, 30}},
        {"exit_down.png", {32, 30}},    {"folder_open.png", {16, 16}}, {"folder_closed.png", {16, 16}},
        {"icon.png", {256, 256}},       {"icon_16.png", {16, 16}},     {"icon_32.png", {32, 32}},
        {"icon_48.png", {48, 48}},      {"icon_64.png", {64, 64}},     {"icon_128.png", {128, 128}},
        {"icon_256.png", {256, 256}},
    };
    initVelmoraAssets(); // a second call must be harmless
    for (const auto &c : cases) {
        const QImage image = load(QString::fromLatin1(c.name));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.size) << c.name;
    }
}

// Each picture the window lays out is drawn at 2, 3 and 4 times its size as
// well, for a window drawn larger: the same picture in finer detail. Brought
// back to its own size it matches the original closely (texts set at
// another size differ a little in their strokes), and a button's state
// stays nearer its own original than the button's other states.
TEST(VelmoraAssets, LargerDrawingsAreThePicturesAtTwoThreeAndFourTimesTheirSize)
{
    const struct {
        const char *name;
        QSize size;
        const char *states; // the button it is a state of
    } pictures[] = {
        {"background", {640, 480}, nullptr},  {"config", {105, 30}, "config"},    {"config_hover", {105, 30}, "config"},
        {"config_down", {105, 30}, "config"}, {"exit", {32, 30}, "exit"},         {"exit_hover", {32, 30}, "exit"},
        {"exit_down", {32, 30}, "exit"},      {"folder_open", {16, 16}, nullptr}, {"folder_closed", {16, 16}, nullptr},
    };
    for (const auto &p : pictures) {
        const QString name = QLatin1String(p.name);
        const QImage own = load(name + QStringLiteral(".png"));
        for (int scale : {2, 3, 4}) {
            const QString file = QStringLiteral("%1@%2x.png").arg(name).arg(scale);
            SCOPED_TRACE(file.toStdString());
            const QImage large = load(file);
            ASSERT_FALSE(large.isNull());
            EXPECT_EQ(large.size(), p.size * scale);
            const QImage back = large.scaled(p.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32);
            const double apart = meanDifference(back, own);
            EXPECT_LT(apart, 10.0);
            if (!p.states)
                continue;
            for (const char *state : {"", "_hover", "_down"}) {
                const QString other = QLatin1String(p.states) + QLatin1String(state);
                if (other != name)
                    EXPECT_LT(apart, meanDifference(back, load(other + QStringLiteral(".png")))) << qPrintable(other);
            }
        }
    }
}

TEST(VelmoraAssets, BackgroundIsOpaqueAndDark)
{
    // It lies on the window's black: no holes, and dark enough that white
    // list text beside it stays readable.
    const QImage image = load(QStringLiteral("background.png"));
    double lightness = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_EQ(c.alpha(), 255) << x << "," << y;
            lightness += c.lightness();
        }
    EXPECT_LT(lightness / (image.width() * image.height()), 40.0);
}

TEST(VelmoraAssets, ButtonsVisiblyChangeOnHoverAndPress)
{
    for (const QString &button : {QStringLiteral("config"), QStringLiteral("exit")}) {
        const QImage normal = load(button + ".png");
        const QImage hover = load(button + "_hover.png");
        const QImage down = load(button + "_down.png");
        // A few percent of the whole range on average: a change the eye sees,
        // not a stray pixel.
        EXPECT_GT(meanDifference(normal, hover), 6.0) << qPrintable(button);
        EXPECT_GT(meanDifference(normal, down), 6.0) << qPrintable(button);
        EXPECT_GT(meanDifference(hover, down), 6.0) << qPrintable(button);
    }
}

TEST(VelmoraAssets, FolderPicturesAreDrawnAndTellOpenFromClosed)
{
    const QImage open = load(QStringLiteral("folder_open.png"));
    const QImage closed = load(QStringLiteral("folder_closed.png"));
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            opaque += open.pixelColor(x, y).alpha() == 255;
    EXPECT_GT(opaque, 64); // a folder, not a speck
    EXPECT_GT(meanDifference(open, closed), 10.0);
}

} // namespace

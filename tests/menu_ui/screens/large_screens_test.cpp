// Velmora's window on screens of several sizes, side by side on one
// offscreen desktop, among them a 3840 x 2160 screen that the desktop scales
// by 2 (1920 x 1080 device-independent pixels): the picture and its controls
// are drawn at the largest whole factor that fits the screen, from the
// pictures drawn for that many device pixels, and every control keeps its
// place on the picture.

#include "menu_world.h"
#include "screens.h"

#include "menu/core/settings.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/picture_button.h"
#include "menu/ui/progress_window.h"
#include "menu/ui/screen_scale.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using jk::menu::BrowserWindow;
using jk::test::screenNamed;
using jk::test::screensSet;

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The file's pixels (Qt would take "@2x" in its name for a pixel ratio).
QImage artwork(const QString &file)
{
    QImage picture = argb(QImage(QStringLiteral(":/velmora/") + file));
    picture.setDevicePixelRatio(1);
    return picture;
}

// A picture with see-through corners as it shows on the window's black.
QImage onBlack(const QImage &picture)
{
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(Qt::black);
    QPainter(&shown).drawImage(0, 0, picture);
    return shown;
}

struct ScreenCase {
    const char *screen;
    int scale;
    qreal ratio;      // the screen's device pixel ratio
    QPoint corner;    // of the picture, from the screen's corner
    const char *file; // the background drawn for scale x ratio device pixels
};

const ScreenCase Screens[] = {
    {"FullHD", 2, 1, {320, 60}, "background@2x.png"}, {"UHD", 4, 1, {640, 120}, "background@4x.png"},
    {"QHD", 3, 1, {320, 0}, "background@3x.png"},     {"Laptop", 1, 1, {363, 144}, "background.png"},
    {"Exact", 2, 1, {0, 0}, "background@2x.png"},     {"UHDScaled", 2, 2, {320, 60}, "background@4x.png"},
};

class LargeScreensTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screensSet);
        cd = makeCd();
        ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    }

    // The window maximised on `screen`, as the program shows it.
    std::unique_ptr<BrowserWindow> openOn(QScreen *screen)
    {
        auto form = std::make_unique<BrowserWindow>(prompter, engine, cd, cd);
        form->setLangExt(QStringLiteral(".GER"));
        form->move(screen->geometry().topLeft());
        form->showMaximized();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(form->screen(), screen);
        return form;
    }

    QString cd;
    jk::test::ScriptedPrompter prompter;
};

TEST_F(LargeScreensTest, TheDesktopHasTheScreensOfTheCases)
{
    for (const ScreenCase &c : Screens) {
        const QScreen *screen = screenNamed(c.screen);
        ASSERT_NE(screen, nullptr) << c.screen;
        EXPECT_EQ(screen->devicePixelRatio(), c.ratio) << c.screen;
    }
    EXPECT_EQ(screenNamed("UHDScaled")->size(), QSize(1920, 1080));
}

TEST_F(LargeScreensTest, PictureAndControlsAreDrawnAtTheLargestWholeFactorThatFits)
{
    const struct {
        const char *control;
        QRect place;
    } places[] = {
        {"Image2", {488, 14, 105, 30}}, {"Image3", {596, 14, 32, 30}},     {"Dirs", {31, 57, 183, 200}},
        {"Memo1", {31, 271, 576, 175}}, {"FileList", {247, 57, 359, 200}},
    };
    for (const ScreenCase &c : Screens) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = screenNamed(c.screen);
        auto form = openOn(screen);
        ASSERT_EQ(form->geometry(), screen->geometry());
        ASSERT_EQ(form->scale(), c.scale);
        const int s = c.scale;
        EXPECT_EQ(form->background->geometry(), QRect(c.corner, QSize(640, 480) * s));
        for (const auto &p : places) {
            const auto *control = form->findChild<QWidget *>(QLatin1String(p.control));
            EXPECT_EQ(form->placeOnPicture(control), p.place) << p.control;
            EXPECT_EQ(control->geometry(), QRect(c.corner + p.place.topLeft() * s, p.place.size() * s)) << p.control;
        }

        // Sharp: the picture on screen is the file drawn for these device
        // pixels, pixel for pixel, and so are the buttons.
        EXPECT_EQ(form->background->grab().toImage().size(), QSize(640, 480) * s * c.ratio);
        EXPECT_EQ(argb(form->background->grab().toImage()), artwork(QLatin1String(c.file)));
        const QString suffix = QString::fromLatin1(c.file).mid(10); // "@2x.png" or ".png"
        EXPECT_EQ(argb(form->configButton->grab().toImage()), onBlack(artwork(QStringLiteral("config") + suffix)));
        EXPECT_EQ(argb(form->exitButton->grab().toImage()), onBlack(artwork(QStringLiteral("exit") + suffix)));

        // The texts grow alike, and the bars and rows around them.
        EXPECT_EQ(form->description->font().pixelSize(), 13 * s);
        EXPECT_EQ(form->fileList->font().pixelSize(), 13 * s);
        EXPECT_EQ(form->fileList->horizontalHeader()->sectionSize(0), 120 * s);
        EXPECT_EQ(form->folderList->sizeHintForRow(0), 16 * s);
        EXPECT_EQ(form->folderList->iconSize(), QSize(14, 14) * s);
        EXPECT_GE(form->description->verticalScrollBar()->width(), 10 * s);

        // "Erweitern" covers the lists on the picture at any scale.
        form->expandAction->trigger();
        EXPECT_EQ(form->placeOnPicture(form->description), QRect(31, 57, 576, 391));
        form->expandAction->trigger();
        EXPECT_EQ(form->placeOnPicture(form->description), QRect(31, 271, 576, 176));
    }
}

TEST_F(LargeScreensTest, MovedToAnotherScreenTheWindowIsLaidOutForIt)
{
    auto form = openOn(screenNamed("FullHD"));
    ASSERT_EQ(form->scale(), 2);
    form->expandAction->trigger();
    for (const char *name : {"UHD", "Laptop", "UHDScaled"}) {
        SCOPED_TRACE(name);
        QScreen *screen = screenNamed(name);
        form->showNormal();
        form->setGeometry(QRect(screen->geometry().topLeft() + QPoint(10, 10), QSize(400, 300)));
        form->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->screen() == screen && form->size() == screen->size(); }));
        const int s = jk::menu::designScale(screen->size());
        EXPECT_EQ(form->scale(), s);
        EXPECT_EQ(form->background->size(), QSize(640, 480) * s);
        EXPECT_EQ(form->background->grab().toImage().size(), QSize(640, 480) * s * screen->devicePixelRatio());
        // What "Erweitern" did stays.
        EXPECT_EQ(form->placeOnPicture(form->description), QRect(31, 57, 576, 391));
    }
}

TEST_F(LargeScreensTest, ProgressWindowGrowsWithTheBrowserWindow)
{
    auto form = openOn(screenNamed("FullHD"));
    jk::menu::ProgressWindow progress(form.get());
    progress.showProgress();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    EXPECT_EQ(progress.size(), QSize(368, 37) * 2);
    EXPECT_EQ(progress.fileLabel->geometry(), QRect(0, 0, 736, 34));
    EXPECT_EQ(progress.progressBar->geometry(), QRect(0, 34, 736, 42));
    EXPECT_EQ(progress.font().pixelSize(), 20);
    EXPECT_LE((progress.frameGeometry().center() - form->screen()->geometry().center()).manhattanLength(), 2);
}

} // namespace

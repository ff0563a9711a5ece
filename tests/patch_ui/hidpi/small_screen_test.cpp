// Tavrin on a 1366 x 768 screen at scale factor 2, which leaves 683 x 384
// device-independent pixels: the windows fit on it and draw their pictures
// from the 32-pixel files.

#include "tavrin_world.h"

#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/ui/main_window.h"
#include "patchmgr/ui/property_form.h"
#include "patchmgr/ui/resources.h"
#include "patchmgr/ui/screen_fit.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Before the application exists, whichever environment the test runs in.
const bool smallScreen = [] {
    // Qt reads both variables while the application object is being built, so setting them inside
    // a test would come too late. Initialising a constant at namespace scope runs the lambda ahead
    // of that.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SMALL_SCREEN_CONFIG);
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The frame a real window manager would put around it fits as well.
void expectFits(const QWidget &window)
{
    // Both rectangles are in screen coordinates, so a window of the right size that hangs over an
    // edge fails too.
    EXPECT_TRUE(available().contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height();
    // The second check leaves position aside and adds the assumed frame to the bare window size. A
    // window that got no frame here must still leave room for one.
    const QSize withTitle = window.size().grownBy(jk::tavrin::AssumedFrame);
    EXPECT_LE(withTitle.width(), available().width());
    EXPECT_LE(withTitle.height(), available().height());
}

TEST(SmallScreen, IsHalfTheDevicePixels)
{
    ASSERT_TRUE(smallScreen);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 1366 / 2 = 683 and 768 / 2 = 384. The registry value names used further down are spelled
    // with these halved numbers.
    EXPECT_EQ(screen->geometry().size(), QSize(683, 384));
    EXPECT_EQ(screen->devicePixelRatio(), 2.0);
}

class SmallScreenWindows : public jk::test::TavrinWindowTest {};

TEST_F(SmallScreenWindows, MainWindowFitsKeepingItsWidthAndShowsSharpPictures)
{
    // Store 1 holds the active patches, so the row's state picture is number 1, the same as the
    // activate button's. One file therefore serves both comparisons below.
    world.patch(1, QStringLiteral("a.gob"), "Alpha", "Skin", {"a.mat"});
    jk::tavrin::MainWindow form(prompter, sound, shell);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    expectFits(form);
    // The designed width fits in 683 pixels and must survive untouched; the designed height does
    // not fit in 384, so only that side may shrink.
    EXPECT_EQ(form.frameGeometry().width(), jk::tavrin::MainWindow::DesignedSize.width());
    EXPECT_LT(form.frameGeometry().height(), jk::tavrin::MainWindow::DesignedSize.height());
    EXPECT_GT(form.patchList->viewport()->height(), 0);

    // At scale 2 a 16-pixel picture is drawn from its 32-pixel file.
    const QImage sharp = QImage(QStringLiteral(":/images/image1_32.png")).convertToFormat(QImage::Format_ARGB32);
    // A 16-pixel icon at ratio 2 gives 32 x 32 device pixels. QImage equality also compares the
    // pixel format, hence the conversion to ARGB32 on both sides.
    const QPixmap shown = form.activateButton->icon().pixmap(form.toolBar->iconSize(), form.devicePixelRatioF());
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32), sharp);
    const QIcon state = form.model().index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    const QPixmap row = state.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(row.toImage().convertToFormat(QImage::Format_ARGB32), sharp);
}

// A screen of this size whose scale factor was lower when the size was kept.
TEST_F(SmallScreenWindows, SizeKeptLargerThanTheScreenIsCutDown)
{
    {
        jk::Registry reg(jk::RootKey::CurrentUser);
        ASSERT_TRUE(reg.openKey(jk::patch::TavrinRegistryKey, true));
        // The value reads x, y, width, height, and 1200 x 900 exceeds the 683 x 384 screen both
        // ways. It has to be in the registry before the window is built and shown.
        reg.writeString(QStringLiteral("Window 683x384"), QStringLiteral("0,0,1200,900"));
    }
    jk::tavrin::MainWindow form(prompter, sound, shell);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    expectFits(form);
}

TEST_F(SmallScreenWindows, PropertiesDialogFitsAndScrollsToItsOkButton)
{
    jk::patch::TPatch patch;
    patch.Name = QStringLiteral("Alpha");
    patch.Properties = {QStringLiteral("File Name=a.gob"), QStringLiteral("Type=Skin")};
    jk::tavrin::TPropertyForm dialog;
    dialog.record = &patch;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectFits(dialog);

    auto *scroller = dialog.findChild<QScrollArea *>(QStringLiteral("PageScroller"));
    ASSERT_NE(scroller, nullptr);
    // The whole width shows beside the bar; the height scrolls.
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    // This is an assertion because scrolling to the OK button would prove nothing if the whole
    // page already fitted.
    ASSERT_TRUE(scroller->verticalScrollBar()->isVisible());
    scroller->ensureWidgetVisible(dialog.okButton);
    // The button's corner is mapped into the viewport's coordinates, where it can be compared with
    // the viewport's own rectangle; the button must show whole, not just in part.
    const QRect button(dialog.okButton->mapTo(scroller->viewport(), QPoint()), dialog.okButton->size());
    EXPECT_TRUE(scroller->viewport()->rect().contains(button));
    // Enter still presses OK from inside the page.
    QTest::keyClick(dialog.propertyGrid, Qt::Key_Return);
    // The dialog was opened with show(), so no nested event loop runs for it. The wait handles
    // events until it is hidden and fails if that never comes.
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }));
}

TEST(iconLabel, ComesAtEveryDesktopSize)
{
    const QList<QSize> sizes = jk::tavrin::programIcon().availableSizes();
    for (int size : jk::tavrin::ProgramIconSizes)
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    // 128 pixels at ratio 2 ask for 256 device pixels. An icon may return less than it was asked
    // for, so the size shows that a picture that large is there.
    const QPixmap large = jk::tavrin::programIcon().pixmap(QSize(128, 128), 2.0);
    EXPECT_EQ(large.size(), QSize(256, 256));
}

// How much of a window the fitting leaves, whatever the screen.
TEST(ScreenFit, CutsOnlyWhatDoesNotFit)
{
    using jk::tavrin::fitSize;
    // The margins are left, top, right, bottom, so the frame takes 8 pixels of width and 34 of
    // height. Hence 384 - 34 = 350 and 683 - 8 = 675. In the 20 x 20 area the width becomes 12,
    // while the height would be -14 and is held at 1. An empty area sets no limit.
    const QMargins frame(4, 30, 4, 4);
    const struct {
        const char *what;
        QSize wanted;
        QRect available;
        QSize fitted;
    } cases[] = {
        {"room enough", {363, 379}, {0, 0, 1366, 738}, {363, 379}},
        {"too low", {363, 379}, {0, 0, 683, 384}, {363, 350}},
        {"too narrow and low", {800, 600}, {0, 0, 683, 384}, {675, 350}},
        {"no screen", {363, 379}, {}, {363, 379}},
        {"smaller than the frame", {363, 379}, {0, 0, 20, 20}, {12, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fitSize(c.wanted, c.available, frame), c.fitted) << c.what;
    // With its frame the window is 371 x 384, so x is (683 - 371) / 2 = 156 and no height is left
    // over. The next case is 108 x 134 in an area starting at (10, 20): 10 + 575 / 2 gives 297 and
    // 20 + 250 / 2 gives 145.
    EXPECT_EQ(jk::tavrin::centredFramePosition({363, 350}, {0, 0, 683, 384}, frame), QPoint(156, 0));
    EXPECT_EQ(jk::tavrin::centredFramePosition({100, 100}, {10, 20, 683, 384}, frame), QPoint(297, 145));
}

} // namespace

// Tavrin on a 1920 x 1080 screen with window frames, at the scale factor
// this executable was built for (1 or 2): the main window's outer size is
// its designed one, frame included; every picture it shows is drawn from
// the file made for the screen's density; the layout is kept per screen
// size; the properties dialog keeps its designed font and rows.

#include "tavrin_world.h"

#include "patchmgr/core/launch_options.h"
#include "patchmgr/core/patch.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/ui/about_box.h"
#include "patchmgr/ui/main_window.h"
#include "patchmgr/ui/property_form.h"
#include "patchmgr/ui/resources.h"
#include "platform/registry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int Scale = SCALE_FACTOR;

// Before the application exists, whichever environment the test runs in.
const bool largeScreen = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LARGE_SCREEN_CONFIG);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    return true;
}();

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The file of picture `index` made for this screen's density.
QImage pictureFile(int index)
{
    return argb(QImage(Scale == 1 ? QStringLiteral(":/images/image%1.png").arg(index)
                                  : QStringLiteral(":/images/image%1_32.png").arg(index)));
}

TEST(LargeScreen, IsTheConfiguredOneAtTheScaleFactor)
{
    ASSERT_TRUE(largeScreen);
    const QScreen *screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(screen->geometry().size(), QSize(1920 / Scale, 1080 / Scale));
    EXPECT_EQ(screen->devicePixelRatio(), double(Scale));
}

class LargeScreenWindows : public jk::test::TavrinWindowTest {};

TEST_F(LargeScreenWindows, OuterSizeIsTheDesignedOneFrameIncluded)
{
    auto form = open();
    const QRect outer = form->frameGeometry();
    EXPECT_EQ(outer.size(), jk::tavrin::MainWindow::DesignedSize);
    EXPECT_LT(form->width(), outer.width()) << "the frame is known here";
    EXPECT_LT(form->height(), outer.height());
    const QPoint offCentre = outer.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
    // Drawn at the screen's density.
    EXPECT_EQ(form->grab().size(), form->size() * Scale);
}

// In the frame the window manager gave it, over the window that opened it or not.
TEST_F(LargeScreenWindows, AboutBoxIsCentredOnTheScreen)
{
    auto form = open();
    form->move(0, 0);
    jk::tavrin::TAboutBox about(shell, form.get());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QPoint offCentre =
        about.frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
    EXPECT_LT(about.width(), about.frameGeometry().width()) << "the frame is known here";
}

TEST_F(LargeScreenWindows, EveryPictureIsDrawnFromTheFileForTheDensity)
{
    world.patch(0, QStringLiteral("a.gob"), "Alpha", "Skin", {"a.mat"});
    world.patch(1, QStringLiteral("b.gob"), "Bravo", "Skin", {"b.mat"});
    world.patch(0, QStringLiteral("c.gob"), "Charlie", "Skin", {"B.MAT"});
    auto form = open();
    const double ratio = form->devicePixelRatioF();
    ASSERT_EQ(ratio, double(Scale));

    const struct {
        QToolButton *button;
        int image;
    } buttons[] = {{form->addButton, 3},
                   {form->deleteButton, 4},
                   {form->activateButton, 1},
                   {form->launchButton, 5},
                   {form->refreshButton, 6}};
    for (const auto &b : buttons) {
        const QPixmap shown = b.button->icon().pixmap(form->toolBar->iconSize(), ratio);
        EXPECT_EQ(argb(shown.toImage()), pictureFile(b.image)) << b.button->objectName().toStdString();
    }
    // Inactive, active, clashing: the three states, one per row.
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = cell(*form, row);
        const int image = index.data(jk::tavrin::PatchListModel::StateImageRole).toInt();
        EXPECT_EQ(image, row);
        const QIcon state = index.data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(argb(state.pixmap(form->patchList->iconSize(), ratio).toImage()), pictureFile(image)) << row;
    }
    // The window's icon has a file for the title bar at this density.
    const QPixmap title = form->windowIcon().pixmap(QSize(16, 16), ratio);
    EXPECT_EQ(title.size(), QSize(16, 16) * Scale);

    jk::tavrin::TAboutBox about(shell);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QImage icon = about.iconLabel->grab().toImage();
    EXPECT_EQ(icon.size(), about.iconLabel->size() * Scale);
}

// The layout kept for the other scale's screen size is not this one's.
TEST_F(LargeScreenWindows, LayoutIsKeptPerScreenSize)
{
    const QString here = Scale == 1 ? QStringLiteral("1920x1080") : QStringLiteral("960x540");
    const QString there = Scale == 1 ? QStringLiteral("960x540") : QStringLiteral("1920x1080");
    {
        jk::Registry reg;
        ASSERT_TRUE(reg.openKey(jk::patch::TavrinRegistryKey, true));
        reg.writeString("Window " + here, QStringLiteral("100,120,420,360"));
        reg.writeString("Columns " + here, QStringLiteral("140,80,100"));
        reg.writeString("Window " + there, QStringLiteral("200,220,700,500"));
        reg.writeString("Columns " + there, QStringLiteral("240,180,100"));
    }
    {
        auto form = open();
        EXPECT_EQ(form->geometry(), QRect(100, 120, 420, 360));
        EXPECT_EQ(form->patchList->columnWidth(0), 140);
        EXPECT_EQ(form->patchList->columnWidth(1), 80);
        form->resize(450, 380);
        form->patchList->setColumnWidth(0, 150);
    }
    jk::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(jk::patch::TavrinRegistryKey));
    EXPECT_TRUE(reg.readString("Window " + here).endsWith(",450,380"));
    EXPECT_TRUE(reg.readString("Columns " + here).startsWith("150,80,"));
    EXPECT_EQ(reg.readString("Window " + there), "200,220,700,500") << "the other screen's stays";
}

TEST_F(LargeScreenWindows, PropertiesKeepTheirFontAndRowsAndFitWhole)
{
    jk::patch::TPatch patch;
    patch.Name = QStringLiteral("Alpha");
    patch.Properties = {QStringLiteral("Author=Jo"), QStringLiteral("Date=1998"), QStringLiteral("File Name=a.gob"),
                        QStringLiteral("Type=Skin"), QStringLiteral("Version=2")};
    jk::tavrin::TPropertyForm dialog;
    dialog.record = &patch;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.size(), jk::tavrin::TPropertyForm::DesignedSize);
    auto *scroller = dialog.findChild<QScrollArea *>(QStringLiteral("PageScroller"));
    ASSERT_TRUE(scroller);
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible()) << "the page needs no scrolling here";
    EXPECT_EQ(dialog.font().pixelSize(), 11);
    jk::grid::TadStringGrid *grid = dialog.propertyGrid;
    EXPECT_EQ(grid->RowHeights(0), 18);
    EXPECT_EQ(grid->RowHeights(5), 17);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible()) << "five properties fit";
    EXPECT_EQ(dialog.grab().size(), dialog.size() * Scale);
}

} // namespace

// Velmora's other windows on the screens of several sizes: the
// configuration dialog, the list of installs, the CD chooser and the
// message boxes are drawn at the browser window's factor on the screen they
// open on, fonts, places and sizes alike, with the configuration dialog's
// places still those of its form; on the screen the desktop scales by 2
// nothing is scaled twice. Tavrin's boxes, which go through the same
// prompter, keep Qt's size.

#include "menu_world.h"
#include "screens.h"

#include "menu/core/settings.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/cd_picker.h"
#include "menu/ui/config_dialog.h"
#include "menu/ui/installed_dialog.h"
#include "menu/ui/window_scale.h"
#include "platform/qt/qt_prompter.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using jk::menu::BrowserWindow;
using jk::menu::ConfigDialog;
using jk::test::screenNamed;

struct ScreenCase {
    const char *screen;
    int scale;   // the browser window's
    qreal ratio; // the screen's device pixel ratio
};

// The primary screen, a small one, a 4K one and a 4K one the desktop scales.
const ScreenCase Screens[] = {
    {"FullHD", 2, 1}, {"Laptop", 1, 1}, {"UHD", 4, 1}, {"UHDScaled", 2, 2}, {"FullHD", 2, 1},
};

class DialogsOnLargeScreensTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(jk::test::screensSet);
        cd = makeCd();
        ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
        form = std::make_unique<BrowserWindow>(prompter, engine, cd, cd);
    }

    // The browser window maximised on `screen`, moved there from wherever it was.
    void showOn(QScreen *screen)
    {
        form->showNormal();
        form->setGeometry(QRect(screen->geometry().topLeft() + QPoint(10, 10), QSize(400, 300)));
        form->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->screen() == screen && form->size() == screen->size(); }));
    }

    static void expectCentredOn(const QWidget &window, const QScreen *screen)
    {
        EXPECT_LE((window.frameGeometry().center() - screen->geometry().center()).manhattanLength(), 2);
    }

    // Runs `look` on the modal window the next event loop shows, then closes it.
    template <typename Window>
    static void whenShown(std::function<void(Window &)> look)
    {
        QTimer::singleShot(0, [look] {
            auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
            ASSERT_TRUE(window);
            look(*window);
            window->close();
        });
    }

    QString cd;
    jk::test::ScriptedPrompter prompter;
    std::unique_ptr<BrowserWindow> form;
};

TEST_F(DialogsOnLargeScreensTest, ConfigurationDialogKeepsItsFormsPlacesAtTheWindowsFactor)
{
    ConfigDialog config(form->settings, prompter, form.get());
    struct Control {
        QWidget *widget;
        QRect place; // in the form's units; an empty size: only the place is fixed
    };
    const Control controls[] = {
        {config.gameBox, {8, 0, 313, 129}},        {config.folderLabel, {16, 24, 0, 0}},
        {config.folderEdit, {16, 40, 201, 24}},    {config.searchButton, {224, 40, 73, 25}},
        {config.exeLabel, {16, 72, 0, 0}},         {config.exeCombo, {16, 88, 153, 24}},
        {config.paramsLabel, {176, 72, 0, 0}},     {config.paramsEdit, {176, 88, 121, 24}},
        {config.cdChangeCheck, {16, 120, 0, 0}},   {config.okButton, {168, 136, 75, 25}},
        {config.cancelButton, {248, 136, 75, 25}}, {config.installedButton, {8, 136, 150, 25}},
        {config.autoStartBox, {8, 256, 0, 0}},     {config.autoStartYes, {32, 304, 0, 0}},
        {config.autoStartNo, {32, 280, 0, 0}},
    };
    // One dialog, opened again on each screen: nothing grows twice.
    for (const ScreenCase &c : Screens) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = screenNamed(c.screen);
        showOn(screen);
        ASSERT_EQ(form->scale(), c.scale);
        config.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&config));
        const int s = c.scale;
        EXPECT_EQ(config.scale(), s);
        EXPECT_EQ(config.screen(), screen);
        EXPECT_EQ(config.size(), QSize(329, 167) * s);
        EXPECT_EQ(config.minimumSize(), config.maximumSize());
        expectCentredOn(config, screen);
        // Drawn once by the desktop's ratio, not again by the factor.
        EXPECT_EQ(config.grab().size(), QSize(329, 167) * s * c.ratio);
        EXPECT_EQ(config.font().pixelSize(), 10 * s);
        EXPECT_EQ(QFontInfo(config.folderEdit->font()).pixelSize(), 10 * s);
        for (const Control &control : controls) {
            SCOPED_TRACE(control.widget->objectName().toStdString());
            const QRect place = config.designPlace(control.widget);
            EXPECT_EQ(place.topLeft(), control.place.topLeft());
            EXPECT_EQ(control.widget->pos(), control.place.topLeft() * s);
            if (!control.place.size().isEmpty()) {
                EXPECT_EQ(place.size(), control.place.size());
                EXPECT_EQ(control.widget->size(), control.place.size() * s);
            }
        }
        // A label sized to its text fits it at the new font.
        for (QLabel *label : {config.folderLabel, config.exeLabel})
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LE(config.installedButton->fontMetrics().horizontalAdvance(config.installedButton->text()) + 8 * s,
                  config.installedButton->width());
        config.cancelButton->click();
        EXPECT_FALSE(config.isVisible());
    }
}

TEST_F(DialogsOnLargeScreensTest, MessageBoxesGrowWithTheWindowAndTavrinsDoNot)
{
    const QFont designFont = QApplication::font("QMessageBox");
    QPushButton plainOk(QStringLiteral("OK"));
    const QSize designButton = plainOk.sizeHint();
    // One line at any factor, a few lines at 1, and more than a line at 1
    // that Qt breaks at its widths.
    const QString shortText = QStringLiteral("Installierung abgeschlossen!");
    const QString lineText = QStringLiteral("Cannot read CD image /tmp/ADDONS.iso: not an ISO 9660 image.");
    const QString longText = QStringLiteral(
        "/media/player/ADDONS/LEVELS/MULTI/Wuestenlaeufer-Spezial.gob -> "
        "/home/player/.wine/drive_c/Spiele/Jedi Knight/EPISODE/ und noch "
        "viel mehr Text, damit die Zeile auf keinem Schirm reicht.");

    struct Seen {
        int textPixels = 0, lines = 0;
        bool cut = true, onScreen = false;
        QSize icon, button;
        const QScreen *screen = nullptr;
    };
    const auto showBox = [](jk::QtPrompter &boxes, const QString &text) {
        Seen seen;
        whenShown<QMessageBox>([&](QMessageBox &box) {
            const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            ASSERT_TRUE(label);
            seen.textPixels = QFontInfo(label->font()).pixelSize();
            seen.lines = label->height() / label->fontMetrics().lineSpacing();
            seen.cut = label->heightForWidth(label->width()) > label->height();
            seen.icon = box.iconPixmap().deviceIndependentSize().toSize();
            seen.button = box.buttons().value(0) ? box.buttons().value(0)->size() : QSize();
            seen.screen = box.screen();
            seen.onScreen = box.screen()->availableGeometry().contains(box.frameGeometry());
        });
        boxes.ask({jk::BoxIcon::Error, "", text, {jk::BoxButton::Ok}});
        return seen;
    };

    for (const ScreenCase &c : Screens) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = screenNamed(c.screen);
        showOn(screen);
        const int s = c.scale;
        // As the program sets up its prompter; Tavrin's sets nothing up.
        jk::QtPrompter velmora(form.get());
        velmora.setDialogSetup(jk::menu::fitToOwner);
        jk::QtPrompter tavrin(form.get());

        for (const QString &text : {shortText, lineText, longText}) {
            SCOPED_TRACE(text.toStdString());
            const Seen plain = showBox(tavrin, text);
            EXPECT_EQ(plain.textPixels, QFontInfo(designFont).pixelSize());
            EXPECT_EQ(plain.button, designButton);
            ASSERT_FALSE(plain.icon.isEmpty());

            const Seen large = showBox(velmora, text);
            EXPECT_EQ(large.screen, screen);
            EXPECT_EQ(large.textPixels, plain.textPixels * s);
            EXPECT_EQ(large.icon, plain.icon * s);
            EXPECT_GE(large.button.width(), designButton.width() * s - s);
            EXPECT_GE(large.button.height(), designButton.height() * s - s);
            // The lines keep their length where Qt's widest box lets them.
            if (text != longText && s <= 2) {
                EXPECT_EQ(large.lines, plain.lines);
            }
            EXPECT_FALSE(large.cut);
            EXPECT_TRUE(large.onScreen);
        }
    }
}

TEST_F(DialogsOnLargeScreensTest, InstalledListAndCdChooserGrowAlike)
{
    const QString game = tree.mkdir(QStringLiteral("game"));
    const QFont designFont = QApplication::font("QDialog");
    const QStringList found{QStringLiteral("/media/player/ADDONS1"), QStringLiteral("/mnt/ADDONS2")};
    for (const ScreenCase &c : Screens) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = screenNamed(c.screen);
        showOn(screen);
        const int s = c.scale;

        jk::menu::InstalledDialog installed(game, prompter, {}, form.get());
        installed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&installed));
        EXPECT_EQ(installed.size(), QSize(560, 240) * s);
        EXPECT_EQ(installed.font().pixelSize(), 10 * s);
        EXPECT_EQ(installed.layout()->contentsMargins(), QMargins(8, 8, 8, 8) * s);
        EXPECT_EQ(installed.list->geometry().topLeft(), QPoint(8, 8) * s);
        EXPECT_EQ(QFontInfo(installed.list->font()).pixelSize(), 10 * s);
        expectCentredOn(installed, screen);
        installed.close();

        // Over the browser window, on its screen.
        jk::menu::CdChoiceDialog chooser(found, form.get());
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        EXPECT_EQ(QFontInfo(chooser.list->font()).pixelSize(), QFontInfo(designFont).pixelSize() * s);
        EXPECT_GE(chooser.list->sizeHintForRow(0), chooser.list->fontMetrics().height());
        EXPECT_TRUE(screen->geometry().contains(chooser.frameGeometry()));
        chooser.close();
    }
    // Before the browser window exists, the chooser opens where the mouse is.
    for (const ScreenCase &c : Screens) {
        SCOPED_TRACE(c.screen);
        QScreen *screen = screenNamed(c.screen);
        QCursor::setPos(screen->geometry().center());
        jk::menu::CdChoiceDialog alone(found);
        alone.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
        EXPECT_EQ(alone.screen(), screen);
        EXPECT_EQ(QFontInfo(alone.list->font()).pixelSize(), QFontInfo(designFont).pixelSize() * c.scale);
        EXPECT_TRUE(screen->geometry().contains(alone.frameGeometry()));
    }
}

TEST_F(DialogsOnLargeScreensTest, CdFileDialogsColumnsGrowAndQtKeepsThemAtTheirDesignWidths)
{
    // Qt's file dialog keeps its columns' widths for the next one: each
    // dialog starts from the design widths again, whatever the one before.
    struct Shown {
        QList<int> columns;
        int textPixels = 0;
        QSize size;
    };
    const auto open = [&](QScreen *screen) {
        QCursor::setPos(screen->geometry().center());
        Shown shown;
        jk::menu::CdFileDialog dialog(tree.root());
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        EXPECT_TRUE(details);
        // Qt sets the widths up again once the folder is read, in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QAbstractItemModel *model = details ? details->model() : nullptr;
            return model && model->rowCount(details->rootIndex()) > 0;
        }));
        QCoreApplication::processEvents();
        // The last column stretches to the view's width.
        for (int column = 0; details && column + 1 < details->header()->count(); ++column)
            shown.columns << details->header()->sectionSize(column);
        shown.textPixels = QFontInfo(details ? details->font() : QFont()).pixelSize();
        shown.size = dialog.size();
        EXPECT_TRUE(screen->availableGeometry().contains(dialog.frameGeometry()));
        return shown;
    };
    const Shown design = open(screenNamed("Laptop"));
    ASSERT_FALSE(design.columns.isEmpty());
    for (const ScreenCase &c : Screens) {
        SCOPED_TRACE(c.screen);
        const Shown shown = open(screenNamed(c.screen));
        QList<int> grown = design.columns;
        for (int &width : grown)
            width *= c.scale;
        EXPECT_EQ(shown.columns, grown);
        EXPECT_EQ(shown.textPixels, design.textPixels * c.scale);
        EXPECT_GE(shown.size.width(), design.size.width() * c.scale - c.scale);
    }
}

} // namespace

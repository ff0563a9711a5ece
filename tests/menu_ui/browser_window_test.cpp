/*
 * Drives the browser window with synthetic clicks, keys and resizes and reads the results back
 * from its widgets, its model and its signals. The fixture builds a CD folder, and open() shows a
 * window on it and waits until it is active, because focus and key events depend on that. Message
 * boxes go to a scripted prompter, so an error can be expected and inspected without a real
 * dialog. Layout is tested by handing screen sizes to the window, which makes it independent of
 * the real display.
 */
#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/picture_button.h"
#include "menu/ui/screen_scale.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using jk::menu::BrowserWindow;
using jk::test::enterFolder;

// The window is given the prompter and the engine, and each test keeps it in a local pointer, so
// it is destroyed before the fixture. The last test depends on this when it reads the engine after
// the window is gone.
class BrowserWindowTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    void SetUp() override
    {
        cd = makeCd();
        // A fatal failure in SetUp keeps the test body from running, so no window is opened
        // without the settings key.
        ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    }

    std::unique_ptr<BrowserWindow> open()
    {
        auto form = std::make_unique<BrowserWindow>(prompter, engine, cd, cd);
        form->setLangExt(QStringLiteral(".GER"));
        form->show();
        form->activateWindow();
        // EXPECT and not ASSERT, since a function that returns a value cannot use the ASSERT
        // macros' plain return.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Reads the first column in model order, so the result shows sorting, filtering and the letter
    // case of the names at once.
    static QStringList names(BrowserWindow &form)
    {
        QStringList texts;
        const auto *model = form.fileList->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // The point is in the viewport's coordinates, below the header; clicks built from it must be
    // sent to the viewport and not to the list itself.
    static QPoint rowCentre(BrowserWindow &form, int row)
    {
        return form.fileList->visualRect(form.fileList->model()->index(row, 0)).center();
    }

    QString cd;
    jk::test::ScriptedPrompter prompter;
};

// Where each control sits on the picture, in its own 640 x 480 units.
const struct {
    // The object name, by which the layout test finds the widget with findChild. Renaming a widget
    // breaks the lookup.
    const char *control;
    QRect place;
} Places[] = {
    {"Image1", {0, 0, 640, 480}}, {"Image2", {488, 14, 105, 30}},    {"Image3", {596, 14, 32, 30}},
    {"Dirs", {31, 57, 183, 200}}, {"FileList", {247, 57, 359, 200}}, {"Memo1", {31, 271, 576, 175}},
};

// Checks each control twice for each screen: in picture units, which must not vary, and in window
// pixels, which are the corner plus the units times the scale.
TEST_F(BrowserWindowTest, LayoutHangsFromThePicturesCornerAtTheScaleTheScreenAllows)
{
    auto form = open();
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->configButton->toolTip(), QStringLiteral("Konfiguration"));
    EXPECT_EQ(form->exitButton->toolTip(), QStringLiteral("Beenden"));
    EXPECT_EQ(form->description->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(form->installAction->isEnabled());
    const struct {
        QSize screen;
        // Half of what the scaled picture leaves free, rounded down. For 1366 x 768 that is (1366
        // - 640) / 2 = 363 and (768 - 480) / 2 = 144. For 639 x 479 half of -1 becomes -1 and not
        // 0, so the picture hangs over the edge by a pixel.
        QPoint corner;
        int scale;
    } cases[] = {
        {{800, 600}, {80, 60}, 1},     {{1024, 768}, {192, 144}, 1}, {{640, 480}, {0, 0}, 1},
        {{639, 479}, {-1, -1}, 1},     {{1366, 768}, {363, 144}, 1}, {{1279, 960}, {319, 240}, 1},
        {{1280, 959}, {320, 239}, 1},  {{1280, 960}, {0, 0}, 2},     {{1920, 1080}, {320, 60}, 2},
        {{1920, 1200}, {320, 120}, 2}, {{2560, 1440}, {320, 0}, 3},  {{3840, 2160}, {640, 120}, 4},
        {{7680, 4320}, {960, 0}, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        form->placeControls(c.screen);
        // The checks below run after an activation as well, so activating the window must not
        // disturb the layout.
        form->windowActivated();
        ASSERT_EQ(form->scale(), c.scale);
        EXPECT_EQ(form->background->geometry(), QRect(c.corner, QSize(640, 480) * c.scale));
        for (const auto &p : Places) {
            const auto *control = form->findChild<QWidget *>(QLatin1String(p.control));
            ASSERT_NE(control, nullptr) << p.control;
            EXPECT_EQ(form->placeOnPicture(control), p.place) << p.control;
            // At 1920 x 1080 the corner is (320, 60) and the scale 2, so Dirs at (31, 57) with 183
            // x 200 units comes to (382, 174) with 366 x 400 pixels.
            EXPECT_EQ(control->geometry(), QRect(c.corner + p.place.topLeft() * c.scale, p.place.size() * c.scale))
                << p.control;
        }
        // The texts, the rows and the columns grow alike.
        EXPECT_EQ(form->fileList->font().pixelSize(), 13 * c.scale);
        EXPECT_EQ(form->folderList->font().pixelSize(), 13 * c.scale);
        EXPECT_EQ(form->description->font().pixelSize(), 13 * c.scale);
        EXPECT_EQ(form->fileMenu->font().pixelSize(), 13 * c.scale);
        EXPECT_EQ(form->folderList->sizeHintForRow(0), 16 * c.scale);
        EXPECT_EQ(form->fileList->verticalHeader()->defaultSectionSize(), 16 * c.scale);
        EXPECT_EQ(form->configButton->size(), QSize(105, 30) * c.scale);
    }
    form->placeControls({800, 600});
    const QHeaderView *header = form->fileList->horizontalHeader();
    const struct {
        const char16_t *title;
        int width;
        Qt::Alignment align;
    } columns[] = {
        {u"Datei Name", 120, Qt::AlignLeft},
        {u"Größe", 90, Qt::AlignRight},
        {u"Datum", 120, Qt::AlignHCenter},
    };
    ASSERT_EQ(form->fileList->model()->columnCount(), 3);
    for (int scale : {1, 3}) {
        // A screen of exactly this many pictures gives exactly this scale: 1920 x 1440 for 3.
        form->placeControls(QSize(640, 480) * scale);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(form->fileList->model()->headerData(c, Qt::Horizontal).toString(),
                      QString::fromUtf16(columns[c].title));
            EXPECT_EQ(header->sectionSize(c), columns[c].width * scale);
            const auto align =
                form->fileList->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
            // Tests a single bit because the value may also carry a vertical alignment.
            EXPECT_TRUE(align & columns[c].align) << c;
        }
    }
}

// The scale is the smaller of width / 640 and height / 480 in whole numbers, but at least 1. For
// 1366 x 768 these are 2 and 1, giving 1; for 1920 x 1439 they are 3 and 2, giving 2, one pixel
// short of 3. An empty screen size gives 0 and is raised to 1.
TEST(DesignScale, IsTheLargestWholeFactorThatFits)
{
    const struct {
        QSize screen;
        int scale;
    } cases[] = {
        {{1920, 1080}, 2}, {{3840, 2160}, 4}, {{1366, 768}, 1}, {{1024, 768}, 1},  {{800, 600}, 1},
        {{1280, 960}, 2},  {{1279, 960}, 1},  {{1280, 959}, 1}, {{1920, 1440}, 3}, {{1920, 1439}, 2},
        {{2560, 1440}, 3}, {{5120, 2880}, 6}, {{640, 480}, 1},  {{320, 240}, 1},   {{0, 0}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jk::menu::designScale(c.screen), c.scale) << c.screen.width() << "x" << c.screen.height();
}

// The list shows one row for each part of the current path, from the root down, followed by the
// subfolders of the last part.
TEST_F(BrowserWindowTest, FolderListShowsThePathThenVisibleSubfolders)
{
    auto form = open();
    QStringList shown;
    for (int i = 0; i < form->folderList->count(); ++i)
        shown << form->folderList->item(i)->text();
    // The path is absolute, so its slashes equal the number of its named parts. For /tmp/x/cd that
    // is 3: the rows are the root, tmp, x and cd, which puts cd at index 3 and its three
    // subfolders from index 4 on, 7 rows in all.
    const int depth = int(cd.count(u'/'));
    ASSERT_EQ(shown.size(), depth + 1 + 3);
    EXPECT_EQ(shown.first(), QStringLiteral("/"));
    EXPECT_EQ(shown.mid(depth, 1), QStringList{"cd"});
    EXPECT_EQ(shown.mid(depth + 1), (QStringList{"ICONS", "LEVELS", "SKINS"}));
    EXPECT_EQ(form->folderList->currentItem()->text(), QStringLiteral("cd"));
    EXPECT_EQ(form->folderList->sizeHintForRow(0), 16);
}

TEST_F(BrowserWindowTest, ChoosingFoldersListsTheirFilesAndDescriptions)
{
    auto form = open();
    const QString startedIn = QDir::currentPath();
    enterFolder(*form, QStringLiteral("SKINS"));
    // The folder is the window's own; the process stays where it was started.
    EXPECT_EQ(form->folderList->directory(), cd + QStringLiteral("/SKINS"));
    EXPECT_EQ(form->browser().folder(), cd + QStringLiteral("/SKINS"));
    EXPECT_EQ(QDir::currentPath(), startedIn);
    // The mask changes with the folder: ZIP files here, GOB files in LEVELS/MULTI below. The names
    // listed end in lower case, so matching must ignore case.
    EXPECT_EQ(form->fileMask(), QStringLiteral("*.ZIP"));
    EXPECT_EQ(names(*form), (QStringList{"Ahsoka.zip", "Mask.zip", "Robe.zip"}));
    // Row 1 is Mask.zip, and its size is shown with points between the thousands, the German way.
    EXPECT_EQ(form->fileList->model()->index(1, 1).data().toString(), QStringLiteral("1.234.567"));
    EXPECT_EQ(form->description->toPlainText(), QStringLiteral("Neue Gewänder"));

    // Back up to the CD's root through the path part of the list.
    enterFolder(*form, QStringLiteral("cd"));
    EXPECT_EQ(form->description->toPlainText(), QStringLiteral("Willkommen auf der CD"));
    EXPECT_EQ(form->fileList->model()->rowCount(), 0);
    enterFolder(*form, QStringLiteral("LEVELS"));
    enterFolder(*form, QStringLiteral("MULTI"));
    EXPECT_EQ(form->fileMask(), QStringLiteral("*.GOB"));
    EXPECT_EQ(names(*form), QStringList{"Arena.gob"});
    // MULTI has no description, and the box must be emptied rather than go on showing an earlier
    // folder's text.
    EXPECT_EQ(form->description->toPlainText(), QString());

    // Moving to the folder shown is ignored: no second folder change.
    form->description->setPlainText(QStringLiteral("kept"));
    enterFolder(*form, QStringLiteral("MULTI"));
    // The marker text would be overwritten if the window had read the folder again.
    EXPECT_EQ(form->description->toPlainText(), QStringLiteral("kept"));
}

TEST_F(BrowserWindowTest, FolderThatVanishedIsReportedWithItsPath)
{
    auto form = open();
    enterFolder(*form, QStringLiteral("SKINS"));
    enterFolder(*form, QStringLiteral("cd"));
    const QString icons = cd + QStringLiteral("/ICONS");
    // Deleted behind the window's back while its row is still in the list, so choosing that row
    // leads to a folder that is gone.
    ASSERT_TRUE(QDir(icons).removeRecursively());
    prompter.expect(QStringLiteral("Cannot change to folder %1: No such file or directory.").arg(icons));
    enterFolder(*form, QStringLiteral("ICONS"));
    // The list and the browser each hold the current folder. A failed change must leave both where
    // they were, or the rows and the path would disagree.
    EXPECT_EQ(form->folderList->directory(), cd);
    EXPECT_EQ(form->browser().folder(), cd);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].icon, jk::BoxIcon::Error);
}

// One long run over the same window: the signal count adds up through the steps, and each step
// starts from the row and sort order the one before left.
TEST_F(BrowserWindowTest, ClicksKeysAndHeadersDriveTheList)
{
    auto form = open();
    enterFolder(*form, QStringLiteral("SKINS"));
    QSignalSpy installs(form.get(), &BrowserWindow::installRequested);
    QWidget *viewport = form->fileList->viewport();

    // Row 2 is Robe.zip, which has a description; the Up key then reaches Mask.zip, which has none
    // and shows the stock text.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*form, 2));
    EXPECT_TRUE(form->installAction->isEnabled());
    EXPECT_EQ(form->description->toPlainText(), QStringLiteral("Ein langer Umhang"));
    QTest::keyClick(form->fileList, Qt::Key_Up);
    EXPECT_EQ(form->fileList->focusedRow(), 1);
    EXPECT_EQ(form->description->toPlainText(), QStringLiteral("Keine Beschreibung vorhanden!"));
    // Home and End go to the first and the last row; like Page Up they
    // leave the description and Install as they are.
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Home, 0}, {Qt::Key_End, 2}, {Qt::Key_PageUp, 0}, {Qt::Key_End, 2}, {Qt::Key_Home, 0}};
    for (const auto &m : moves) {
        QTest::keyClick(form->fileList, m.key);
        EXPECT_EQ(form->fileList->focusedRow(), m.row) << m.key;
        const QModelIndexList selected = form->fileList->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1) << m.key;
        EXPECT_EQ(selected.first().row(), m.row) << m.key;
        // End lands on Robe.zip, yet its text does not appear, which shows that these keys move
        // the row without loading a description.
        EXPECT_EQ(form->description->toPlainText(), QStringLiteral("Keine Beschreibung vorhanden!")) << m.key;
    }
    EXPECT_EQ(installs.count(), 0);

    // A Return installs when it is released, and only when its press reached
    // the list too: the release of a Return that closed a message box, or
    // whose press went to another control, does nothing.
    QTest::keyRelease(form->fileList, Qt::Key_Return);
    QTest::keyRelease(form->fileList, Qt::Key_Enter);
    QTest::keyPress(form->fileList, Qt::Key_Return);
    // Moving the focus away and back between press and release must make the list forget the
    // press; otherwise the release below would install.
    form->folderList->setFocus();
    form->fileList->setFocus();
    QTest::keyRelease(form->fileList, Qt::Key_Return);
    EXPECT_EQ(installs.count(), 0);
    QTest::keyClick(form->fileList, Qt::Key_Return);
    EXPECT_EQ(installs.count(), 1);
    QTest::keyClick(form->fileList, Qt::Key_Enter);
    EXPECT_EQ(installs.count(), 2);
    // Held down, it repeats: still one install, on the last release.
    const auto send = [&](QEvent::Type type, bool repeat) {
        // Built by hand because QTest's key functions offer no way to set the auto-repeat flag.
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        QApplication::sendEvent(form->fileList, &key);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        // A held key arrives as pairs of release and press marked as repeats. Those releases must
        // not install, so the count stays at 2 until the one real release raises it to 3.
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(installs.count(), 2);
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(installs.count(), 3);

    // A double click installs, on a row or on the empty space below the rows.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(*form, 0));
    EXPECT_EQ(installs.count(), 4);
    // Three row heights below the centre of the last row; the assertion that follows makes sure
    // that no row is there.
    const QPoint belowRows(rowCentre(*form, 2) + QPoint(0, 3 * form->fileList->rowHeight(2)));
    ASSERT_FALSE(form->fileList->indexAt(belowRows).isValid());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, belowRows);
    EXPECT_EQ(installs.count(), 5);
    QTest::mouseDClick(viewport, Qt::RightButton, {}, belowRows);
    EXPECT_EQ(installs.count(), 5);
    form->installAction->trigger();
    EXPECT_EQ(installs.count(), 6);

    // "Größe" first sorts descending, "Datum" next ascending.
    QHeaderView *header = form->fileList->horizontalHeader();
    // Header clicks go to the header's own viewport, ten pixels inside the section. The direction
    // turns with each click even though the column is a different one.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(names(*form), (QStringList{"Mask.zip", "Robe.zip", "Ahsoka.zip"}));
    EXPECT_FALSE(form->browser().ColumnAscending);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    EXPECT_TRUE(form->browser().ColumnAscending);

    // Nothing focused after a folder change: Install keeps its state.
    enterFolder(*form, QStringLiteral("cd"));
    // The CD's root lists no files, yet Install stays enabled from before; only the click into the
    // empty list below updates it.
    EXPECT_TRUE(form->installAction->isEnabled());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(form->installAction->isEnabled());
}

// The description box switches between its low place and one that starts at the lists' height, 57
// units down. The larger size must survive a change of scale.
TEST_F(BrowserWindowTest, ExpandAndWordwrapToggle)
{
    auto form = open();
    const int top = form->background->y();
    form->expandAction->trigger();
    EXPECT_EQ(form->description->geometry(), QRect(form->description->x(), top + 57, 576, 391));
    form->expandAction->trigger();
    // Folding back gives a height of 176, while Places has 175 for a layout that was not toggled
    // yet.
    EXPECT_EQ(form->description->geometry(), QRect(form->description->x(), top + 271, 576, 176));

    // At twice the size the same rule holds on the picture; a new layout keeps it.
    form->placeControls({1920, 1080});
    form->expandAction->trigger();
    EXPECT_EQ(form->placeOnPicture(form->description), QRect(31, 57, 576, 391));
    // Scale 2 with the corner at (320, 60): 31 and 57 double to 62 and 114, and 576 x 391 doubles
    // to 1152 x 782.
    EXPECT_EQ(form->description->geometry(), QRect(320 + 62, 60 + 114, 1152, 782));
    // Laid out anew at scale 4 while expanded; the box must keep its expanded place in picture
    // units and not fall back.
    form->placeControls({3840, 2160});
    EXPECT_EQ(form->placeOnPicture(form->description), QRect(31, 57, 576, 391));
    form->expandAction->trigger();
    EXPECT_EQ(form->placeOnPicture(form->description), QRect(31, 271, 576, 176));
    form->placeControls({800, 600});

    EXPECT_EQ(form->description->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form->wordWrapAction->trigger();
    EXPECT_EQ(form->description->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Wrapped lines fit the width, so the horizontal bar goes away while the vertical one stays.
    EXPECT_EQ(form->description->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->description->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form->wordWrapAction->trigger();
    EXPECT_EQ(form->description->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(BrowserWindowTest, GeneralDescriptionReturnsWhenTheWindowIsActiveAgain)
{
    auto form = open();
    // The parent window owns the dialog and deletes it, so the test does not.
    auto *dialog = new QDialog(form.get());
    form->setConfigDialog(dialog);
    form->description->setPlainText(QStringLiteral("a file's description"));
    // Set up before the click, because the click may not return until the dialog is closed. The
    // timer runs in the dialog's event loop, waits for it to become active and dismisses it.
    QTimer::singleShot(0, dialog, [dialog] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->reject();
    });
    QTest::mouseClick(form->configButton, Qt::LeftButton);
    form->activateWindow();
    // Activation arrives through the event loop, so the text is polled for. It replaces the file's
    // description set above with the CD's general one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->description->toPlainText() == QStringLiteral("Willkommen auf der CD"); }));
}

TEST_F(BrowserWindowTest, ModelStaysConsistentThroughCountChangesAndResorts)
{
    auto form = open();
    // The tester listens to the model's signals and checks it on each change, reporting trouble as
    // warnings in the log.
    QAbstractItemModelTester tester(form->fileListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    enterFolder(*form, QStringLiteral("SKINS"));
    // The names start out ascending, so sorting by the same column turns them round.
    form->sortByColumn(0);
    EXPECT_EQ(names(*form), (QStringList{"Robe.zip", "Mask.zip", "Ahsoka.zip"}));
    // Cuts the count from 3 to 2 without reading a folder, so the model has to announce a removed
    // row by itself.
    form->fileListModel()->setItemCount(2);
    EXPECT_EQ(form->fileList->model()->rowCount(), 2);
    enterFolder(*form, QStringLiteral("cd"));
    EXPECT_EQ(form->fileList->model()->rowCount(), 0);
}

TEST_F(BrowserWindowTest, ExitPictureClosesAndTheEngineGoesWithTheWindow)
{
    auto form = open();
    QTest::mouseClick(form->exitButton, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Closing empties the list already, while the window object still exists.
    EXPECT_EQ(form->fileList->model()->rowCount(), 0);
    form.reset();
    // Read only after the destructor has run: closing and destroying together must unload the
    // engine exactly once.
    EXPECT_EQ(engine.unloads, 1);
}

} // namespace

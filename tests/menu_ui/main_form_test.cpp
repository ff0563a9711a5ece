/*
 * Works the browser window the way a user does, on a made-up CD folder, and checks how its parts
 * follow one another. Choosing a folder changes the process's current folder, refills the file
 * list by that folder's mask and shows its description; choosing a file shows the file's
 * description and enables Install. SetUp() has to build the CD, enter it and create the settings
 * key before open() constructs the window. Each test owns its window, so it is gone before the
 * prompter and the engine that it uses.
 */
#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/directory_list.h"
#include "menu/ui/file_list.h"
#include "menu/ui/main_form.h"
#include "menu/ui/picture_button.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using jk::menu::TMainForm;

class MainFormTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    // The order matters: the CD must exist before it can become the current folder, and both steps
    // come before a test creates its window.
    void SetUp() override
    {
        cd = makeCd();
        QDir::setCurrent(cd);
        ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    }

    // Returns the window shown and active, since key presses and focus changes depend on that. The
    // wait is checked with EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<TMainForm> open()
    {
        auto form = std::make_unique<TMainForm>(prompter, engine, cd);
        form->setLangExt(QStringLiteral(".GER"));
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Moves the folder list to `name` the way a user does: select, Enter.
    static void enterFolder(TMainForm &form, const QString &name)
    {
        // The list holds the parents of the folder as well as its subfolders, so a name must occur
        // just once among both. The size check also protects first() below; if it fails, only this
        // helper is left and the test goes on.
        const QList<QListWidgetItem *> found = form.Dirs->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        form.Dirs->setFocus();
        form.Dirs->setCurrentItem(found.first());
        QTest::keyClick(form.Dirs, Qt::Key_Return);
    }

    // Gives the texts of the first column from top to bottom, so that a comparison checks the sort
    // order along with the contents.
    static QStringList names(TMainForm &form)
    {
        QStringList texts;
        const auto *model = form.FileList->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // The point is in coordinates of the list's viewport, so clicks that use it must be sent to
    // viewport() and not to the list itself.
    static QPoint rowCentre(TMainForm &form, int row)
    {
        return form.FileList->visualRect(form.FileList->model()->index(row, 0)).center();
    }

    QString cd;
    jk::test::ScriptedPrompter prompter;
};

TEST_F(MainFormTest, LayoutHangsFromThePicturesCorner)
{
    auto form = open();
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->Image2->toolTip(), QStringLiteral("Konfiguration"));
    EXPECT_EQ(form->Image3->toolTip(), QStringLiteral("Beenden"));
    EXPECT_EQ(form->Memo1->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(form->Install->isEnabled());
    // The picture of 640 by 480 is centred: on 800 by 600 the corner is (800-640)/2 = 80 and
    // (600-480)/2 = 60. On 639 by 479 half of -1 is rounded down to -1, where a plain integer
    // division would give 0.
    const struct {
        QSize screen;
        QPoint corner;
    } cases[] = {
        {{800, 600}, {80, 60}},
        {{1024, 768}, {192, 144}},
        {{640, 480}, {0, 0}},
        {{639, 479}, {-1, -1}},
    };
    for (const auto &c : cases) {
        form->placeControls(c.screen);
        form->FormActivate();
        const QPoint o = c.corner;
        EXPECT_EQ(form->Image1->geometry(), QRect(o, QSize(640, 480)));
        EXPECT_EQ(form->Image2->geometry(), QRect(o + QPoint(488, 14), QSize(105, 30)));
        EXPECT_EQ(form->Image3->geometry(), QRect(o + QPoint(596, 14), QSize(32, 30)));
        EXPECT_EQ(form->Dirs->geometry(), QRect(o + QPoint(31, 57), QSize(183, 200)));
        EXPECT_EQ(form->FileList->geometry(), QRect(o + QPoint(247, 57), QSize(359, 200)));
        EXPECT_EQ(form->Memo1->geometry(), QRect(o + QPoint(31, 271), QSize(576, 175)));
    }
    const QHeaderView *header = form->FileList->horizontalHeader();
    const struct {
        const char16_t *title;
        int width;
        Qt::Alignment align;
    } columns[] = {
        {u"Datei Name", 120, Qt::AlignLeft},
        {u"Größe", 90, Qt::AlignRight},
        {u"Datum", 120, Qt::AlignHCenter},
    };
    ASSERT_EQ(form->FileList->model()->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(form->FileList->model()->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf16(columns[c].title));
        EXPECT_EQ(header->sectionSize(c), columns[c].width);
        const auto align =
            form->FileList->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Tests single bits, because the alignment may contain a vertical part as well.
        EXPECT_TRUE(align & columns[c].align) << c;
    }
}

TEST_F(MainFormTest, FolderListShowsThePathThenVisibleSubfolders)
{
    auto form = open();
    QStringList shown;
    for (int i = 0; i < form->Dirs->count(); ++i)
        shown << form->Dirs->item(i)->text();
    // A path such as /tmp/x/cd has three slashes and fills four rows: the root, tmp, x and cd. The
    // row of the CD therefore has the index depth, and its three subfolders follow it.
    const int depth = int(cd.count(u'/'));
    ASSERT_EQ(shown.size(), depth + 1 + 3);
    EXPECT_EQ(shown.first(), QStringLiteral("/"));
    EXPECT_EQ(shown.mid(depth, 1), QStringList{"cd"});
    EXPECT_EQ(shown.mid(depth + 1), (QStringList{"ICONS", "LEVELS", "SKINS"}));
    EXPECT_EQ(form->Dirs->currentItem()->text(), QStringLiteral("cd"));
    EXPECT_EQ(form->Dirs->sizeHintForRow(0), 16);
}

TEST_F(MainFormTest, ChoosingFoldersListsTheirFilesAndDescriptions)
{
    auto form = open();
    enterFolder(*form, QStringLiteral("SKINS"));
    EXPECT_EQ(QDir::currentPath(), cd + QStringLiteral("/SKINS"));
    EXPECT_EQ(form->Dirs->Directory(), cd + QStringLiteral("/SKINS"));
    EXPECT_EQ(form->FileMask(), QStringLiteral("*.ZIP"));
    EXPECT_EQ(names(*form), (QStringList{"Ahsoka.zip", "Mask.zip", "Robe.zip"}));
    // Row 1 is Mask.zip and column 1 its size, shown with dots between the thousands.
    EXPECT_EQ(form->FileList->model()->index(1, 1).data().toString(), QStringLiteral("1.234.567"));
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Neue Gewänder"));

    // Back up to the CD's root through the path part of the list.
    enterFolder(*form, QStringLiteral("cd"));
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Willkommen auf der CD"));
    EXPECT_EQ(form->FileList->model()->rowCount(), 0);
    enterFolder(*form, QStringLiteral("LEVELS"));
    enterFolder(*form, QStringLiteral("MULTI"));
    // The mask changes with the folder, from *.ZIP in SKINS to *.GOB here. Arena.gob is listed all
    // the same, so letter case does not count.
    EXPECT_EQ(form->FileMask(), QStringLiteral("*.GOB"));
    EXPECT_EQ(names(*form), QStringList{"Arena.gob"});
    // A folder without a description empties the memo; the text of the folder before must not
    // stay.
    EXPECT_EQ(form->Memo1->toPlainText(), QString());

    // Moving to the folder shown is ignored: no second folder change.
    form->Memo1->setPlainText(QStringLiteral("kept"));
    // Entering the folder anew would have emptied the memo as it did above, so the kept text shows
    // that nothing was done.
    enterFolder(*form, QStringLiteral("MULTI"));
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("kept"));
}

TEST_F(MainFormTest, FolderThatVanishedIsReportedWithItsPath)
{
    auto form = open();
    enterFolder(*form, QStringLiteral("SKINS"));
    enterFolder(*form, QStringLiteral("cd"));
    const QString icons = cd + QStringLiteral("/ICONS");
    // Removed after the list was filled, so ICONS can still be chosen although it is gone from the
    // disk.
    ASSERT_TRUE(QDir(icons).removeRecursively());
    prompter.expect(QStringLiteral("Cannot change to folder %1: No such file or directory.").arg(icons));
    enterFolder(*form, QStringLiteral("ICONS"));
    // After the failure the list and the process's current folder must still agree on the old
    // folder.
    EXPECT_EQ(form->Dirs->Directory(), cd);
    EXPECT_EQ(QDir::currentPath(), cd);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].icon, jk::BoxIcon::Error);
}

TEST_F(MainFormTest, ClicksKeysAndHeadersDriveTheList)
{
    auto form = open();
    enterFolder(*form, QStringLiteral("SKINS"));
    QSignalSpy installs(form.get(), &TMainForm::installClicked);
    QWidget *viewport = form->FileList->viewport();

    // The rows are Ahsoka, Mask and Robe, so this clicks Robe.zip. The click enables Install and
    // brings up the description.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(*form, 2));
    EXPECT_TRUE(form->Install->isEnabled());
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Ein langer Umhang"));
    QTest::keyClick(form->FileList, Qt::Key_Up);
    EXPECT_EQ(form->FileList->focusedRow(), 1);
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Keine Beschreibung vorhanden!"));
    QTest::keyClick(form->FileList, Qt::Key_End); // moves without a description update
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Keine Beschreibung vorhanden!"));
    EXPECT_EQ(installs.count(), 0);
    // Return, a double click and the Install action all lead to the same signal, and the rising
    // count shows that each raises it exactly once.
    QTest::keyClick(form->FileList, Qt::Key_Return);
    EXPECT_EQ(installs.count(), 1);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(*form, 0));
    EXPECT_EQ(installs.count(), 2);
    form->Install->trigger();
    EXPECT_EQ(installs.count(), 3);

    // "Größe" first sorts descending, "Datum" next ascending.
    QHeaderView *header = form->FileList->horizontalHeader();
    // Ten pixels inside the section keep the click clear of the edge, where it would take hold of
    // the column's resize handle.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(names(*form), (QStringList{"Mask.zip", "Robe.zip", "Ahsoka.zip"}));
    EXPECT_FALSE(form->browser().ColumnAscending);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    // The direction turned although another column was clicked: it is kept for the list as a whole
    // and does not start afresh for a new column.
    EXPECT_TRUE(form->browser().ColumnAscending);

    // Nothing focused after a folder change: Install keeps its state.
    enterFolder(*form, QStringLiteral("cd"));
    EXPECT_TRUE(form->Install->isEnabled());
    // The list is empty now, so this click hits no row. That takes the focus from the files and
    // disables Install.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(form->Install->isEnabled());
}

TEST_F(MainFormTest, ExpandAndWordwrapToggle)
{
    auto form = open();
    // Heights are compared relative to the picture, so the test does not depend on the size of the
    // screen.
    const int top = form->Image1->y();
    form->Expand1->trigger();
    // Expanded, the memo starts at 57, the top of both lists, and so covers them. Folding it back
    // gives a height of 176, one more than the 175 that placeControls() sets.
    EXPECT_EQ(form->Memo1->geometry(), QRect(form->Memo1->x(), top + 57, 576, 391));
    form->Expand1->trigger();
    EXPECT_EQ(form->Memo1->geometry(), QRect(form->Memo1->x(), top + 271, 576, 176));

    // Without wrapping, long lines need the horizontal bar; with wrapping it has no use and is
    // switched off, while the vertical one stays.
    EXPECT_EQ(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form->Wordwrap1->trigger();
    EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form->Wordwrap1->trigger();
    EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(MainFormTest, GeneralDescriptionReturnsWhenTheWindowIsActiveAgain)
{
    auto form = open();
    // The window is the parent and deletes the dialog, so the test must not.
    auto *dialog = new QDialog(form.get());
    form->setConfigDialog(dialog);
    form->Memo1->setPlainText(QStringLiteral("a file's description"));
    // Queued before the click, because the picture opens the dialog modally and the click returns
    // only after reject(). The dialog must first become active, or the window would never lose its
    // activation and could not regain it.
    QTimer::singleShot(0, dialog, [dialog] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->reject();
    });
    QTest::mouseClick(form->Image2, Qt::LeftButton);
    form->activateWindow();
    // Activation arrives through the event loop, so the text is waited for and not checked at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Memo1->toPlainText() == QStringLiteral("Willkommen auf der CD"); }));
}

TEST_F(MainFormTest, ModelStaysConsistentThroughCountChangesAndResorts)
{
    auto form = open();
    // Watches the model's signals and row counts during the steps below. In Warning mode it
    // reports a broken rule as a log message and does not go through Qt Test's own failure
    // handling.
    QAbstractItemModelTester tester(form->fileListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    enterFolder(*form, QStringLiteral("SKINS"));
    // The files are listed in ascending order at first, so the first click on the name column
    // turns the order round.
    form->FileListColumnClick(0);
    EXPECT_EQ(names(*form), (QStringList{"Robe.zip", "Mask.zip", "Ahsoka.zip"}));
    // Shrinks the list from three rows to two without a folder change; the next step then takes it
    // from two to none.
    form->fileListModel()->setItemCount(2);
    EXPECT_EQ(form->FileList->model()->rowCount(), 2);
    enterFolder(*form, QStringLiteral("cd"));
    EXPECT_EQ(form->FileList->model()->rowCount(), 0);
}

TEST_F(MainFormTest, ExitPictureClosesAndTheEngineGoesWithTheWindow)
{
    auto form = open();
    QTest::mouseClick(form->Image3, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->FileList->model()->rowCount(), 0);
    // The window has to be destroyed before the count is read: closing it only hides it, and the
    // form is still owned by the pointer. The engine belongs to the fixture and can still be asked
    // afterwards.
    form.reset();
    EXPECT_EQ(engine.unloads, 1);
}

} // namespace

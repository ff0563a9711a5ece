// Where Velmora starts: on a CD image given to it, on the add-on CD the
// current folder or a mounted medium holds, or on the one the player picks.

#include "menu_world.h"

#include "menu/core/settings.h"
#include "menu/ui/cd_picker.h"
#include "menu/ui/file_list.h"
#include "menu/ui/folder_list.h"
#include "menu/ui/startup.h"
#include "platform/registry.h"
#include "support/cd_fixture.h"
#include "support/scripted_prompter.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

using jk::menu::startMenu;
using jk::test::CdPair;
using jk::test::ScriptedPrompter;

// Answers the start's questions from a script and writes them down.
struct ScriptedPicker : jk::menu::CdPicker {
    // Both kinds of question draw from this one queue, front first, so the answers stand in the
    // order in which the questions come. An empty optional stands for the player cancelling.
    std::deque<std::optional<QString>> answers;
    QList<QStringList> offered; // the CDs each choice offered
    QStringList browsedFrom;    // the folder each file dialog started in
    // Hands out the next scripted answer. A question beyond the script fails the test but is still
    // answered, as a cancel, because front() on an empty deque is undefined.
    std::optional<QString> next()
    {
        if (answers.empty()) {
            ADD_FAILURE() << "the player was asked once more than scripted";
            return std::nullopt;
        }
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> chooseCd(const QStringList &found) override
    {
        // The question is noted before it is answered, so it is on record even when the script has
        // run out.
        offered << found;
        return next();
    }
    std::optional<QString> browseForCd(const QString &folder) override
    {
        browsedFrom << folder;
        return next();
    }
};

// MenuWorld supplies the temporary tree, the engine and makeCd(). Protected inheritance is enough,
// since TEST_F makes each test body a member of a class derived from this fixture.
class CdStartTest : public ::testing::Test, protected jk::test::MenuWorld {
protected:
    // The settings key is in place before the test body runs. A fatal failure here keeps gtest
    // from running that body.
    void SetUp() override { ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true)); }

    // Flattens the file list to one string per row, its first three columns joined by a bar, so
    // that two windows can be compared in one step, order of the rows included.
    static QStringList rows(jk::menu::BrowserWindow &form)
    {
        QStringList texts;
        const auto *model = form.fileList->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString() + u'|' + model->index(row, 1).data().toString() + u'|'
                         + model->index(row, 2).data().toString();
        return texts;
    }
};

TEST_F(CdStartTest, AnImageGivenToTheProgramIsBrowsedAsItsFolder)
{
    const CdPair cd;
    const QString home = tree.mkdir(QStringLiteral("home"));
    ScriptedPrompter prompter;
    // The window on the plain folder is the yardstick: after each step the window on the image
    // must list and describe the same.
    auto fromFolder = startMenu(prompter, engine, {cd.folder}, home, home);
    auto fromImage = startMenu(prompter, engine, {cd.image}, home, home);
    // Fatal, because the lines below dereference the browser of this start.
    ASSERT_TRUE(fromImage.serve);
    EXPECT_EQ(fromImage.browser->browser().folder(), cd.image);
    EXPECT_EQ(fromImage.browser->folderList->item(0)->text(), QStringLiteral("ADDONS.iso"));
    // Down into a folder and back to the top, as a player moves.
    const struct {
        // The names differ only for the top, which is called "cd" on disk and ADDONS.iso in the
        // image; shown is the path the image's window must report.
        QString onDisk, inImage, shown;
    } steps[] = {
        {"SKINS", "SKINS", cd.inImage("SKINS")},
        {"cd", "ADDONS.iso", cd.image},
        {"LEVELS", "LEVELS", cd.inImage("LEVELS")},
        {"MULTI", "MULTI", cd.inImage("LEVELS/MULTI")},
    };
    // The steps build on each other: entering the top from SKINS is what makes LEVELS reachable,
    // and MULTI is entered from LEVELS, hence its path LEVELS/MULTI.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shown.toStdString());
        jk::test::enterFolder(*fromFolder.browser, step.onDisk);
        jk::test::enterFolder(*fromImage.browser, step.inImage);
        EXPECT_EQ(fromImage.browser->browser().folder(), step.shown);
        EXPECT_EQ(rows(*fromImage.browser), rows(*fromFolder.browser));
        EXPECT_EQ(fromImage.browser->description->toPlainText(), fromFolder.browser->description->toPlainText());
    }
    // The walk ended in LEVELS/MULTI. The count rules out that the two lists agreed merely by both
    // being empty.
    EXPECT_EQ(rows(*fromImage.browser).size(), 2); // arena.gob and Tower.GOB

    // A folder inside the image is taken as well.
    auto inside = startMenu(prompter, engine, {cd.image + QStringLiteral("/skins")}, home, home);
    // The folder was given as "skins", but the window reports it in the image's own spelling,
    // SKINS.
    EXPECT_EQ(inside.browser->folderList->directory(), cd.inImage(QStringLiteral("SKINS")));
}

TEST_F(CdStartTest, AnImageThatCannotBeReadIsSaidAndEndsTheProgram)
{
    const QString cue = tree.write(QStringLiteral("game.cue"), "FILE \"GAME.BIN\" BINARY\r\n");
    ScriptedPrompter prompter;
    // The box comes up while startMenu runs, so it has to be in the script before the call.
    prompter.expect(QStringLiteral("Cannot read CD image %1: a CUE sheet, not an ISO 9660 image; the BIN image it "
                                   "describes must be converted to ISO first.")
                        .arg(cue));
    auto program = startMenu(prompter, engine, {cue}, tree.root(), tree.root());
    EXPECT_FALSE(program.serve);
    EXPECT_FALSE(program.browser);
}

TEST_F(CdStartTest, WithoutACdTheCurrentFolderOrMountedMediaOrThePlayerDecide)
{
    // A folder that counts as a CD by itself; the cases start in it or pick a folder below it.
    const QString here = makeCd();
    const QString home = tree.mkdir(QStringLiteral("home"));
    // Kept apart from the folders the program is started in, so that the ExeDir check below shows
    // ExeDir following the folder on display and not this one.
    const QString bin = tree.mkdir(QStringLiteral("prefix/bin"));
    const QString media = tree.mkdir(QStringLiteral("media/player"));
    // A medium without add-on folders, beside the CD in the same root. It must not turn up among
    // the CDs offered.
    tree.mkdir(QStringLiteral("media/player/USBSTICK/Photos"));
    const QString emptyRoot = tree.mkdir(QStringLiteral("nothing-mounted"));
    // Lays out just enough for a medium to be taken as a CD: a SKINS folder with a ZIP in it and
    // LEVELS/MULTI. The path is cleaned because it is later compared as plain text.
    const auto cdAt = [&](const QString &relative) {
        tree.write(relative + QStringLiteral("/SKINS/ROBE.ZIP"), "r");
        tree.mkdir(relative + QStringLiteral("/LEVELS/MULTI"));
        return QDir::cleanPath(tree.path(relative));
    };
    const QString mounted = cdAt(QStringLiteral("media/player/ADDONS1"));
    const QString another = cdAt(QStringLiteral("mnt/ADDONS2"));
    const QString mnt = QDir::cleanPath(tree.path(QStringLiteral("mnt")));
    const CdPair image;
    const QString cue = tree.write(QStringLiteral("game.cue"), "FILE \"GAME.BIN\" BINARY\r\n");

    // The last case runs through the most steps: the first file dialog starts in home and yields
    // the CUE sheet, its error box follows, the second dialog starts in the folder of that sheet
    // (the root without its closing slash), and the cancel there leaves the window in home. In the
    // first case a CD is mounted too, yet the current folder wins and nothing is asked.
    const struct {
        const char *what;
        QString startedIn;
        QStringList roots;
        std::deque<std::optional<QString>> answers;
        QString shown;         // the folder the window shows
        QStringList offered;   // the CDs the chooser offered
        QStringList browsedIn; // where the file dialogs started
        QStringList boxes;     // error boxes on the way
    } cases[] = {
        {"the current folder is a CD", here, {media}, {}, here, {}, {}, {}},
        {"one CD is mounted", home, {media, emptyRoot}, {}, mounted, {}, {}, {}},
        {"of several the player picks one", home, {media, mnt}, {another}, another, {mounted, another}, {}, {}},
        {"the player cancels the choice", home, {media, mnt}, {std::nullopt}, home, {mounted, another}, {}, {}},
        {"none: the player picks an image", home, {emptyRoot}, {image.image}, image.image, {}, {home}, {}},
        {"none: the player picks a folder",
         home,
         {emptyRoot},
         {here + QStringLiteral("/SKINS")},
         here + QStringLiteral("/SKINS"),
         {},
         {home},
         {}},
        {"none: an unreadable image, then cancel",
         home,
         {emptyRoot},
         {cue, std::nullopt},
         home,
         {},
         {home, tree.root().chopped(1)},
         {QStringLiteral("Cannot read CD image %1: a CUE sheet, not an ISO 9660 image; the BIN image it describes "
                         "must be converted to ISO first.")
              .arg(cue)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter prompter;
        // Boxes are scripted per case; a case with an empty list expects the start to go through
        // without one.
        for (const QString &box : c.boxes)
            prompter.expect(box);
        ScriptedPicker picker;
        picker.answers = c.answers;
        // The empty list means that no CD was named. The last argument carries the roots to search
        // and the picker to ask.
        auto program = startMenu(prompter, engine, {}, bin, c.startedIn, {c.roots, &picker});
        ASSERT_TRUE(program.browser);
        // Cancelling does not end the program: it goes on in the folder it was started in, unlike
        // the start with an unreadable image named to it.
        EXPECT_TRUE(program.serve);
        EXPECT_EQ(program.browser->folderList->directory(), c.shown);
        EXPECT_EQ(program.browser->ExeDir, c.shown);
        // An empty list in the table means the chooser was not asked at all. Otherwise it was
        // asked exactly once, so the CDs are wrapped in a list with one entry.
        EXPECT_EQ(picker.offered, c.offered.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.offered});
        EXPECT_EQ(picker.browsedFrom, c.browsedIn);
        // Catches a question that was never put; next() catches the opposite, one too many.
        EXPECT_TRUE(picker.answers.empty());
    }
}

TEST_F(CdStartTest, TheChooserListsTheCdsFoundAndTakesTheOneChosen)
{
    // Neither path has to exist, as the dialog is handed texts to list.
    const QStringList found{QStringLiteral("/media/player/ADDONS1"), QStringLiteral("/mnt/ADDONS2")};
    jk::menu::CdChoiceDialog dialog(found);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add-on CD wählen"));
    ASSERT_EQ(dialog.list->count(), 2);
    EXPECT_EQ(dialog.list->item(1)->text(), found[1]);
    // The first CD is chosen before the player has touched anything, so pressing OK at once gives
    // a usable answer.
    EXPECT_EQ(dialog.chosen(), found[0]);
    dialog.show();
    dialog.list->setCurrentRow(1);
    QTest::mouseClick(dialog.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), found[1]);
    EXPECT_EQ(dialog.buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

TEST_F(CdStartTest, TheFileDialogTakesAFolderOrAnImage)
{
    const QString cd = makeCd();
    // The content is no ISO 9660 image, and the dialog still takes the file: judging the content
    // is not its part.
    const QString image = tree.write(QStringLiteral("ADDONS.iso"), "an image");
    tree.write(QStringLiteral("notes.txt"), "not offered");
    const QString top = QDir::cleanPath(tree.root());
    // Plays one choice in a dialog of its own and returns the path chosen. The fatal gtest macros
    // need a function returning void, so each check here is an EXPECT followed by an early return
    // of an empty text.
    const auto pick = [&](const QString &name) {
        jk::menu::CdFileDialog dialog(top);
        dialog.show();
        // listView is the object name Qt's own file dialog gives its list, as lookInLabel below is
        // that of its label; a native dialog has no such child.
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        EXPECT_TRUE(view);
        if (!view)
            return QString();
        // The folder is read in the background: wait until the entry is shown.
        QModelIndex index;
        QStringList shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // The lambda is polled again and again while entries arrive, so each pass starts a
            // fresh list.
            shown.clear();
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
                if (shown.last() == name)
                    index = view->model()->index(row, 0, view->rootIndex());
            }
            return index.isValid();
        })) << name.toStdString();
        // Looked at once the wanted entry is there, since an empty list would pass this check
        // without proving anything.
        EXPECT_FALSE(shown.contains(QStringLiteral("notes.txt"))) << shown.join(u' ').toStdString();
        if (!index.isValid())
            return QString();
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        EXPECT_TRUE(open);
        if (!open)
            return QString();
        // The ampersand marks the shortcut letter. With an entry selected the caption carries it;
        // the untouched dialog below shows the word without it.
        EXPECT_EQ(open->text(), QStringLiteral("Ö&ffnen"));
        QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << name.toStdString();
        return dialog.chosen();
    };
    EXPECT_EQ(pick(QStringLiteral("ADDONS.iso")), image);
    EXPECT_EQ(pick(QStringLiteral("cd")), cd);
    jk::menu::CdFileDialog dialog(top);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add-on CD oder CD-Abbild wählen"));
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Before anything is chosen too.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("Öffnen"));
    const auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Suchen in:"));
}

} // namespace

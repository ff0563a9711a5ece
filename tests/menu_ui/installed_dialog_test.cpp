// "Installierte Add-ons..." in the configuration dialog, offscreen: where
// the button stands, the list of installs it opens, and "Entfernen".

#include "menu/catalogue/file_listing.h"
#include "menu/core/browser_text.h"
#include "menu/core/installer.h"
#include "menu/core/settings.h"
#include "menu/ui/config_dialog.h"
#include "menu/ui/installed_dialog.h"
#include "support/current_folder.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"
#include "support/zip_builder.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using jk::menu::ConfigDialog;
using jk::menu::InstalledDialog;
using jk::test::ScriptedPrompter;
using jk::test::ZipEntry;

// Drives the configuration dialog's list of installs from outside, with real installs behind it.
// The fixture's install() puts add-ons from a CD tree into the game folder named by the shared
// settings, then withList() opens the list from a ConfigDialog on those same settings and runs a
// test's checks inside it. GamePath therefore has to be set before anything is installed or
// listed. The boxes the dialogs show are checked against the fixture's prompter, and each is
// announced before the click that raises it.
const QString NoGame = QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus.");
const QString Done = QStringLiteral("Deinstallation abgeschlossen!");

// Takes the installer's progress calls and drops them, since these tests look at the files and
// boxes an install leaves, not at its progress window.
class QuietSink : public jk::menu::ProgressSink {
public:
    void showProgress() override {}
    void closeProgress() override {}
    void setLabel(const QString &) override {}
    void setBar(int, int, int) override {}
};

// The member order matters: registry is built from tree's path, so tree comes first, and as
// members go in reverse, keep and registry end before tree does.
class InstalledDialogTest : public ::testing::Test {
protected:
    jk::test::TempTree tree;
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    jk::test::CurrentFolder keep;
    ScriptedPrompter prompter;
    jk::menu::Settings settings;

    // Installs the rows of a CD folder as the window's double click does.
    void install(const QString &folder, const QStringList &boxes)
    {
        // A prompter of its own keeps the install's boxes out of the script that a test writes for
        // the dialogs.
        ScriptedPrompter quiet;
        for (const QString &box : boxes)
            quiet.expect(box);
        quiet.expect(QStringLiteral("Installierung abgeschlossen!"));
        QuietSink sink;
        jk::TZipMaster zip;
        // The engine comes from the build's JK_TEST_UNZDLL, so the ZIPs are really unpacked.
        zip.Engines = {QStringLiteral(JK_TEST_UNZDLL)};
        jk::menu::Installer installer(quiet, sink, zip);
        jk::TFileListing listing;
        listing.ReadFolder(tree.path(folder), jk::menu::chooseFileMask(tree.path(folder)));
        listing.SortFiles(jk::SortByName, true);
        // Every listed row is chosen, so a CD folder must hold just the add-ons a test wants
        // installed, and `boxes` names what appears before the completion message.
        QList<int> rows;
        for (int row = 0; row < listing.Count(); ++row)
            rows << row;
        installer.install(jk::menu::takeChoice(listing, rows, 0, tree.path(folder), settings.GamePath));
    }

    // Clicks "Installierte Add-ons..." and runs `work` on the list while it is open.
    void withList(ConfigDialog &config, const std::function<void(InstalledDialog &)> &work)
    {
        bool opened = false;
        // Queued before the click because the click does not return while the modal list is open;
        // the timer fires inside the list's own event loop. A failed ASSERT in `work` leaves only
        // `work`, so the list is still closed and the test cannot hang there.
        QTimer::singleShot(0, &config, [&] {
            auto *list = qobject_cast<InstalledDialog *>(QApplication::activeModalWidget());
            opened = list != nullptr;
            if (!list)
                return;
            work(*list);
            list->closeButton->click();
        });
        QTest::mouseClick(config.installedButton, Qt::LeftButton);
        EXPECT_TRUE(opened);
    }

    // The texts of date, source and number of files, or an empty list when there is no such row;
    // the tests assert the row count before they index the result.
    static QStringList row(const InstalledDialog &dialog, int i)
    {
        const QTreeWidgetItem *item = dialog.list->topLevelItem(i);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList{};
    }
};

TEST_F(InstalledDialogTest, TheButtonStandsLeftOfOkAndCoversNothing)
{
    ConfigDialog config(settings, prompter);
    config.show();
    QPushButton *button = config.installedButton;
    EXPECT_EQ(button->text(), QStringLiteral("Installierte Add-ons..."));
    EXPECT_EQ(button->parentWidget(), &config);
    EXPECT_EQ(button->geometry(), QRect(8, 136, 150, 25));
    EXPECT_TRUE(button->isVisible());
    // An auto-default button could be pressed by Enter, which would open the list while someone is
    // typing in a field.
    EXPECT_FALSE(button->autoDefault());
    EXPECT_TRUE(config.rect().contains(button->geometry()));
    // At 150 pixels wide, the caption may take at most 142, which leaves 8 for the edges.
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width());
    for (QWidget *other : config.findChildren<QWidget *>()) {
        if (other == button || !other->isVisible() || other->parentWidget() == button)
            continue;
        // A widget's own geometry is relative to its parent, so fields inside the group box are
        // mapped to the dialog before they are compared with the button.
        const QRect place(other->mapTo(&config, QPoint(0, 0)), other->size());
        // The group box frames the fields above the bottom row.
        EXPECT_FALSE(place.intersects(button->geometry())) << other->objectName().toStdString();
    }
}

TEST_F(InstalledDialogTest, ListsTheInstallsAndEntfernenUndoesThemOneByOne)
{
    settings.GamePath = tree.mkdir("game") + u'/';
    // The player's file is there before the add-on of the same name, so removal has something to
    // bring back.
    tree.write("game/EPISODE/BETA.GOB", "the player's");
    tree.write("cd/SKINS/ROBE.ZIP", jk::test::buildZip({ZipEntry::file("robe.mat", "r")}));
    tree.write("cd/LEVELS/MULTI/BETA.GOB", "the add-on's");
    tree.write("cd/LEVELS/MULTI/BETA.TXT", "about it");
    // The order of these two calls gives the order of the rows: ROBE.ZIP becomes row 0, BETA.GOB
    // row 1.
    install("cd/SKINS", {});
    install("cd/LEVELS/MULTI", {tree.path("cd/LEVELS/MULTI/BETA.GOB") + " -> " + settings.GamePath + "EPISODE/"});
    ASSERT_EQ(tree.read("game/EPISODE/BETA.GOB"), "the add-on's");

    ConfigDialog config(settings, prompter);
    config.show();
    // Typed but not confirmed with OK: the list must still show the installs of settings.GamePath.
    config.folderEdit->setText(QStringLiteral("/being/typed/"));
    withList(config, [&](InstalledDialog &list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Installierte Add-ons"));
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        // Centres are whole pixels, so halving odd sizes may shift them slightly; two pixels over
        // both axes together are allowed.
        EXPECT_LE((list.frameGeometry().center() - centre).manhattanLength(), 2);
        ASSERT_EQ(list.list->topLevelItemCount(), 2);
        EXPECT_EQ(list.list->headerItem()->text(0), QStringLiteral("Datum"));
        EXPECT_EQ(list.list->headerItem()->text(1), QStringLiteral("Quelle"));
        EXPECT_EQ(list.list->headerItem()->text(2), QStringLiteral("Dateien"));
        const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
        EXPECT_TRUE(date.match(row(list, 0)[0]).hasMatch()) << row(list, 0)[0].toStdString();
        // mid(1) drops the date, which depends on the clock. The ZIP put in one file, while the
        // GOB brought its text along and counts 2.
        EXPECT_EQ(row(list, 0).mid(1), (QStringList{tree.path("cd/SKINS/ROBE.ZIP"), "1"}));
        EXPECT_EQ(row(list, 1).mid(1), (QStringList{tree.path("cd/LEVELS/MULTI/BETA.GOB"), "2"}));
        // The newest is chosen, so "Entfernen" undoes in the safe order.
        EXPECT_EQ(list.list->currentItem(), list.list->topLevelItem(1));
        EXPECT_TRUE(list.removeButton->isEnabled());

        prompter.expect(Done);
        list.removeButton->click();
        // Removal gives the overwritten file its old content and deletes BETA.TXT, which had no
        // predecessor.
        EXPECT_EQ(tree.read("game/EPISODE/BETA.GOB"), "the player's");
        EXPECT_FALSE(tree.exists("game/EPISODE/BETA.TXT"));
        ASSERT_EQ(list.list->topLevelItemCount(), 1);
        EXPECT_EQ(row(list, 0)[1], tree.path("cd/SKINS/ROBE.ZIP"));

        // The button follows the selection: without one there is nothing to remove, and a click on
        // the row enables it again.
        list.list->clearSelection();
        EXPECT_FALSE(list.removeButton->isEnabled());
        QTest::mouseClick(list.list->viewport(), Qt::LeftButton, {},
                          list.list->visualItemRect(list.list->topLevelItem(0)).center());
        ASSERT_TRUE(list.removeButton->isEnabled());
        prompter.expect(Done);
        list.removeButton->click();
        EXPECT_EQ(list.list->topLevelItemCount(), 0);
        EXPECT_FALSE(list.removeButton->isEnabled());
    });
    EXPECT_EQ(prompter.pending(), 0);
    // ROBE is gone because the install created it; EPISODE stays because the player's file was in
    // it before.
    EXPECT_EQ(tree.list("game"), (QStringList{".velmora", "EPISODE"}));
    EXPECT_EQ(tree.list("game/EPISODE"), QStringList{"BETA.GOB"});
    // The list's boxes leave what is being typed alone.
    EXPECT_TRUE(config.isVisible());
    EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/being/typed/"));
}

TEST_F(InstalledDialogTest, AChangedFileIsNamedAndItsInstallStaysListed)
{
    settings.GamePath = tree.mkdir("game") + u'/';
    tree.write("cd/SKINS/ROBE.ZIP", jk::test::buildZip({ZipEntry::file("robe.mat", "r"), ZipEntry::file("b", "b")}));
    install("cd/SKINS", {});
    // Changed after the install, so the file no longer matches what was installed and removal must
    // not delete it.
    tree.write("game/ROBE/robe.mat", "the player's own robe");

    ConfigDialog config(settings, prompter);
    config.show();
    withList(config, [&](InstalledDialog &list) {
        // This box is the only one expected; the completion message does not follow when a file is
        // kept.
        prompter.expect(settings.GamePath
                        + "ROBE/robe.mat wurde nach der Installierung verändert und bleibt erhalten.");
        list.removeButton->click();
        ASSERT_EQ(list.list->topLevelItemCount(), 1);
        // The install began with two files; b was removed, so the row now counts only the robe.mat
        // that stayed.
        EXPECT_EQ(row(list, 0)[2], "1");
    });
    EXPECT_EQ(prompter.pending(), 0);
    EXPECT_EQ(tree.read("game/ROBE/robe.mat"), "the player's own robe");
    EXPECT_FALSE(tree.exists("game/ROBE/b"));
}

TEST_F(InstalledDialogTest, WithoutAGameFolderOrWithADamagedJournalTheListDoesNotOpen)
{
    ConfigDialog config(settings, prompter);
    config.show();
    prompter.expect(NoGame);
    // A plain click is enough here: no list opens, so nothing modal has to be closed from a timer.
    QTest::mouseClick(config.installedButton, Qt::LeftButton);
    EXPECT_EQ(prompter.pending(), 0);

    // Set after the dialog was built, which works because the dialog reads the caller's settings
    // at the click and holds no earlier copy.
    settings.GamePath = tree.mkdir("game") + u'/';
    // The first line is accepted as the header; reading stops at the second, which is the line the
    // box names.
    tree.write("game/.velmora/journal", "velmora-journal\t1\nfolder\t3\tEPISODE\n");
    prompter.expect("Das Installationsprotokoll " + settings.GamePath + ".velmora/journal ist beschädigt (Zeile 2).");
    QTest::mouseClick(config.installedButton, Qt::LeftButton);
    EXPECT_EQ(prompter.pending(), 0);
    EXPECT_TRUE(config.findChildren<InstalledDialog *>().isEmpty());
}

} // namespace

/*
 * Drives a FolderBrowser against a RecordingView, which keeps the memo text, row count, install
 * state and number of resets for the tests to read. Entering a folder picks the mask, lists the
 * matching files and loads the folder's description into the memo; sorting, focus and window
 * activation then work on that folder. Each test gets a fresh tree and browser. LangExt has to be
 * set before a folder is entered, because the description is chosen by it at that moment.
 */
#include "recording_view.h"

#include "menu/core/folder_browser.h"
#include "platform/errors.h"
#include "support/current_folder.h"
#include "support/errors.h"
#include "support/temp_tree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using jk::menu::FolderBrowser;
using jk::test::RecordingView;
using jk::test::TempTree;

// ASSERT macros return from the current function, so a failure here leaves this helper but not the
// calling test. The file is opened because setFileTime needs an open one.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

class FolderBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.write(QStringLiteral("cd/JEDI.GER"), "Allgemein");
        tree.write(QStringLiteral("cd/SKINS/Skins.ger"), "Skins \x84");
        // The seconds are even because the listing rounds them down to even ones; 14:03:08 is
        // shown unchanged.
        const QDateTime base(QDate(2026, 12, 15), QTime(14, 3, 8));
        // Name, size and date all rank the three ZIP files alike: ahsoka, Mask, ROBE. The time is
        // set after the bytes are written, since writing would change it again.
        setModified(tree.write(QStringLiteral("cd/SKINS/ROBE.ZIP"), QByteArray(300, 'r')), base);
        setModified(tree.write(QStringLiteral("cd/SKINS/ahsoka.zip"), QByteArray(100, 'a')), base.addDays(-2));
        setModified(tree.write(QStringLiteral("cd/SKINS/Mask.Zip"), QByteArray(200, 'm')), base.addDays(-1));
        tree.write(QStringLiteral("cd/SKINS/ROBE.TXT"), "Ein Umhang");
        tree.write(QStringLiteral("cd/SKINS/readme.gob"), "not listed here");
        tree.write(QStringLiteral("cd/LEVELS/MULTI/arena.gob"), "g");
        tree.write(QStringLiteral("cd/LEVELS/MULTI/arena.zip"), "z");
        tree.mkdir(QStringLiteral("cd/ICONS"));
    }

    QString enter(const QString &relative)
    {
        const QString folder = QDir::cleanPath(tree.path(relative));
        browser.enterFolder(folder);
        return folder;
    }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < view.count; ++row)
            texts << browser.cellText(row, c);
        return texts;
    }

    TempTree tree;
    // The browser reports to this view, so the view has to be declared first: members are built in
    // this order and destroyed in reverse.
    RecordingView view;
    FolderBrowser browser{view};
};

TEST_F(FolderBrowserTest, FolderDescriptionFallsBackToTheGeneralOne)
{
    // A case variant of the folder's own description beats an exact general one.
    tree.write(QStringLiteral("cd/SKINS/JEDI.GER"), "Allgemein");
    struct Case {
        const char *folder;
        const char *langExt;
        QString memo;
        QString file;
    };
    const Case cases[] = {
        {"cd/SKINS", ".GER", QStringLiteral("Skins ä"), QStringLiteral("Skins.ger")},
        {"cd/SKINS", ".ENG", QString(), QString()},
        {"cd", ".GER", QStringLiteral("Allgemein"), QStringLiteral("JEDI.GER")},
        {"cd/ICONS", ".GER", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        // A leftover text makes clearing visible: where no description is found, the memo must end
        // up empty and not keep what it showed before.
        view.memo = QStringLiteral("from before");
        browser.LangExt = QString::fromLatin1(c.langExt);
        enter(QString::fromLatin1(c.folder));
        EXPECT_EQ(view.memo, c.memo);
        // The path has the spelling on disk, Skins.ger, although the folder is SKINS and the
        // extension .GER.
        EXPECT_EQ(QFileInfo(browser.descriptionFile()).fileName(), c.file);
    }
}

TEST_F(FolderBrowserTest, FolderChangeListsTheMaskedFilesSortedByName)
{
    browser.LangExt = QStringLiteral(".GER");
    const QString skins = enter(QStringLiteral("cd/SKINS"));
    EXPECT_EQ(browser.FileMask, QStringLiteral("*.ZIP"));
    EXPECT_EQ(view.count, 3);
    // Column 0 shows capitalised names, so ahsoka.zip and ROBE.ZIP appear as Ahsoka.zip and
    // Robe.zip, while column 3 keeps the spelling on disk.
    EXPECT_EQ(column(0), (QStringList{"Ahsoka.zip", "Mask.zip", "Robe.zip"}));
    EXPECT_EQ(column(1), (QStringList{"100", "200", "300"}));
    EXPECT_EQ(column(2).last(), QStringLiteral("15.12.2026 14:03:08"));
    EXPECT_EQ(browser.cellText(0, 4), QString());

    // The full path appears only once the list announced the rows.
    EXPECT_EQ(browser.cellText(2, 3), QString());
    // The range includes both ends: rows 1 and 2 get their path and row 0 stays empty.
    browser.cacheRows(1, 2);
    EXPECT_EQ(browser.cellText(0, 3), QString());
    EXPECT_EQ(browser.cellText(2, 3), skins + QStringLiteral("/ROBE.ZIP"));
    browser.cacheRows(2, 1); // reversed range: nothing
    EXPECT_EQ(browser.cellText(1, 3), skins + QStringLiteral("/Mask.Zip"));

    enter(QStringLiteral("cd/LEVELS/MULTI"));
    EXPECT_EQ(browser.FileMask, QStringLiteral("*.GOB"));
    EXPECT_EQ(column(0), QStringList{"Arena.gob"});
    EXPECT_EQ(view.memo, QString()); // no JEDI.GER in this folder
}

TEST_F(FolderBrowserTest, ColumnClicksShareOneFlippingDirection)
{
    enter(QStringLiteral("cd/SKINS"));
    // ColumnAscending starts out true and each click flips it before sorting, whichever column is
    // hit. The three clicks here therefore give descending, ascending, descending.
    browser.sortByColumn(1); // "Größe" first: descending
    EXPECT_EQ(column(1), (QStringList{"300", "200", "100"}));
    EXPECT_EQ(view.count, 3);
    EXPECT_EQ(view.resets, 1);
    browser.sortByColumn(2); // "Datum" next: ascending
    EXPECT_EQ(column(0), (QStringList{"Ahsoka.zip", "Mask.zip", "Robe.zip"}));
    browser.sortByColumn(7); // no such column: the direction still flips
    EXPECT_FALSE(browser.ColumnAscending);
    EXPECT_EQ(column(0), (QStringList{"Ahsoka.zip", "Mask.zip", "Robe.zip"}));
    enter(QStringLiteral("cd"));
    EXPECT_FALSE(browser.ColumnAscending); // folder changes leave it alone
}

TEST_F(FolderBrowserTest, ClickShowsTheFocusedFilesDescription)
{
    enter(QStringLiteral("cd/SKINS"));
    struct Case {
        int focused;
        bool install;
        QString memo;
    };
    // The order of these rows matters: the last one expects the memo of the one before, because
    // without a focused file the install state changes and the memo does not. The description name
    // ends in .txt and still finds ROBE.TXT, so case is ignored.
    const Case cases[] = {
        {2, true, QStringLiteral("Ein Umhang")},                      // ROBE.ZIP, its ROBE.TXT
        {0, true, QStringLiteral("Keine Beschreibung vorhanden!")},   // ahsoka.zip alone
        {-1, false, QStringLiteral("Keine Beschreibung vorhanden!")}, // memo left as it was
    };
    for (const Case &c : cases) {
        view.focused = c.focused;
        browser.showFocusedFile();
        EXPECT_EQ(view.install, c.install) << c.focused;
        EXPECT_EQ(view.memo, c.memo) << c.focused;
    }
}

TEST_F(FolderBrowserTest, AnUnreadableFolderDescriptionIsRefusedAloneAndTheFolderIsListed)
{
    browser.LangExt = QStringLiteral(".GER");
    const QString description = tree.path(QStringLiteral("cd/LEVELS/MULTI/MULTI.GER"));
    const struct {
        const char *what;
        std::function<int()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(description).constData(), 0644); }},
        {"a link to a device", [&] { return ::symlink("/dev/zero", QFile::encodeName(description).constData()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Going through SKINS first leaves three ZIP rows, so the single GOB row below can come
        // only from listing MULTI despite the error.
        enter(QStringLiteral("cd/SKINS"));
        // mkfifo and symlink fail if the name exists, so the entry of the previous pass has to go
        // first. In the first pass there is none, which is why the result is not checked.
        QFile::remove(description);
        ASSERT_EQ(c.make(), 0);
        EXPECT_EQ(jk::test::errorOf([&] { enter(QStringLiteral("cd/LEVELS/MULTI")); }),
                  "Cannot read file " + description + ": not a regular file");
        EXPECT_EQ(view.memo, QString());
        EXPECT_EQ(browser.descriptionFile(), QString());
        // The rows are this folder's, not the ZIPs of the one before.
        EXPECT_EQ(browser.FileMask, QStringLiteral("*.GOB"));
        EXPECT_EQ(view.count, 1);
        EXPECT_EQ(column(0), QStringList{QStringLiteral("Arena.gob")});
    }
}

TEST_F(FolderBrowserTest, ActivationReloadsTheGeneralDescription)
{
    browser.LangExt = QStringLiteral(".GER");
    enter(QStringLiteral("cd/SKINS"));
    // Activation replaces the memo only when the folder has a general description; here the text
    // of Skins.ger stays.
    browser.windowActivated(); // no JEDI.GER here
    EXPECT_EQ(view.memo, QStringLiteral("Skins ä"));
    enter(QStringLiteral("cd"));
    view.memo = QStringLiteral("a file's description");
    browser.windowActivated();
    EXPECT_EQ(view.memo, QStringLiteral("Allgemein"));

    // An unreadable one is reported once, not on every activation that the
    // error box's closing causes.
    QFile::remove(tree.path(QStringLiteral("cd/JEDI.GER")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("cd/JEDI.GER"))).constData(), 0644), 0);
    EXPECT_EQ(jk::test::errorOf([&] { browser.windowActivated(); }),
              "Cannot read file " + tree.path(QStringLiteral("cd/JEDI.GER")) + ": not a regular file");
    EXPECT_NO_THROW(browser.windowActivated());
}

TEST_F(FolderBrowserTest, DescriptionsComeFromTheFolderShownNeverFromTheCurrentFolder)
{
    // The process runs in a folder that holds descriptions of every name asked for.
    tree.write(QStringLiteral("elsewhere/JEDI.GER"), "decoy");
    tree.write(QStringLiteral("elsewhere/ICONS.GER"), "decoy");
    const jk::test::CurrentFolder startedHere(tree.path(QStringLiteral("elsewhere")));
    browser.LangExt = QStringLiteral(".GER");

    // Before the first change: the folder the list starts at, or nothing.
    browser.windowActivated();
    // Without a folder the browser must look up nothing: a bare JEDI.GER would be resolved against
    // the current folder and bring in the decoy.
    EXPECT_EQ(view.memo, QString());
    RecordingView started;
    FolderBrowser atStart(started, QDir::cleanPath(tree.path(QStringLiteral("cd"))));
    // LangExt is set after construction, so the text comes from the activation and not from the
    // constructor.
    atStart.LangExt = QStringLiteral(".GER");
    atStart.windowActivated();
    EXPECT_EQ(started.memo, QStringLiteral("Allgemein"));

    const QString icons = enter(QStringLiteral("cd/ICONS"));
    EXPECT_EQ(browser.folder(), icons);
    EXPECT_EQ(view.memo, QString());
    EXPECT_EQ(browser.descriptionFile(), QString());
    view.memo = QStringLiteral("a file's description");
    browser.windowActivated();
    EXPECT_EQ(view.memo, QStringLiteral("a file's description"));
    enter(QStringLiteral("cd"));
    browser.windowActivated();
    EXPECT_EQ(view.memo, QStringLiteral("Allgemein"));
}

} // namespace

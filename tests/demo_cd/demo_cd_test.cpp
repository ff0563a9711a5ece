// scripts/make_demo_cd.py makes the world that `scripts/run menu` shows: a CD
// whose folders the browser lists, descriptions in the CD's code page, real
// archives, a game folder and the program's settings in a registry of its own.

#include "menu/catalogue/file_listing.h"
#include "patchmgr/core/patch.h"
#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/stub_program.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

namespace {

using jk::test::StubProgram;
using jk::test::TempTree;

// An exitCode of -1 means the run gave no usable code: no interpreter, no end in time, or a crash.
// Tests stream errors into their messages, so the reason for a failed run has to end up there.
struct ScriptRun {
    int exitCode = -1;
    QString errors;
};

// Runs the script with the demo folder as its first argument and extra after it, and waits for the
// end. JK_SOURCE_DIR has to be a string literal, because it is joined to the rest of the path at
// compile time.
ScriptRun makeDemo(const QString &demo, const QStringList &extra)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {-1, QStringLiteral("python3 is not installed")};
    QProcess process;
    process.start(python, QStringList{QStringLiteral(JK_SOURCE_DIR "/scripts/make_demo_cd.py"), demo} + extra);
    // The limit is 120000 ms, two minutes. waitForFinished is also false when the process could
    // not be started, so the message below covers that case too.
    if (!process.waitForFinished(120000))
        return {-1, QStringLiteral("the script did not finish")};
    // exitCode() means something only after a normal exit. A crash is turned into -1, so it cannot
    // pass for success.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QStringList withCli()
{
    return {QStringLiteral("--cli"), QStringLiteral(JK_TAVRIN_CLI)};
}

// The file in folder whose name matches without regard to case, as the CD's
// file system finds it; "" when none.
QString findIgnoringCase(const QString &folder, const QString &name)
{
    // Compares whole names of plain files only, so a folder of that name is not found. The
    // returned path carries the spelling on the disk, not the one asked for.
    for (const QString &entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    return {};
}

// An unreadable file and an empty one both give an empty array, so a caller that must tell them
// apart checks first that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Entry count of a ZIP after reading every entry's data; -1 when libarchive
// cannot read it.
int zipEntries(const QString &path)
{
    archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    int count = 0;
    // A failed open makes ok false, which skips the loop and gives -1. An archive that opens but
    // has no entries leaves ok true and gives 0.
    bool ok = archive_read_open_filename(a, QFile::encodeName(path).constData(), 16384) == ARCHIVE_OK;
    archive_entry *entry = nullptr;
    while (ok) {
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        // Only ARCHIVE_OK passes: a mere warning from libarchive also ends the loop, and the count
        // is then dropped in favour of -1.
        ok = r == ARCHIVE_OK && archive_read_data_skip(a) == ARCHIVE_OK;
        ++count;
    }
    archive_read_free(a);
    return ok ? count : -1;
}

// Builds one demo for the whole suite, as a run of the script is costly and these tests only read
// the result. A test that changes files needs a tree of its own, as the DemoCdMaker tests have.
class DemoCd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tree is stored before the script runs, so TearDownTestSuite can delete it even when
        // the assertion below ends the set-up early.
        tree_ = new TempTree;
        const ScriptRun run = makeDemo(tree_->path(QStringLiteral("demo")), withCli());
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete tree_;
        tree_ = nullptr;
    }
    // Without an argument the path ends in '/', which is why the folder test passes it through
    // cleanPath.
    static QString cd(const QString &relative = {}) { return tree_->path(QStringLiteral("demo/cd/") + relative); }
    static TempTree *tree_;
};
TempTree *DemoCd::tree_ = nullptr;

TEST_F(DemoCd, EachFolderListsItsAddOnsAndDescribesItselfInTheCdCodePage)
{
    // The mask follows the browser's rule: GOBs below a "LEVEL" folder
    // unless it is also "SINGLE", ZIPs elsewhere.
    const struct {
        const char *folder, *description, *mask;
        // These may stand in any order, as the test sorts them before comparing. An empty list, as
        // for the CD's root, demands that the mask finds nothing there.
        QStringList files;
    } cases[] = {
        {"LEVELS/MULTI", "MULTI.GER", "*.GOB", {"ARENA.GOB", "CANYON.GOB", "FESTUNG.GOB"}},
        {"LEVELS/SINGLE", "SINGLE.GER", "*.ZIP", {"HOEHLE.ZIP", "TEMPEL.ZIP"}},
        {"SKINS",
         "SKINS.GER",
         "*.ZIP",
         {"mY sKIN.zip", "PILOT.ZIP", "ROBE.ZIP", QString::fromUtf8("Wüstenläufer.zip")}},
        {"ICONS", "ICONS.GER", "*.ZIP", {"ICONS1.ZIP", "ICONS2.ZIP"}},
        {"UTILS", "UTILS.GER", "*.ZIP", {"SPIELSTAND.ZIP", "TASTEN.ZIP"}},
        {"EDITOR", "EDITOR.GER", "*.ZIP", {"KARTE.ZIP", "MATWERK.ZIP"}},
        {"PATCHES", "PATCHES.GER", "*.ZIP", {"FIX101.ZIP", "LEER.ZIP"}},
        {"", "JEDI.GER", "*.ZIP", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = QDir::cleanPath(cd(QString::fromLatin1(c.folder)));
        jk::TFileListing listing;
        // A wrong count stops the test here, before the names are compared one by one with the
        // list.
        ASSERT_EQ(listing.ReadFolder(folder, QString::fromLatin1(c.mask)), c.files.size());
        listing.SortFiles(jk::SortByName, true);
        QStringList names;
        for (int i = 0; i < listing.Count(); ++i)
            names << listing.GetFileName(i);
        QStringList expected = c.files;
        // Sorts by the upper-cased name, so "mY sKIN.zip" counts as "MY SKIN.ZIP" and comes before
        // "PILOT.ZIP". A plain comparison would put the small 'm' after all the capitals.
        std::sort(expected.begin(), expected.end(),
                  [](const QString &a, const QString &b) { return jk::asciiUpper(a) < jk::asciiUpper(b); });
        EXPECT_EQ(names, expected);

        const QString description = findIgnoringCase(folder, QString::fromLatin1(c.description));
        ASSERT_FALSE(description.isEmpty());
        const QByteArray bytes = readAll(description);
        const QString text = jk::fromCp850(bytes);
        // The text must hold at least one umlaut or ß after decoding. Pure ASCII would read the
        // same in either encoding and prove nothing about the code page.
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8("[äöüÄÖÜß]")))) << text.toStdString();
        // 0xC3 is the lead byte of these letters in UTF-8, where 'ü' is C3 BC. In CP850 'ü' is the
        // single byte 81, and C3 is a line-drawing character that has no place in such a text.
        EXPECT_FALSE(bytes.contains('\xC3')) << "UTF-8 instead of CP850";
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Each "\r\n" also holds one '\n', so the counts agree only when no '\n' stands alone:
        // three pairs and one bare '\n' would give 3 against 4.
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "DOS line ends throughout";
    }
}

TEST_F(DemoCd, GobsAreRealArchivesAndSomeCarryTheirText)
{
    const struct {
        const char *name;
        bool hasText;
    } cases[] = {{"ARENA", true}, {"CANYON", true}, {"FESTUNG", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        jk::patch::TPatch patch;
        // Loading has to succeed before Files can be looked at, so an exception ends the test
        // here.
        ASSERT_NO_THROW(patch.LoadFromFile(cd(QStringLiteral("LEVELS/MULTI/%1.GOB").arg(QLatin1String(c.name)))));
        EXPECT_GE(patch.Files.size(), 2);
        // The installer's companion file and the list's file description alike.
        const QString text =
            findIgnoringCase(cd(QStringLiteral("LEVELS/MULTI")), QLatin1String(c.name) + QStringLiteral(".txt"));
        // One comparison checks both directions: ARENA and CANYON must have a text, and FESTUNG
        // must have none.
        EXPECT_EQ(!text.isEmpty(), c.hasText);
    }
}

TEST_F(DemoCd, EveryZipOnTheCdIsReadableAndOnlyTheEmptyOneIsEmpty)
{
    int zips = 0;
    for (const char *folder : {"LEVELS/SINGLE", "SKINS", "ICONS", "UTILS", "EDITOR", "PATCHES"}) {
        // QDir matches name filters without regard to case by default, so "*.zip" finds
        // "PILOT.ZIP" as well as "mY sKIN.zip".
        for (const QFileInfo &zip :
             QDir(cd(QString::fromLatin1(folder))).entryInfoList({QStringLiteral("*.zip")}, QDir::Files)) {
            SCOPED_TRACE(zip.filePath().toStdString());
            ++zips;
            // An unreadable archive gives -1, which fails both checks below, so it cannot pass for
            // the empty one.
            const int entries = zipEntries(zip.filePath());
            if (zip.fileName() == u"LEER.ZIP")
                EXPECT_EQ(entries, 0);
            else
                EXPECT_GT(entries, 0);
        }
    }
    // SKINS holds four and the other five folders two each: 4 + 5 * 2 = 14. Without this count a
    // missing folder would go unnoticed, as its inner loop would simply not run.
    EXPECT_EQ(zips, 14);
    // A file bigger than a megabyte shows the thousands grouping in the list.
    EXPECT_GT(QFileInfo(cd(QStringLiteral("EDITOR/KARTE.ZIP"))).size(), 1000000);
}

TEST_F(DemoCd, RegistryOfItsOwnPointsTheProgramAtTheDemoGame)
{
    // Set before the registry is opened, so the values are read from the demo's own registry and
    // not from that of the user running the tests.
    jk::test::ScopedEnv env("JK_ADDONS_REGISTRY", tree_->path(QStringLiteral("demo/velmora-registry")));
    jk::Registry registry(jk::RootKey::CurrentUser);
    ASSERT_TRUE(registry.openKeyReadOnly(QStringLiteral("Software\\Nimbrel\\Velmora\\1.0")));
    const QString game = registry.readString(QStringLiteral("Jedi_path"));
    // The stored path must end in '/', because the next check appends "EPISODE" without a
    // separator.
    EXPECT_EQ(game, tree_->path(QStringLiteral("demo/jk/")));
    EXPECT_TRUE(QFileInfo(game + QStringLiteral("EPISODE")).isDir());
    EXPECT_EQ(registry.readString(QStringLiteral("lang_ext")), u".GER");
    EXPECT_EQ(registry.readString(QStringLiteral("Jedi_exe")), u"Jk.exe");
    EXPECT_EQ(registry.readInteger(QStringLiteral("cd_change")), 1);
}

TEST(DemoCdMaker, KeepsAnExistingCdButRefreshesTheEngine)
{
    TempTree tree;
    const QString demo = tree.path(QStringLiteral("demo"));
    tree.write(QStringLiteral("engine-1"), "first engine");
    tree.write(QStringLiteral("engine-2"), "second engine");
    ScriptRun run = makeDemo(demo, withCli() << QStringLiteral("--engine") << tree.path(QStringLiteral("engine-1")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("demo/cd/UNZDLL.DLL")), "first engine");

    // The edit serves as a marker: a second run that built the CD anew would bring back the
    // generated text.
    tree.write(QStringLiteral("demo/cd/SKINS/ROBE.txt"), "changed by hand");
    run = makeDemo(demo, withCli() << QStringLiteral("--engine") << tree.path(QStringLiteral("engine-2")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("demo/cd/SKINS/ROBE.txt")), "changed by hand");
    EXPECT_EQ(tree.read(QStringLiteral("demo/cd/UNZDLL.DLL")), "second engine");
}

TEST(DemoCdMaker, FailureNamesTheCauseAndLeavesNoHalfCd)
{
    TempTree tree;
    const StubProgram failingCli(tree, QStringLiteral("failing-cli"), {3, "disk full\n"});
    const QString failing = failingCli.program();
    const struct {
        QString cli;
        bool cdIsAFile;
        QString message;
    } cases[] = {
        {tree.path(QStringLiteral("no-such-cli")), false, QStringLiteral("no-such-cli: tavrin-cli is missing")},
        {failing, false, QStringLiteral("disk full")},
        {QStringLiteral(JK_TAVRIN_CLI), true, QStringLiteral("/cd is not a folder")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QString demo = tree.path(QStringLiteral("demo"));
        // The cases share one tree, so each starts by clearing what the one before it left.
        // Otherwise an old cd entry could decide the outcome.
        QDir(demo).removeRecursively();
        if (c.cdIsAFile)
            tree.write(QStringLiteral("demo/cd"), "in the way");
        const ScriptRun run = makeDemo(demo, {QStringLiteral("--cli"), c.cli});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        // An uncaught Python exception also exits with a non-zero code and may even contain the
        // expected words, so the two checks above would not notice it.
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Traceback"))) << run.errors.toStdString();
        // Nothing that a later run would take for a finished CD, and no debris.
        EXPECT_FALSE(QFileInfo(demo + QStringLiteral("/cd")).isDir());
        if (c.cdIsAFile) {
            // isDir() is false for a plain file too, so this separately checks that the file in
            // the way was neither replaced nor changed.
            EXPECT_EQ(tree.read(QStringLiteral("demo/cd")), "in the way");
        }
        // Names that begin with a dot are listed only with QDir::Hidden. When the script never
        // made the demo folder, the list is empty and the check holds.
        EXPECT_TRUE(QDir(demo)
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .filter(QStringLiteral(".cd-"))
                        .isEmpty());
    }
}

} // namespace

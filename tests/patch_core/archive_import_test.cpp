// Importing the GOBs inside downloaded archives, on real folders, with
// archives built in the test.

#include "patchmgr/core/archive_import.h"
#include "patchmgr/core/patch_library.h"
#include "platform/file_sys.h"
#include "platform/sound.h"
#include "support/archive_builder.h"
#include "support/file_faults.h"
#include "support/killed_child.h"
#include "support/rar_builder.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/zip_builder.h"
#include "world.h"

#include <QFile>
#include <clocale>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace jk::test;
using jk::BoxButton;
using jk::patch::ImportFile;
using jk::patch::ImportResult;

namespace {

// Imports archives built on the spot into a real folder tree and checks both what the import
// reports and what it leaves on disk. A test writes an archive under downloads, may script answers
// or set a write fault, then calls the import and compares the imported, refused and kept names
// with the folder listings. The tree holds the game's stores, the downloads and the data folder,
// so a file that strays shows up in a listing. Write faults live outside the fixture, so they are
// cleared when it goes.
class ArchiveImportTest : public ::testing::Test {
protected:
    // The tree's root plays the game folder, which makes Tavrin the inactive store and
    // Tavrin/active the active one. Both must exist before a test lists them.
    ArchiveImportTest() : library(sound)
    {
        library.GameDir = tree.root();
        tree.mkdir("Tavrin/active");
        tree.mkdir("downloads");
    }
    // Hooks set by the tests capture locals of the test body by reference. Those are gone once the
    // body returns, so a hook left in place would reach dead variables in the next test.
    ~ArchiveImportTest() override { jk::files::testing::clearFaults(); }

    // A GOB whose content tells versions apart.
    static QByteArray gob(const QByteArray &content) { return GobBuilder().add("version.txt", content).build(); }
    QString download(const QString &name, const QByteArray &bytes) { return tree.write("downloads/" + name, bytes); }
    // Questions go to the scripted prompter, so a test that expects an overwrite question must
    // script the answer before calling this.
    ImportResult import(const QString &path) { return ImportFile(library, prompter, path); }
    // Every name in the inactive store, hidden ones too: a temporary file left shows here.
    QStringList inactiveStore() const { return tree.list("Tavrin"); }

    // Declared first because dataHome's initializer already makes a folder in it. Being first it
    // is also destroyed last, after the library that works in it.
    TempTree tree;
    // This makes the "data" folder that the listings of the tree's root contain.
    jk::test::ScopedEnv dataHome{"XDG_DATA_HOME", tree.mkdir("data")};
    // Must stay above library, whose constructor is handed this object.
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library;
    ScriptedPrompter prompter;
};

TEST_F(ArchiveImportTest, OnlyTheGobsOfAZipGoInEachUnderItsOwnName)
{
    const QByteArray one = gob("one"), two = gob("two");
    const QString zip = download(
        "MyPack.zip", buildArchive(ArchiveFormat::Zip, {
                                                           ArchiveItem::folder("mypack/"),
                                                           ArchiveItem::file("mypack/levels/one.gob", one),
                                                           ArchiveItem::file("mypack/readme.txt", "Read me."),
                                                           ArchiveItem::file("mypack/skins/Two.GOB", two),
                                                           ArchiveItem::file("mypack/shot.png", noiseBytes(3000)),
                                                       }));
    const ImportResult done = import(zip);
    // The report follows the order in the archive and keeps the letter case: Two.GOB counts as a
    // GOB although its suffix is in capitals.
    EXPECT_EQ(done.imported, (QStringList{"one.gob", "Two.GOB"}));
    EXPECT_EQ(done.refused, QStringList());
    EXPECT_EQ(done.kept, QStringList());
    // Listings are sorted by character code, so the capital T comes before "active" and "one.gob".
    // The folders mypack, levels and skins have left no trace.
    EXPECT_EQ(inactiveStore(), (QStringList{"Two.GOB", "active", "one.gob"}));
    EXPECT_EQ(tree.read("Tavrin/one.gob"), one);
    EXPECT_EQ(tree.read("Tavrin/Two.GOB"), two);
    // Nothing of it anywhere else: no folder, no readme, no picture.
    EXPECT_EQ(tree.list(), (QStringList{"Tavrin", "data", "downloads"}));
    EXPECT_EQ(tree.list("Tavrin/active"), QStringList());
    EXPECT_EQ(tree.list("downloads"), QStringList{"MyPack.zip"});
    // Neither store held a patch of these names, so there was nothing to ask.
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(library.RefreshPatchList().isEmpty());
    // The imported files must also be patches to the library, not just files in its folder: one
    // row for each.
    EXPECT_EQ(library.Rows().size(), 2u);
}

TEST_F(ArchiveImportTest, EveryWritableFormatIsRead)
{
    int n = 0;
    for (const ArchiveFormat format : AllArchiveFormats) {
        // The counter gives each format a name of its own, level1.gob, level2.gob and so on. With
        // one shared name the second round would run into the overwrite question.
        const QByteArray name = "level" + QByteArray::number(++n) + ".gob";
        const QByteArray bytes = gob(name);
        const QString path =
            download("pack" + archiveSuffix(format),
                     buildArchive(format, {ArchiveItem::folder("pack"), ArchiveItem::file("pack/" + name, bytes),
                                           ArchiveItem::file("pack/notes.txt", "notes")}));
        const ImportResult done = import(path);
        EXPECT_EQ(done.imported, QStringList{QString(name)}) << path.toStdString();
        EXPECT_EQ(done.refused, QStringList());
        EXPECT_EQ(tree.read("Tavrin/" + name), bytes);
    }
    // Counted after the loop, so an import that removed the patch of an earlier format would show
    // here.
    EXPECT_EQ(storeContents(tree).size(), n);
    EXPECT_EQ(inactiveStore().size(), n + 1); // and "active"
}

TEST_F(ArchiveImportTest, RarArchivesAreReadWithTheirDosNames)
{
    const QByteArray one = gob("one");
    // The paths use backslashes, as DOS tools wrote them, and must be split there for ONE.GOB to
    // come out without PACK\LEVELS.
    const QString rar = download("OLDPACK.RAR", buildStoredRar({
                                                    {"PACK", {}, true},
                                                    {"PACK\\LEVELS\\ONE.GOB", one},
                                                    {"PACK\\CAF\x90.GOB", gob("cafe")}, // code page 850
                                                    {"PACK\\README.TXT", "read me"},
                                                }));
    const ImportResult done = import(rar);
    // Byte 0x90 is a capital E with acute in code page 850, so it must arrive as U+00C9. Read as
    // Latin-1 it would be a control character.
    EXPECT_EQ(done.imported, (QStringList{"ONE.GOB", "CAF\u00c9.GOB"}));
    EXPECT_EQ(done.refused, QStringList());
    EXPECT_EQ(tree.read("Tavrin/ONE.GOB"), one);
    EXPECT_EQ(inactiveStore(), (QStringList{"CAF\u00c9.GOB", "ONE.GOB", "active"}));
}

TEST_F(ArchiveImportTest, AnArchiveWithoutAGobIsRefused)
{
    // The second archive holds near misses: level.gob.txt has .gob in the middle of its name, and
    // maps.gob ends in it but is a folder.
    const struct {
        QString file;
        QList<ArchiveItem> items;
    } cases[] = {
        {"empty.zip", {}},
        {"texts.tar.gz",
         {ArchiveItem::file("readme.txt", "x"), ArchiveItem::file("level.gob.txt", "y"),
          ArchiveItem::folder("maps.gob")}},
    };
    for (const auto &c : cases) {
        // The case's file name picks the format, so a new case with another suffix than .zip is
        // built as a tar.gz.
        const QString path = download(
            c.file, buildArchive(c.file.endsWith(".zip") ? ArchiveFormat::Zip : ArchiveFormat::TarGz, c.items));
        const ImportResult done = import(path);
        // The refusal is for the archive as a whole and starts with its path, as there is no entry
        // to name.
        EXPECT_EQ(done.refused, QStringList{path + ": holds no GOB patch"});
        EXPECT_EQ(done.imported, QStringList());
    }
    EXPECT_EQ(inactiveStore(), QStringList{"active"});
}

TEST_F(ArchiveImportTest, AnUnreadableGobIsRefusedWithTheReadersErrorAndTheOthersGoIn)
{
    const QString zip =
        download("mixed.zip",
                 buildArchive(ArchiveFormat::Zip,
                              {
                                  ArchiveItem::file("bad/broken.gob", GobBuilder::tooShort()),
                                  ArchiveItem::file("good.gob", gob("good")),
                                  ArchiveItem::file("cut.gob", GobBuilder::truncatedIndex(GobBuilder().add("a", "b"))),
                              }));
    const ImportResult done = import(zip);
    // The good GOB stands between the two damaged ones, so this shows that a failure neither ends
    // the import nor undoes what went in.
    EXPECT_EQ(done.imported, QStringList{"good.gob"});
    // Messages give the entry's full path inside the archive, bad/broken.gob, and not just the
    // name it would have had in the store.
    EXPECT_EQ(done.refused, (QStringList{"Cannot read file bad/broken.gob in " + zip + ": the archive is damaged",
                                         "Cannot read file cut.gob in " + zip + ": the archive is damaged"}));
    EXPECT_EQ(inactiveStore(), (QStringList{"active", "good.gob"}));
}

TEST_F(ArchiveImportTest, NamesakesAreAllRefusedAndTheOthersGoIn)
{
    // Equal as the store compares names: letter case ignored, also beyond ASCII.
    const QString zip =
        download("twins.zip", buildArchive(ArchiveFormat::Zip, {
                                                                   ArchiveItem::file("a/Level.gob", gob("a")),
                                                                   ArchiveItem::file("other.gob", gob("o")),
                                                                   ArchiveItem::file("b/LEVEL.GOB", gob("b")),
                                                                   ArchiveItem::file("x/Caf\xc3\xa9.gob", gob("x")),
                                                                   ArchiveItem::file("y/CAF\xc3\x89.GOB", gob("y")),
                                                               }));
    const ImportResult done = import(zip);
    // Neither of two twins wins, whichever comes first in the archive. The GOB between them is not
    // affected.
    EXPECT_EQ(done.imported, QStringList{"other.gob"});
    QStringList refused = done.refused;
    // Sorted here so that the test does not depend on the order in which the twins are reported.
    refused.sort();
    const QString holds = ": the archive holds another GOB of that name (";
    // Every refusal names the other twin by its full path, so a/Level.gob points to b/LEVEL.GOB
    // and the reverse.
    EXPECT_EQ(refused, (QStringList{
                           "Cannot import a/Level.gob from " + zip + holds + "b/LEVEL.GOB)",
                           "Cannot import b/LEVEL.GOB from " + zip + holds + "a/Level.gob)",
                           "Cannot import x/Caf\u00e9.gob from " + zip + holds + "y/CAF\u00c9.GOB)",
                           "Cannot import y/CAF\u00c9.GOB from " + zip + holds + "x/Caf\u00e9.gob)",
                       }));
    EXPECT_EQ(inactiveStore(), (QStringList{"active", "other.gob"}));
}

TEST_F(ArchiveImportTest, HostileEntryPathsLandOnlyAsTheirFileNameInTheStore)
{
    const QString tar = download(
        "hostile.tar", buildArchive(ArchiveFormat::Tar, {
                                                            ArchiveItem::file("../../escape.gob", gob("e")),
                                                            ArchiveItem::file("/abs/root.gob", gob("r")),
                                                            ArchiveItem::file("a/../../up.gob", gob("u")),
                                                            ArchiveItem::symlink("link.gob", "/etc/passwd"),
                                                            ArchiveItem::hardlink("hard.gob", "../../escape.gob"),
                                                            ArchiveItem::fifo("pipe.gob"),
                                                            ArchiveItem::file("two\nlines.gob", gob("t")),
                                                        }));
    const ImportResult done = import(tar);
    // Just the part after the last slash counts: ../../escape.gob and /abs/root.gob become
    // escape.gob and root.gob.
    EXPECT_EQ(done.imported, (QStringList{"escape.gob", "root.gob", "up.gob"}));
    // The hard link is refused even though the GOB it points to was imported. In the last message
    // the line break is written as a backslash and an n, which keeps the refusal on one line.
    EXPECT_EQ(done.refused,
              (QStringList{
                  "Cannot import link.gob from " + tar + ": it is a link, not a file",
                  "Cannot import hard.gob from " + tar + ": it is a link, not a file",
                  "Cannot import pipe.gob from " + tar + ": it is a device or a FIFO, not a file",
                  "Cannot import two\\nlines.gob from " + tar + ": its file name holds a control character",
              }));

    // DOS paths, and a name no folder can hold.
    const QByteArray longName = QByteArray(252, 'n') + ".gob";
    // Backslashes part folders here too, so the drive in C:\GAMES\JK\win.gob and the server in the
    // UNC path are dropped. The long name has 252 + 4 = 256 bytes, one more than the limit of 255.
    QList<ZipEntry> entries = {ZipEntry::file("C:\\GAMES\\JK\\win.gob", gob("w")),
                               ZipEntry::file("\\\\server\\share\\unc.gob", gob("s")),
                               ZipEntry::file("deep/" + longName, gob("l"))};
    const QString zip = download("dos.zip", buildZip(entries));
    const ImportResult dos = import(zip);
    EXPECT_EQ(dos.imported, (QStringList{"win.gob", "unc.gob"}));
    EXPECT_EQ(dos.refused, QStringList{"Cannot import deep/" + longName + " from " + zip
                                       + ": its file name is longer than 255 bytes"});

    EXPECT_EQ(inactiveStore(), (QStringList{"active", "escape.gob", "root.gob", "unc.gob", "up.gob", "win.gob"}));
    // Followed as written from Tavrin, a/../../up.gob would land in the tree's root and be listed
    // here.
    EXPECT_EQ(tree.list(), (QStringList{"Tavrin", "data", "downloads"}));
    EXPECT_EQ(tree.list("downloads"), (QStringList{"dos.zip", "hostile.tar"}));
}

TEST_F(ArchiveImportTest, TheOverwriteQuestionIsAskedForEachNamesakeOfAStorePatch)
{
    // A namesake in the active store must raise the question as well, although imports go to the
    // inactive one.
    tree.write("Tavrin/active/one.gob", "old active one");
    // Differs from the archive's two.gob in letter case, and still has to count as the same patch.
    tree.write("Tavrin/Two.gob", "old two");
    const QByteArray one = gob("new one");
    const QString zip =
        download("update.zip", buildArchive(ArchiveFormat::Zip, {
                                                                    ArchiveItem::file("one.gob", one),
                                                                    ArchiveItem::file("two.gob", gob("new two")),
                                                                    ArchiveItem::file("three.gob", gob("three")),
                                                                }));
    prompter.expect("Patch one.gob already exists. Overwrite?", BoxButton::Yes);
    // The question names the patch as the archive spells it, two.gob, not as the store does.
    prompter.expect("Patch two.gob already exists. Overwrite?", BoxButton::No);
    const ImportResult done = import(zip);
    EXPECT_EQ(done.imported, (QStringList{"one.gob", "three.gob"}));
    // A declined overwrite is reported as kept. It is the user's choice and no refusal.
    EXPECT_EQ(done.kept, QStringList{"two.gob"});
    EXPECT_EQ(done.refused, QStringList());
    // Replaced: the new one inactive, the active copy gone. Kept: untouched.
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Two.gob", "0/one.gob", "0/three.gob"}));
    EXPECT_EQ(tree.read("Tavrin/one.gob"), one);
    EXPECT_EQ(tree.read("Tavrin/Two.gob"), "old two");
    EXPECT_EQ(inactiveStore(), (QStringList{"Two.gob", "active", "one.gob", "three.gob"}));
}

TEST_F(ArchiveImportTest, LyingAndGiantEntriesAreStoppedWithoutFillingTheDisk)
{
    // The three entries declare a false size in their own way: the first far too little, the next
    // more than is allowed, the last more than it holds.
    ZipEntry bomb = ZipEntry::file("bomb.gob", QByteArray(8 << 20, '\0')); // inflates to 8 MB
    bomb.deflate = true;
    bomb.size = 100;
    ZipEntry giant = ZipEntry::file("giant.gob", gob("g"));
    // Above 2 GiB, which is 2147483648 bytes, yet still within 32 unsigned bits. The entry really
    // holds a tiny GOB, so only the declared size can get it refused.
    giant.size = 3000000000u;
    ZipEntry shortOne = ZipEntry::file("short.gob", gob("s"));
    shortOne.size = 5000;
    const QString zip = download("bomb.zip", buildZip({bomb, giant, shortOne, ZipEntry::file("fine.gob", gob("f"))}));
    qint64 mostWritten = 0;
    // Keeps the largest figure the copy reports, to be compared with the declared sizes below.
    jk::files::testing::onCopyWrite([&](qint64 written) { mostWritten = std::max(mostWritten, written); });
    const ImportResult done = import(zip);
    EXPECT_EQ(done.imported, QStringList{"fine.gob"});
    // Has to be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(done.refused.size(), 3);
    EXPECT_EQ(done.refused[0],
              "Cannot import bomb.gob from " + zip + ": it holds more than the 100 bytes the archive declares");
    EXPECT_EQ(done.refused[1], "Cannot import giant.gob from " + zip + ": it is larger than 2 GiB (3000000000 bytes)");
    // libarchive's own words for the one cut short, on one line.
    EXPECT_TRUE(done.refused[2].startsWith("Cannot import short.gob from " + zip + ": "))
        << done.refused[2].toStdString();
    EXPECT_TRUE(done.refused[2].contains("5000") && !done.refused[2].contains(u'\n')) << done.refused[2].toStdString();
    // 5000 is the largest size declared by an entry that is not refused for being too large. Had
    // the bomb been written out, the figure would go far beyond it.
    EXPECT_LE(mostWritten, 5000);
    EXPECT_EQ(inactiveStore(), (QStringList{"active", "fine.gob"}));
}

TEST_F(ArchiveImportTest, AFullDiskMidEntryLeavesNoTemporaryFileAndTheEarlierPatch)
{
    tree.write("Tavrin/big.gob", "earlier");
    // With 20000 bytes of content the entry is longer than the 9000 allowed below, so the disk
    // fills in the middle of it.
    const QByteArray big = GobBuilder().add("level.jkl", noiseBytes(20000)).build();
    const QString zip = download("big.zip", buildArchive(ArchiveFormat::Zip, {ArchiveItem::file("big.gob", big)}));
    // Set once the archive is on disk, so that the import's own writes are what fails.
    jk::files::testing::failWritesAfter(9000);
    const ImportResult done = import(zip);
    // The message names the patch's final path, not the temporary file that was being written.
    EXPECT_EQ(done.refused,
              QStringList{"Cannot write file " + library.StorePath(0) + "big.gob: No space left on device"});
    EXPECT_EQ(done.imported, QStringList());
    EXPECT_EQ(inactiveStore(), (QStringList{"active", "big.gob"}));
    // The earlier patch survives because the new one is unpacked completely before anything takes
    // its place.
    EXPECT_EQ(tree.read("Tavrin/big.gob"), "earlier");
    EXPECT_TRUE(prompter.shown().isEmpty()) << "nothing is asked about a GOB that never came whole";
}

// A process started without LANG reads every name the same.
class CLocale {
public:
    // The member is initialized before the body runs, so the old locale is read before it is
    // changed. A null locale only asks for the current one.
    CLocale() : old_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    // The locale belongs to the whole process, so later tests would run in "C" without this.
    ~CLocale() { std::setlocale(LC_ALL, old_.c_str()); }

private:
    // Must be a copy: the text that setlocale returns may be overwritten by the next call to it.
    std::string old_;
};

TEST_F(ArchiveImportTest, EntryNamesAreReadAsTheArchiveMeantThemAndKeepTheirBytes)
{
    // Stands first so that both imports below run in the "C" locale.
    const CLocale c;
    // Byte 0x82 is a small e with acute in code page 850, which makes the name U+00E9 in the
    // result.
    ZipEntry dos = ZipEntry::file("caf\x82.gob", gob("dos")); // code page 850, as DOS tools wrote it
    ZipEntry marked = ZipEntry::file("\xc3\xa9t\xc3\xa9.gob", gob("utf8"));
    marked.utf8 = true;
    // 0xE9 opens a three-byte sequence in UTF-8, but a full stop follows where a continuation byte
    // has to be.
    ZipEntry lying = ZipEntry::file("bad\xe9.gob", gob("lie")); // marked UTF-8, but it is not
    lying.utf8 = true;
    const QString zip = download("names.zip", buildZip({dos, marked, lying}));
    const ImportResult done = import(zip);
    EXPECT_EQ(done.imported, (QStringList{"caf\u00e9.gob", "\u00e9t\u00e9.gob"}));
    // Without a readable name the entry is told by its place in the archive, counted from 1.
    EXPECT_EQ(done.refused, QStringList{"Cannot import entry 3 of " + zip
                                        + ": its name is not valid in the character set the archive gives for it"});
    // Looks for the exact bytes on disk: the single DOS byte 0x82 has become the two UTF-8 bytes
    // C3 A9.
    EXPECT_TRUE(tree.existsRaw("Tavrin/caf\xc3\xa9.gob"));
    EXPECT_TRUE(tree.existsRaw("Tavrin/\xc3\xa9t\xc3\xa9.gob"));

    // A tar keeps a name's bytes, and so does the store.
    const QString tar = download(
        "latin1.tar", buildArchive(ArchiveFormat::Tar, {ArchiveItem::file("dir\xe9/l\xe9vel.gob", gob("raw"))}));
    const ImportResult raw = import(tar);
    ASSERT_EQ(raw.imported.size(), 1);
    // A lone 0xE9 is not valid UTF-8, yet it must survive the way through a QString and back.
    // Plain decoding would put a replacement character in its place and lose the byte.
    EXPECT_EQ(jk::files::sys::encode(raw.imported[0]), "l\xe9vel.gob");
    EXPECT_EQ(tree.readRaw("Tavrin/l\xe9vel.gob"), gob("raw"));
}

TEST_F(ArchiveImportTest, TheStoresAreLockedWhileAGobIsUnpacked)
{
    const QString zip = download("one.zip", buildArchive(ArchiveFormat::Zip, {ArchiveItem::file("one.gob", gob("1"))}));
    int tried = 0, lockedOut = 0;
    // The hook runs in the middle of the import, the one moment when the lock can be seen from
    // here. A flock belongs to the opened file, so a second open conflicts even within one
    // process.
    jk::files::testing::onCopyWrite([&](qint64) {
        // Another opener of the store's folder, as another process would be.
        const int fd = ::open(QFile::encodeName(library.StorePath(0)).constData(), O_RDONLY | O_DIRECTORY);
        ++tried;
        // LOCK_NB is essential: the holder is the import that called this hook, so a waiting flock
        // would never return. Checking for EWOULDBLOCK keeps other errors, such as a failed open,
        // from counting as locked out.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            ++lockedOut;
        ::close(fd);
    });
    EXPECT_EQ(import(zip).imported, QStringList{"one.gob"});
    // If the hook never ran, the next check would compare 0 with 0 and pass.
    EXPECT_GT(tried, 0);
    EXPECT_EQ(lockedOut, tried);
}

// A real second process, killed while it writes a GOB out of an archive.
TEST_F(ArchiveImportTest, AKilledImportLeavesOnlyItsTemporaryFileWhichTheNextImportRemoves)
{
    const QByteArray big = GobBuilder().add("level.jkl", noiseBytes(3 << 20)).build();
    const QString zip = download("big.zip", buildArchive(ArchiveFormat::Zip, {ArchiveItem::file("big.gob", big)}));
    // The child process sets the hook and runs the import, so the hook does not carry over to the
    // second import below, which runs in this process.
    const KilledChild child = killHalfWay([&](const std::function<void()> &halfWay) {
        // The first write reports half way, so the child is stopped with the GOB begun and not yet
        // under its final name.
        jk::files::testing::onCopyWrite([&](qint64) { halfWay(); });
        (void)import(zip);
    });
    // If the child was not killed during the write, the leftovers checked below would say nothing.
    ASSERT_TRUE(child.reachedHalfWay);
    ASSERT_TRUE(child.killed);
    const QStringList left = inactiveStore();
    ASSERT_EQ(left.size(), 2) << left.join(", ").toStdString();
    // The full stop sorts before the letters, so the temporary file comes first and "active"
    // second. Its name carries the process id of the child that made it.
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".~install-%1-").arg(child.pid)) && left[0].endsWith(".tmp"))
        << left[0].toStdString();
    EXPECT_EQ(storeContents(tree), QStringList()) << "nothing under a patch's name";

    // The same archive goes in without a question, since the leftover does not count as a patch.
    EXPECT_EQ(import(zip).imported, QStringList{"big.gob"});
    // The dead child's temporary file is gone from the listing, cleared away by this import.
    EXPECT_EQ(inactiveStore(), (QStringList{"active", "big.gob"}));
    EXPECT_EQ(tree.read("Tavrin/big.gob"), big);
}

TEST_F(ArchiveImportTest, TheArchiveMustBeAPlainFileThatLibarchiveReads)
{
    const QString zip = download("real.zip", buildArchive(ArchiveFormat::Zip, {ArchiveItem::file("a.gob", gob("a"))}));
    const QString fifo = tree.path("downloads/pipe.zip");
    // Opening a FIFO for reading normally waits for a writer, and there is none. An import that
    // opened it like a file would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString device = tree.path("downloads/zero.7z");
    // The link has an archive's suffix but leads to a device that never ends, so the check must
    // look at the target and not at the link.
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString folder = tree.mkdir("downloads/folder.rar");
    const QString missing = tree.path("downloads/gone.tar");
    // The suffix promises an archive and the content is plain text: the content decides.
    const QString text = download("fake.tar.xz", "not an archive at all");
    const struct {
        QString path;
        QString refusal;
    } cases[] = {
        {fifo, "Cannot open file " + fifo + ": not a regular file"},
        {device, "Cannot open file " + device + ": not a regular file"},
        {folder, "Cannot open file " + folder + ": not a regular file"},
        {missing, "Cannot open file " + missing + ": No such file or directory"},
        {text, "Cannot read file " + text + ": Unrecognized archive format"},
    };
    for (const auto &c : cases) {
        const ImportResult done = import(c.path);
        EXPECT_EQ(done.refused, QStringList{c.refusal}) << c.path.toStdString();
        EXPECT_EQ(done.imported, QStringList());
    }
    // A link to an archive is the archive.
    ASSERT_TRUE(QFile::link(zip, tree.path("downloads/link.zip")));
    // Together with the link to /dev/zero this shows that links are followed, and that it is their
    // target which is accepted or refused.
    EXPECT_EQ(import(tree.path("downloads/link.zip")).imported, QStringList{"a.gob"});
    // One GOB beside "active" also means that none of the five refused paths left a file behind.
    EXPECT_EQ(inactiveStore(), (QStringList{"a.gob", "active"}));
}

TEST_F(ArchiveImportTest, ArchiveNamesAreKnownByTheirSuffixInAnyLetterCase)
{
    // Covers the plain suffixes, the double ones such as .tar.gz, the short form .tgz, and
    // capitals.
    for (const char *name :
         {"a.zip", "a.7z", "a.rar", "a.tar", "a.tar.gz", "a.tgz", "a.tar.bz2", "a.tar.xz", "A.ZIP", "b.Tar.Gz"})
        EXPECT_TRUE(jk::patch::isArchiveName(name)) << name;
    // A bare .gz or .xz is one compressed file and no archive, "zip" has no full stop before it,
    // and in a.zip.txt the suffix is not at the end.
    for (const char *name : {"a.gob", "a.gz", "a.zip.txt", "zip", "a.xz", "a.tar.zst"})
        EXPECT_FALSE(jk::patch::isArchiveName(name)) << name;
}

} // namespace

// What keeps an extraction within bounds and its messages plain: archives
// that do not fit the disk, entries that lie about their size, names that
// cannot be read, a folder and a file of one name, damage, and the
// temporary files of an extraction that was killed.

#include "unzip_fixture.h"

#include "menu/unzdll/unzdll_api.h"
#include "platform/files.h"
#include "support/killed_child.h"

#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared by hand so that a test can call the engine's C interface directly, without going
// through TZipMaster. The C linkage must match the definition for the name to be found.
extern "C" const UnzApi *UnzGetApi(uint32_t wantedVersion);

namespace jk::test {
namespace {

TEST_F(UnzipTest, AnArchiveThatDoesNotFitIsNotStarted)
{
    const QString dest = tree.mkdir("game/dest");
    const ScopedMount disk(ScopedMount::Tmpfs, dest, "size=64k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // In 4096-byte blocks, small.txt and after.txt take one each and the 300000 bytes of big.bin
    // take 74, which makes 76 blocks or 311296 bytes against the 65536 of the disk. The small
    // files would fit by themselves, so their absence shows that the sum is weighed before the
    // first write.
    const QString archive =
        writeArchive({ZipEntry::file("small.txt", "small"), ZipEntry::file("big.bin", noiseBytes(300000)),
                      ZipEntry::file("after.txt", "after")});
    zip.setZipFileName(archive);
    EXPECT_EQ(zip.Extract(dest), 0);
    EXPECT_EQ(zip.LastResult(), UNZ_E_SPACE);
    EXPECT_EQ(allPaths().filter("game/dest/"), QStringList{}); // not even the small file
    // Each file takes whole 4 KB blocks.
    EXPECT_EQ(messages, (QList<QPair<int, QString>>{
                            {ZipMsgArchive, archive
                                                + ": nothing extracted: its files need 304.0 KB (311296 bytes), "
                                                  "the disk of "
                                                + dest + " has 64.0 KB (65536 bytes) free"}}));
}

TEST_F(UnzipTest, FilesThatWillBeKeptNeedNoSpace)
{
    const QString dest = tree.mkdir("game/dest");
    const ScopedMount disk(ScopedMount::Tmpfs, dest, "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The big file is there already (in other letters), and the rest of the disk is nearly full.
    tree.write("game/dest/Maps/BIG.BIN", noiseBytes(400000, 2));
    // Sized after BIG.BIN is written, so about 40 KB remain. The two new files need one 4 KB block
    // each, while big.bin would need 98 blocks, 401408 bytes: the extraction can succeed only if
    // the file to be kept is left out of the sum. BIG.BIN was made from another seed than the
    // entry, so its content tells which of the two is on the disk.
    tree.write("game/dest/filler", QByteArray(qsizetype(files::freeSpace(dest) - 40 * 1024), 'f'));
    const QString archive = writeArchive({ZipEntry::file("maps/big.bin", noiseBytes(400000)),
                                          ZipEntry::file("maps/new.txt", "new"), ZipEntry::file("readme.txt", "hi")});
    zip.setZipFileName(archive);
    EXPECT_EQ(zip.Extract(dest), 2);
    EXPECT_EQ(tree.read("game/dest/Maps/new.txt"), "new");
    EXPECT_EQ(tree.read("game/dest/Maps/BIG.BIN"), noiseBytes(400000, 2));
    EXPECT_EQ(messageTexts(ZipMsgKept), QStringList{"1 file already exists and was kept: maps/big.bin"});

    // Overwriting needs the space again.
    messages.clear();
    zip.ExtrOptions.ExtrOverWrite = true;
    EXPECT_EQ(zip.Extract(dest), 0);
    // About 32 KB are left now. The blocks of the file about to be replaced do not count as free,
    // so the 401408 bytes for the new one do not fit and the old file must survive.
    EXPECT_EQ(zip.LastResult(), UNZ_E_SPACE);
    EXPECT_EQ(tree.read("game/dest/Maps/BIG.BIN"), noiseBytes(400000, 2));
}

// The pid of a process that has ended.
qint64 endedProcess()
{
    // The child leaves through _exit, which skips the exit handlers and the flushing of buffers it
    // has copied from the test process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Waiting reaps the child. Until then it would be a zombie, and its pid would still belong to
    // an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(UnzipTest, LeftoversOfAKilledRunMakeRoomBeforeTheSpaceIsWeighed)
{
    const QString dest = tree.mkdir("game/dest");
    const ScopedMount disk(ScopedMount::Tmpfs, dest, "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The leftover takes 716800 of 1048576 bytes, which leaves 331776. The new file needs 123
    // blocks, 503808 bytes, so it fits only once the leftover is gone. The folder on disk is Maps
    // and the archive says maps, so the leftover must be found through the spelling on disk.
    const QString leftover = "game/dest/Maps/" + partName(endedProcess(), 0);
    tree.write(leftover, QByteArray(700 * 1024, 'l'));
    zip.setZipFileName(writeArchive({ZipEntry::file("maps/new.bin", noiseBytes(500000))}));
    EXPECT_EQ(zip.Extract(dest), 1);
    // The text after << is evaluated only when the expectation fails, so first() is not called on
    // an empty list.
    EXPECT_TRUE(messages.isEmpty()) << messages.first().second.toStdString();
    EXPECT_EQ(tree.list("game/dest/Maps"), QStringList{"new.bin"});
}

TEST_F(UnzipTest, AnEntryThatInflatesPastItsDeclaredSizeIsStoppedAndRefused)
{
    // 64 MB of zeros that say they are 1000 bytes: unchecked, the whole of
    // it would be written before the reader's size check at the end.
    ZipEntry deflated = ZipEntry::file("bomb.bin", QByteArray(64 << 20, '\0'));
    deflated.deflate = true;
    deflated.size = 1000;
    // The smallest possible lie, one byte too few, in an entry that is not compressed: the limit
    // must hold for stored data as well, and exactly.
    ZipEntry stored = ZipEntry::file("stored.bin", noiseBytes(100000));
    stored.size = 99999;
    const QString archive = writeArchive({deflated, stored, ZipEntry::file("fine.txt", "fine")});
    // Makes sure that the zeros were really deflated, so that the 64 MB can come only from
    // inflating.
    ASSERT_LT(QFileInfo(archive).size(), 1 << 20);

    // Counts fine.txt alone. It comes last, so a refused entry must not end the run.
    EXPECT_EQ(extract(archive), 1);
    EXPECT_EQ(tree.list("game/dest"), QStringList{"fine.txt"}); // no partial file
    EXPECT_EQ(messageTexts(ZipMsgRefused),
              (QStringList{"bomb.bin: refused, it inflates past its declared size of 1000 bytes",
                           "stored.bin: refused, it inflates past its declared size of 99999 bytes"}));
    EXPECT_EQ(zip.LastSummary().Refused, 2);
}

TEST_F(UnzipTest, NamesThatCannotBeReadAreShownByTheirBytes)
{
    ZipEntry latin1 = ZipEntry::file("caf\xe9.txt", "x");
    latin1.utf8 = true; // flagged as UTF-8, but written by a Latin-1 tool
    // Split because e is a hex digit and would be read as part of the escape \x9f. The name holds
    // valid UTF-8 for ü and ß before the bad byte 0xFF, so only a part of it is unreadable.
    ZipEntry partly = ZipEntry::file(
        "Gr\xc3\xbc\xc3\x9f"
        "e\xff/a.txt",
        "y");
    partly.utf8 = true;
    const QString archive =
        writeArchive({latin1, partly, ZipEntry::file("../line\nbreak.txt", "z"), ZipEntry::file("ok.txt", "ok")});
    zip.setZipFileName(archive);
    // Just the bytes that do not decode are written as \xNN; the ü and ß stay letters. The line
    // break is valid text and stays as it is in the list, whereas the messages below show it as
    // \x0a to keep to one line.
    EXPECT_EQ(zip.EntryNames(),
              (QStringList{"caf\\xe9.txt", QString::fromUtf8("Grüße\\xff/a.txt"), "../line\nbreak.txt", "ok.txt"}));
    EXPECT_TRUE(messages.isEmpty());

    extract(archive);
    const QString unreadable = ": refused, the name is not valid UTF-8, though the archive marks it as UTF-8";
    EXPECT_EQ(messageTexts(ZipMsgRefused),
              (QStringList{"caf\\xe9.txt" + unreadable, QString::fromUtf8("Grüße\\xff/a.txt") + unreadable,
                           "../line\\x0abreak.txt: refused, path leaves the folder (\"..\")"}));
    EXPECT_EQ(tree.list("game/dest"), QStringList{"ok.txt"});
}

TEST_F(UnzipTest, ANameTheDiskRefusesIsSaidOnOneLine)
{
    // Written under its temporary name, the file cannot take its own: too long for the disk.
    const QByteArray name = "line\nbreak" + QByteArray(300, 'x') + ".txt";
    // The name is 10 + 300 + 4 = 314 bytes long, and the usual Linux file systems take at most 255
    // for one name. The line break must be escaped in both places where the message shows the
    // name.
    const QString shown = "line\\x0abreak" + QString(300, u'x') + ".txt";
    EXPECT_EQ(extract(writeArchive({ZipEntry::file(name, "z"), ZipEntry::file("ok.txt", "ok")})), 1);
    EXPECT_EQ(messageTexts(ZipMsgFailed), QStringList{shown + ": not extracted, " + shown + ": File name too long"});
    // list() includes hidden names, so this also shows that the temporary file was removed after
    // the failure.
    EXPECT_EQ(tree.list("game/dest"), QStringList{"ok.txt"});
}

TEST_F(UnzipTest, ANameThatCannotBeReadComesFromTheArchiveOpenedThoughItsPathNowNamesAnother)
{
    // The readable entry comes first, so that the swap can happen while the unreadable one is
    // still ahead. caf\xe9 and caf\xe8 are equally long, which puts the entries of both archives
    // at the same offsets: a name read from the wrong file would come out whole, as caf\xe8.txt,
    // and not as an error.
    const auto archiveOf = [](const QByteArray &name) {
        ZipEntry unreadable = ZipEntry::file(name, "x");
        unreadable.utf8 = true;
        return buildZip({ZipEntry::file("ok.txt", "ok"), unreadable});
    };
    const QString archive = tree.write("cd/add-on.zip", archiveOf("caf\xe9.txt"));
    const QByteArray path = QFile::encodeName(archive);
    // Put in the archive's place once the first entry is under way.
    const struct {
        const char *what;
        // Returns 0 on success, as rename and mkfifo do.
        std::function<int()> swap;
    } cases[] = {
        {"another archive, of the same layout",
         [&] {
             const QString other = tree.write("cd/other.zip", archiveOf("caf\xe8.txt"));
             // rename replaces the name in one step; a descriptor opened earlier goes on reading
             // the old file.
             return ::rename(QFile::encodeName(other).constData(), path.constData());
         }},
        // Opened again by its path, it would block the engine for good.
        {"a FIFO", [&] { return ::unlink(path.constData()) == 0 ? ::mkfifo(path.constData(), 0644) : -1; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before ended by unlinking the path, so this creates a regular file again. With
        // a FIFO still there, opening it for writing would wait for a reader.
        tree.write("cd/add-on.zip", archiveOf("caf\xe9.txt"));
        // An ok.txt from the case before would be kept and not extracted again, which would change
        // the outcome.
        QDir(tree.path("game")).removeRecursively();
        messages.clear();
        zip.setZipFileName(archive);
        bool swapped = false;
        zip.OnProgress = [&](ZipProgressKind, const QString &, qint64) {
            // The callback comes many times, but the swap must happen once: a second rename would
            // put yet another file in place.
            if (!swapped)
                swapped = c.swap() == 0;
        };
        extract(archive);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(
            messageTexts(ZipMsgRefused),
            QStringList{"caf\\xe9.txt: refused, the name is not valid UTF-8, though the archive marks it as UTF-8"});
        EXPECT_EQ(tree.list("game/dest"), QStringList{"ok.txt"});
        ::unlink(path.constData());
    }
}

// The engine's interface, as a host calls it: the archive listed once, then
// extracted, opened again by its path.
TEST_F(UnzipTest, AnArchivePutInThePlaceOfTheOneListedIsRefused)
{
    const UnzApi *api = UnzGetApi(UNZ_INTERFACE_VERSION);
    ASSERT_NE(api, nullptr);
    const QString archive = writeArchive({ZipEntry::file("listed.txt", "small")});
    const QByteArray path = QFile::encodeName(archive);
    // The pointer closes the archive through the engine's own function, also when an ASSERT below
    // leaves the test early.
    const std::unique_ptr<UnzArchive, void (*)(UnzArchive *)> listed(api->open(path.constData()), api->close);
    ASSERT_EQ(api->status(listed.get()), UNZ_OK);
    // After the listing, whose sizes the disk is checked for.
    const QString other = tree.write("cd/other.zip", buildZip({ZipEntry::file("other.txt", "other")}));
    // The path now leads to another file, while the open listing still describes the first.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), path.constData()), 0);

    const QByteArray dest = QFile::encodeName(tree.mkdir("game/dest"));
    const char *all[] = {"*.*"};
    UnzExtractOptions options{};
    options.base_dir = dest.constData();
    options.patterns = all;
    options.pattern_count = 1;
    QStringList said;
    UnzCallbacks callbacks{};
    callbacks.context = &said;
    // A lambda that captures nothing converts to the plain function pointer a C interface takes,
    // so the list has to travel through `context`.
    callbacks.message = [](void *context, int, const char *text) {
        static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
    };
    // The whole extraction is refused, not single entries: sizes and names from the listing say
    // nothing about the new file.
    EXPECT_EQ(api->extract(listed.get(), &options, &callbacks, nullptr), UNZ_E_OPEN);
    EXPECT_EQ(said, QStringList{archive
                                + ": cannot read the archive, it is no longer the file that was listed: another was "
                                  "put in its place"});
    EXPECT_TRUE(tree.list("game/dest").isEmpty());
}

TEST_F(UnzipTest, AFolderAndAFileOfOneNameSayWhatWasKept)
{
    tree.write("game/dest/Doc", "a file on disk");
    tree.mkdir("game/dest/Maps");
    tree.write("game/elsewhere.txt", "outside");
    // The target is relative to the link's own folder, so it is game/elsewhere.txt. Writing
    // through the link would change a file outside the destination, which the read below would
    // show.
    ASSERT_EQ(::symlink("../elsewhere.txt", QFile::encodeName(tree.path("game/dest/link")).constData()), 0);
    // doc and maps differ from the names on disk in letter case alone and must still be seen as
    // the same; the messages use the spelling on disk. doc/a.txt has no clash of its own but fails
    // because its folder cannot be made. b.txt is the one entry that succeeds.
    const QString archive = writeArchive({ZipEntry::folder("doc"), ZipEntry::file("doc/a.txt", "a"),
                                          ZipEntry::file("maps", "a file in the archive"),
                                          ZipEntry::file("link", "through the link"), ZipEntry::file("b.txt", "b")});
    EXPECT_EQ(extract(archive), 1);
    EXPECT_EQ(messageTexts(ZipMsgFailed),
              (QStringList{"doc/: not extracted, a folder Doc is in the archive where a file Doc exists; kept the file",
                           "doc/a.txt: not extracted, a folder Doc is in the archive where a file Doc exists; kept "
                           "the file",
                           "maps: not extracted, a file Maps is in the archive where a folder Maps exists; kept the "
                           "folder",
                           "link: not extracted, a file link is in the archive where a symbolic link link exists; "
                           "kept it"}));
    // These count as failures and not as kept files, a message reserved for a file that meets a
    // file.
    EXPECT_TRUE(messageTexts(ZipMsgKept).isEmpty());
    EXPECT_EQ(tree.read("game/dest/Doc"), "a file on disk");
    EXPECT_TRUE(tree.list("game/dest/Maps").isEmpty());
    EXPECT_EQ(tree.read("game/elsewhere.txt"), "outside");
    EXPECT_NE(zip.LastResult(), 0);
}

TEST_F(UnzipTest, DamageIsToldWithTheEntryAndTheReason)
{
    const QByteArray whole = buildZip(
        {ZipEntry::file("a.txt", "aaaa"), ZipEntry::file("b.bin", noiseBytes(80000)), ZipEntry::file("c.txt", "cccc")});
    // Searching from 1 passes over the signature of the first entry. That entry has 30 bytes of
    // header, 5 of name and 4 of data, so `second` is 39 and the first cut leaves 41 bytes. The
    // second cut leaves 40000 bytes of the entry b.bin; header and name take 35 of them, hence the
    // 39965 available in the message.
    const qsizetype second = whole.indexOf("PK\x03\x04", 1);
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList messages; // {code}: text, "%1" for the archive
    } cases[] = {
        {"cut where the second entry should begin",
         whole.left(second + 2),
         {"4: %1: the entries after a.txt cannot be read: the file is cut short: it ends after "
              + QString::number(second + 2) + " bytes",
          "4: %1: the entries after a.txt cannot be read: the file is cut short: it ends after "
              + QString::number(second + 2) + " bytes"}},
        {"cut inside the second entry's data",
         whole.left(second + 40000),
         {"4: %1: the entries after b.bin cannot be read: Truncated input file (needed 80000 bytes, only 39965 "
          "available)",
          "3: b.bin: not extracted, Truncated ZIP file data",
          "4: %1: damaged in the entry b.bin, the entries after it cannot be read"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        QDir(tree.path("game/dest")).removeRecursively();
        const QString archive = tree.write("cd/damaged.zip", c.bytes);
        extract(archive);
        QStringList told;
        for (const auto &[code, text] : messages)
            told << QString::number(code) + ": " + text;
        QStringList expected;
        // A text without %1 comes back from arg() unchanged, with no more than a warning in the
        // log.
        for (const QString &text : c.messages)
            expected << text.arg(archive);
        EXPECT_EQ(told, expected);
        // What stood before the damage is extracted whole and stays.
        EXPECT_EQ(tree.read("game/dest/a.txt"), "aaaa");
    }
}

TEST_F(UnzipTest, WhereTheArchiveEndsIsToldOfTheFileOpenedThoughAnotherNowStandsAtItsPath)
{
    const QByteArray whole = buildZip({ZipEntry::file("a.txt", "aaaa"), ZipEntry::file("b.txt", "bbbb")});
    // Keeps 2 of the 4 signature bytes of the second entry, so the file ends after 39 + 2 = 41
    // bytes.
    const qsizetype cut = whole.indexOf("PK\x03\x04", 1) + 2;
    const QString archive = tree.write("cd/damaged.zip", whole.left(cut));
    zip.setZipFileName(archive);
    bool swapped = false;
    zip.OnProgress = [&](ZipProgressKind kind, const QString &, qint64) {
        if (kind == ZipProgressKind::NewEntry && !swapped) {
            // The new file is 1048576 bytes long. If the size were looked up by path, the message
            // would name that number and not the 41 bytes of the file being read.
            const QString other = tree.write("cd/other.zip", QByteArray(1 << 20, 'o'));
            swapped = ::rename(QFile::encodeName(other).constData(), QFile::encodeName(archive).constData()) == 0;
        }
    };
    // Drops what reading the directory has already said about the cut, so that the messages
    // checked below come from the extraction.
    messages.clear();
    zip.Extract(tree.mkdir("game/dest"));
    // Without the swap the rest would pass and prove nothing.
    ASSERT_TRUE(swapped);
    ASSERT_FALSE(messageTexts(ZipMsgArchive).isEmpty());
    EXPECT_EQ(messageTexts(ZipMsgArchive).last(),
              archive + ": the entries after a.txt cannot be read: the file is cut short: it ends after "
                  + QString::number(cut) + " bytes");
    EXPECT_EQ(tree.read("game/dest/a.txt"), "aaaa");
}

// A real second process, killed half-way through writing an entry.
TEST_F(UnzipTest, WhatAKilledExtractionLeftIsRemovedByTheNext)
{
    const QString dest = tree.mkdir("game/dest");
    tree.mkdir("game/dest/Maps");
    const QString big = writeArchive({ZipEntry::file("maps/big.bin", noiseBytes(200000))}, "cd/big.zip");
    // Halfway is taken as a ProgressStep, which comes while the data of big.bin is being written:
    // the temporary file exists then, and the final name does not.
    const KilledChild killed = killHalfWay([&](const std::function<void()> &halfWay) {
        zip.OnProgress = [&](ZipProgressKind kind, const QString &, qint64) {
            if (kind == ZipProgressKind::ProgressStep)
                halfWay();
        };
        zip.setZipFileName(big);
        zip.Extract(dest);
    });
    ASSERT_TRUE(killed.reachedHalfWay);
    ASSERT_TRUE(killed.killed);
    const pid_t child = killed.pid;
    const QString leftover = partName(child, 0);
    // One file under its temporary name and no big.bin: an unfinished entry is not visible under
    // its own name.
    ASSERT_EQ(tree.list("game/dest/Maps"), QStringList{leftover});

    // Names that are not such leftovers, or whose writer may still be at work, stay.
    const QStringList others = {
        partName(::getpid(), 3),                       // this process runs
        QStringLiteral(".unz%1-1.partial").arg(child), // another name
        QStringLiteral("unz%1-1.part").arg(child),     // another name
        QStringLiteral(".unz%1-x.part").arg(child),    // another name
        QStringLiteral(".unz0%1-1.part").arg(child),   // another name
        partName(child, 4),                            // locked: a writer of another machine
    };
    for (const QString &name : others)
        tree.write("game/dest/Maps/" + name, "keep");
    tree.mkdir("game/dest/Maps/" + partName(child, 5)); // a folder
    tree.write("game/outside.txt", "outside");
    // From game/dest/Maps the target is game/outside.txt. The link bears a leftover's name, so it
    // must neither be removed nor followed.
    ASSERT_EQ(::symlink("../../outside.txt",
                        QFile::encodeName(tree.path("game/dest/Maps/" + partName(child, 6))).constData()),
              0);
    const int locked =
        ::open(QFile::encodeName(tree.path("game/dest/Maps/" + partName(child, 4))).constData(), O_RDONLY);
    ASSERT_GE(locked, 0);
    // A flock belongs to the open file and not to the process, so the engine, opening the file
    // anew, meets this lock even though it runs in the same process. The descriptor has to stay
    // open until the extraction is over, since closing it gives up the lock.
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);
    // A folder the next extraction does not write into is left alone.
    tree.mkdir("game/dest/Other");
    tree.write("game/dest/Other/" + partName(child, 9), "not looked at");

    // Taken after all the decoys are in place, so the extraction may change the list in two ways
    // only: the leftover goes and new.txt comes.
    const QStringList before = tree.list("game/dest/Maps");
    extract(writeArchive({ZipEntry::file("maps/new.txt", "new")}));
    ::close(locked);
    QStringList expected = before;
    expected.removeOne(leftover);
    expected << "new.txt";
    // list() answers sorted by name, so the appended new.txt has to move to its place before the
    // two are compared.
    expected.sort();
    EXPECT_EQ(tree.list("game/dest/Maps"), expected);
    EXPECT_EQ(tree.read("game/outside.txt"), "outside");
    EXPECT_TRUE(tree.exists("game/dest/Other/" + partName(child, 9)));
}

} // namespace
} // namespace jk::test

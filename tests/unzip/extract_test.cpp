// Extraction through the zip component and our engine, on archives built in
// the test: what lands where, what is refused, kept or failed, and the events.

#include "unzip_fixture.h"

#include "platform/files.h"

#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::test {
namespace {

// Stored and deflated data, both kinds of path separator and a folder without files go through one
// archive, so a single run checks content, folder creation and timestamps together.
TEST_F(UnzipTest, StoredFoldersAreKeptWithContentAndTimes)
{
    const QByteArray big = noiseBytes(70000);
    // No entry names Maps/Sub or Maps/Dos, so the parent folders have to be created from the file
    // paths themselves.
    ZipEntry deflated = ZipEntry::file("Maps/Sub/level.jkl", QByteArray(50000, 'j'));
    deflated.deflate = true;
    ZipEntry empty = ZipEntry::folder("Empty");
    empty.year = 1999;
    const QString archive = writeArchive({
        ZipEntry::folder("Maps"),
        ZipEntry::file("readme.txt", "hello"),
        deflated,
        ZipEntry::file("Maps\\Dos\\big.bin", big),
        empty,
    });

    // The return value counts files only: five entries less the two folders gives 3, while Count()
    // below includes the folders and gives 5.
    EXPECT_EQ(extract(archive), 3);
    EXPECT_EQ(zip.Count(), 5);
    EXPECT_EQ(tree.read("game/dest/readme.txt"), "hello");
    EXPECT_EQ(tree.read("game/dest/Maps/Sub/level.jkl"), QByteArray(50000, 'j'));
    EXPECT_EQ(tree.read("game/dest/Maps/Dos/big.bin"), big);
    EXPECT_TRUE(QFileInfo(tree.path("game/dest/Empty")).isDir());
    EXPECT_EQ(zip.LastResult(), 0);
    EXPECT_TRUE(messages.isEmpty());

    // DOS times carry no zone: the engine reads them as local time.
    const QDateTime stored(QDate(2001, 2, 3), QTime(4, 5, 6));
    // DOS times have a resolution of two seconds; 4:05:06 has an even second, so it survives the
    // round trip exactly and can be compared for equality.
    EXPECT_EQ(QFileInfo(tree.path("game/dest/readme.txt")).lastModified(), stored);
    // Only the year was changed on this entry, so the month, day and time are the same as for
    // readme.txt. A folder made for its own entry carries that entry's time, not the time of
    // extraction.
    EXPECT_EQ(QFileInfo(tree.path("game/dest/Empty")).lastModified(), QDateTime(QDate(1999, 2, 3), QTime(4, 5, 6)));
}

TEST_F(UnzipTest, WithoutFolderNamesEveryFileLandsInTheBase)
{
    // With folder names off, a/b/one.txt is cut down to one.txt and the folder entry "a" creates
    // nothing, so the destination holds two files and no folders.
    zip.ExtrOptions.ExtrDirNames = false;
    extract(writeArchive({ZipEntry::folder("a"), ZipEntry::file("a/b/one.txt", "1"), ZipEntry::file("two.txt", "2")}));
    EXPECT_EQ(tree.list("game/dest"), (QStringList{"one.txt", "two.txt"}));
}

TEST_F(UnzipTest, OnlyEntriesThatFitThePatternsAreExtracted)
{
    zip.Patterns = {QStringLiteral("*.GOB"), QStringLiteral("docs/*")};
    extract(writeArchive({ZipEntry::file("x.gob", "g"), ZipEntry::file("x.txt", "t"), ZipEntry::file("docs/a", "a")}));
    EXPECT_EQ(tree.list("game/dest"), (QStringList{"docs", "x.gob"}));
    EXPECT_TRUE(tree.exists("game/dest/docs/a"));
}

TEST_F(UnzipTest, EmptyArchiveHasNoEntriesAndNoMessage)
{
    // An archive with no entries is still a well-formed zip and must stay silent, unlike the file
    // of zero bytes in the next test, which is reported as unreadable.
    zip.setZipFileName(writeArchive({}));
    EXPECT_EQ(zip.Count(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UnzipTest, UnreadableArchivesCountZeroAndSayWhy)
{
    const QByteArray good = buildZip({ZipEntry::file("a.txt", "aaaa"), ZipEntry::file("b.txt", "bbbb")});
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"zero bytes", {}},
        {"not a zip", "This is a description file, not an archive.\r\n"},
        {"cut inside the first header", good.left(20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up across iterations; without clearing them the count of one below would
        // hold for the first case only.
        messages.clear();
        // Each case overwrites the same path, so setting an unchanged name must still lead to a
        // new look at the file and a new message.
        const QString path = tree.write(QStringLiteral("cd/bad.zip"), c.bytes);
        zip.setZipFileName(path);
        EXPECT_EQ(zip.Count(), 0);
        // This has to be an ASSERT: first() on an empty list is not allowed, so the test must stop
        // here if no message came.
        ASSERT_EQ(messageTexts(ZipMsgArchive).size(), 1);
        EXPECT_TRUE(messageTexts(ZipMsgArchive).first().startsWith(path + ": "))
            << messageTexts(ZipMsgArchive).first().toStdString();
    }
    // Neither a FIFO nor a folder is read (a FIFO would block for ever).
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("cd/fifo.zip")).constData(), 0644), 0);
    for (const QString &path : {tree.path("cd/fifo.zip"), tree.mkdir("cd/folder.zip")}) {
        messages.clear();
        zip.setZipFileName(path);
        EXPECT_EQ(zip.Count(), 0);
        ASSERT_EQ(messageTexts(ZipMsgArchive).size(), 1);
        EXPECT_TRUE(messageTexts(ZipMsgArchive).first().startsWith(path + ": "))
            << messageTexts(ZipMsgArchive).first().toStdString();
    }
    // The component's view of a missing archive names it too.
    messages.clear();
    zip.setZipFileName(tree.path("cd/missing.zip"));
    EXPECT_EQ(zip.Count(), 0);
    ASSERT_EQ(messageTexts(ZipMsgArchive).size(), 1);
    EXPECT_TRUE(messageTexts(ZipMsgArchive).first().contains(tree.path("cd/missing.zip")));
}

TEST_F(UnzipTest, ACutArchiveExtractsWhatPrecedesTheCut)
{
    const QByteArray whole = buildZip(
        {ZipEntry::file("a.txt", "aaaa"), ZipEntry::file("b.bin", noiseBytes(80000)), ZipEntry::file("c.txt", "cccc")});
    // The first match of "b.bin" is the name in its local header, so the cut falls about halfway
    // through its 80000 bytes of data. That loses c.txt and also the central directory, which a
    // zip keeps at its end; the two remaining entries can be found only by their local headers.
    const QString archive = tree.write(QStringLiteral("cd/cut.zip"), whole.left(whole.indexOf("b.bin") + 40000));
    zip.setZipFileName(archive);
    EXPECT_EQ(zip.Count(), 2); // the entries read before the damage
    ASSERT_EQ(messageTexts(ZipMsgArchive).size(), 1);
    EXPECT_TRUE(messageTexts(ZipMsgArchive).first().startsWith(archive + ": "));

    messages.clear();
    // Only a.txt is complete. b.bin was listed and so is attempted, but its data ends early: it
    // must be reported as failed and leave no half-written file in the folder.
    EXPECT_EQ(zip.Extract(tree.mkdir("game/dest")), 1);
    EXPECT_EQ(tree.list("game/dest"), QStringList{"a.txt"});
    ASSERT_EQ(messageTexts(ZipMsgFailed).size(), 1);
    EXPECT_TRUE(messageTexts(ZipMsgFailed).first().startsWith("b.bin: not extracted, "));
    EXPECT_NE(zip.LastResult(), 0);
}

TEST_F(UnzipTest, DamagedDataLeavesNoFileUnderItsNameAndTheRestExtracts)
{
    ZipEntry lying = ZipEntry::file("broken.bin", noiseBytes(100000));
    // The stored checksum does not belong to the data. That shows only after the last byte has
    // been read, when the content has already been written somewhere, which is why the folder is
    // checked for leftovers below.
    lying.crc = 0x12345678;
    ZipEntry badDeflate = ZipEntry::file("garbled.txt", QByteArray(4000, 'x'));
    badDeflate.deflate = true;
    // Deflated, so the reader finds the short data only at its end.
    ZipEntry longer = ZipEntry::file("longer.txt", QByteArray(3000, 'y'));
    longer.deflate = true;
    // The header promises 5000 bytes while the stream unpacks to 3000, so the entry has to fail
    // although its deflate data is intact.
    longer.size = 5000;
    QByteArray bytes = buildZip({lying, longer, ZipEntry::file("fine.txt", "fine"), badDeflate});
    // Scramble the deflate stream of the third entry.
    const qsizetype at = bytes.indexOf("garbled.txt") + 11;
    // The name is 11 characters long, so the overwriting starts right behind its first occurrence,
    // the one in the local header. A deflate block that starts with 0xFF has the type bits 11,
    // which the format reserves as an error.
    for (qsizetype i = at; i < at + 8; ++i)
        bytes[i] = char(0xFF);
    const QString archive = tree.write(QStringLiteral("cd/damaged.zip"), bytes);

    extract(archive);
    EXPECT_EQ(tree.list("game/dest"), QStringList{"fine.txt"}); // no temporary left behind
    const QStringList failed = messageTexts(ZipMsgFailed);
    // Failures are listed in archive order. fine.txt lies between longer.txt and garbled.txt, so
    // its extraction shows that a failed entry does not end the run. The ASSERT protects the
    // indexing of failed[0] to failed[2].
    ASSERT_EQ(failed.size(), 3) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed[0].startsWith("broken.bin: not extracted, ")) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains("CRC", Qt::CaseInsensitive)) << failed[0].toStdString();
    EXPECT_TRUE(failed[1].startsWith("longer.txt: not extracted, ")) << failed[1].toStdString();
    EXPECT_TRUE(failed[2].startsWith("garbled.txt: not extracted, ")) << failed[2].toStdString();
    // Each message is one line, as velmora-cli prints it: the reader's own
    // texts may end in a line break.
    for (const QString &text : failed)
        EXPECT_EQ(text, text.trimmed()) << text.toStdString();
    EXPECT_EQ(zip.LastSummary().Failed, 3);
    EXPECT_NE(zip.LastResult(), 0);
}

TEST_F(UnzipTest, HostileEntriesAreRefusedOneByOneWhileTheRestExtract)
{
    ZipEntry link = ZipEntry::file("link", "/etc");
    // The top bits of a Unix mode give the file type: 0120000 is a symbolic link, whose data is
    // its target, and 0020000 below is a character device.
    link.unixMode = 0120777;
    ZipEntry device = ZipEntry::file("dev", "");
    device.unixMode = 0020644;
    // The names cover parent steps, an absolute path and drive letters, with both separators.
    // "sub/../../z.txt" goes down one level and up two, so it ends one above the destination
    // although it starts with a plain folder name.
    const QList<QByteArray> hostile = {"../up.txt", "/abs.txt",         "C:evil.txt",     "c:\\evil2.txt",
                                       "..\\x.txt", "a\\..\\..\\y.txt", "sub/../../z.txt"};
    QList<ZipEntry> entries = {ZipEntry::file("first.txt", "1")};
    for (const QByteArray &name : hostile)
        entries << ZipEntry::file(name, "bad");
    entries << link << device << ZipEntry::file("sub/last.txt", "2");

    tree.write("game/keep.txt", "outside");
    const QString archive = writeArchive(entries);
    tree.mkdir("game/dest");
    // The snapshot is taken after the archive and the destination exist, so a difference found
    // afterwards can come only from the extraction.
    const QStringList before = allPaths();
    extract(archive);

    const QStringList refused = messageTexts(ZipMsgRefused);
    ASSERT_EQ(refused.size(), hostile.size() + 2) << refused.join('\n').toStdString();
    // Messages show names with forward slashes, so "..\x.txt" is expected as "../x.txt: refused,
    // ". The refusals follow archive order: indexes 0 to 6 are the seven names, 7 is the link and
    // 8 the device.
    for (int i = 0; i < hostile.size(); ++i)
        EXPECT_TRUE(refused[i].startsWith(QString::fromUtf8(hostile[i]).replace('\\', '/') + ": refused, "))
            << refused[i].toStdString();
    EXPECT_TRUE(refused[hostile.size()].startsWith("link: refused, symbolic link"));
    EXPECT_TRUE(refused[hostile.size() + 1].startsWith("dev: refused, "));

    QStringList expected = before;
    expected << "game/dest/first.txt"
             << "game/dest/sub"
             << "game/dest/sub/last.txt";
    expected.sort();
    // Comparing the complete list of paths, not just the destination, also catches a file that
    // landed beside or above it.
    EXPECT_EQ(allPaths(), expected);
    // An absolute name would end up outside the test tree, where the comparison of paths cannot
    // see it, so it is checked separately.
    EXPECT_FALSE(QFileInfo::exists("/abs.txt"));
    EXPECT_EQ(zip.LastSummary().Extracted, 2);
    EXPECT_EQ(zip.LastSummary().Refused, hostile.size() + 2);
    EXPECT_NE(zip.LastResult(), 0);
}

TEST_F(UnzipTest, ALinkPlantedInTheDestinationIsNotFollowed)
{
    const QString outside = tree.mkdir("elsewhere");
    tree.mkdir("game/dest");
    // The entry name maps/x.txt is harmless in itself; it is the link already on disk that would
    // carry the write into "elsewhere".
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(tree.path("game/dest/maps")).constData()),
        0);
    extract(writeArchive({ZipEntry::file("maps/x.txt", "x"), ZipEntry::file("ok.txt", "ok")}));
    EXPECT_TRUE(tree.list("elsewhere").isEmpty());
    EXPECT_TRUE(tree.exists("game/dest/ok.txt"));
    ASSERT_EQ(messageTexts(ZipMsgFailed).size(), 1);
    // This counts as failed, not refused: the entry's name is acceptable and the state of the
    // destination is what stops it. The message names the path component that is the link.
    EXPECT_EQ(messageTexts(ZipMsgFailed).first(), "maps/x.txt: not extracted, maps is a symbolic link");
}

TEST_F(UnzipTest, ExistingFilesAreKeptAndReportedOncePerArchive)
{
    QList<ZipEntry> entries;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "sub/e.txt"}) {
        tree.write(QStringLiteral("game/dest/") + name, "old");
        entries << ZipEntry::file(name, "new");
    }
    entries << ZipEntry::file("fresh.txt", "new");

    // Only fresh.txt is new, so the count is 1; files that were kept do not count as extracted.
    EXPECT_EQ(extract(writeArchive(entries)), 1);
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "sub/e.txt"})
        EXPECT_EQ(tree.read(QStringLiteral("game/dest/") + name), "old") << name;
    EXPECT_EQ(tree.read("game/dest/fresh.txt"), "new");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first, ZipMsgKept);
    // The five kept files share one message that names the first three and sums up the rest, 5 - 3
    // = 2. Keeping files is no error, so LastResult() stays 0.
    EXPECT_EQ(messages.first().second, "5 files already exist and were kept: a.txt, b.txt, c.txt and 2 more");
    EXPECT_EQ(zip.LastSummary().Kept, 5);
    EXPECT_EQ(zip.LastResult(), 0);

    zip.ExtrOptions.ExtrOverWrite = true;
    messages.clear();
    // The archive name is still set from the first run and the changed option takes effect on this
    // call. The count is 6, since fresh.txt now exists too and is overwritten with the other five.
    EXPECT_EQ(zip.Extract(tree.path("game/dest")), 6);
    EXPECT_EQ(tree.read("game/dest/sub/e.txt"), "new");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UnzipTest, ExistingNamesMatchWithoutRegardToCase)
{
    tree.write("game/dest/Maps/Readme.txt", "old");
    tree.write(QString::fromUtf8("game/dest/Über.txt"), "old");
    // Byte 0x81 is a small ü in code page 850 and the file on disk starts with a capital Ü, so the
    // match must ignore case beyond ASCII. The literal is split because "b" and "e" are hex digits
    // and would be read as part of the escape.
    extract(writeArchive({ZipEntry::file("MAPS/README.TXT", "new"), ZipEntry::file("maps/new.txt", "new"),
                          ZipEntry::file("\x81"
                                         "ber.txt",
                                         "new")}));
    // maps/new.txt goes into the existing Maps instead of a second folder. Names on disk keep
    // their spelling, while the message below uses the spelling of the archive.
    EXPECT_EQ(tree.list("game/dest"), (QStringList{"Maps", QString::fromUtf8("Über.txt")}));
    EXPECT_EQ(tree.list("game/dest/Maps"), (QStringList{"Readme.txt", "new.txt"}));
    EXPECT_EQ(tree.read("game/dest/Maps/Readme.txt"), "old");
    EXPECT_EQ(messageTexts(ZipMsgKept),
              QStringList{QString::fromUtf8("2 files already exist and were kept: MAPS/README.TXT, über.txt")});
}

TEST_F(UnzipTest, ADiskThatFillsMeanwhileLeavesNoPartialFile)
{
    const QString dest = tree.mkdir("game/dest");
    const ScopedMount disk(ScopedMount::Tmpfs, dest, "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The archive fits when it starts; another program takes the space while it runs.
    zip.OnProgress = [&](ZipProgressKind kind, const QString &name, qint64) {
        // The filler is written when big.bin is announced and leaves 64 KiB free, far less than
        // the 300000 bytes the entry needs, so its write must fail partway. small.txt comes before
        // it and is not affected.
        if (kind == ZipProgressKind::NewEntry && name == "big.bin")
            tree.write("game/dest/filler", QByteArray(qsizetype(files::freeSpace(dest) - 64 * 1024), 'f'));
    };
    zip.setZipFileName(
        writeArchive({ZipEntry::file("small.txt", "small"), ZipEntry::file("big.bin", noiseBytes(300000)),
                      ZipEntry::file("../up.txt", "x"), ZipEntry::file("after.txt", "after")}));
    zip.Extract(dest);
    // big.bin is missing without a trace, and after.txt still lands, so running out of space ends
    // the one entry and not the run.
    EXPECT_EQ(tree.list("game/dest"), (QStringList{"after.txt", "filler", "small.txt"}));
    // Told in the archive's order, though the refusal is known before the failed write is.
    EXPECT_EQ(messages,
              (QList<QPair<int, QString>>{{ZipMsgFailed, "big.bin: not extracted, No space left on device"},
                                          {ZipMsgRefused, "../up.txt: refused, path leaves the folder (\"..\")"}}));
}

TEST_F(UnzipTest, NamesOfOneArchiveThatDifferInLetterCaseAreOneFile)
{
    const QString archive = writeArchive({ZipEntry::file("Maps/LEVEL.JKL", "first"),
                                          ZipEntry::file("maps/level.jkl", "second"), ZipEntry::file("x.txt", "x")});
    const struct {
        bool overwrite;
        QByteArray content;
        // Without overwriting, the first entry wins and the second is reported as kept, just like
        // a file that was there before the run. With overwriting, the second replaces the content
        // and nothing is reported.
        QStringList kept;
    } cases[] = {
        {false, "first", {"1 file already exists and was kept: maps/level.jkl"}},
        {true, "second", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.overwrite);
        messages.clear();
        // Each case needs an empty start, otherwise the second would meet the files of the first.
        // extract() is relied on to provide the folder again.
        QDir(tree.path("game/dest")).removeRecursively();
        zip.ExtrOptions.ExtrOverWrite = c.overwrite;
        extract(archive);
        // The file keeps the spelling it was created with, even when the content comes from the
        // entry spelled in small letters.
        EXPECT_EQ(tree.list("game/dest/Maps"), QStringList{"LEVEL.JKL"});
        EXPECT_EQ(tree.read("game/dest/Maps/LEVEL.JKL"), c.content);
        EXPECT_EQ(messageTexts(ZipMsgKept), c.kept);
        // Extracted counts entries written, not files on disk: with overwriting, both spellings
        // and x.txt make 3, though only two files exist.
        EXPECT_EQ(zip.LastSummary().Extracted, c.overwrite ? 3 : 2);
    }
}

// More files, folders and data than the engine keeps open or in memory at once.
TEST_F(UnzipTest, ManyFilesTakingTurnsBetweenManyFoldersAllLandWhole)
{
    QList<ZipEntry> entries;
    QList<QPair<QString, QByteArray>> expected;
    for (int i = 0; i < 700; ++i) {
        // Neighbouring entries never share a folder, and a folder comes up again only 300 entries
        // later: folder299 gets file299 and then file599.
        const QByteArray name = "folder" + QByteArray::number(i % 300) + "/file" + QByteArray::number(i) + ".txt";
        // Sizes and fill letters vary with the index, so swapped or mixed content shows. Entry
        // 299, for example, has 299 % 7 = 5, so 5000 filler bytes, and 299 % 26 = 13, the letter
        // n.
        const QByteArray data = "entry " + QByteArray::number(i) + QByteArray(i % 7 * 1000, char('a' + i % 26));
        entries << ZipEntry::file(name, data);
        expected.append({QString::fromLatin1(name), data});
    }
    ZipEntry big = ZipEntry::file("big/level.bin", noiseBytes(9 << 20));
    big.deflate = true;
    // The 9 MiB entry sits in the middle, with small files before and after it. Its place in the
    // expected list does not matter, since files are looked up by name.
    entries.insert(350, big);
    expected.append({"big/level.bin", big.data});

    EXPECT_EQ(extract(writeArchive(entries)), 701);
    // The text after << is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(messages.isEmpty()) << messages.first().second.toStdString();
    for (const auto &[name, data] : expected)
        ASSERT_EQ(tree.read("game/dest/" + name), data) << name.toStdString();
    const QStringList paths = allPaths();
    EXPECT_EQ(paths.filter(".part").size(), 0);
    EXPECT_EQ(QFileInfo(tree.path("game/dest/folder299/file299.txt")).lastModified(),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

// libarchive hands DOS names over with their backslashes turned into slashes.
TEST_F(UnzipTest, DosNamesAreCodePage850AndFlaggedNamesUtf8)
{
    // In code page 850, 0x84 is ä, 0x9A is Ü and 0xE1 is ß. The literal breaks before "ber"
    // because a hex escape would otherwise swallow the letters b and e.
    ZipEntry dos = ZipEntry::file(
        "\x84rger \x9a"
        "ber \xe1.txt",
        "dos");
    ZipEntry flagged = ZipEntry::file(
        "Gr\xc3\xbc\xc3\x9f"
        "e/\xe2\x82\xac.txt",
        "utf8");
    // The flag alone decides how the name's bytes are read: here C3 BC is one ü, where code page
    // 850 would make two characters of it.
    flagged.utf8 = true;
    ZipEntry dosFolder = ZipEntry::file(
        "\x8e"
        "RA\\\x94L.TXT",
        "folder");
    const QString archive = writeArchive({dos, flagged, dosFolder});
    zip.setZipFileName(archive);
    EXPECT_EQ(zip.EntryNames(), (QStringList{QString::fromUtf8("ärger Über ß.txt"), QString::fromUtf8("Grüße/€.txt"),
                                             QString::fromUtf8("ÄRA/öL.TXT")}));
    extract(archive);
    EXPECT_EQ(tree.read(QString::fromUtf8("game/dest/ärger Über ß.txt")), "dos");
    EXPECT_EQ(tree.read(QString::fromUtf8("game/dest/Grüße/€.txt")), "utf8");
    EXPECT_EQ(tree.read(QString::fromUtf8("game/dest/ÄRA/öL.TXT")), "folder");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UnzipTest, ProgressEventsComeInOrderWithAStepPer32768Bytes)
{
    ZipEntry big = ZipEntry::file("big.bin", noiseBytes(100000));
    big.deflate = true;
    extract(writeArchive({ZipEntry::folder("docs"), big, ZipEntry::file("docs/small.txt", QByteArray(20000, 's')),
                          ZipEntry::file("exact.bin", QByteArray(65536, 'e'))}));
    using K = ZipProgressKind;
    // Only full steps are reported: 100000 bytes hold three, 20000 hold none and 65536 exactly
    // two, with no extra one at the end. The number in each event is the entry's full size, not
    // the bytes done so far. The folder entry raises no event.
    const QList<ProgressEvent> expected = {
        {K::NewEntry, "big.bin", 100000},
        {K::ProgressStep, "big.bin", 100000},
        {K::ProgressStep, "big.bin", 100000},
        {K::ProgressStep, "big.bin", 100000},
        {K::NewEntry, "docs/small.txt", 20000},
        {K::NewEntry, "exact.bin", 65536},
        {K::ProgressStep, "exact.bin", 65536},
        {K::ProgressStep, "exact.bin", 65536},
        {K::EndOfBatch, "", 0},
    };
    EXPECT_EQ(progress, expected);
}

TEST_F(UnzipTest, TheCurrentFolderStaysAndAMissingDestinationIsSaid)
{
    const QString before = QDir::currentPath();
    const QString archive = writeArchive({ZipEntry::file("a.txt", "a")});
    extract(archive);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_TRUE(tree.exists("game/dest/a.txt"));

    // A destination that does not exist, or none at all, extracts nothing and says so.
    const struct {
        QString destination, start;
    } cases[] = {
        {tree.path("game/none"), tree.path("game/none") + ": "},
        {QString(), archive + ": no folder to extract into was given"},
    };
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_EQ(zip.Extract(c.destination), 0);
        ASSERT_EQ(messageTexts(ZipMsgArchive).size(), 1);
        EXPECT_TRUE(messageTexts(ZipMsgArchive).first().startsWith(c.start))
            << messageTexts(ZipMsgArchive).first().toStdString();
        EXPECT_NE(zip.LastResult(), 0);
    }
    EXPECT_EQ(QDir::currentPath(), before);
    // Extract() does not create a missing destination itself.
    EXPECT_FALSE(tree.exists("game/none"));
}

TEST_F(UnzipTest, AHandlerExceptionLeavesExtractOnceTheEngineIsDone)
{
    zip.OnProgress = [](ZipProgressKind kind, const QString &, qint64) {
        if (kind == ZipProgressKind::NewEntry)
            throw std::runtime_error("window gone");
    };
    const QString archive = writeArchive({ZipEntry::file("a.txt", "a"), ZipEntry::file("b.txt", "b")});
    try {
        extract(archive);
        // This line is reached only if extract() returns normally, which would mean the exception
        // was swallowed on its way out.
        ADD_FAILURE() << "the handler's exception was lost";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "window gone");
    }
    // The engine must be released on the way out through an exception as well, not only after a
    // normal return.
    EXPECT_FALSE(zip.UnzDllLoaded());
    // Which files were finished before the exception came out is left open; the test insists only
    // that no temporary .part file remains.
    const QStringList left = tree.list("game/dest");
    for (const QString &name : left)
        EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
}

} // namespace
} // namespace jk::test

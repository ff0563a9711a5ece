/*
 * Pins down the texts a CD folder browser shows: the file mask picked from a path, folder and
 * description names, and sizes and dates in German form. The first tests feed strings and numbers
 * to free functions and compare the results. The later ones build a temporary tree, let
 * findDescriptionFile turn a wanted name into the spelling on disk, and pass a path to
 * readDescription, which decodes a bounded head of the file or throws jk::Error.
 */
#include "menu/core/browser_text.h"
#include "platform/errors.h"
#include "support/temp_tree.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace jk::menu;

const jk::cd::CdTree &disk()
{
    return *jk::cd::diskTree();
}

TEST(BrowserText, MaskFollowsTheWholePath)
{
    // LEVEL anywhere in the path, in either case, selects *.GOB, but SINGLE overrides it.
    // /cd/LEVELS/SINGLE holds both words and gets *.ZIP, and so does /cd/SINGLE/LEVEL, so the
    // order of the words does not matter.
    const struct {
        const char *folder;
        const char *mask;
    } cases[] = {
        {"/cd/LEVELS/MULTI", "*.GOB"},     {"/cd/LEVELS/SINGLE", "*.ZIP"},
        {"/cd/level/x", "*.GOB"},          {"/cd/ICONS", "*.ZIP"},
        {"/cd/SINGLE/LEVEL", "*.ZIP"},     {"/", "*.ZIP"},
        {"/mnt/Leveldisk/SKINS", "*.GOB"}, // a parent folder's word counts too
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseFileMask(QString::fromUtf8(c.folder)), QLatin1String(c.mask)) << c.folder;
}

TEST(BrowserText, PathContainsFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(PathContains(QStringLiteral("/cd/Levels"), QStringLiteral("LEVEL")));
    // RGER and rger match after folding, but Ä and ä lie outside ASCII and stay different. In the
    // next check the Ä is the same on both sides and just the rest has to fold.
    EXPECT_FALSE(PathContains(QStringLiteral("/cd/ÄRGER"), QStringLiteral("ärger")));
    EXPECT_TRUE(PathContains(QStringLiteral("/cd/ÄRGER"), QStringLiteral("Ärger")));
    EXPECT_FALSE(PathContains(QStringLiteral("/cd/LEVE"), QStringLiteral("LEVEL")));
}

TEST(BrowserText, NamesOfFoldersAndDescriptions)
{
    // Positions count from 1, which leaves 0 free to mean that the character is absent. In
    // /cd/SKINS the last slash has index 3 and so position 4.
    EXPECT_EQ(LastCharPos(u'/', QStringLiteral("/cd/SKINS")), 4);
    EXPECT_EQ(LastCharPos(u'.', QStringLiteral("README")), 0);
    EXPECT_EQ(folderName(QStringLiteral("/cd/SKINS")), QStringLiteral("SKINS"));
    EXPECT_EQ(folderName(QStringLiteral("/")), QString());
    EXPECT_EQ(fileDescriptionName(QStringLiteral("/cd/SKINS/ROBE.ZIP")), QStringLiteral("/cd/SKINS/ROBE.txt"));
    EXPECT_EQ(fileDescriptionName(QStringLiteral("/cd/v1.0/A.B.ZIP")), QStringLiteral("/cd/v1.0/A.B.txt"));
}

TEST(BrowserText, CapitalizeNameChangesAsciiLettersOnly)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"PACK.ZIP", "Pack.zip"},
        {"mY sKIN.zip", "My skin.zip"},
        {"äBC.ZIP", "äbc.zip"},
        {"1UP.GOB", "1up.gob"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CapitalizeName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(BrowserText, GermanSizesAndDates)
{
    EXPECT_EQ(germanFileSize(1234567), QStringLiteral("1.234.567"));
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so the expected
    // text is that of its neighbour 16777216.
    EXPECT_EQ(germanFileSize(16777217), QStringLiteral("16.777.216"));
    EXPECT_EQ(germanFileSize(999), QStringLiteral("999"));
    EXPECT_EQ(germanFileSize(0), QStringLiteral("0"));

    // Dates are days since 30 December 1899 with the time as a fraction of a day: 14:03:07 is
    // 50587 seconds, or about 0.5855. A fraction of zero drops the time from the German text,
    // while the ISO form still writes 00:00:00.
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 15)));
    const double time = (14 * 3600 + 3 * 60 + 7) / 86400.0;
    EXPECT_EQ(fileDateText(day + time), QStringLiteral("15.12.2026 14:03:07"));
    EXPECT_EQ(fileDateText(day), QStringLiteral("15.12.2026"));
    EXPECT_EQ(fileDateText(day + 1.0 / 86400), QStringLiteral("15.12.2026 00:00:01"));
    EXPECT_EQ(fileDateIso(day + time), QStringLiteral("2026-12-15 14:03:07"));
    EXPECT_EQ(fileDateIso(day), QStringLiteral("2026-12-15 00:00:00"));
}

TEST(BrowserText, DescriptionsAreCp850AndFoundWithoutRegardToCase)
{
    jk::test::TempTree tree;
    // "Über Skins" with CRLF and the DOS end-of-file mark.
    tree.write(QStringLiteral("cd/Skins.ger"), QByteArray("\x9a"
                                                          "ber Skins\r\nf\x81r Gr\x94\xe1"
                                                          "e\r\n\x1a junk"));
    const QString folder = tree.path(QStringLiteral("cd"));
    const QString found = findDescriptionFile(disk(), folder, QStringLiteral("SKINS.GER"));
    EXPECT_EQ(found, folder + QStringLiteral("/Skins.ger"));
    // In code page 850 the bytes 9a, 81, 94 and e1 are Ü, ü, ö and ß. CR LF turns into a single
    // line feed, and 1a ends the text, so the junk is dropped.
    EXPECT_EQ(readDescription(disk(), found), QStringLiteral("Über Skins\nfür Größe\n"));
    EXPECT_EQ(findDescriptionFile(disk(), folder, QStringLiteral("ICONS.GER")), QString());
    EXPECT_EQ(findDescriptionFile(disk(), folder, QStringLiteral(".GER")), QString());

    // A folder under the name is no description.
    tree.mkdir(QStringLiteral("cd/JEDI.GER"));
    EXPECT_EQ(findDescriptionFile(disk(), folder, QStringLiteral("JEDI.GER")), QString());
}

TEST(BrowserText, ALongDescriptionShowsItsHeadAndHowMuchWasLeftOut)
{
    jk::test::TempTree tree;
    const QByteArray line = "Eine Zeile der Beschreibung\r\n"; // 29 bytes
    QByteArray full;
    while (full.size() < DescriptionLimit)
        full += line;
    // The limit is 1048576 bytes, which is 36157 whole lines and 23 bytes, so the cut falls inside
    // a line and splits no CR LF pair. A split pair would leave a lone CR in the expected head.
    full.truncate(DescriptionLimit);
    const QString head = QString::fromLatin1(full).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QByteArray stopped = full;
    // The mark falls 14 bytes into a line. The text ends there with no note about a rest, although
    // the file is twice the limit.
    stopped[1000] = '\x1a';
    const struct {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"exactly the limit", full, head},
        {"ten bytes more", full + "0123456789", head + "\n... (Rest der Datei ausgelassen: 10 Bytes)"},
        {"ended by Ctrl+Z before the limit", stopped + full,
         QString::fromLatin1(full.left(1000)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readDescription(disk(), tree.write(QStringLiteral("cd/LONG.GER"), c.bytes)), c.text);
    }

    // 8 GB that take no disk: the file as it came from a hostile CD image.
    const QString giant = tree.write(QStringLiteral("cd/MULTI.GER"));
    ASSERT_TRUE(QFile::resize(giant, qint64(8) << 30));
    // 2^33 bytes minus the 2^20 shown gives the 8588886016 left out. The NUL bytes of the hole are
    // kept as characters.
    EXPECT_EQ(readDescription(disk(), giant),
              QString(DescriptionLimit, QChar(0))
                  + QStringLiteral("\n... (Rest der Datei ausgelassen: 8.588.886.016 Bytes)"));
}

TEST(BrowserText, UnreadableDescriptionsNameThePathAndReason)
{
    jk::test::TempTree tree;
    const QString fifo = tree.path(QStringLiteral("SKINS.GER"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Opening a FIFO for reading normally waits for a writer, so the file type has to be checked
    // before a blocking open, or this test would hang instead of failing.
    try {
        readDescription(disk(), fifo);
        FAIL() << "a FIFO was read";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read file %1: not a regular file").arg(fifo));
    }
    const QString missing = tree.path(QStringLiteral("gone.GER"));
    try {
        readDescription(disk(), missing);
        FAIL() << "a missing file was read";
    } catch (const jk::Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read file %1: ").arg(missing)));
    }
}

} // namespace

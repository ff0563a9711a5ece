/*
 * Builds small CDs twice, as a folder on the disk and as an ISO image, and checks that IsoImage
 * shows the same entries, times, bytes and refusals as the disk tree does. The tests go through
 * the shared CdTree calls: entries and entry for names, reachCode and resolveFolder for paths,
 * readHead, openFile and openRandom for bytes. Where a comparison with the disk is not enough,
 * fixed texts and sizes state the result. Other cases patch bytes of a finished image, count the
 * bytes read from it, or change it after it was opened. The last test takes whole paths to a place
 * on the disk or inside an image.
 */
#include "menu/cd/cd_tree.h"
#include "menu/cd/iso_image.h"
#include "platform/errors.h"
#include "support/cd_fixture.h"
#include "support/current_folder.h"
#include "support/errors.h"
#include "support/zip_builder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using jk::cd::IsoImage;
using jk::test::CdPair;
using jk::test::IsoNames;

// A folder's entries as one line each, in name order.
QStringList describe(const jk::cd::CdTree &tree, const QString &folder)
{
    // Two trees are compared through these lines, so a mismatch prints as readable text. Times are
    // cut to whole seconds, and of the attributes just the folder and hidden bits count; a
    // difference in other bits goes unnoticed here.
    QStringList lines;
    for (const jk::files::SearchRec &e : tree.entries(folder, [](const QString &) { return true; }))
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(e.name)
                     .arg(e.size)
                     .arg(e.lastWrite.toSecsSinceEpoch())
                     .arg(e.attributes & (jk::files::Directory | jk::files::Hidden));
    // The order in which a tree lists its entries is not part of the comparison, so both sides are
    // put in one order first.
    lines.sort();
    return lines;
}

// The parameter is the kind of names written into the image, so one test body runs once for each
// kind listed in the suite below.
class ImageNames : public ::testing::TestWithParam<IsoNames> {};

// Walks the folders of the pair and takes the disk as the reference: first the listing of a
// folder, then the content, size and reachability of each file in it. The files are enumerated
// from the disk, so one missing from the image fails rather than being passed over.
TEST_P(ImageNames, AnImageHoldsWhatItsFolderHolds)
{
    const CdPair cd(GetParam());
    const auto image = IsoImage::open(cd.image);
    const jk::cd::CdTree &disk = *jk::cd::diskTree();
    for (const QString &folder : CdPair::folders()) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList expected = describe(disk, cd.onDisk(folder));
        // Two empty lists would be equal and prove nothing. ICONS alone may be empty; for another
        // folder an empty listing means the CD was not built as intended.
        ASSERT_FALSE(expected.isEmpty() && folder != u"ICONS");
        EXPECT_EQ(describe(*image, cd.inImage(folder)), expected);
        for (const jk::files::SearchRec &e : disk.entries(cd.onDisk(folder), [](const QString &) { return true; })) {
            // Folders have no bytes to compare; their name, time and attributes were checked in
            // the listing above.
            if (e.attributes & jk::files::Directory)
                continue;
            const QString inImage = jk::cd::joinPath(cd.inImage(folder), e.name);
            // The limit is 2^40 bytes, 1 TiB, far beyond the test files, so this head is the whole
            // file and its bytes can be compared in full.
            const jk::files::FileHead whole = image->readHead(inImage, qint64(1) << 40);
            EXPECT_EQ(whole.bytes, disk.readHead(jk::cd::joinPath(cd.onDisk(folder), e.name), qint64(1) << 40).bytes)
                << e.name.toStdString();
            EXPECT_EQ(whole.size, e.size);
            EXPECT_EQ(image->reachCode(inImage), 0);
            EXPECT_TRUE(jk::cd::isFile(*image, inImage));
            EXPECT_FALSE(jk::cd::isFolder(*image, inImage));
        }
    }
    // The image's top is named by its file, as a drive by its letter.
    const std::optional<jk::files::SearchRec> top = image->entry(cd.image + u'/');
    // Stops the test before the optional is dereferenced in the next lines.
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, QStringLiteral("ADDONS.iso"));
    EXPECT_TRUE(top->attributes & jk::files::Directory);
    EXPECT_EQ(image->rootName(), QStringLiteral("ADDONS.iso"));
    EXPECT_FALSE(image->onDisk());
}

INSTANTIATE_TEST_SUITE_P(Names, ImageNames,
                         ::testing::Values(IsoNames::JolietAndRockRidge, IsoNames::Joliet, IsoNames::RockRidge));

TEST(IsoImage, NamesThatAreNotUtf8ComeBackAsTheDiskHasThem)
{
    // Rock Ridge keeps a name's bytes; Joliet cannot hold such a name at all.
    jk::test::TempTree tree;
    // The folder's own name is plain; just the file in it gets the odd byte, so the lookup of
    // SKINS plays no part in the result.
    const QString folder = tree.mkdir(QStringLiteral("cd/SKINS"));
    const QByteArray raw = QFile::encodeName(folder) + "/bad\xffname.zip";
    {
        // The path goes to the system as raw bytes. The escape \xff ends before the "n", which is
        // no hexadecimal digit, so the name holds the single byte FF, which never occurs in UTF-8.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "odd", 3), 3);
        ::close(fd);
    }
    const QString path = tree.path(QStringLiteral("odd.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), path, IsoNames::RockRidge);
    const auto image = IsoImage::open(path);
    const QStringList onDisk = describe(*jk::cd::diskTree(), folder);
    // Makes sure the disk tree lists the odd name at all; otherwise the comparison with the image
    // could pass on two empty lists.
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(describe(*image, path + QStringLiteral("/SKINS")), onDisk);
    const QString name =
        image->entries(path + QStringLiteral("/SKINS"), [](const QString &) { return true; }).at(0).name;
    // The listed name must turn back into the bytes written above, and the same QString, put into
    // a path, must find the file again in the next check.
    EXPECT_EQ(jk::files::nativePath(name), QByteArray("bad\xffname.zip"));
    EXPECT_EQ(image->readHead(path + QStringLiteral("/SKINS/") + name, 10).bytes, QByteArray("odd"));
}

TEST(IsoImage, HeadsStopAtTheirLimitAndMissingEntriesAreSaid)
{
    const CdPair cd;
    const auto image = IsoImage::open(cd.image);
    // The limit of 10 falls just after "Eine Zeile", which is ten characters long. The size
    // reported is still that of the whole file, so leftOut is the size less those 10 bytes.
    const jk::files::FileHead head = image->readHead(cd.inImage(QStringLiteral("LEVELS/MULTI/MULTI.GER")), 10);
    EXPECT_EQ(head.bytes, QByteArray("Eine Zeile"));
    EXPECT_EQ(head.size, QFileInfo(cd.onDisk(QStringLiteral("LEVELS/MULTI/MULTI.GER"))).size());
    EXPECT_EQ(head.leftOut(), head.size - 10);

    const QString missing = cd.inImage(QStringLiteral("SKINS/GONE.ZIP"));
    // One missing path, asked four ways: reachCode gives 2, entry gives nothing, readHead throws
    // with the path in its message, and openFile returns null without throwing.
    EXPECT_EQ(image->reachCode(missing), 2);
    EXPECT_FALSE(image->entry(missing));
    EXPECT_EQ(jk::test::errorOf([&] { image->readHead(missing, 10); }),
              QStringLiteral("Cannot read file %1: No such file or directory").arg(missing));
    const QString folder = cd.inImage(QStringLiteral("SKINS"));
    EXPECT_EQ(jk::test::errorOf([&] { image->readHead(folder, 10); }),
              QStringLiteral("Cannot read file %1: not a regular file").arg(folder));
    EXPECT_EQ(image->openFile(missing), nullptr);
    // Paths of other trees are not the image's.
    EXPECT_TRUE(image->entries(cd.folder, [](const QString &) { return true; }).isEmpty());
    // The name comes back as it is stored, not as it was asked for: "robe.TXT" finds "ROBE.txt",
    // not its neighbour "ROBE.ZIP". A name found nowhere gives an empty string.
    EXPECT_EQ(jk::cd::findNameNoCase(*image, folder, QStringLiteral("robe.TXT")), QStringLiteral("ROBE.txt"));
    EXPECT_EQ(jk::cd::findNameNoCase(*image, folder, QStringLiteral("ROBE.ZIP")), QStringLiteral("ROBE.ZIP"));
    EXPECT_EQ(jk::cd::findNameNoCase(*image, folder, QStringLiteral("nothing.zip")), QString());
}

TEST(IsoImage, FifosAndLinksAreWhatTheyAreOnTheDisk)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/SKINS/ROBE.ZIP"), "zip");
    tree.mkdir(QStringLiteral("cd/LEVELS"));
    const QByteArray skins = QFile::encodeName(tree.path(QStringLiteral("cd/SKINS/")));
    // A FIFO without a writer would block a plain open for reading, so a tree that did not look at
    // the file type first could hang here instead of failing.
    ASSERT_EQ(::mkfifo(skins + "PIPE.ZIP", 0644), 0);
    // Devices a CD made on another system may hold: nothing to read either.
    ASSERT_EQ(::mknod(skins + "CHAR.ZIP", S_IFCHR | 0644, makedev(1, 3)), 0);
    // Making device nodes takes the CAP_MKNOD capability on Linux; without it these asserts end
    // the test before an image is built.
    ASSERT_EQ(::mknod(skins + "BLOCK.ZIP", S_IFBLK | 0644, makedev(7, 0)), 0);
    // Targets count from SKINS, where the links lie. ABOVE.ZIP climbs from SKINS to cd and on to
    // the folder around it, where no ROBE.ZIP exists, so the disk leaves it out as well and the
    // two listings can still be equal.
    const struct {
        const char *name, *target;
    } links[] = {
        {"LINK.ZIP", "ROBE.ZIP"},        // read as the file
        {"UP.ZIP", "../SKINS/LINK.ZIP"}, // through a link and a step up
        {"TOPIPE.ZIP", "PIPE.ZIP"},      // refused as the FIFO is
        {"LOST.ZIP", "GONE.ZIP"},        // nowhere: left out
        {"LOOP.ZIP", "LOOP.ZIP"},        // round: left out
        {"ABOVE.ZIP", "../../ROBE.ZIP"}, // above the CD's top: left out
    };
    // symlink does not look at its target, so links to nothing and to themselves can be made like
    // the others, in whatever order the table has them.
    for (const auto &link : links)
        ASSERT_EQ(::symlink(link.target, skins + link.name), 0) << link.name;
    const QString image = tree.path(QStringLiteral("ADDONS.iso"));
    // Rock Ridge is what can record links, FIFOs and devices in an ISO image; with Joliet names
    // alone there would be nothing to compare.
    jk::test::buildIso(tree.path(QStringLiteral("cd")), image, IsoNames::RockRidge);
    const auto iso = IsoImage::open(image);
    const jk::cd::CdTree &disk = *jk::cd::diskTree();
    const QString onDisk = tree.path(QStringLiteral("cd/SKINS/")), inImage = image + QStringLiteral("/SKINS/");

    EXPECT_EQ(describe(*iso, inImage), describe(disk, onDisk));
    // What reading a file gives, its path left out of a refusal.
    const auto outcome = [](const jk::cd::CdTree &cd, const QString &path) {
        // Turns success and refusal alike into one text: the content, or the error message with
        // the path replaced by FILE. The two trees name a file by different paths, and without the
        // replacement their messages could not be equal.
        try {
            return QString::fromUtf8(cd.readHead(path, 100).bytes);
        } catch (const jk::Error &error) {
            return QString(error.message()).replace(path, QStringLiteral("FILE"));
        }
    };
    for (const char *name : {"ROBE.ZIP", "PIPE.ZIP", "CHAR.ZIP", "BLOCK.ZIP", "LINK.ZIP", "UP.ZIP", "TOPIPE.ZIP",
                             "LOST.ZIP", "LOOP.ZIP"}) {
        SCOPED_TRACE(name);
        const QString there = onDisk + QLatin1String(name), here = inImage + QLatin1String(name);
        const std::optional<jk::files::SearchRec> shown = iso->entry(here);
        // Both trees must agree on whether the entry exists before it is used. LOST.ZIP and
        // LOOP.ZIP exist in neither and end here; for the rest, the disk's entry can then be
        // dereferenced below.
        ASSERT_EQ(bool(shown), bool(disk.entry(there)));
        if (!shown)
            continue;
        EXPECT_EQ(shown->regular, disk.entry(there)->regular);
        EXPECT_EQ(outcome(*iso, here), outcome(disk, there));
        // openFile signals a refusal by null, so the comparison is of null against null for the
        // FIFO and the devices, and of two sources for a regular file.
        EXPECT_EQ(iso->openFile(here) != nullptr, disk.openFile(there) != nullptr);
    }
    // The loop above shows only that the two trees agree. The message itself is fixed here, so
    // that the same wrong answer from both would not pass.
    for (const char *name : {"PIPE.ZIP", "CHAR.ZIP", "BLOCK.ZIP"})
        EXPECT_EQ(outcome(*iso, inImage + QLatin1String(name)),
                  QStringLiteral("Cannot read file FILE: not a regular file"))
            << name;
    // Follows UP.ZIP to ../SKINS/LINK.ZIP, from there to ROBE.ZIP, and so to the three bytes "zip"
    // written at the start.
    EXPECT_EQ(outcome(*iso, inImage + QStringLiteral("UP.ZIP")), QStringLiteral("zip"));
}

TEST(IsoImage, LinksToFoldersAreEnteredAsOnTheDisk)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/SKINS/ROBE.ZIP"), "zip");
    tree.write(QStringLiteral("cd/LEVELS/MULTI/ARENA.GOB"), "gob");
    const QByteArray cdTop = QFile::encodeName(tree.path(QStringLiteral("cd/")));
    // Names count from the top of the CD, targets from the folder that holds the link: LEVELS/UP
    // steps from LEVELS to the top and into SKINS, and LEVELS/VIA reaches LEVELS/MULTI by way of
    // TOMULTI.
    const struct {
        const char *name, *target;
    } links[] = {
        {"ALIAS", "SKINS"},                        // a folder under another name
        {"LEVELS/UP", "../SKINS"},                 // a step up
        {"LEVELS/TOMULTI", "MULTI"},               // the end of a chain
        {"LEVELS/VIA", "TOMULTI"},                 // through a link to a link
        {"LEVELS/BACK", ".."},                     // the CD's top, its own ancestor
        {"LEVELS/HERE", "."},                      // the folder itself
        {"LEVELS/DEEP.ZIP", "../ALIAS/ROBE.ZIP"},  // a file through a folder link
        {"LEVELS/LOOPA", "LOOPB"},                 // round: left out
        {"LEVELS/LOOPB", "LOOPA"},                 //
        {"LEVELS/FILEDIR", "../SKINS/ROBE.ZIP/X"}, // through a file: left out
        {"LEVELS/OUT", "/"},                       // the disk's: left out of the image
    };
    for (const auto &link : links)
        ASSERT_EQ(::symlink(link.target, cdTop + link.name), 0) << link.name;
    const QString image = tree.path(QStringLiteral("ADDONS.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), image, IsoNames::RockRidge);
    const auto iso = IsoImage::open(image);
    const jk::cd::CdTree &disk = *jk::cd::diskTree();
    // Both serve as prefixes that are cut off before resolved folders are compared. For the disk
    // the canonical form of this path is cut instead, since resolving a folder also follows links
    // that lie above the test's own tree.
    const QString onDisk = tree.path(QStringLiteral("cd")), inImage = image;

    // Longer paths go through several links. /LEVELS/BACK/LEVELS/VIA climbs to the top, enters
    // LEVELS again and ends in /LEVELS/MULTI; /LEVELS/HERE/HERE stays in /LEVELS. BACK and HERE
    // make the tree endless, so a reader that expanded links in advance would not finish.
    for (const char *folder : {"", "/LEVELS", "/ALIAS", "/LEVELS/UP", "/LEVELS/VIA", "/LEVELS/BACK/ALIAS",
                               "/LEVELS/BACK/LEVELS/VIA", "/LEVELS/HERE/HERE"}) {
        SCOPED_TRACE(folder);
        const QString there = onDisk + QLatin1String(folder), here = inImage + QLatin1String(folder);
        QStringList expected = describe(disk, there);
        // On the disk OUT leads to the root folder, which exists, so the disk lists it while the
        // image cannot. The space in the prefix ends the name, so that a longer name starting with
        // OUT would stay.
        expected.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("OUT ")); });
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(describe(*iso, here), expected);
        EXPECT_TRUE(jk::cd::isFolder(*iso, here));
        // Entered, a link is where its files are, as the disk resolves it.
        EXPECT_EQ(iso->resolveFolder(here).mid(inImage.size()),
                  disk.resolveFolder(there).mid(QFileInfo(onDisk).canonicalFilePath().size()));
    }
    // A link that leads nowhere within the image is treated as if it were not there: it has no
    // entry, a path through it gives 2, and entering it fails as for a missing folder, even for
    // FILEDIR, whose target runs through a file.
    const QString levels = inImage + QStringLiteral("/LEVELS/");
    for (const char *name : {"LOOPA", "FILEDIR", "OUT"}) {
        EXPECT_FALSE(iso->entry(levels + QLatin1String(name))) << name;
        EXPECT_EQ(iso->reachCode(levels + QLatin1String(name) + QStringLiteral("/ROBE.ZIP")), 2) << name;
        EXPECT_EQ(jk::test::errorOf([&] { iso->resolveFolder(levels + QLatin1String(name)); }),
                  QStringLiteral("Cannot change to folder %1: No such file or directory").arg(levels + name));
    }
    // Here the links stand in the middle of a file's path. BACK/ALIAS/ROBE.ZIP goes to the top,
    // through ALIAS to SKINS and then to the file; DEEP.ZIP is a link whose target itself passes
    // through a folder link.
    for (const char *file : {"UP/ROBE.ZIP", "DEEP.ZIP", "BACK/ALIAS/ROBE.ZIP", "VIA/ARENA.GOB"}) {
        SCOPED_TRACE(file);
        const QString here = levels + QLatin1String(file);
        EXPECT_EQ(iso->readHead(here, 100).bytes,
                  disk.readHead(onDisk + QStringLiteral("/LEVELS/") + QLatin1String(file), 100).bytes);
        EXPECT_NE(iso->openFile(here), nullptr);
    }
}

TEST(IsoImage, EntriesNamedAsTheFolderItselfOrItsParentAreLeftOutAsOnTheDisk)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/LEVELS/ARENA.GOB"), "gob");
    const QByteArray levels = QFile::encodeName(tree.path(QStringLiteral("cd/LEVELS/")));
    // Rock Ridge names an entry "." or ".." by a flag of its name record:
    // these entries get it once they are in the image. A link, a file, a
    // folder with a file in it; each was taken for an entry of LEVELS, or for
    // LEVELS itself.
    const struct {
        const char *name;
        char flag; // 2 ".", 4 ".."
    } renamed[] = {{"RENAMED1", 2}, {"RENAMED2", 4}, {"RENAMED3", 2}, {"RENAMED4", 4}, {"RENAMED5", 4}};
    ASSERT_EQ(::symlink(".", levels + "RENAMED1"), 0);
    ASSERT_EQ(::symlink("..", levels + "RENAMED2"), 0);
    tree.write(QStringLiteral("cd/LEVELS/RENAMED3"), "");
    tree.write(QStringLiteral("cd/LEVELS/RENAMED4"), "");
    tree.write(QStringLiteral("cd/LEVELS/RENAMED5/INSIDE.GOB"), "in");
    const QString image = tree.path(QStringLiteral("ADDONS.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), image, IsoNames::RockRidge);
    const QByteArray bytes = tree.read(QStringLiteral("ADDONS.iso"));
    // The pattern's length byte 0x0d is 13: five bytes of header and the eight letters of a name
    // such as RENAMED1, so a name of another length would not be found. The explicit 5 keeps the
    // final zero byte, at which the literal would otherwise end.
    for (const auto &entry : renamed) {
        // "NM", its length, version 1, the flags, the name.
        const qsizetype at = bytes.indexOf(QByteArray("NM\x0d\x01\x00", 5) + entry.name);
        ASSERT_GE(at, 0) << entry.name;
        // The flags are the fifth byte of the record, at offset 4. One byte is replaced in place,
        // so no other position in the image shifts.
        jk::test::overwrite(image, at + 4, QByteArray(1, entry.flag));
    }
    // On the disk those names are the folder's own "." and "..": the renamed
    // entries go, the folder keeping its time.
    struct stat before {};
    // Removing entries sets a new modification time on LEVELS, while the image holds the earlier
    // one. The times are kept here and put back after the removal, because describe compares them.
    ASSERT_EQ(::stat(levels.constData(), &before), 0);
    // remove_all deletes a link itself and not what it points to, so the links to "." and ".." do
    // not take the folder with them. A count of zero would mean that nothing was there to remove.
    for (const auto &entry : renamed)
        ASSERT_GT(std::filesystem::remove_all((levels + entry.name).toStdString()), 0u) << entry.name;
    // utimensat expects the access time first and the modification time second.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, levels.constData(), times, 0), 0);

    const auto iso = IsoImage::open(image);
    const jk::cd::CdTree &disk = *jk::cd::diskTree();
    // The paths ending in ".." and "." must lead to the real parent and to LEVELS itself, not to
    // the entries that now carry those names.
    for (const char *folder : {"", "/LEVELS", "/LEVELS/..", "/LEVELS/."}) {
        SCOPED_TRACE(folder);
        const QString here = image + QLatin1String(folder);
        EXPECT_EQ(describe(*iso, here), describe(disk, tree.path(QStringLiteral("cd")) + QLatin1String(folder)));
        EXPECT_TRUE(jk::cd::isFolder(*iso, here));
    }
    EXPECT_EQ(iso->readHead(image + QStringLiteral("/LEVELS/./ARENA.GOB"), 10).bytes, QByteArray("gob"));
    // INSIDE.GOB lies in RENAMED5, which is now flagged "..". Were that entry taken for the parent
    // of LEVELS, the file would be found here; the real parent has none of that name.
    EXPECT_EQ(iso->reachCode(image + QStringLiteral("/LEVELS/../INSIDE.GOB")), 2);
}

TEST(IsoImage, OpeningReadsTheFolderRecordsOnlyAndAFileOnlyWhenAsked)
{
    jk::test::TempTree tree;
    // 48 MiB, so large that reading it by mistake shows at once against limits of 256 KiB, 512 KiB
    // and 1 MiB.
    const QByteArray big(48 << 20, 'g');
    tree.write(QStringLiteral("cd/LEVELS/MULTI/BIG.GOB"), big);
    tree.write(QStringLiteral("cd/LEVELS/MULTI/SMALL.GOB"), "small");
    tree.write(QStringLiteral("cd/LEVELS/MULTI/MULTI.GER"), "Mehrspieler");
    tree.write(QStringLiteral("cd/SKINS/LAST.ZIP"), QByteArray(1 << 20, 'z'));
    const QString path = tree.path(QStringLiteral("big.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), path);

    const auto image = IsoImage::open(path);
    // bytesRead grows with each read of the image; the checks below work with differences between
    // two readings of it.
    const qint64 opened = image->bytesRead();
    EXPECT_LT(opened, 256 * 1024);
    for (const char *folder : {"", "/LEVELS", "/LEVELS/MULTI", "/SKINS"})
        (void)image->entries(path + QLatin1String(folder), [](const QString &) { return true; });
    // The count has not moved, so the listings were answered from what opening had already read.
    EXPECT_EQ(image->bytesRead(), opened);

    // A small file costs about its own block, not the large one before it.
    EXPECT_EQ(image->readHead(path + QStringLiteral("/LEVELS/MULTI/SMALL.GOB"), 100).bytes, QByteArray("small"));
    const qint64 afterSmall = image->bytesRead();
    EXPECT_LT(afterSmall - opened, 512 * 1024);

    // A copy reads the file itself, whole.
    const std::unique_ptr<jk::files::CopySource> source =
        image->openFile(path + QStringLiteral("/LEVELS/MULTI/BIG.GOB"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), big.size());
    // Ten bytes more than the file holds: the read must stop at the file's end and not run on into
    // what follows it in the image. The rest of the buffer is cut off before the comparison.
    QByteArray copied(big.size() + 10, '\0');
    EXPECT_EQ(source->read(copied.data(), copied.size()), big.size());
    copied.truncate(big.size());
    EXPECT_EQ(copied, big);
    EXPECT_EQ(source->read(copied.data(), 10), 0);
    EXPECT_TRUE(source->unchanged());
    // The source's reads count as the image's. At least the file's size proves that the data came
    // from the image; less than 1 MiB above it proves that they were not read twice.
    EXPECT_GE(image->bytesRead() - afterSmall, big.size());
    EXPECT_LT(image->bytesRead() - afterSmall, big.size() + (1 << 20));
}

TEST(IsoImage, AZipsDirectoryIsReadWhereItStandsInTheImage)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/SKINS/AAA.GOB"), jk::test::noiseBytes(300 << 10)); // the archive's data come later
    // Five MiB of zeros deflate to very little, so the size listed below can come only from what
    // the archive declares, not from the space the entry takes up.
    jk::test::ZipEntry zeros = jk::test::ZipEntry::file("robe/zeros.bin", QByteArray(5 << 20, '\0'));
    zeros.deflate = true;
    const QByteArray zip =
        jk::test::buildZip({jk::test::ZipEntry::file("robe/noise.bin", jk::test::noiseBytes(2 << 20, 7)), zeros,
                            jk::test::ZipEntry::folder("robe/empty"), jk::test::ZipEntry::file("readme.txt", "lies")});
    tree.write(QStringLiteral("cd/SKINS/ROBE.ZIP"), zip);
    // Starts with the signature of a ZIP entry but has no directory at its end, so a check of the
    // first bytes alone would take it for an archive.
    tree.write(QStringLiteral("cd/SKINS/BROKEN.ZIP"), QByteArray("PK\x03\x04 this is no archive at all"));
    const QString path = tree.path(QStringLiteral("ADDONS.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), path);
    const auto image = IsoImage::open(path);
    const jk::cd::CdTree &disk = *jk::cd::diskTree();
    const QString onDisk = tree.path(QStringLiteral("cd/SKINS/")), inImage = path + QStringLiteral("/SKINS/");
    // No directory at all becomes the single line "none", while an archive without entries would
    // give an empty list; the two cannot be confused.
    const auto listed = [](const std::optional<QList<jk::cd::ZipDeclared>> &entries) {
        QStringList lines;
        for (const jk::cd::ZipDeclared &entry : entries.value_or(QList<jk::cd::ZipDeclared>()))
            lines << QStringLiteral("%1 %2").arg(entry.name).arg(entry.size);
        return entries ? lines : QStringList{QStringLiteral("none")};
    };

    const qint64 before = image->bytesRead();
    const QStringList fromImage = listed(jk::cd::zipDirectory(*image, inImage + QStringLiteral("ROBE.ZIP")));
    // A ZIP keeps its directory at the end. The noise entry alone holds 2 MiB, so staying below
    // 512 KiB shows that the reader went to the directory without passing through the data.
    EXPECT_LT(image->bytesRead() - before, 512 * 1024); // of an archive of 2 MiB
    EXPECT_EQ(fromImage,
              QStringList({"robe/noise.bin 2097152", "robe/zeros.bin 5242880", "robe/empty/ 0", "readme.txt 4"}));
    EXPECT_EQ(listed(jk::cd::zipDirectory(disk, onDisk + QStringLiteral("ROBE.ZIP"))), fromImage);
    // A false archive, plain noise and a missing file give the same answer in both trees: no
    // directory, and no exception.
    for (const char *name : {"BROKEN.ZIP", "AAA.GOB", "GONE.ZIP"}) {
        EXPECT_EQ(listed(jk::cd::zipDirectory(*image, inImage + QLatin1String(name))), QStringList{"none"}) << name;
        EXPECT_EQ(listed(jk::cd::zipDirectory(disk, onDisk + QLatin1String(name))), QStringList{"none"}) << name;
    }

    // Read at random, a file of the image gives its own bytes, up to its end.
    const std::unique_ptr<jk::cd::RandomFile> file = image->openRandom(inImage + QStringLiteral("ROBE.ZIP"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), zip.size());
    QByteArray bytes(200, '\0');
    // The read starts 100 bytes before the end and asks for 200: it gives the 100 that remain.
    // Started at the end itself, it gives 0, which is not an error.
    EXPECT_EQ(file->readAt(zip.size() - 100, bytes.data(), 200), 100);
    EXPECT_EQ(bytes.left(100), zip.right(100));
    EXPECT_EQ(file->readAt(zip.size(), bytes.data(), 200), 0);
    EXPECT_EQ(image->openRandom(inImage), nullptr);

    // Compressed in the image, a file's bytes are not where it stands: no
    // reading at random, though it is still read whole.
    const QByteArray stored = jk::test::buildZip({jk::test::ZipEntry::file("zeros.bin", QByteArray(1 << 20, '\0'))});
    tree.write(QStringLiteral("packed/SKINS/ZEROS.ZIP"), stored);
    const QString packed = tree.path(QStringLiteral("packed.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("packed")), packed, IsoNames::RockRidge, jk::test::IsoData::Compressed);
    // Shows that the writer really compressed the data. In an image stored plainly, the refusal of
    // random reading expected below would have no reason.
    ASSERT_LT(QFileInfo(packed).size(), stored.size() / 2);
    const auto compressed = IsoImage::open(packed);
    const QString inPacked = packed + QStringLiteral("/SKINS/ZEROS.ZIP");
    EXPECT_EQ(compressed->readHead(inPacked, qint64(1) << 30).bytes, stored);
    EXPECT_EQ(compressed->openRandom(inPacked), nullptr);
    // The archive is sound, as the whole read shows, but its directory is looked up through random
    // reading, so without that the answer is "none".
    EXPECT_EQ(listed(jk::cd::zipDirectory(*compressed, inPacked)), QStringList{"none"});
}

TEST(IsoImage, FoldersResolveAsStoredInAnyLetterCase)
{
    const CdPair cd;
    const auto image = IsoImage::open(cd.image);
    // A resolved folder comes back in the stored letter case, without a trailing slash and with
    // ".." worked out: SKINS/../LEVELS becomes LEVELS.
    const struct {
        QString path, resolved;
    } found[] = {
        {cd.image, cd.image},
        {cd.image + u'/', cd.image},
        {cd.inImage(QStringLiteral("levels/multi/")), cd.inImage(QStringLiteral("LEVELS/MULTI"))},
        {cd.inImage(QStringLiteral("SKINS/../LEVELS")), cd.inImage(QStringLiteral("LEVELS"))},
    };
    for (const auto &c : found)
        EXPECT_EQ(image->resolveFolder(c.path), c.resolved) << c.path.toStdString();
    // A missing folder, a file in the place of a folder, and a path outside the image. The last is
    // reported as missing although the folder exists on the disk, since this tree knows nothing
    // beyond its image.
    const struct {
        QString path, reason;
    } refused[] = {
        {cd.inImage(QStringLiteral("NOPE")), QStringLiteral("No such file or directory")},
        {cd.inImage(QStringLiteral("SKINS/ROBE.ZIP")), QStringLiteral("Not a directory")},
        {cd.folder, QStringLiteral("No such file or directory")},
    };
    for (const auto &c : refused)
        EXPECT_EQ(jk::test::errorOf([&] { image->resolveFolder(c.path); }),
                  QStringLiteral("Cannot change to folder %1: %2").arg(c.path, c.reason));
}

TEST(IsoImage, WhatIsNoReadableImageIsNamedWithTheReason)
{
    jk::test::TempTree tree;
    tree.write(QStringLiteral("cd/JEDI.GER"), "Willkommen");
    tree.write(QStringLiteral("cd/SKINS/ROBE.ZIP"), QByteArray(5000, 'r'));
    const QString good = tree.path(QStringLiteral("good.iso"));
    jk::test::buildIso(tree.path(QStringLiteral("cd")), good);
    const QByteArray bytes = tree.read(QStringLiteral("good.iso"));
    // Where the writer put the records of the SKINS folder: the sector that names ROBE.ZIP.
    const qint64 skinsRecords = bytes.indexOf("ROBE.ZIP") / 2048 * 2048;
    // The division rounds down to the start of a sector: a name found at 51234 gives 25 * 2048 =
    // 51200. The volume descriptors begin at sector 16, so folder records must lie beyond it. A
    // name not found gives -1, which rounds to 0 and fails here too.
    ASSERT_GT(skinsRecords, 16 * 2048);
    QByteArray rawSector(2352, '\0');
    // Makes the sync mark that opens a raw CD sector: a zero byte, ten of FF, a zero byte. Ten
    // bytes replace ten, so the sector keeps its 2352 bytes.
    rawSector.replace(1, 10, QByteArray(10, '\xff'));

    // In the row for root.iso the offset is 16 * 2048 + 156 = 32924, and the 34 bytes overwritten
    // there are exactly the top folder's record. In folder.iso the volume descriptor stays intact
    // and the damage lies at the start of the SKINS records, so opening must read those to notice
    // it.
    const struct {
        const char *name;
        QByteArray content;
        qint64 damageAt; // -1: the content as it is
        QString reason;
    } cases[] = {
        {"empty.iso", {}, -1, QStringLiteral("the file is empty, not an ISO 9660 image")},
        {"notes.iso", "just some text, nothing like an image", -1, QStringLiteral("not an ISO 9660 image")},
        {"skins.zip", jk::test::buildZip({jk::test::ZipEntry::file("a.mat", "a")}), -1,
         QStringLiteral("not an ISO 9660 image")},
        {"game.bin", rawSector.repeated(40), -1,
         QStringLiteral("a raw CD image (BIN) of 2352-byte sectors, not an ISO 9660 image; convert it to ISO first")},
        {"game.cue", "FILE \"GAME.BIN\" BINARY\r\n  TRACK 01 MODE1/2352\r\n", -1,
         QStringLiteral(
             "a CUE sheet, not an ISO 9660 image; the BIN image it describes must be converted to ISO first")},
        {"cut.iso", bytes.left(bytes.size() / 2), -1,
         QStringLiteral("the image is cut short: it holds %1 of the %2 bytes of its volume")
             .arg(bytes.size() / 2)
             .arg(bytes.size())},
        // The primary volume descriptor's record of the top folder.
        {"root.iso", bytes, 16 * 2048 + 156,
         QStringLiteral("the image is damaged: its volume descriptor cannot be read")},
        {"folder.iso", bytes, skinsRecords, QStringLiteral("the image is damaged: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tree.write(QString::fromLatin1(c.name), c.content);
        if (c.damageAt >= 0)
            jk::test::overwrite(path, c.damageAt, QByteArray(34, '\x55'));
        const QString said = jk::test::errorOf([&] { IsoImage::open(path); });
        // Just the start of the message is compared; for folder.iso the table leaves open what
        // follows "the image is damaged: ".
        EXPECT_TRUE(said.startsWith(QStringLiteral("Cannot read CD image %1: %2").arg(path, c.reason)))
            << said.toStdString();
    }
    const QString fifo = tree.path(QStringLiteral("fifo.iso"));
    // Opening a FIFO in the ordinary way waits for a writer, and none comes; the refusal must
    // arrive without such a wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(jk::test::errorOf([&] { IsoImage::open(fifo); }),
              QStringLiteral("Cannot read CD image %1: not a regular file").arg(fifo));
}

TEST(IsoImage, AnImageChangedAfterItWasOpenedIsReadNoMore)
{
    const CdPair cd;
    const auto image = IsoImage::open(cd.image);
    const QString robe = cd.inImage(QStringLiteral("SKINS/ROBE.txt"));
    // Both readers are opened before the image changes, so the checks below concern handles
    // already in use as well as a new read.
    const std::unique_ptr<jk::files::CopySource> source = image->openFile(robe);
    ASSERT_TRUE(source);
    const std::unique_ptr<jk::cd::RandomFile> atRandom = image->openRandom(robe);
    ASSERT_TRUE(atRandom);
    QFile file(cd.image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The content stays the same; the modification time alone must be enough to count as a change.
    // A whole day leaves no doubt even where file times are coarse.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(source->unchanged());
    char byte = 0;
    // Here -1 means a refusal, as opposed to the 0 that a read at the end of a file gives.
    EXPECT_EQ(atRandom->readAt(0, &byte, 1), -1);
    EXPECT_EQ(jk::test::errorOf([&] { image->readHead(robe, 10); }),
              QStringLiteral("Cannot read file %1: the image %2 changed since it was opened").arg(robe, cd.image));
}

TEST(CdLocation, APathLeadsToTheDiskOrThroughAnImage)
{
    const CdPair cd;
    const QString link = cd.tree.path(QStringLiteral("link.iso"));
    ASSERT_TRUE(QFile::link(cd.image, link));
    // The second field says whether the path must end up in an image tree; the third is the folder
    // as that tree names it, in stored letter case and without a trailing slash.
    const struct {
        QString path;
        bool image;
        QString folder;
    } cases[] = {
        {cd.folder + QStringLiteral("/SKINS/"), false, cd.folder + QStringLiteral("/SKINS")},
        {cd.image, true, cd.image},
        {cd.image + QStringLiteral("/levels/MULTI"), true, cd.inImage(QStringLiteral("LEVELS/MULTI"))},
        // Through a link the image is the file it leads to.
        {link + QStringLiteral("/SKINS"), true, cd.inImage(QStringLiteral("SKINS"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const jk::cd::CdLocation place = jk::cd::openCdLocation(c.path);
        ASSERT_TRUE(place.tree);
        EXPECT_EQ(place.tree->onDisk(), !c.image);
        EXPECT_EQ(place.folder, c.folder);
    }
    {
        // A relative path counts from the current folder.
        const jk::test::CurrentFolder here(cd.tree.root());
        // The folder comes back as a full path, although a relative one was given.
        EXPECT_EQ(jk::cd::openCdLocation(QStringLiteral("ADDONS.iso/SKINS")).folder,
                  cd.inImage(QStringLiteral("SKINS")));
    }
    // Finds the image file within a path without asking whether the rest exists in it: A/B/C is
    // not on the CD. A path that meets no file on its way gives an empty string.
    EXPECT_EQ(jk::cd::imageInPath(cd.inImage(QStringLiteral("A/B/C"))), cd.image);
    EXPECT_EQ(jk::cd::imageInPath(cd.folder + QStringLiteral("/missing/deeper")), QString());
    EXPECT_EQ(jk::test::errorOf([&] { jk::cd::openCdLocation(cd.inImage(QStringLiteral("NOPE"))); }),
              QStringLiteral("Cannot change to folder %1: No such file or directory").arg(cd.inImage("NOPE")));
    EXPECT_EQ(jk::test::errorOf([&] { jk::cd::openCdLocation(cd.folder + QStringLiteral("/NOPE")); }),
              QStringLiteral("Cannot change to folder %1: No such file or directory").arg(cd.folder + "/NOPE"));
    // A regular file in the middle of a path is taken for an image, so the complaint is about
    // ROBE.txt not being one and not about the missing "inside".
    const QString text = cd.onDisk(QStringLiteral("SKINS/ROBE.txt"));
    EXPECT_EQ(jk::test::errorOf([&] { jk::cd::openCdLocation(text + QStringLiteral("/inside")); }),
              QStringLiteral("Cannot read CD image %1: not an ISO 9660 image").arg(text));
}

} // namespace

// Installing from a CD image gives what installing from the folder it was
// made from gives: the same files with the same bytes, the same messages
// (naming the image's paths), and nothing left behind.

#include "installer_fixture.h"

#include "menu/cd/iso_image.h"
#include "menu/core/browser_text.h"
#include "menu/core/install_journal.h"
#include "menu/core/install_removal.h"
#include "platform/finally.h"
#include "support/cd_fixture.h"
#include "support/file_faults.h"
#include "support/killed_child.h"
#include "support/program_run.h"
#include "support/scoped_mount.h"
#include "support/zip_builder.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace jk::test {
namespace {

// Answers every box with OK and writes its text down.
class RecordingPrompter : public Prompter {
public:
    QStringList texts;
    BoxButton ask(const MessageBox &box) override
    {
        texts << box.text;
        return BoxButton::Ok;
    }
    std::optional<QStringList> chooseFiles(const OpenFileRequest &) override { return std::nullopt; }
};

// An installer with this build's engine whose boxes are written down.
struct ImageRun {
    RecordingPrompter prompter;
    RecordingSink sink;
    TZipMaster zip;
    menu::Installer installer{prompter, sink, zip};
    ImageRun() { zip.Engines = {QStringLiteral(JK_UNZDLL_BUILD_PATH)}; }
};

struct InstallResult {
    QStringList messages;
    QStringList files;    // "path: bytes" below the game folder, hidden ones included, but for the journal's
    QStringList installs; // the journal's: "source (files)"
    int failures = 0;
    QString error;
};

// What stands in a game folder but for the install journal's own folder.
QStringList gameEntries(const QString &game)
{
    QStringList names = QDir(game).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".velmora"));
    return names;
}

class ImageInstallTest : public ::testing::Test {
protected:
    // Installs the rows of `folder` (all when `names` is empty) from the CD
    // as a folder or as the image, into a game folder of its own.
    InstallResult install(bool fromImage, const QString &folder, const QStringList &names = {})
    {
        const QString game =
            cd.tree.mkdir(fromImage ? QStringLiteral("game-image") : QStringLiteral("game-folder")) + u'/';
        const cd::CdTreePtr tree = fromImage ? cd::CdTreePtr(image) : cd::diskTree();
        const QString cdFolder = fromImage ? cd.inImage(folder) : cd.onDisk(folder);
        TFileListing listing;
        listing.ReadFolder(*tree, cdFolder, menu::chooseFileMask(cdFolder));
        listing.SortFiles(SortByName, true);
        QList<int> selected;
        for (int row = 0; row < listing.Count(); ++row)
            if (names.isEmpty() || names.contains(listing.GetFileName(row)))
                selected << row;
        ImageRun live;
        InstallResult result;
        try {
            live.installer.install(menu::takeChoice(listing, selected, selected.value(0, -1), cdFolder, game, tree));
        } catch (const Error &e) {
            result.error = e.message();
        }
        result.failures = live.installer.failures();
        // The same text for both: the CD's and the game's places as names.
        const QString cdRoot = fromImage ? cd.image : cd.folder;
        for (QString text : live.prompter.texts)
            result.messages << text.replace(cdRoot, QStringLiteral("<CD>")).replace(game, QStringLiteral("<GAME>/"));
        result.error.replace(cdRoot, QStringLiteral("<CD>")).replace(game, QStringLiteral("<GAME>/"));
        QDirIterator it(game, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.mid(game.size()).startsWith(QStringLiteral(".velmora")))
                continue; // it names where each install came from; compared below
            QFile file(path);
            const QByteArray bytes = QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly) ? "" : file.readAll();
            result.files << path.mid(game.size()) + QStringLiteral(": ") + QString::fromLatin1(bytes.toHex().left(64))
                                + QStringLiteral(" (%1 bytes)").arg(bytes.size());
        }
        result.files.sort();
        for (const menu::InstalledAddOn &done : menu::InstallJournal(game).installs())
            result.installs << QString(done.source).replace(cdRoot, QStringLiteral("<CD>"))
                                   + QStringLiteral(" (%1)").arg(done.files);
        QDir(game).removeRecursively();
        return result;
    }

    CdPair cd;
    std::shared_ptr<const cd::IsoImage> image = cd::IsoImage::open(cd.image);
};

TEST_F(ImageInstallTest, EachFolderInstallsAsFromTheFolderItWasMadeFrom)
{
    for (const QString &folder : {QStringLiteral("SKINS"), QStringLiteral("LEVELS/MULTI"), QStringLiteral("EDITOR")}) {
        SCOPED_TRACE(folder.toStdString());
        const InstallResult fromFolder = install(false, folder);
        const InstallResult fromImage = install(true, folder);
        ASSERT_FALSE(fromFolder.files.isEmpty());
        EXPECT_EQ(fromImage.files, fromFolder.files);
        EXPECT_EQ(fromImage.installs, fromFolder.installs);
        EXPECT_FALSE(fromImage.installs.isEmpty());
        EXPECT_EQ(fromImage.messages, fromFolder.messages);
        EXPECT_EQ(fromImage.failures, fromFolder.failures);
        EXPECT_EQ(fromImage.error, fromFolder.error);
    }
    // The skins' run has the empty archive's message and the companion rule;
    // the level run copies the GOBs with their texts.
    const InstallResult skins = install(true, QStringLiteral("SKINS"));
    EXPECT_TRUE(skins.messages.contains(QStringLiteral("Fehler: keine Dateien in der ZIP Datei.")))
        << skins.messages.join(u'\n').toStdString();
    EXPECT_TRUE(skins.files.contains(QStringLiteral("ROBE/robe/robe.mat: 524f4245 (4 bytes)")))
        << skins.files.join(u'\n').toStdString();
    const InstallResult levels = install(true, QStringLiteral("LEVELS/MULTI"), {QStringLiteral("arena.gob")});
    EXPECT_EQ(levels.messages, QStringList({QStringLiteral("<CD>/LEVELS/MULTI/arena.gob -> <GAME>/EPISODE/"),
                                            QStringLiteral("Installierung abgeschlossen!")}));
    EXPECT_EQ(levels.files.size(), 3) << levels.files.join(u'\n').toStdString(); // EPISODE, arena.gob, ARENA.TXT
}

TEST_F(ImageInstallTest, AnInstallReadsOnlyTheFilesItInstalls)
{
    const qint64 before = image->bytesRead();
    const InstallResult tower = install(true, QStringLiteral("LEVELS/MULTI"), {QStringLiteral("Tower.GOB")});
    ASSERT_EQ(tower.error, QString());
    // The folder's description alone (over 1 MiB) and arena.gob are more than this.
    EXPECT_LT(image->bytesRead() - before, 512 * 1024);
}

TEST_F(ImageInstallTest, AnArchiveTheEngineCannotReadIsNamedByItsPlaceInTheImage)
{
    cd.tree.write(QStringLiteral("cd/UTILS/BROKEN.ZIP"), QByteArray("PK\x03\x04 this is no archive at all"));
    cd.tree.write(QStringLiteral("cd/UTILS/GOOD.ZIP"), buildZip({ZipEntry::file("good.txt", "ok")}));
    buildIso(cd.folder, cd.image);
    image = cd::IsoImage::open(cd.image);
    const InstallResult fromFolder = install(false, QStringLiteral("UTILS"));
    const InstallResult fromImage = install(true, QStringLiteral("UTILS"));
    EXPECT_EQ(fromImage.messages, fromFolder.messages);
    EXPECT_EQ(fromImage.files, fromFolder.files);
    ASSERT_FALSE(fromImage.messages.isEmpty());
    EXPECT_TRUE(fromImage.messages.first().contains(QStringLiteral("<CD>/UTILS/BROKEN.ZIP")))
        << fromImage.messages.first().toStdString();
}

TEST_F(ImageInstallTest, AFifoOrADeviceInTheImageIsRefusedForWhatItIsAsOnTheDisk)
{
    const struct {
        QString folder, ext;
    } places[] = {{QStringLiteral("LEVELS/MULTI"), QStringLiteral(".GOB")},
                  {QStringLiteral("SKINS"), QStringLiteral(".ZIP")}};
    const char *const odd[] = {"PIPE", "CHAR", "BLOCK"};
    for (const auto &place : places) {
        const QByteArray at = QFile::encodeName(cd.onDisk(place.folder) + u'/');
        const QByteArray ext = place.ext.toLatin1();
        ASSERT_EQ(::mkfifo(at + odd[0] + ext, 0644), 0);
        ASSERT_EQ(::mknod(at + odd[1] + ext, S_IFCHR | 0644, makedev(1, 3)), 0);
        ASSERT_EQ(::mknod(at + odd[2] + ext, S_IFBLK | 0644, makedev(7, 0)), 0);
    }
    // Rock Ridge keeps each what it is.
    buildIso(cd.folder, cd.image);
    image = cd::IsoImage::open(cd.image);
    for (const auto &place : places) {
        for (const char *kind : odd) {
            const QString name = QLatin1String(kind) + place.ext;
            SCOPED_TRACE(name.toStdString());
            const InstallResult fromFolder = install(false, place.folder, {name});
            const InstallResult fromImage = install(true, place.folder, {name});
            EXPECT_EQ(fromImage.files, fromFolder.files);
            EXPECT_EQ(fromImage.installs, fromFolder.installs);
            // A GOB is copied from either as from the disk. An archive of the
            // image is copied out for the engine, which opens one of the
            // disk itself: in other words, for the same reason.
            if (place.ext == u".GOB")
                EXPECT_EQ(fromImage.error, fromFolder.error);
            const QString path = QStringLiteral("<CD>/%1/%2").arg(place.folder, name);
            for (const InstallResult *run : {&fromFolder, &fromImage}) {
                const QStringList said = run->error.isEmpty() ? run->messages.filter(path) : QStringList{run->error};
                ASSERT_FALSE(said.isEmpty()) << run->messages.join(u'\n').toStdString();
                EXPECT_TRUE(
                    said.first().endsWith(path + QStringLiteral(": not a regular file"))
                    || said.first().endsWith(path + QStringLiteral(" kann nicht geöffnet werden: not a regular file")))
                    << said.first().toStdString();
            }
        }
    }
}

TEST_F(ImageInstallTest, AnArchiveWithoutRoomOnTheGameDiskIsSaidAndTheRunGoesOn)
{
    // A game disk of 64 KiB: Mask.zip (70 KB of noise) does not fit, ROBE.ZIP does.
    const QString game = cd.tree.mkdir(QStringLiteral("small")) + u'/';
    const ScopedMount disk(ScopedMount::Tmpfs, game);
    if (!disk.mounted())
        GTEST_SKIP() << disk.failure();
    for (const bool fromImage : {false, true}) {
        SCOPED_TRACE(fromImage ? "from the image" : "from the folder");
        const cd::CdTreePtr tree = fromImage ? cd::CdTreePtr(image) : cd::diskTree();
        const QString skins = fromImage ? cd.inImage(QStringLiteral("SKINS")) : cd.onDisk(QStringLiteral("SKINS"));
        TFileListing listing;
        listing.ReadFolder(*tree, skins, QStringLiteral("*.ZIP"));
        listing.SortFiles(SortByName, true);
        QList<int> selected;
        for (int row = 0; row < listing.Count(); ++row)
            if (listing.GetFileName(row) == u"Mask.zip" || listing.GetFileName(row) == u"ROBE.ZIP")
                selected << row;
        ImageRun live;
        live.installer.install(menu::takeChoice(listing, selected, selected.first(), skins, game, tree));
        EXPECT_EQ(live.installer.failures(), 1);
        ASSERT_EQ(live.prompter.texts.size(), 2) << live.prompter.texts.join(u'\n').toStdString();
        EXPECT_TRUE(live.prompter.texts[0].contains(skins + QStringLiteral("/Mask.zip")))
            << live.prompter.texts[0].toStdString();
        EXPECT_EQ(live.prompter.texts[1], QStringLiteral("Installierung abgeschlossen!"));
        // No empty folder for the archive that did not fit, no copy left over.
        EXPECT_EQ(gameEntries(game), QStringList({"ROBE"}));
        QDir(game + QStringLiteral("ROBE")).removeRecursively();
    }
}

TEST_F(ImageInstallTest, AnArchiveWhoseCopyAndFilesDoNotFitTogetherIsRefusedBeforeItIsCopied)
{
    // 1 MiB that does not compress and 768 KiB that do: the copy out of the
    // image takes about 1 MiB, the files 1.75 MiB. A game disk of 2 MiB
    // takes the files alone (from the folder), not the copy with them.
    const QByteArray noise = noiseBytes(1 << 20);
    ZipEntry zeros = ZipEntry::file("huge/zeros.bin", QByteArray(768 << 10, '\0'));
    zeros.deflate = true;
    const QByteArray zip = buildZip({ZipEntry::file("huge/noise.bin", noise), zeros});
    cd.tree.write(QStringLiteral("cd/SKINS/HUGE.ZIP"), zip);
    buildIso(cd.folder, cd.image);
    image = cd::IsoImage::open(cd.image);
    const QStringList huge{QStringLiteral("HUGE.ZIP")};
    const QString noiseFile =
        QStringLiteral("HUGE/huge/noise.bin: %1 (1048576 bytes)").arg(QString::fromLatin1(noise.toHex().left(64)));

    const auto onDiskOf = [&](const char *game, const char *size) {
        return std::make_unique<ScopedMount>(ScopedMount::Tmpfs, cd.tree.mkdir(QLatin1String(game)),
                                             QLatin1String(size));
    };
    const auto folderDisk = onDiskOf("game-folder", "size=2m");
    const auto imageDisk = onDiskOf("game-image", "size=2m");
    if (!folderDisk->mounted() || !imageDisk->mounted())
        GTEST_SKIP() << folderDisk->failure() << imageDisk->failure();
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(QFile::encodeName(cd.tree.path(QStringLiteral("game-image"))).constData(), &disk), 0);
    const qint64 block = qint64(disk.f_frsize);
    const auto blocks = [&](qint64 size) { return (size + block - 1) / block * block; };
    const qint64 files = blocks(noise.size()) + blocks(768 << 10), needed = blocks(zip.size()) + files;

    const InstallResult fromFolder = install(false, QStringLiteral("SKINS"), huge);
    EXPECT_EQ(fromFolder.failures, 0) << fromFolder.messages.join(u'\n').toStdString();
    EXPECT_EQ(fromFolder.files.size(), 4) << fromFolder.files.join(u'\n').toStdString(); // two folders, two files
    EXPECT_TRUE(fromFolder.files.contains(noiseFile));

    const qint64 before = image->bytesRead();
    const InstallResult fromImage = install(true, QStringLiteral("SKINS"), huge);
    // The archive's directory is read where it is; its bytes never leave the image.
    EXPECT_LT(image->bytesRead() - before, noise.size() / 2);
    EXPECT_EQ(fromImage.files, QStringList());
    EXPECT_EQ(fromImage.installs, QStringList());
    EXPECT_EQ(fromImage.failures, 1);
    EXPECT_EQ(fromImage.error, QString());
    ASSERT_EQ(fromImage.messages.size(), 2) << fromImage.messages.join(u'\n').toStdString();
    EXPECT_EQ(fromImage.messages.last(), QStringLiteral("Installierung abgeschlossen!"));
    const QLocale german(QLocale::German, QLocale::Germany);
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^<CD>/SKINS/HUGE\\.ZIP: nichts entpackt: das Archiv und seine Dateien "
                                          "brauchen [0-9,]+ MB \\(%1 Bytes\\), das Laufwerk von <GAME>/HUGE hat "
                                          "[0-9,]+ [KM]B \\(([0-9.]+) Bytes\\) frei$")
                               .arg(QRegularExpression::escape(german.toString(needed))))
            .match(fromImage.messages.first());
    ASSERT_TRUE(said.hasMatch()) << fromImage.messages.first().toStdString();
    // Free: room for the files alone, not for the copy beside them.
    const qint64 free = german.toLongLong(said.captured(1));
    EXPECT_GE(free, files);
    EXPECT_LT(free, needed);

    // A disk that takes both installs from the image as from the folder,
    // also when a killed run's copy (of a process that is no more) takes
    // the room at first.
    const auto largeDisk = onDiskOf("game-image", "size=4m");
    ASSERT_TRUE(largeDisk->mounted()) << largeDisk->failure();
    QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(pidMax.open(QIODevice::ReadOnly));
    const QString leftover =
        QStringLiteral("game-image/.~install-%1-0badc0de.tmp").arg(QString::fromLatin1(pidMax.readAll().trimmed()));
    cd.tree.write(leftover, noiseBytes(2 << 20));
    const InstallResult fits = install(true, QStringLiteral("SKINS"), huge);
    EXPECT_FALSE(QFile::exists(cd.tree.path(leftover)));
    EXPECT_EQ(fits.failures, 0) << fits.messages.join(u'\n').toStdString();
    EXPECT_EQ(fits.files, fromFolder.files);
    EXPECT_EQ(fits.installs, fromFolder.installs);
    EXPECT_EQ(fits.messages, fromFolder.messages);
}

TEST_F(ImageInstallTest, AnArchiveTheDiskStopsTakingIsSaidWithTheDiskAndTheReason)
{
    // Room enough when the run looks, full before Mask.zip (70 KB) is out of
    // the image: the message names the archive, the disk and why, never the
    // hidden copy, and the run goes on with ROBE.ZIP.
    files::testing::failWritesAfter(20000);
    const Finally clear([] { files::testing::clearFaults(); });
    const InstallResult result = install(true, QStringLiteral("SKINS"), {"Mask.zip", "ROBE.ZIP"});
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(result.failures, 1);
    EXPECT_TRUE(
        result.messages.contains(QStringLiteral("Datei <CD>/SKINS/Mask.zip kann nicht auf das Laufwerk von "
                                                "<GAME>/ kopiert werden: No space left on device")))
        << result.messages.join(u'\n').toStdString();
    EXPECT_EQ(result.messages.last(), QStringLiteral("Installierung abgeschlossen!"));
    EXPECT_EQ(result.installs, QStringList{QStringLiteral("<CD>/SKINS/ROBE.ZIP (2)")});
    for (const QString &file : result.files)
        EXPECT_TRUE(file.startsWith(QStringLiteral("ROBE"))) << file.toStdString();
}

TEST_F(ImageInstallTest, WhatAKilledRunCopiedOutOfTheImageGoesWithTheNextRun)
{
    const QString game = cd.tree.mkdir(QStringLiteral("game")) + u'/';
    const KilledChild child = killHalfWay([&](const std::function<void()> &halfWay) {
        ImageRun live;
        live.installer.eventInterval = 0;
        // Killed while the archive is out of the image, before the engine is done.
        live.installer.pumpEvents = halfWay;
        live.installer.extractZip(*image, cd.inImage(QStringLiteral("SKINS/Mask.zip")), game + QStringLiteral("MASK"));
    });
    ASSERT_TRUE(child.reachedHalfWay);
    ASSERT_TRUE(child.killed);
    const QStringList left = QDir(game).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".~install-%1-").arg(child.pid))) << left.first().toStdString();

    ImageRun live;
    QDir().mkpath(game + QStringLiteral("ROBE"));
    live.installer.extractZip(*image, cd.inImage(QStringLiteral("SKINS/ROBE.ZIP")), game + QStringLiteral("ROBE"));
    EXPECT_EQ(live.prompter.texts, QStringList());
    EXPECT_EQ(gameEntries(game), QStringList({"ROBE"}));
    EXPECT_EQ(cd.tree.read(QStringLiteral("game/ROBE/readme.txt")), QByteArray("lies"));
}

TEST_F(ImageInstallTest, AnInstallKilledWithItsArchiveOutOfTheImageCanBeRemoved)
{
    const QString game = cd.tree.mkdir(QStringLiteral("game")) + u'/';
    const QString skins = cd.inImage(QStringLiteral("SKINS"));
    const KilledChild child = killHalfWay([&](const std::function<void()> &halfWay) {
        TFileListing listing;
        listing.ReadFolder(*image, skins, QStringLiteral("*.ZIP"));
        QList<int> selected;
        for (int row = 0; row < listing.Count(); ++row)
            if (listing.GetFileName(row) == u"Mask.zip")
                selected << row;
        ImageRun live;
        live.installer.eventInterval = 0;
        live.installer.pumpEvents = halfWay;
        live.installer.install(menu::takeChoice(listing, selected, selected.value(0, -1), skins, game, image));
    });
    ASSERT_TRUE(child.reachedHalfWay && child.killed);
    const menu::InstallJournal journal(game);
    const QList<menu::InstalledAddOn> installs = journal.installs();
    ASSERT_EQ(installs.size(), 1);
    ImageRun after;
    const menu::RemovalOutcome outcome =
        menu::removeInstall(journal, installs[0].id, [&](const QString &folder) { after.zip.RemoveLeftovers(folder); });
    EXPECT_TRUE(outcome.complete) << outcome.notes.join(u'\n').toStdString();
    // Neither the archive copied out of the image nor anything of it stays.
    EXPECT_EQ(gameEntries(game), QStringList());
}

TEST_F(ImageInstallTest, VelmoraCliInstallsFromAnImageAsFromTheFolder)
{
    const auto run = [&](const QString &cdFolder, const QString &game) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JK_ADDONS_REGISTRY", cd.tree.path("registry"));
        return runProgram(QStringLiteral(VELMORA_CLI),
                          {"--game", cd.tree.mkdir(game), "install", cdFolder, "robe.zip", "Mask.zip"}, {}, env);
    };
    const ProgramRun fromFolder = run(cd.onDisk(QStringLiteral("SKINS")), QStringLiteral("game-folder"));
    const ProgramRun fromImage = run(cd.inImage(QStringLiteral("SKINS")), QStringLiteral("game-image"));
    EXPECT_EQ(fromFolder.exitCode, 0) << fromFolder.err.toStdString();
    EXPECT_EQ(fromImage.exitCode, 0) << fromImage.err.toStdString();
    EXPECT_EQ(fromImage.out, fromFolder.out);
    EXPECT_EQ(fromImage.out, QStringLiteral("message\tInstallierung abgeschlossen!\n"));
    for (const char *file : {"ROBE/robe/robe.mat", "ROBE/readme.txt", "Mask/mask.mat"})
        EXPECT_EQ(cd.tree.read(QStringLiteral("game-image/") + file),
                  cd.tree.read(QStringLiteral("game-folder/") + file))
            << file;
    EXPECT_EQ(gameEntries(cd.tree.path("game-image")), QStringList({"Mask", "ROBE"}));
}

} // namespace
} // namespace jk::test

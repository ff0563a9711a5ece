// The engine tells its caller of each folder and file before it appears, so
// that a journal can record it first, and stops when the caller says so; it
// sweeps a killed extraction's temporary files from a folder on request.

#include "unzip_fixture.h"

#include "menu/unzdll/unzdll_api.h"
#include "platform/errors.h"
#include "support/killed_child.h"

#include <QFileInfo>
#include <unistd.h>

namespace jk::test {
namespace {

struct Placing {
    ZipPlaceKind kind;
    QString path;        // below game/dest
    bool existed;        // whether the path was there when told
    QByteArray contents; // of the written file, for a file
    int commit = 0;      // the commit that came after it
};

TEST_F(UnzipTest, EachFolderAndFileIsToldBeforeItAppearsWithItsBytesWritten)
{
    const QString dest = tree.mkdir("game/dest");
    tree.write("game/dest/Mats/old.mat", "players own"); // kept, so never told
    QList<Placing> told;
    zip.OnPlacing = [&](ZipPlaceKind kind, const QString &path, const QString &written) {
        QFile file(written);
        const bool readable = kind == ZipPlaceKind::File && file.open(QIODevice::ReadOnly);
        EXPECT_EQ(kind == ZipPlaceKind::Folder, written.isEmpty()) << path.toStdString();
        told.append({kind, QDir(dest).relativeFilePath(path), QFileInfo::exists(path),
                     readable ? file.readAll() : QByteArray()});
    };
    // A commit comes after what it commits and before any of it appears.
    int commits = 0;
    zip.OnCommit = [&] {
        ++commits;
        for (Placing &p : told) {
            if (p.commit == 0) {
                p.commit = commits;
                EXPECT_FALSE(QFileInfo::exists(dest + u'/' + p.path)) << p.path.toStdString();
            }
        }
    };
    const QByteArray big = noiseBytes(70000);
    zip.setZipFileName(writeArchive({ZipEntry::folder("Skins"), ZipEntry::file("Skins/robe/robe.mat", big),
                                     ZipEntry::file("MATS/old.mat", "archive's"), ZipEntry::file("MATS/new.mat", "new"),
                                     ZipEntry::file("top.txt", "top")}));
    EXPECT_EQ(zip.Extract(dest), 3);

    // Names as they stand on disk: "MATS/" goes into the existing "Mats/".
    ASSERT_EQ(told.size(), 5);
    const QList<std::pair<ZipPlaceKind, QString>> expected = {{ZipPlaceKind::Folder, "Skins"},
                                                              {ZipPlaceKind::Folder, "Skins/robe"},
                                                              {ZipPlaceKind::File, "Skins/robe/robe.mat"},
                                                              {ZipPlaceKind::File, "Mats/new.mat"},
                                                              {ZipPlaceKind::File, "top.txt"}};
    for (int i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].kind, expected[i].first) << i;
        EXPECT_EQ(told[i].path, expected[i].second);
        EXPECT_FALSE(told[i].existed) << told[i].path.toStdString();
    }
    for (const Placing &p : told)
        EXPECT_GT(p.commit, 0) << p.path.toStdString();
    // A folder is committed on its own, before what goes into it.
    EXPECT_LT(told[0].commit, told[1].commit);
    EXPECT_LT(told[1].commit, told[2].commit);
    EXPECT_EQ(told[2].contents, big);
    EXPECT_EQ(told[3].contents, "new");
    EXPECT_EQ(tree.read("game/dest/Mats/old.mat"), "players own");
    EXPECT_EQ(tree.read("game/dest/Skins/robe/robe.mat"), big);
}

TEST_F(UnzipTest, AnExceptionWhenToldStopsTheExtractionBeforeThatOneAppears)
{
    const QString dest = tree.mkdir("game/dest");
    const QString archive =
        writeArchive({ZipEntry::file("a.txt", "a"), ZipEntry::file("sub/b.txt", "b"), ZipEntry::file("c.txt", "c")});
    const struct {
        const char *refused; // the path whose telling throws
        bool atCommit;       // or the commit after it
        QStringList left;    // what stands in game/dest afterwards
    } cases[] = {
        {"a.txt", false, {}}, {"sub", false, {"a.txt"}}, {"sub/b.txt", false, {"a.txt", "sub"}},
        {"a.txt", true, {}},  {"sub", true, {"a.txt"}},  {"sub/b.txt", true, {"a.txt", "sub"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.refused) + (c.atCommit ? " at the commit" : ""));
        QDir(dest).removeRecursively();
        tree.mkdir("game/dest");
        messages.clear();
        bool refused = false;
        zip.OnPlacing = [&](ZipPlaceKind, const QString &path, const QString &) {
            refused = refused || path == dest + u'/' + QLatin1String(c.refused);
            if (refused && !c.atCommit)
                throw Error("journal full");
        };
        zip.OnCommit = [&] {
            if (refused)
                throw Error("journal full");
        };
        zip.setZipFileName(archive);
        try {
            zip.Extract(dest);
            ADD_FAILURE() << "the exception was lost";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), "journal full");
        }
        EXPECT_EQ(zip.LastResult(), UNZ_E_STOPPED);
        EXPECT_EQ(messages, (QList<QPair<int, QString>>{})); // the caller knows why
        QStringList left;
        QDirIterator it(dest, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << QDir(dest).relativeFilePath(it.next());
        left.sort();
        EXPECT_EQ(left, c.left); // no temporary file either
    }
}

TEST_F(UnzipTest, LeftoversOfAKilledExtractionGoOnRequest)
{
    const QString dest = tree.mkdir("game/dest");
    const QString archive = writeArchive({ZipEntry::file("maps/big.bin", noiseBytes(200000))});
    const KilledChild killed = killHalfWay([&](const std::function<void()> &halfWay) {
        zip.OnPlacing = [&](ZipPlaceKind kind, const QString &, const QString &) {
            if (kind == ZipPlaceKind::File)
                halfWay();
        };
        zip.setZipFileName(archive);
        zip.Extract(dest);
    });
    ASSERT_TRUE(killed.reachedHalfWay && killed.killed);
    const QString leftover = partName(killed.pid, 0);
    const QString running = partName(::getpid(), 0);
    tree.write("game/dest/maps/" + running, "a writer at work");
    QStringList both{leftover, running};
    both.sort();
    ASSERT_EQ(tree.list("game/dest/maps"), both);

    zip.RemoveLeftovers(tree.path("game/dest/maps"));
    EXPECT_EQ(tree.list("game/dest/maps"), QStringList{running});
    EXPECT_FALSE(zip.UnzDllLoaded());
}

} // namespace
} // namespace jk::test

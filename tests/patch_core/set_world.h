#pragma once
// A game folder for the tests of patch sets: patches p1.gob ... pN.gob of
// distinct sizes and bytes, each holding an entry of its own (and any shared
// ones a test adds), with a record of every file's bytes, so that a test can
// check after any kill that every patch lies in exactly one store, whole.

#include "patchmgr/core/patch_library.h"
#include "platform/sound.h"
#include "support/file_faults.h"
#include "support/gob_builder.h"
#include "support/killed_child.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace jk::test {

class SetWorld {
public:
    SetWorld() { tree.mkdir("game/Tavrin/active"); }

    QString game() const { return tree.path("game/"); }
    QString store(int index) const { return tree.path(index ? "game/Tavrin/active/" : "game/Tavrin/"); }

    // Writes pN.gob into the store; `padding` makes it larger (a copy then
    // takes many blocks). Answers its file name.
    QString add(int number, int storeIndex, const QList<QByteArray> &shared = {}, int padding = 0)
    {
        GobBuilder gob;
        gob.info("Name=P" + QByteArray::number(number) + "\r\nType=Level\r\n");
        gob.add("own" + QByteArray::number(number) + ".cog",
                QByteArray(300 + number * 37 + padding, char('a' + number % 26)));
        for (const QByteArray &entry : shared)
            gob.add(entry, "x");
        const QString file = QStringLiteral("p%1.gob").arg(number);
        const QByteArray bytes = gob.build();
        tree.write((storeIndex ? "game/Tavrin/active/" : "game/Tavrin/") + file, bytes);
        bytes_[file] = bytes;
        return file;
    }

    // A library on the game folder whose lock finishes what a killed run left.
    std::unique_ptr<patch::PatchLibrary> library()
    {
        auto lib = std::make_unique<patch::PatchLibrary>(sound);
        lib->GameDir = game();
        return lib;
    }

    // The .gob files of a store, sorted.
    QStringList gobs(int index) const
    {
        QStringList names = QDir(store(index)).entryList({"*.gob"}, QDir::Files | QDir::System);
        names.sort();
        return names;
    }

    // Every patch written lies in exactly one store with its bytes, nothing
    // else is there, and nothing of a switch or a copy is left over.
    void expectWhole() const
    {
        QSet<QString> seen;
        for (int index = 0; index < 2; ++index) {
            for (const QString &name : gobs(index)) {
                EXPECT_TRUE(bytes_.contains(name)) << "unknown file " << name.toStdString();
                EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " lies in both stores";
                seen.insert(name);
                EXPECT_EQ(tree.read((index ? "game/Tavrin/active/" : "game/Tavrin/") + name), bytes_.value(name))
                    << name.toStdString() << " changed";
            }
            // The journal stays, empty, for the next switch to write over.
            for (const QFileInfo &file : QDir(store(index)).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                EXPECT_TRUE(file.fileName().endsWith(".gob") || file.fileName() == ".tavrin.lock"
                            || (file.fileName() == ".switch-journal" && file.size() == 0))
                    << "left over: " << file.fileName().toStdString();
        }
        EXPECT_EQ(seen.size(), bytes_.size()) << "a patch is lost";
    }

    TempTree tree;
    RecordingSoundPlayer sound;

private:
    QMap<QString, QByteArray> bytes_;
};

// Where the active store lies: on the inactive store's file system; on
// another one (a tmpfs, which needs the right to mount); or behind renames
// that fail as across file systems, where no mount is possible.
enum class Disk { Same, Tmpfs, RenamesFail };

inline std::string diskName(const ::testing::TestParamInfo<Disk> &info)
{
    return info.param == Disk::Same    ? "OneFileSystem"
           : info.param == Disk::Tmpfs ? "TmpfsActiveStore"
                                       : "RenamesFailAcrossFileSystems";
}

// A world whose active store lies on the parameter's disk. A fixture's
// SetUp calls this one's first and returns when the test IsSkipped(), adds
// its patches (with move() between the stores), then calls failRenames().
class DiskWorldTest : public ::testing::TestWithParam<Disk> {
protected:
    void SetUp() override
    {
        if (GetParam() == Disk::Tmpfs) {
            tmpfs_ = std::make_unique<ScopedMount>(ScopedMount::Tmpfs, world.store(1), "size=4m");
            if (!tmpfs_->mounted())
                GTEST_SKIP() << "cannot mount a tmpfs on the active store: " << tmpfs_->failure();
        }
    }
    void TearDown() override { files::testing::clearFaults(); }

    // Renames fail from here on where the parameter says; again after clearFaults().
    void failRenames() const
    {
        if (GetParam() == Disk::RenamesFail)
            files::testing::failRenamesWith(EXDEV);
    }

    // Copy and remove: a rename cannot cross into a tmpfs.
    void move(const QString &file, int from, int to)
    {
        const QString target = world.store(to) + file;
        ASSERT_TRUE(QFile::copy(world.store(from) + file, target));
        ASSERT_TRUE(QFile::remove(world.store(from) + file));
    }

    // Runs `change` (an apply, a toggle) with the hook it is given in a
    // child process that is killed where `stop` says, or half-way through
    // the copy of its move `copyMove`, at byte `atByte`.
    void killChangeWhere(const std::function<void(const patch::SwitchHook &)> &change,
                         const std::function<bool(const patch::SwitchPoint &)> &stop, int copyMove = -1,
                         qint64 atByte = 0)
    {
        const KilledChild child = killHalfWay([&](const std::function<void()> &halfWay) {
            int done = 0;
            if (copyMove >= 0)
                files::testing::onCopyWrite([&](qint64 written) {
                    if (done == copyMove && written >= atByte)
                        halfWay();
                });
            change([&](const patch::SwitchPoint &point) {
                if (point.stage == patch::SwitchPoint::Moved)
                    done = point.move + 1;
                if (stop && stop(point))
                    halfWay();
            });
        });
        ASSERT_TRUE(child.reachedHalfWay);
        ASSERT_TRUE(child.killed);
        ASSERT_GT(QFileInfo(world.store(0) + ".switch-journal").size(), 0);
    }

    // The next scan finishes what the killed run left and says so; the
    // active store then holds `active` (sorted), the rows show it, and
    // every patch is whole (SetWorld::expectWhole).
    void expectFinished(const QString &notice, const QStringList &active)
    {
        files::testing::clearFaults();
        const auto library = world.library();
        EXPECT_TRUE(library->RefreshPatchList().isEmpty());
        const std::vector<patch::FinishedSwitch> done = library->TakeFinishedSwitches();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(patch::finishedSwitchText(done[0]), notice);
        EXPECT_EQ(world.gobs(1), active);
        QStringList rowsActive;
        for (const patch::PatchRow &row : library->Rows())
            if (row.patch->Active)
                rowsActive.append(row.patch->Value(QStringLiteral("File Name")));
        rowsActive.sort();
        EXPECT_EQ(rowsActive, active);
        world.expectWhole();
    }

    SetWorld world;

private:
    std::unique_ptr<ScopedMount> tmpfs_;
};

} // namespace jk::test

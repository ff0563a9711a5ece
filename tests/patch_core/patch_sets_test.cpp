// Named sets of active patches: saving, listing, applying and forgetting
// them, and what an apply does with set patches that are gone, clash or
// are no patches any more.

#include "patchmgr/core/patch_sets.h"
#include "platform/errors.h"
#include "set_world.h"
#include "support/errors.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace jk::test;
using namespace jk::patch;

namespace {

// Moves a patch between the stores behind the library's back, as a user's file manager would.
void moveTo(SetWorld &world, const QString &file, int store)
{
    ASSERT_TRUE(QFile::rename(world.store(1 - store) + file, world.store(store) + file)) << file.toStdString();
}

TEST(PatchSets, SaveApplyAndDeleteRoundTrip)
{
    SetWorld world;
    for (int n = 1; n <= 6; ++n)
        world.add(n, n <= 3 ? 1 : 0);
    const auto library = world.library();

    EXPECT_EQ(SavePatchSet(*library, "First"), QStringList({"p1.gob", "p2.gob", "p3.gob"}));
    moveTo(world, "p1.gob", 0);
    moveTo(world, "p5.gob", 1);
    moveTo(world, "p6.gob", 1);
    EXPECT_EQ(SavePatchSet(*library, "Second"), QStringList({"p2.gob", "p3.gob", "p5.gob", "p6.gob"}));
    EXPECT_EQ(PatchSetNames(*library), QStringList({"First", "Second"}));

    SetApplyResult first = ApplyPatchSet(*library, "First");
    EXPECT_EQ(first.activated, QStringList({"p1.gob"}));
    EXPECT_EQ(first.deactivated, QStringList({"p5.gob", "p6.gob"}));
    EXPECT_TRUE(first.exact());
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob", "p2.gob", "p3.gob"}));

    // The set's name in any letter case finds it.
    ApplyPatchSet(*library, "sEcOnD");
    EXPECT_EQ(world.gobs(1), QStringList({"p2.gob", "p3.gob", "p5.gob", "p6.gob"}));
    // Again: nothing to move.
    const SetApplyResult again = ApplyPatchSet(*library, "Second");
    EXPECT_TRUE(again.activated.isEmpty() && again.deactivated.isEmpty());
    world.expectWhole();

    DeletePatchSet(*library, "first");
    EXPECT_EQ(PatchSetNames(*library), QStringList({"Second"}));
    for (const auto &attempt : {std::function<void()>([&] { ApplyPatchSet(*library, "First"); }),
                                std::function<void()>([&] { DeletePatchSet(*library, "First"); })})
        EXPECT_EQ(errorOf([&] { attempt(); }), "No set named First");
    // The sets never show as patches.
    library->RefreshPatchList();
    EXPECT_EQ(library->Rows().size(), 6u);
}

TEST(PatchSets, SavingUnderANameInAnotherCaseReplacesTheSet)
{
    SetWorld world;
    world.add(1, 1);
    world.add(2, 0);
    const auto library = world.library();
    SavePatchSet(*library, "online");
    moveTo(world, "p2.gob", 1);
    SavePatchSet(*library, "ONLINE");
    EXPECT_EQ(PatchSetNames(*library), QStringList({"ONLINE"}));
    EXPECT_EQ(PatchSetFiles(*library, "Online"), QStringList({"p1.gob", "p2.gob"}));
}

// Any name a user gives becomes one plain file of its own in the sets
// folder and comes back as it was: no name reaches another folder or hides.
TEST(PatchSets, AnyNameIsOneFileOfItsOwn)
{
    SetWorld world;
    world.add(1, 1);
    const auto library = world.library();
    const QString rawByte = QStringLiteral("caf") + QChar(char16_t(0xDCE9)); // "caf\xe9" on disk, not UTF-8
    const QStringList names = {"Online/Play", "../../escape", "50% off",
                               ".hidden",     "..",           QString::fromUtf8("na\xc3\xafve"),
                               rawByte,       "p1.gob",       "a b"};
    for (const QString &name : names)
        SavePatchSet(*library, name);
    EXPECT_EQ(PatchSetNames(*library), QStringList({"..", "../../escape", ".hidden", "50% off", "a b", rawByte,
                                                    QString::fromUtf8("na\xc3\xafve"), "Online/Play", "p1.gob"}));
    for (const QString &name : names)
        EXPECT_EQ(PatchSetFiles(*library, name), QStringList({"p1.gob"})) << name.toStdString();
    const QStringList files = world.tree.list("game/Tavrin/sets");
    EXPECT_EQ(files.size(), names.size());
    for (const QString &file : files)
        EXPECT_FALSE(file.startsWith('.')) << file.toStdString();
    EXPECT_EQ(world.tree.list("game/Tavrin"), QStringList({"active", "sets"}));
    EXPECT_EQ(world.tree.list(""), QStringList({"game"}));
}

// The set file keeps each patch's file name exactly: a "%", a line break
// or bytes that are not UTF-8 in a name come back as they were.
TEST(PatchSets, PatchFileNamesComeBackByteForByte)
{
    SetWorld world;
    const QByteArray names[] = {"100% sabers.gob", "two\nlines.gob", "caf\xe9.gob", "%41.gob"};
    for (const QByteArray &name : names)
        world.tree.writeRaw("game/Tavrin/active/" + name, GobBuilder().add(name + ".mat", "x").build());
    const auto library = world.library();
    SavePatchSet(*library, "Odd names");
    world.add(1, 1);
    for (const QByteArray &name : names)
        ASSERT_EQ(::rename(QFile::encodeName(world.store(1)) + name, QFile::encodeName(world.store(0)) + name), 0);

    EXPECT_TRUE(ApplyPatchSet(*library, "Odd names").exact());
    QList<QByteArray> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(world.tree.listRaw("game/Tavrin/active"), expected);
}

// A character beyond 16 bits is two units, and the second of U+1F480's
// (D83D DC80) lies where a byte that is not UTF-8 stands alone: in a pair,
// it is text, in a set's name and in a patch's file name alike.
TEST(PatchSets, CharactersOfTwoUnitsAreTextNotBytes)
{
    SetWorld world;
    const QString skull = QString::fromUtf8("\xf0\x9f\x92\x80");
    world.tree.writeRaw("game/Tavrin/active/\xf0\x9f\x92\x80.gob", GobBuilder().add("skull.mat", "x").build());
    const auto library = world.library();
    SavePatchSet(*library, skull);
    EXPECT_EQ(PatchSetNames(*library), QStringList{skull});
    EXPECT_EQ(PatchSetFiles(*library, skull), QStringList{skull + ".gob"});
    EXPECT_EQ(world.tree.list("game/Tavrin/sets"), QStringList{skull + ".set"});
}

TEST(PatchSets, NamesThatCannotBeSetNamesAreRefused)
{
    SetWorld world;
    const auto library = world.library();
    const struct {
        QString name;
        const char *message;
    } cases[] = {
        {"", "Cannot use \"\" as a set name: it is empty"},
        {"two\nlines", "Cannot use \"two%0Alines\" as a set name: it holds a control character"},
        {"tab\there", "Cannot use \"tab%09here\" as a set name: it holds a control character"},
        {QString(300, 'x'), nullptr},
    };
    for (const auto &c : cases) {
        const QString expected = c.message
                                     ? QString::fromUtf8(c.message)
                                     : QStringLiteral("Cannot use \"%1\" as a set name: it is too long").arg(c.name);
        EXPECT_EQ(errorOf([&] { SavePatchSet(*library, c.name); }), expected);
        EXPECT_EQ(errorOf([&] { ApplyPatchSet(*library, c.name); }), expected);
    }
    EXPECT_FALSE(world.tree.exists("game/Tavrin/sets"));
}

TEST(PatchSets, MissingAndClashingSetPatchesAreNamedAndTheRestApplies)
{
    SetWorld world;
    // p1 and p2 clash; p2 comes later by file name and is the one active now.
    world.add(1, 1, {"cog\\shared.cog"});
    world.add(2, 1, {"COG\\SHARED.COG"});
    world.add(3, 1);
    world.add(9, 1);
    world.add(5, 0);
    const auto library = world.library();
    // Saved while the active store held them all (the scan would switch one off).
    SavePatchSet(*library, "Mix");
    ASSERT_TRUE(QFile::remove(world.store(1) + "p9.gob"));
    moveTo(world, "p1.gob", 0);
    moveTo(world, "p3.gob", 0);
    moveTo(world, "p5.gob", 1);

    const SetApplyResult result = ApplyPatchSet(*library, "Mix");
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob", "p3.gob"}));
    EXPECT_EQ(result.activated, QStringList({"p1.gob", "p3.gob"}));
    EXPECT_EQ(result.deactivated, QStringList({"p2.gob", "p5.gob"}));
    EXPECT_EQ(result.missing, QStringList({"p9.gob"}));
    ASSERT_EQ(result.clashes.size(), 1u);
    EXPECT_EQ(result.clashes[0].kept, "p1.gob");
    EXPECT_EQ(result.clashes[0].left, "p2.gob");
    EXPECT_FALSE(result.exact());
    EXPECT_EQ(setApplyProblems("Mix", result),
              QStringList({"p9.gob of the set \"Mix\" is in neither store",
                           "p2.gob of the set \"Mix\" clashes with p1.gob and stays off"}));
    // The scan finds nothing to switch off.
    library->RefreshPatchList();
    EXPECT_TRUE(library->TakeFinishedSwitches().empty());
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob", "p3.gob"}));
}

// A set patch that became a link moves as a link to the same file; one that
// became a FIFO or a folder is no patch and stays where it is, and the
// apply never blocks on the FIFO.
TEST(PatchSets, SetPatchesThatBecameLinksFifosOrFolders)
{
    SetWorld world;
    world.add(1, 1);
    world.add(2, 1);
    world.add(3, 1);
    world.add(4, 0);
    const auto library = world.library();
    SavePatchSet(*library, "Odd");
    // Now: p1 a link to a file outside the stores, p2 a FIFO, p3 a folder, all in the inactive store.
    const QString outside = world.tree.write("downloads/p1.gob", world.tree.read("game/Tavrin/active/p1.gob"));
    for (const char *file : {"p1.gob", "p2.gob", "p3.gob"})
        ASSERT_TRUE(QFile::remove(world.store(1) + file));
    ASSERT_EQ(::symlink("../../downloads/p1.gob", QFile::encodeName(world.store(0) + "p1.gob").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(world.store(0) + "p2.gob").constData(), 0644), 0);
    world.tree.mkdir("game/Tavrin/p3.gob");
    moveTo(world, "p4.gob", 1);

    const SetApplyResult result = ApplyPatchSet(*library, "Odd");
    EXPECT_EQ(result.activated, QStringList({"p1.gob"}));
    EXPECT_EQ(result.deactivated, QStringList({"p4.gob"}));
    EXPECT_EQ(result.notPatches, QStringList({"p2.gob", "p3.gob"}));
    const QFileInfo link(world.store(1) + "p1.gob");
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.canonicalFilePath(), QFileInfo(outside).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(world.store(0) + "p2.gob").exists());
    EXPECT_TRUE(QFileInfo(world.store(0) + "p3.gob").isDir());
}

TEST(PatchSets, APatchInBothStoresStopsTheApplyBeforeAnyMove)
{
    SetWorld world;
    world.add(1, 1);
    world.add(2, 1);
    const auto library = world.library();
    SavePatchSet(*library, "Two");
    world.add(3, 0);
    moveTo(world, "p2.gob", 0);
    moveTo(world, "p3.gob", 1);
    world.tree.write("game/Tavrin/P3.GOB", "another player's file");
    EXPECT_EQ(errorOf([&] { ApplyPatchSet(*library, "Two"); }),
              QStringLiteral("Cannot apply the set \"Two\": p3.gob lies in both stores (%1 and %2); delete one of "
                             "them first")
                  .arg(world.store(1) + "p3.gob", world.store(0) + "P3.GOB"));
    EXPECT_EQ(world.gobs(1), QStringList({"p1.gob", "p3.gob"}));
    EXPECT_FALSE(world.tree.exists("game/Tavrin/.switch-journal"));
}

TEST(PatchSets, DamagedSetFilesAreRefused)
{
    SetWorld world;
    world.add(1, 1);
    const auto library = world.library();
    const QString path = world.store(0) + "sets/Bad.set";
    const struct {
        QByteArray text;
        QString why;
    } cases[] = {
        {"", "is not a patch set"},
        {"Some other file\np1.gob\n", "is not a patch set"},
        {"Tavrin patch set 1\n../../../etc/passwd\n", "names ../../../etc/passwd, which is no file name in a store"},
    };
    for (const auto &c : cases) {
        world.tree.write("game/Tavrin/sets/Bad.set", c.text);
        EXPECT_EQ(errorOf([&] { ApplyPatchSet(*library, "Bad"); }),
                  QStringLiteral("Cannot read the set \"Bad\": %1 %2").arg(path, c.why));
        EXPECT_EQ(world.gobs(1), QStringList({"p1.gob"}));
    }
}

} // namespace

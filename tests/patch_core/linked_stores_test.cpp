// Links between the stores and inside them: a store that is the other one
// reached another way, a patch that is a link to the other store's file.
// Nothing may ever remove a patch's only copy.

#include "patchmgr/core/patch_import.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "support/errors.h"
#include "support/scoped_env.h"
#include "support/scoped_mount.h"
#include "support/scripted_prompter.h"
#include "world.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace jk::test;

namespace {

class LinkedStores : public ::testing::Test {
protected:
    LinkedStores() : library(sound) { library.GameDir = tree.path("game/"); }

    // Two active patches that clash, in a store that may be reached twice.
    void clashingPatches()
    {
        writePatch(tree, named(0, "Alpha", {"a.mat"}), "game/");
        writePatch(tree, named(0, "Beta", {"A.MAT"}), "game/");
    }

    TempTree tree;
    ScopedEnv dataHome{"XDG_DATA_HOME", tree.path("data")};
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library;
    ScriptedPrompter prompter;
};

TEST_F(LinkedStores, StoresThatAreOneFolderAreRefusedAndNothingMoves)
{
    const struct {
        const char *what;
        QString target; // of the link game/Tavrin/active
    } cases[] = {
        {"a link to its parent", "."},
        {"a link to the inactive store by its full path", tree.path("game/Tavrin")},
        {"a link by a detour", "../Tavrin/"},
    };
    for (const auto &c : cases) {
        tree.mkdir("game/Tavrin");
        QFile::remove(tree.path("game/Tavrin/active"));
        ASSERT_TRUE(QFile::link(c.target, tree.path("game/Tavrin/active"))) << c.what;
        clashingPatches();
        const QString refusal =
            "The active store " + library.StorePath(1) + " is the inactive store " + library.StorePath(0);
        EXPECT_EQ(errorOf([&] {
                      library.CreateStores();
                      library.RefreshPatchList();
                  }),
                  refusal)
            << c.what;
        EXPECT_TRUE(library.Rows().empty());
        // Nor may a change go through the stores any other way.
        const QString download = tree.write("downloads/New.gob", GobBuilder().add("n.mat").build());
        EXPECT_EQ(errorOf([&] { jk::patch::ImportPatch(library, prompter, download); }), refusal) << c.what;
        EXPECT_EQ(tree.list("game/Tavrin"), (QStringList{"Alpha.gob", "Beta.gob", "active"})) << c.what;
        EXPECT_TRUE(sound.played.isEmpty()) << c.what;
    }
}

TEST_F(LinkedStores, ABindMountOfTheInactiveStoreIsRefusedToo)
{
    clashingPatches();
    const ScopedMount mount(ScopedMount::Bind, tree.mkdir("game/Tavrin/active"), tree.path("game/Tavrin"));
    if (!mount.mounted())
        GTEST_SKIP() << mount.failure();
    EXPECT_EQ(errorOf([&] { library.RefreshPatchList(); }),
              "The active store " + library.StorePath(1) + " is the inactive store " + library.StorePath(0));
    EXPECT_EQ(tree.list("game/Tavrin"), (QStringList{"Alpha.gob", "Beta.gob", "active"}));
}

TEST_F(LinkedStores, ALinkToTheOtherStoresFileNeverCostsTheFile)
{
    // Tavrin/Z.gob is a link to the active patch: two rows, one file.
    writePatch(tree, named(1, "Z", {"z.mat"}), "game/");
    ASSERT_TRUE(QFile::link("active/Z.gob", tree.path("game/Tavrin/Z.gob")));
    const QByteArray bytes = tree.read("game/Tavrin/active/Z.gob");
    ASSERT_EQ(library.RefreshPatchList(), QStringList());
    ASSERT_EQ(describeRows(library), (QStringList{"2|Z|Level|Z", "1|Z|Level|Z"}));

    const QString refusal =
        "Cannot move file " + library.StorePath(1) + "Z.gob: " + library.StorePath(0) + "Z.gob is the same file";
    // Switching the real one off would put it onto its own link.
    EXPECT_TRUE(errorOf([&] { library.TogglePatch(1); }).startsWith(refusal));
    EXPECT_EQ(tree.read("game/Tavrin/active/Z.gob"), bytes);
    // Switching the link on first switches the real one off: refused the same way.
    library.RefreshPatchList();
    EXPECT_TRUE(errorOf([&] { library.TogglePatch(0); }).startsWith(refusal));
    EXPECT_EQ(tree.read("game/Tavrin/active/Z.gob"), bytes);
    EXPECT_TRUE(QFileInfo(tree.path("game/Tavrin/Z.gob")).isSymLink());

    // Deleting the link deletes the link alone.
    library.RefreshPatchList();
    prompter.expect("Delete Z?", jk::BoxButton::Yes);
    EXPECT_TRUE(jk::patch::DeletePatch(library, prompter, 0));
    // The refused toggle's journal stays, empty, for the next one to write over.
    EXPECT_EQ(tree.list("game/Tavrin"), (QStringList{".switch-journal", "active"}));
    EXPECT_EQ(tree.read("game/Tavrin/.switch-journal"), "");
    EXPECT_EQ(tree.list("game/Tavrin/active"), QStringList{"Z.gob"});
    EXPECT_EQ(tree.read("game/Tavrin/active/Z.gob"), bytes);
}

} // namespace

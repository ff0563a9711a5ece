// Importing files into the stores and deleting patches, on real folders.

#include "patchmgr/core/patch_import.h"
#include "patchmgr/core/patch_library.h"
#include "platform/errors.h"
#include "platform/file_trash.h"
#include "platform/sound.h"
#include "support/errors.h"
#include "support/file_faults.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "world.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace jk::test;
using jk::BoxButton;
using jk::patch::DeletePatch;
using jk::patch::ImportPatch;

namespace {

using jk::test::errorOf;

// Uses the temporary tree itself as the game folder, with both stores in place. Questions go to
// the scripted prompter: expect() gives the text and the answer, and shown() keeps what was asked.
class ImportTest : public ::testing::Test {
protected:
    ImportTest() : library(sound)
    {
        library.GameDir = tree.root();
        // One call makes both stores, since the active store lies inside the inactive one.
        tree.mkdir("Tavrin/active");
    }
    // The write fault is set through a free function and does not belong to this object. Clearing
    // it here also covers a test that an ASSERT ended early, which would otherwise leave later
    // tests with failing writes.
    ~ImportTest() override { jk::files::testing::clearFaults(); }

    // A small archive outside the stores; `content` tells versions apart.
    QString outside(const QString &name, const QByteArray &content)
    {
        return tree.write("downloads/" + name, gob(content));
    }
    // Import reads the archive before accepting it, so sources must be real GOB files. Files
    // already lying in a store may be plain text, as the overwrite tests use them.
    static QByteArray gob(const QByteArray &content) { return GobBuilder().add("version.txt", content).build(); }

    TempTree tree;
    // Deleted patches go to a trash of the test's own.
    jk::test::ScopedEnv dataHome{"XDG_DATA_HOME", tree.mkdir("data")};
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library;
    ScriptedPrompter prompter;
};

TEST_F(ImportTest, NewFileIsCopiedInactiveWithoutAQuestion)
{
    // No store holds this name, so no question is expected. The copy lands in the inactive store
    // and the source stays where it was.
    const QString source = outside("new.gob", "fresh");
    EXPECT_TRUE(ImportPatch(library, prompter, source));
    EXPECT_EQ(tree.read("Tavrin/new.gob"), gob("fresh"));
    EXPECT_EQ(tree.read("downloads/new.gob"), gob("fresh"));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(ImportTest, OverwriteQuestionDecidesForAnActiveNamesake)
{
    // In the store lists "0/" stands for the inactive store and "1/" for the active one. After Yes
    // the new file is inactive and the active namesake is gone; any other answer leaves the active
    // file alone.
    const struct {
        BoxButton answer;
        bool imported;
        QStringList stores;
        QByteArray inactive;
    } cases[] = {
        {BoxButton::Yes, true, {"0/Same.gob"}, "new"},
        {BoxButton::No, false, {"1/Same.gob"}, {}},
        {BoxButton::None, false, {"1/Same.gob"}, {}}, // the box closed otherwise
    };
    for (const auto &c : cases) {
        // Both stores are reset for each answer: the Yes round removes the active file and leaves
        // an inactive one, which would spoil the lists expected for No.
        tree.write("Tavrin/active/Same.gob", "old");
        QFile::remove(tree.path("Tavrin/Same.gob"));
        prompter.expect("Patch Same.gob already exists. Overwrite?", c.answer);
        EXPECT_EQ(ImportPatch(library, prompter, outside("Same.gob", "new")), c.imported);
        EXPECT_EQ(storeContents(tree), c.stores);
        if (c.imported)
            EXPECT_EQ(tree.read("Tavrin/Same.gob"), gob(c.inactive));
        else
            EXPECT_EQ(tree.read("Tavrin/active/Same.gob"), "old");
    }
    EXPECT_EQ(prompter.shown()[0].caption, "Confirm");
    EXPECT_EQ(prompter.shown()[0].buttons, (QList<BoxButton>{BoxButton::Yes, BoxButton::No}));
}

TEST_F(ImportTest, NamesakesInBothStoresAndOtherLetterCaseAreReplaced)
{
    tree.write("Tavrin/PATCH.GOB", "inactive");
    tree.write("Tavrin/active/patch.gob", "active");
    // One question covers both namesakes and spells the name as the incoming file does. The
    // surviving file takes that spelling as well.
    prompter.expect("Patch Patch.gob already exists. Overwrite?", BoxButton::Yes);
    ASSERT_TRUE(ImportPatch(library, prompter, outside("Patch.gob", "new")));
    EXPECT_EQ(storeContents(tree), QStringList{"0/Patch.gob"});
    EXPECT_EQ(tree.read("Tavrin/Patch.gob"), gob("new"));
}

TEST_F(ImportTest, AFailedOverwriteCopyKeepsTheEarlierPatch)
{
    tree.write("Tavrin/Big.gob", "earlier inactive");
    tree.write("Tavrin/active/Big.gob", "earlier active");
    const QString source = outside("Big.gob", QByteArray(20000, 'n'));
    // The source must outgrow the 9000 bytes allowed below, or the copy would succeed and the test
    // would prove nothing.
    ASSERT_GT(QFile(source).size(), 9000);
    prompter.expect("Patch Big.gob already exists. Overwrite?", BoxButton::Yes);
    // Set after the test's own files are written, so that it strikes during the import, partway
    // through the copy.
    jk::files::testing::failWritesAfter(9000);
    EXPECT_EQ(errorOf([&] { ImportPatch(library, prompter, source); }),
              "Cannot write file " + tree.path("Tavrin/Big.gob") + ": No space left on device");
    // Both earlier files survive, which holds only while the copy is finished before anything is
    // replaced or deleted.
    EXPECT_EQ(tree.read("Tavrin/Big.gob"), "earlier inactive");
    EXPECT_EQ(tree.read("Tavrin/active/Big.gob"), "earlier active");
    EXPECT_EQ(tree.list("Tavrin"), (QStringList{"Big.gob", "active"})); // no temporary left behind
}

TEST_F(ImportTest, AStoresOwnFileIsNeverLost)
{
    // From the inactive store: already imported, nothing asked or touched.
    const QString inactive = tree.write("Tavrin/Own.gob", gob("mine"));
    EXPECT_FALSE(ImportPatch(library, prompter, inactive));
    // Reached through a link it is still the store's own file.
    ASSERT_TRUE(QFile::link(inactive, tree.mkdir("elsewhere") + "/Own.gob"));
    // What counts is the file a path leads to, not its spelling: the folder differs, yet the file
    // is the store's own.
    EXPECT_FALSE(ImportPatch(library, prompter, tree.path("elsewhere/Own.gob")));
    EXPECT_EQ(tree.read("Tavrin/Own.gob"), gob("mine"));

    // From the active store: after the question it moves to the inactive store.
    const QString active = tree.write("Tavrin/active/Act.gob", gob("active one"));
    prompter.expect("Patch Act.gob already exists. Overwrite?", BoxButton::Yes);
    // Source and active namesake are one file here, so the overwrite amounts to a move. The copy
    // must exist before the active file is deleted, or the patch would be lost.
    EXPECT_TRUE(ImportPatch(library, prompter, active));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Act.gob", "0/Own.gob"}));
    EXPECT_EQ(tree.read("Tavrin/Act.gob"), gob("active one"));
}

TEST_F(ImportTest, ACopyThatCannotOpenItsSourceRaises)
{
    const QString missing = tree.path("downloads/gone.gob");
    try {
        ImportPatch(library, prompter, missing);
        ADD_FAILURE() << "no error";
    } catch (const jk::Error &error) {
        EXPECT_EQ(error.message(), "Cannot open file " + missing);
    }
}

TEST_F(ImportTest, LongNamesAreKeptWhole)
{
    // Linux file systems commonly allow 255 bytes in one name, so a temporary name formed by
    // adding a longer suffix to this one would not fit.
    const QString name = QString(250, u'n') + ".gob"; // 254 characters, past any 255-byte buffer with the folder
    ASSERT_TRUE(ImportPatch(library, prompter, outside(name, "x")));
    EXPECT_TRUE(tree.exists("Tavrin/" + name));
}

TEST_F(ImportTest, DeleteAsksWithTheCaptionAndRemovesTheFile)
{
    // Rows are sorted by name, so "Doomed" is row 0 whichever store holds it.
    writePatch(tree, named(1, "Doomed", {"a.mat"}));
    writePatch(tree, named(0, "Kept", {"b.mat"}));
    library.RefreshPatchList();
    ASSERT_EQ(library.Rows()[0].patch->Name, "Doomed");

    prompter.expect("Delete Doomed?", BoxButton::No);
    EXPECT_FALSE(DeletePatch(library, prompter, 0));
    EXPECT_EQ(storeContents(tree), (QStringList{"0/Kept.gob", "1/Doomed.gob"}));

    prompter.expect("Delete Doomed?", BoxButton::Yes);
    EXPECT_TRUE(DeletePatch(library, prompter, 0));
    EXPECT_EQ(storeContents(tree), QStringList{"0/Kept.gob"});

    // A row past the end answers false without a question; none was scripted for it.
    EXPECT_FALSE(DeletePatch(library, prompter, 7));
}

TEST_F(ImportTest, DeletionGoesToTheTrashWhereThereIsOneAndNoIsTheDefault)
{
    writePatch(tree, named(0, "Undo Me", {"a.mat"}));
    writePatch(tree, named(0, "Gone", {"b.mat"}));
    library.RefreshPatchList();
    // "Gone" sorts before "Undo Me", so the first deletion is of row 1 and "Gone" stays row 0 for
    // the second.
    ASSERT_EQ(library.Rows()[1].patch->Name, "Undo Me");
    prompter.expect("Delete Undo Me?", BoxButton::Yes);
    EXPECT_TRUE(DeletePatch(library, prompter, 1));
    EXPECT_FALSE(tree.exists("Tavrin/Undo Me.gob"));
    // The trash lies below XDG_DATA_HOME, which the fixture points into the tree, so the user's
    // own trash is not touched.
    EXPECT_TRUE(tree.exists("data/Trash/files/Undo Me.gob"));
    EXPECT_EQ(prompter.shown()[0].defaultButton, BoxButton::No);
    EXPECT_EQ(prompter.shown()[0].buttons, (QList<BoxButton>{BoxButton::Yes, BoxButton::No}));

    // The note that lets a desktop put it back.
    const QByteArray info = tree.read("data/Trash/info/Undo Me.gob.trashinfo");
    // The note stores the path percent-encoded, a space as %20. The tree's own path gets the same
    // replacement in case it holds spaces.
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QFile::encodeName(tree.path("Tavrin/")).replace(" ", "%20")
                                + "Undo%20Me.gob\nDeletionDate="))
        << info.constData();

    // No trash can be made below a file: the patch stays, and the failure says why.
    tree.write("blocked", "x");
    // Replaces the fixture's data home until the test ends. Its parent is a regular file, so
    // making the folder fails with "Not a directory".
    const jk::test::ScopedEnv noTrash("XDG_DATA_HOME", tree.path("blocked/data"));
    prompter.expect("Delete Gone?", BoxButton::Yes);
    const QString gone = library.StorePath(0) + "Gone.gob";
    try {
        DeletePatch(library, prompter, 0);
        ADD_FAILURE() << "no error";
    } catch (const jk::files::TrashError &error) {
        EXPECT_EQ(error.message(), "Cannot move file " + gone + " to the trash: cannot make the trash folder "
                                       + tree.path("blocked/data") + ": Not a directory");
        // The same error becomes a follow-up question with its reason kept. No stays the default,
        // since this deletion cannot be undone.
        EXPECT_EQ(jk::patch::forGoodQuestion(error).text,
                  gone + " cannot be moved to the trash: cannot make the trash folder " + tree.path("blocked/data")
                      + ": Not a directory.\nDelete it for good?");
        EXPECT_EQ(jk::patch::forGoodQuestion(error).defaultButton, BoxButton::No);
    }
    EXPECT_EQ(storeContents(tree), QStringList{"0/Gone.gob"});
    EXPECT_FALSE(tree.exists("blocked/data"));
    // Asked and agreed elsewhere: for good.
    jk::patch::removePatchFile(library, 0, jk::patch::Removal::ForGood);
    // Removal for good goes past the trash, so it succeeds although the data home is still
    // blocked.
    EXPECT_EQ(storeContents(tree), QStringList());
}

TEST_F(ImportTest, FailedDeletionsAreReportedWithPathAndReason)
{
    writePatch(tree, named(0, "Kept", {"b.mat"}));
    library.RefreshPatchList();
    const QString path = library.StorePath(0) + "Kept.gob";
    // Read-only: Windows will not delete it, and neither do we.
    ::chmod(QFile::encodeName(path).constData(), 0444);
    prompter.expect("Delete Kept?", BoxButton::Yes);
    // The file's mode is looked at because Linux itself would allow this: deleting depends on
    // write permission for the folder, not for the file.
    EXPECT_EQ(errorOf([&] { DeletePatch(library, prompter, 0); }),
              "Cannot delete file " + path + ": the file is read-only");
    EXPECT_TRUE(tree.exists("Tavrin/Kept.gob"));
    // Gone meanwhile: said too, not passed as done.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Removed behind the library's back: the row is still listed, so the deletion starts and must
    // report that the file is missing.
    QFile::remove(path);
    prompter.expect("Delete Kept?", BoxButton::Yes);
    EXPECT_EQ(errorOf([&] { DeletePatch(library, prompter, 0); }),
              "Cannot delete file " + path + ": No such file or directory");

    // The earlier file an overwrite import could not remove: the new one is in, the failure said.
    const QString old = tree.write("Tavrin/active/Dup.gob", gob("old"));
    ::chmod(QFile::encodeName(old).constData(), 0444);
    prompter.expect("Patch Dup.gob already exists. Overwrite?", BoxButton::Yes);
    // The copy goes in first and the old file is deleted after it. The import therefore raises
    // although the new patch is in place, and both stores then hold a Dup.gob.
    EXPECT_EQ(errorOf([&] { ImportPatch(library, prompter, outside("Dup.gob", "new")); }),
              "Cannot delete file " + old + ": the file is read-only");
    EXPECT_EQ(tree.read("Tavrin/Dup.gob"), gob("new"));
}

TEST_F(ImportTest, OnlyReadableArchivesAreImported)
{
    const QString fifo = tree.path("downloads/pipe.gob");
    tree.mkdir("downloads");
    // Opening a pipe for reading normally waits for a writer, so the file type has to be checked
    // without a plain blocking open or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString text = tree.write("downloads/readme.gob", "not an archive");
    const QString device = tree.path("downloads/zero.gob");
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    // Good archives whose names the scan would never list.
    const QString named = tree.write("downloads/active", gob("x"));
    const QString other = tree.write("downloads/level.gob.bak", gob("x"));
    // The name is judged before the file type: /dev/zero itself fails on its name, while the link
    // zero.gob passes that check and fails as not a regular file.
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {fifo, "Cannot open file " + fifo + ": not a regular file"},
        {device, "Cannot open file " + device + ": not a regular file"},
        {text, "Cannot read file " + text + ": the archive is damaged"},
        {named, "Cannot import " + named + ": not a GOB patch, the name does not end in .gob"},
        {other, "Cannot import " + other + ": not a GOB patch, the name does not end in .gob"},
        {"/dev/zero", "Cannot import /dev/zero: not a GOB patch, the name does not end in .gob"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { ImportPatch(library, prompter, c.path); }), c.error);
    // None of the refusals may leave a copy in a store or reach the overwrite question.
    EXPECT_EQ(tree.list("Tavrin"), QStringList{"active"});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

} // namespace

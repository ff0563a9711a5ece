/*
 * Checks how add-on CDs are recognised and found. isAddOnCd looks at one folder of a CdTree, on
 * disk or inside an ISO image, and accepts it by a general description file or by its category
 * folders. findAddOnCds looks for such folders below a list of roots, of the kind mediaRoots
 * builds from a login name.
 */
#include "menu/cd/iso_image.h"
#include "menu/core/cd_search.h"
#include "support/cd_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using jk::menu::findAddOnCds;
using jk::menu::isAddOnCd;

const QString German = QStringLiteral(".GER");

TEST(CdSearch, ACdIsKnownByItsDescriptionOrTwoCategoryFolders)
{
    const struct {
        const char *what;
        QStringList files, folders;
        // Without a description, two different category words must occur in visible folder names,
        // in either case and anywhere in the name: Editoren holds EDITOR and my_icons holds ICONS,
        // but SKINS and skins2 count as one category.
        bool cd;
    } cases[] = {
        {"the general description", {"JEDI.GER"}, {}, true},
        {"the description in another case", {"jedi.ger"}, {}, true},
        {"levels and skins", {}, {"LEVELS", "SKINS"}, true},
        {"category words inside longer names", {}, {"Editoren", "my_icons"}, true},
        {"one category only", {}, {"SKINS"}, false},
        {"the same category twice", {}, {"SKINS", "skins2"}, false},
        {"category names that are files", {"LEVELS", "SKINS"}, {}, false},
        {"hidden category folders", {}, {".LEVELS", ".SKINS"}, false},
        {"a description of another language", {"JEDI.ENG"}, {"UTILS"}, false},
        {"a description that is a folder", {}, {"JEDI.GER", "PATCHES"}, false},
        {"nothing of a CD", {"readme.txt"}, {"Music", "Photos"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        jk::test::TempTree tree;
        for (const QString &file : c.files)
            tree.write(QStringLiteral("cd/") + file);
        for (const QString &folder : c.folders)
            tree.mkdir(QStringLiteral("cd/") + folder);
        tree.mkdir(QStringLiteral("cd"));
        EXPECT_EQ(isAddOnCd(*jk::cd::diskTree(), tree.path(QStringLiteral("cd")), German), c.cd);
    }
    jk::test::TempTree tree;
    EXPECT_FALSE(isAddOnCd(*jk::cd::diskTree(), tree.path(QStringLiteral("missing")), German));
    EXPECT_FALSE(isAddOnCd(*jk::cd::diskTree(), QString(), German));

    // An image is known the same way.
    const jk::test::CdPair cd;
    EXPECT_TRUE(isAddOnCd(*jk::cd::IsoImage::open(cd.image), cd.image, German));
    // With JEDI.GER gone the description rule can no longer pass, so the next result rests on the
    // fixture's category folders alone.
    QFile::remove(cd.folder + QStringLiteral("/JEDI.GER"));
    EXPECT_TRUE(isAddOnCd(*jk::cd::diskTree(), cd.folder, German)); // by its folders
}

TEST(CdSearch, TheWordsAreThoseOfTheInstallersRules)
{
    EXPECT_EQ(jk::menu::cdCategoryWords(),
              QStringList({"LEVEL", "SINGLE", "EDITOR", "ICONS", "PATCHES", "UTILS", "SKINS"}));
}

TEST(CdSearch, MountedCdsAreFoundBelowTheRootsEachOnce)
{
    jk::test::TempTree tree;
    const auto cdAt = [&](const QString &folder) {
        tree.write(folder + QStringLiteral("/JEDI.GER"), "CD");
        return QDir::cleanPath(tree.path(folder));
    };
    const QString user = tree.mkdir(QStringLiteral("media/player"));
    const QString mnt = tree.mkdir(QStringLiteral("mnt"));
    // ADDONS2 is made before ADDONS1, so a result in order of creation would not match the
    // expected order by name.
    const QString second = cdAt(QStringLiteral("media/player/ADDONS2"));
    const QString first = cdAt(QStringLiteral("media/player/ADDONS1"));
    tree.mkdir(QStringLiteral("media/player/USBSTICK/Photos"));
    const QString inMnt = cdAt(QStringLiteral("mnt/cdrom"));
    // The same CD through a link below another root counts once.
    ASSERT_TRUE(QFile::link(first, tree.path(QStringLiteral("mnt/again"))));
    // run/media/player is not created: a root that does not exist is skipped without an error.
    // Roots keep their order in the result, so the linked CD is listed under media/player and
    // mnt/again is dropped.
    const QStringList roots{user, tree.path(QStringLiteral("run/media/player")), mnt};
    EXPECT_EQ(findAddOnCds(roots, German), QStringList({first, second, inMnt}));
    EXPECT_EQ(findAddOnCds({tree.path(QStringLiteral("none"))}, German), QStringList());
    EXPECT_EQ(findAddOnCds({}, German), QStringList());
}

TEST(CdSearch, MediaRootsAreTheUsersThenTheSharedOnes)
{
    EXPECT_EQ(jk::menu::mediaRoots(QStringLiteral("player")),
              QStringList({"/media/player", "/run/media/player", "/media", "/mnt"}));
    EXPECT_EQ(jk::menu::mediaRoots(QString()), QStringList({"/media", "/mnt"}));
    // A name with path parts is left out like an empty one; /media/../etc would lead to /etc.
    EXPECT_EQ(jk::menu::mediaRoots(QStringLiteral("../etc")), QStringList({"/media", "/mnt"}));
    const jk::test::ScopedEnv user("USER", QStringLiteral("player"));
    EXPECT_EQ(jk::menu::loginName(), QStringLiteral("player"));
}

} // namespace

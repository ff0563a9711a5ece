// A CD image is browsed as the folder it was made from: the same rows,
// sizes, dates, masks, descriptions and folder list, in the window's logic
// and in velmora-cli.

#include "recording_view.h"

#include "menu/cd/iso_image.h"
#include "menu/core/folder_browser.h"
#include "menu/core/folder_tree.h"
#include "support/cd_fixture.h"
#include "support/errors.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

namespace {

using jk::menu::FolderBrowser;
using jk::test::CdPair;
using jk::test::RecordingView;

// Everything the window would show for one folder: mask, description, the
// rows' cells, and each file's description when it has the focus.
QStringList shown(FolderBrowser &browser, RecordingView &view, const QString &folder)
{
    browser.enterFolder(folder);
    QStringList lines{browser.FileMask, view.memo, jk::files::extractFileName(browser.descriptionFile())};
    for (int row = 0; row < view.count; ++row) {
        lines << browser.cellText(row, 0) + u'|' + browser.cellText(row, 1) + u'|' + browser.cellText(row, 2);
        view.focused = row;
        browser.showFocusedFile();
        lines << view.memo;
    }
    view.focused = -1;
    browser.windowActivated();
    lines << view.memo;
    return lines;
}

TEST(ImageBrowse, EveryFolderShowsWhatTheFolderItWasMadeFromShows)
{
    const CdPair cd;
    RecordingView diskView, imageView;
    FolderBrowser onDisk(diskView, cd.folder);
    FolderBrowser inImage(imageView, cd.image, jk::cd::IsoImage::open(cd.image));
    for (FolderBrowser *browser : {&onDisk, &inImage})
        browser->LangExt = QStringLiteral(".GER");
    for (const QString &folder : CdPair::folders()) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList expected = shown(onDisk, diskView, cd.onDisk(folder));
        EXPECT_EQ(shown(inImage, imageView, cd.inImage(folder)), expected);
        EXPECT_EQ(inImage.Listing.TotalSize, onDisk.Listing.TotalSize);
        // The installer's sources: the image's paths, as the user gave it.
        if (inImage.Listing.Count() > 0)
            EXPECT_EQ(inImage.Listing.GetFullPath(0), cd.inImage(folder) + u'/' + inImage.Listing.GetFileName(0));
    }
    // The long description shows its head and what was left out, in both.
    const QString multi = shown(inImage, imageView, cd.inImage(QStringLiteral("LEVELS/MULTI"))).at(1);
    EXPECT_TRUE(multi.startsWith(QStringLiteral("Eine Zeile über Level\n"))) << multi.left(80).toStdString();
    EXPECT_TRUE(multi.endsWith(QStringLiteral(" Bytes)"))) << multi.right(80).toStdString();
}

TEST(ImageBrowse, TheFolderListStartsAtTheImageNamedByItsFile)
{
    const CdPair cd;
    const auto image = jk::cd::IsoImage::open(cd.image);
    QStringList lines;
    for (const jk::menu::FolderLevel &l : jk::menu::folderLevels(*image, cd.inImage(QStringLiteral("LEVELS"))))
        lines << QStringLiteral("%1 %2 %3 %4").arg(l.level).arg(l.name, l.path, l.open ? "open" : "closed");
    EXPECT_EQ(lines, QStringList({QStringLiteral("0 ADDONS.iso %1 open").arg(cd.image),
                                  QStringLiteral("1 LEVELS %1 open").arg(cd.inImage("LEVELS")),
                                  QStringLiteral("2 MULTI %1 closed").arg(cd.inImage("LEVELS/MULTI"))}));
    QStringList top;
    for (const jk::menu::FolderLevel &l : jk::menu::folderLevels(*image, cd.image))
        top << l.name;
    EXPECT_EQ(top, QStringList({"ADDONS.iso", "EDITOR", "ICONS", "LEVELS", "SKINS"}));
}

TEST(ImageBrowse, VelmoraCliListsAnImageAsItsFolder)
{
    CdPair cd;
    for (const QString &folder : CdPair::folders()) {
        SCOPED_TRACE(folder.toStdString());
        const auto onDisk =
            jk::test::runProgram(QStringLiteral(VELMORA_CLI), {QStringLiteral("list"), cd.onDisk(folder)});
        const auto inImage =
            jk::test::runProgram(QStringLiteral(VELMORA_CLI), {QStringLiteral("list"), cd.inImage(folder)});
        EXPECT_EQ(onDisk.exitCode, 0) << onDisk.err.toStdString();
        EXPECT_EQ(inImage.exitCode, 0) << inImage.err.toStdString();
        EXPECT_EQ(inImage.out, onDisk.out);
        EXPECT_EQ(inImage.err, QString());
    }
    // Damage is said with the image's name, and the status tells a script.
    const QString cut =
        cd.tree.write(QStringLiteral("cut.iso"), cd.tree.read(QStringLiteral("ADDONS.iso")).left(60000));
    const auto damaged = jk::test::runProgram(QStringLiteral(VELMORA_CLI), {QStringLiteral("list"), cut + "/SKINS"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.out, QString());
    EXPECT_TRUE(damaged.err.startsWith(QStringLiteral("Cannot read CD image %1: the image is cut short").arg(cut)))
        << damaged.err.toStdString();
}

} // namespace

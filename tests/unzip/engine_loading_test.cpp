// Which engine the component loads, and what it says when it cannot.

#include "unzip_fixture.h"

#include <QFile>

namespace jk::test {
namespace {

const QString builtEngine = QStringLiteral(JK_UNZDLL_BUILD_PATH);

TEST_F(UnzipTest, TheCurrentFoldersEngineIsLoadedByItsAbsolutePath)
{
    tree.mkdir("cd");
    ASSERT_TRUE(QFile::copy(builtEngine, tree.path("cd/UNZDLL.DLL")));
    // The engine is looked for in the current folder, so this has to come before the load.
    QDir::setCurrent(tree.path("cd"));
    ASSERT_TRUE(zip.Load_Unz_Dll());
    EXPECT_EQ(zip.UnzDllPath(), tree.path("cd/UNZDLL.DLL"));
    EXPECT_TRUE(messages.isEmpty());
    zip.Unload_Unz_Dll();
    EXPECT_FALSE(zip.UnzDllLoaded());
    zip.Unload_Unz_Dll(); // nothing loaded: nothing happens
    EXPECT_FALSE(zip.UnzDllLoaded());
}

// Each round puts an unusable engine in the current folder and loads twice: first with a fallback
// list, which must succeed without a message, then with an empty one, which must fail with exactly
// one.
TEST_F(UnzipTest, AnEngineThatCannotBeUsedFallsBackToOursSilently)
{
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a Windows module", QByteArray("MZ\x90\x00\x03", 5) + QByteArray(300, '\0') + "PE"},
        {"a text file", "not a module"},
        {"another interface version", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::copy does not overwrite, so the file left by the round before has to go first.
        QFile::remove(tree.path("cd/UNZDLL.DLL"));
        // Empty bytes mark the case that copies a real module with another interface version
        // instead of writing made-up content.
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QFile::copy(QStringLiteral(JK_UNZDLL_OTHER_VERSION), tree.path("cd/UNZDLL.DLL")));
        else
            tree.write("cd/UNZDLL.DLL", c.bytes);
        QDir::setCurrent(tree.path("cd"));
        messages.clear();
        // The engine that works stands second, so the search has to get past the first path as
        // well.
        zip.FallbackEngines = {tree.path("lib/jk-addons/UNZDLL.DLL"), builtEngine};
        ASSERT_TRUE(zip.Load_Unz_Dll());
        EXPECT_EQ(zip.UnzDllPath(), builtEngine);
        EXPECT_TRUE(messages.isEmpty());
        // Still loaded, this engine would get in the way of the next load, which is meant to fail.
        zip.Unload_Unz_Dll();

        // Without our own engine the component reports both the path and the reason.
        zip.FallbackEngines.clear();
        EXPECT_FALSE(zip.Load_Unz_Dll());
        // The check above found no messages after the first load, so this one comes from the
        // second. It is an ASSERT because first() below needs an element.
        ASSERT_EQ(messageTexts(ZipMsgEngine).size(), 1);
        const QString text = messageTexts(ZipMsgEngine).first();
        EXPECT_TRUE(text.contains(tree.path("cd/UNZDLL.DLL") + ": ")) << text.toStdString();
        if (c.bytes.isEmpty()) {
            EXPECT_TRUE(text.contains("another interface version")) << text.toStdString();
        }
    }
}

TEST_F(UnzipTest, WithoutAnyEngineEachCallTriesAgainAndSaysWhy)
{
    zip.FallbackEngines = {tree.path("lib/jk-addons/UNZDLL.DLL")};
    const QString archive = writeArchive({ZipEntry::file("a.txt", "a")});
    extract(archive);
    EXPECT_FALSE(tree.exists("game/dest/a.txt"));
    EXPECT_EQ(zip.LastResult(), TZipMaster::ZipNoEngine);
    // Once for the directory read, once for the extraction.
    const QStringList texts = messageTexts(ZipMsgEngine);
    ASSERT_EQ(texts.size(), 2);
    // The first attempt may have looked in cd or in the root of the tree, whichever was current,
    // so both paths are accepted.
    EXPECT_TRUE(texts[0].contains(tree.path("cd/UNZDLL.DLL") + ": not found")
                || texts[0].contains(QDir(tree.root()).absoluteFilePath("UNZDLL.DLL") + ": not found"))
        << texts[0].toStdString();

    // Installed afterwards: the next extraction finds it.
    QDir().mkpath(tree.path("lib/jk-addons"));
    ASSERT_TRUE(QFile::copy(builtEngine, tree.path("lib/jk-addons/UNZDLL.DLL")));
    // The name is set again because the earlier directory read had no engine to work with; the
    // count of 1 shows that this one succeeded.
    zip.setZipFileName(archive);
    EXPECT_EQ(zip.Count(), 1);
    EXPECT_EQ(zip.Extract(), 1);
    EXPECT_TRUE(tree.exists("game/dest/a.txt"));
}

TEST_F(UnzipTest, AnEngineLoadedForTheCallIsUnloadedAfterwardsAndALoadedOneStays)
{
    const QString archive = writeArchive({ZipEntry::file("a.txt", "a")});
    extract(archive);
    EXPECT_TRUE(tree.exists("game/dest/a.txt"));
    // The test had not loaded an engine itself, so the one extract() used must be gone again.
    EXPECT_FALSE(zip.UnzDllLoaded());

    ASSERT_TRUE(zip.Load_Unz_Dll());
    // A fresh base: in game/dest the a.txt from the first extraction would be kept, and the second
    // would prove nothing.
    zip.ExtrBaseDir = tree.mkdir("game/second");
    zip.Extract();
    EXPECT_TRUE(tree.exists("game/second/a.txt"));
    // This time the test loaded the engine before the call, so Extract must leave it in place.
    EXPECT_TRUE(zip.UnzDllLoaded());
}

} // namespace
} // namespace jk::test

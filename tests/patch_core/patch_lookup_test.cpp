#include "patchmgr/core/patch_library.h"
#include "patchmgr/core/patch_lookup.h"
#include "platform/errors.h"
#include "platform/file_sys.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "world.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace jk::test;

namespace {

class PatchLookup : public ::testing::Test {
protected:
    PatchLookup() : library(sound)
    {
        library.GameDir = tree.root();
        tree.mkdir("Tavrin/active");
    }
    // The stores hold these patches, listed.
    template <size_t N>
    void list(const SamplePatch (&samples)[N])
    {
        for (const SamplePatch &sample : samples)
            writePatch(tree, sample);
        ASSERT_EQ(library.RefreshPatchList(), QStringList());
    }

    TempTree tree;
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library;
};

TEST_F(PatchLookup, CaptionThenFileNameThenCaptionInAnyCase)
{
    // Captions that collide in some steps and not in others.
    const SamplePatch samples[] = {
        {0, "azure.gob", {"a"}, "Name=Azure Sky\r\n"}, {1, "storm.gob", {"b"}, "Name=Storm\r\n"},
        {0, "STORM2.gob", {"c"}, "Name=storm\r\n"},    {0, "fog.gob", {"d"}, "Name=Dense Fog\r\n"},
        {0, "fog2.gob", {"e"}, "Name=DENSE FOG\r\n"},  {0, "odd.gob", {"f"}, "Name=fog.gob\r\n"},
    };
    list(samples);

    const struct {
        const char *name;
        const char *caption; // of the row found; empty when an error is expected
        const char *error;
    } cases[] = {
        {"Azure Sky", "Azure Sky", ""},
        {"azure.gob", "Azure Sky", ""},
        {"AZURE.GOB", "Azure Sky", ""},
        {"azure sky", "Azure Sky", ""},
        {"storm", "storm", ""}, // exact caption beats the other case
        {"Storm", "Storm", ""},
        {"STORM", "", "STORM names more than one patch: Tavrin/active/storm.gob, Tavrin/STORM2.gob"},
        {"fog.gob", "fog.gob", ""}, // a caption beats a file name
        {"fog2.gob", "DENSE FOG", ""},
        {"dense fog", "", "dense fog names more than one patch: Tavrin/fog.gob, Tavrin/fog2.gob"},
        // The path from the game folder names one file, in the store it lies in.
        {"Tavrin/azure.gob", "Azure Sky", ""},
        {"TAVRIN/Azure.GOB", "Azure Sky", ""},
        {"Tavrin/active/storm.gob", "Storm", ""},
        {"Tavrin/storm.gob", "", "No patch named Tavrin/storm.gob"},
        {"Tavrin/active/azure.gob", "", "No patch named Tavrin/active/azure.gob"},
        {"Nobody", "", "No patch named Nobody"},
        {"", "", "No patch named "},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        try {
            const int row = jk::patch::findPatchRow(library, name);
            EXPECT_EQ(library.Rows()[size_t(row)].patch->Name, QString::fromUtf8(c.caption)) << c.name;
            EXPECT_STREQ(c.error, "") << c.name;
        } catch (const jk::Error &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.error)) << c.name;
        }
    }
}

TEST_F(PatchLookup, TwinsAndCaseVariantsAreToldApartByPath)
{
    // A move killed between linking the copy and removing the source leaves
    // twins; two names that differ only in case may lie in one store.
    const SamplePatch samples[] = {
        {0, "W.gob", {"a"}, {}},
        {1, "W.gob", {"a"}, {}},
        {0, "case.gob", {"b"}, "Name=Lower\r\n"},
        {0, "CASE.gob", {"c"}, "Name=Upper\r\n"},
    };
    list(samples);

    const struct {
        QString name;
        int store; // of the row found, -1 for an error
        QString caption;
        QString error;
    } cases[] = {
        {"W.gob", -1, "", "W.gob names more than one patch: Tavrin/active/W.gob, Tavrin/W.gob"},
        {"W", -1, "", "W names more than one patch: Tavrin/active/W.gob, Tavrin/W.gob"},
        {"Tavrin/W.gob", 0, "W", ""},
        {"Tavrin/active/W.gob", 1, "W", ""},
        {"tavrin/active/w.gob", 1, "W", ""},
        // Written exactly, one of two case variants; in another case, neither.
        {"case.gob", 0, "Lower", ""},
        {"Tavrin/CASE.gob", 0, "Upper", ""},
        {"Case.gob", -1, "", "Case.gob names more than one patch: Tavrin/case.gob, Tavrin/CASE.gob"},
    };
    for (const auto &c : cases) {
        try {
            const int row = jk::patch::findPatchRow(library, c.name);
            EXPECT_EQ(library.Rows()[size_t(row)].patch->Active, c.store) << c.name.toStdString();
            EXPECT_EQ(library.Rows()[size_t(row)].patch->Name, c.caption) << c.name.toStdString();
        } catch (const jk::Error &error) {
            EXPECT_EQ(-1, c.store) << c.name.toStdString();
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

TEST_F(PatchLookup, FileNamesMatchByTheirBytes)
{
    // Two Latin-1 names: shown alike, told apart by the bytes given.
    const QByteArray folder = QFile::encodeName(tree.path("Tavrin/"));
    for (const QByteArray &name :
         {QByteArray("caf\xe9.gob"), QByteArray("caf\xe8.gob"), QByteArray("caf\xef\xbf\xbd.gob")})
        tree.writeRaw("Tavrin/" + name, GobBuilder().add(name, "x").build());
    ASSERT_EQ(library.RefreshPatchList(), QStringList());
    for (const QByteArray &name :
         {QByteArray("caf\xe9.gob"), QByteArray("caf\xe8.gob"), QByteArray("caf\xef\xbf\xbd.gob")}) {
        const QString given = jk::files::sys::decode(name.constData());
        const int row = jk::patch::findPatchRow(library, given);
        EXPECT_EQ(jk::files::nativePath(library.PatchPath(*library.Rows()[size_t(row)].patch)), folder + name)
            << name.toHex().constData();
    }
}

} // namespace

#include "patchmgr/core/patch_library.h"
#include "patchmgr/core/patch_lookup.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "world.h"

#include <gtest/gtest.h>

using namespace jk::test;

namespace {

TEST(PatchLookup, CaptionThenFileNameThenCaptionInAnyCase)
{
    TempTree tree;
    tree.mkdir("Tavrin/active");
    // Captions that collide in some steps and not in others.
    const SamplePatch samples[] = {
        {0, "azure.gob", {"a"}, "Name=Azure Sky\r\n"}, {1, "storm.gob", {"b"}, "Name=Storm\r\n"},
        {0, "STORM2.gob", {"c"}, "Name=storm\r\n"},    {0, "fog.gob", {"d"}, "Name=Dense Fog\r\n"},
        {0, "fog2.gob", {"e"}, "Name=DENSE FOG\r\n"},  {0, "odd.gob", {"f"}, "Name=fog.gob\r\n"},
    };
    for (const SamplePatch &sample : samples)
        writePatch(tree, sample);
    jk::RecordingSoundPlayer sound;
    jk::patch::PatchLibrary library(sound);
    library.GameDir = tree.root();
    ASSERT_EQ(library.RefreshPatchList(), QStringList());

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
        {"STORM", "", "STORM names more than one patch: storm.gob, STORM2.gob"},
        {"fog.gob", "fog.gob", ""}, // a caption beats a file name
        {"fog2.gob", "DENSE FOG", ""},
        {"dense fog", "", "dense fog names more than one patch: fog.gob, fog2.gob"},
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

} // namespace

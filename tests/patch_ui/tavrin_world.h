#pragma once
// A game folder with both stores and a registry of its own, for driving the
// real windows.

#include "support/gob_builder.h"
#include "support/recording_shell.h"
#include "support/scoped_env.h"
#include "support/scripted_prompter.h"
#include "support/temp_tree.h"

#include "patchmgr/core/patch_library.h"
#include "platform/registry.h"
#include "platform/sound.h"

#include <gtest/gtest.h>

namespace jk::test {

class TavrinWorld {
public:
    TavrinWorld()
    {
        tree.mkdir(QStringLiteral("game/Tavrin/active"));
        Registry reg(RootKey::LocalMachine);
        EXPECT_TRUE(reg.openKey(patch::GameRegistryKey, true));
        reg.writeString(QStringLiteral("Install Path"), game());
    }
    QString game() const { return tree.path(QStringLiteral("game/")); }
    // A patch file in a store (0 inactive, 1 active) with the given entries.
    QString patch(int store, const QString &file, const QByteArray &name, const QByteArray &type,
                  const QList<QByteArray> &entries)
    {
        GobBuilder gob;
        if (!name.isEmpty())
            gob.info("Name=" + name + "\r\nType=" + type + "\r\n");
        for (const QByteArray &entry : entries)
            gob.add(entry, "x");
        return gob.writeTo(storeFile(store, file));
    }
    QString storeFile(int store, const QString &file) const
    {
        return tree.path((store ? QStringLiteral("game/Tavrin/active/") : QStringLiteral("game/Tavrin/")) + file);
    }
    bool inStore(int store, const QString &file) const { return QFileInfo::exists(storeFile(store, file)); }

    TempTree tree;
    ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    // An empty Wine prefix, so the machine's own never answers for the game.
    ScopedEnv winePrefix{"WINEPREFIX", tree.mkdir(QStringLiteral("wine"))};
    // Deleted patches go to a trash of the test's own.
    ScopedEnv dataHome{"XDG_DATA_HOME", tree.mkdir(QStringLiteral("data"))};
};

// A window test's outside world: the folders and hives, the answers to its
// boxes, and the sounds and programs it starts.
class TavrinWindowTest : public ::testing::Test {
protected:
    TavrinWorld world;
    ScriptedPrompter prompter;
    RecordingSoundPlayer sound;
    RecordingShell shell;
};

} // namespace jk::test

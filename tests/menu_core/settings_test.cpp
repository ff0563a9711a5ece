/*
 * Checks loading and saving of the six program settings through the registry layer. The
 * environment variable JK_ADDONS_REGISTRY points that layer at a folder inside a temporary tree,
 * so each test works on a hive of its own. Tests store values directly through a registry key and
 * load them as settings, or save settings and read back the key or the raw hive file. Loading
 * reports problems as a list of messages, while a save that cannot create its key raises an error.
 */
#include "menu/core/settings.h"
#include "platform/registry.h"
#include "support/errors.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <functional>
#include <gtest/gtest.h>

namespace {

using jk::Registry;
using jk::RootKey;
using jk::menu::Settings;
using jk::menu::SettingsKey;

class SettingsTest : public ::testing::Test {
protected:
    // Has to stand before registry, whose initializer already asks the tree for a path.
    jk::test::TempTree tree;
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};

    // Opens the settings key and creates it if it is missing; the "empty key" case relies on that.
    static Registry openKey()
    {
        Registry reg(RootKey::CurrentUser);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(reg.openKey(SettingsKey, true));
        return reg;
    }
};

struct LoadCase {
    const char *name;
    // A function and not ready-made data, because it must run after the case's own registry folder
    // has been set.
    std::function<void()> store; // what the hive holds before the load
    bool keyExists;
    Settings expected;
    // The number of messages expected from LoadSettings, one for each value of the wrong type.
    int problems;
};

TEST_F(SettingsTest, LoadReadsWhatTheKeyHolds)
{
    Settings defaults;
    Settings english = defaults;
    english.LangExt = QStringLiteral(".ENG");
    // A start value of 5 counts as true, which is also the default, so CdChange is the one field
    // that differs.
    Settings flags = defaults;
    flags.CdChange = false;
    // The four strings in declaration order: path, file name, parameters, language. The two flags
    // keep their defaults until changed below.
    Settings full{QStringLiteral("/games/jk/"), QStringLiteral("Jk.exe"), QStringLiteral("-windowgui"),
                  QStringLiteral(".GER")};
    full.CdChange = false;
    // Jedi_path holds a number and cd_change a string: both fields keep their defaults and make
    // the two problems. Jedi_exe and start are still loaded.
    Settings wrongTyped = defaults;
    wrongTyped.GameExe = QStringLiteral("Jk.exe");
    wrongTyped.AutoStart = false;

    const std::vector<LoadCase> cases{
        {"no key", [] {}, false, defaults, 0},
        {"empty key", [] { openKey(); }, true, defaults, 0},
        {"lang_ext .ENG", [] { openKey().writeString(QStringLiteral("lang_ext"), QStringLiteral(".ENG")); }, true,
         english, 0},
        {"cd_change 0, start 5",
         [] {
             Registry reg = openKey();
             reg.writeInteger(QStringLiteral("cd_change"), 0);
             reg.writeInteger(QStringLiteral("start"), 5);
         },
         true, flags, 0},
        {"all six",
         [] {
             Registry reg = openKey();
             reg.writeString(QStringLiteral("Jedi_path"), QStringLiteral("/games/jk/"));
             reg.writeString(QStringLiteral("Jedi_exe"), QStringLiteral("Jk.exe"));
             reg.writeString(QStringLiteral("Jedi_param"), QStringLiteral("-windowgui"));
             reg.writeString(QStringLiteral("lang_ext"), QStringLiteral(".GER"));
             reg.writeInteger(QStringLiteral("cd_change"), 0);
             reg.writeInteger(QStringLiteral("start"), 1);
         },
         true, full, 0},
        {"wrong types skipped, the rest loaded",
         [] {
             Registry reg = openKey();
             reg.writeInteger(QStringLiteral("Jedi_path"), 7);
             reg.writeString(QStringLiteral("Jedi_exe"), QStringLiteral("Jk.exe"));
             reg.writeString(QStringLiteral("cd_change"), QStringLiteral("0"));
             reg.writeInteger(QStringLiteral("start"), 0);
         },
         true, wrongTyped, 2},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a registry of its own.
        jk::test::ScopedEnv own("JK_ADDONS_REGISTRY", tree.path(QString::fromLatin1(c.name)));
        // Confirms that the case starts without a key, so nothing from an earlier case leaks in.
        ASSERT_FALSE(jk::menu::SettingsKeyExists());
        c.store();
        Settings loaded;
        const QStringList problems = jk::menu::LoadSettings(loaded);
        // Asked after the load, so the "no key" case also shows that loading did not create one.
        EXPECT_EQ(jk::menu::SettingsKeyExists(), c.keyExists);
        EXPECT_EQ(loaded.GamePath, c.expected.GamePath);
        EXPECT_EQ(loaded.GameExe, c.expected.GameExe);
        EXPECT_EQ(loaded.GameParams, c.expected.GameParams);
        EXPECT_EQ(loaded.LangExt, c.expected.LangExt);
        EXPECT_EQ(loaded.AutoStart, c.expected.AutoStart);
        EXPECT_EQ(loaded.CdChange, c.expected.CdChange);
        ASSERT_EQ(problems.size(), c.problems) << problems.join(u'\n').toStdString();
        // Each message has to begin with the full key, so that a user can find the value it speaks
        // of.
        for (const QString &problem : problems)
            EXPECT_TRUE(problem.startsWith(QStringLiteral("HKEY_CURRENT_USER\\Software\\Nimbrel\\Velmora\\1.0: ")))
                << problem.toStdString();
    }
}

// Reading has to leave the registry as it was; creating the key is left to saving.
TEST_F(SettingsTest, LoadingNeverCreatesTheKey)
{
    Settings settings;
    jk::menu::LoadSettings(settings);
    EXPECT_FALSE(jk::menu::SettingsKeyExists());
}

// Goes through a load and a save: 0 and 5 become false and true, and come back as 0 and 1, so the
// 5 is not kept.
TEST_F(SettingsTest, SaveWritesAllSixInOrderWithFlagsAsZeroOrOne)
{
    {
        Registry reg = openKey();
        reg.writeInteger(QStringLiteral("cd_change"), 0);
        reg.writeInteger(QStringLiteral("start"), 5);
    }
    Settings settings;
    jk::menu::LoadSettings(settings);
    settings.LangExt = QStringLiteral(".GER");
    jk::menu::SaveSettings(settings);

    Registry reg(RootKey::CurrentUser);
    ASSERT_TRUE(reg.openKeyReadOnly(SettingsKey));
    EXPECT_EQ(reg.readInteger(QStringLiteral("cd_change")), 0);
    EXPECT_EQ(reg.readInteger(QStringLiteral("start")), 1);
    EXPECT_EQ(reg.readString(QStringLiteral("lang_ext")), QStringLiteral(".GER"));
    // An empty path has to be stored as a string value and not left out, so the type is checked as
    // well as the text.
    EXPECT_EQ(reg.dataType(QStringLiteral("Jedi_path")), jk::RegDataType::String);
    EXPECT_EQ(reg.readString(QStringLiteral("Jedi_path")), QString());
}

TEST_F(SettingsTest, SaveWritesTheValuesInTheirOrder)
{
    jk::menu::SaveSettings(Settings{});
    // The hive file keeps the values in the order they were first written.
    const QStringList hives = QDir(tree.path(QStringLiteral("registry"))).entryList({QStringLiteral("*.reg")});
    // More than one hive file would make the choice of the first one below arbitrary.
    ASSERT_EQ(hives.size(), 1);
    QFile hive(tree.path(QStringLiteral("registry/") + hives.first()));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    const QByteArray bytes = hive.readAll();
    // The hive may be UTF-16 with a byte order mark or UTF-8, so the first two bytes decide. The
    // text is put in lower case to match the names below whatever their spelling.
    const QString text = (bytes.startsWith("\xff\xfe") ? QStringDecoder(QStringDecoder::Utf16LE).decode(bytes)
                                                       : QStringDecoder(QStringDecoder::Utf8).decode(bytes))
                             .
                             operator QString()
                             .toLower();
    // Starting at -1 also catches a missing name: indexOf then gives -1, which is not greater than
    // the last position.
    qsizetype last = -1;
    for (const char *name : {"jedi_path", "jedi_exe", "jedi_param", "lang_ext", "cd_change", "start"}) {
        // Quotes and equals sign belong to the search, so a short name such as start matches as a
        // value name and not inside other text.
        const qsizetype at = text.indexOf(QStringLiteral("\"%1\"=").arg(QLatin1String(name)));
        EXPECT_GT(at, last) << name;
        last = at;
    }
}

TEST_F(SettingsTest, SaveThatCannotCreateTheKeyRaisesNamingTheRegistryFolder)
{
    // A file where the registry folder should be: nothing can be stored.
    tree.write(QStringLiteral("blocked"), "");
    // Replaces the folder set by the fixture for the rest of this test.
    jk::test::ScopedEnv blocked{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("blocked"))};
    // The message has to name both the key and the blocked path, since the path is what the user
    // can put right.
    EXPECT_EQ(jk::test::errorOf([] { jk::menu::SaveSettings(Settings{}); }),
              "Failed to create key " + SettingsKey + " in " + tree.path(QStringLiteral("blocked")));
}

} // namespace

// The Wine prefix as a read-only source of machine keys, and its drive links.

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/wine_paths.h"
#include "platform/wine_registry.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using jk::RegDataType;
using jk::Registry;
using jk::RootKey;

// The doubled backslashes here are C++ escapes, so the path holds single ones; in the raw literal
// below they are part of the file text itself.
const QString GameKey = QStringLiteral("SOFTWARE\\LucasArts Entertainment Company\\JediKnight\\v1.0");

// What a 32-bit prefix holds after the game's installer ran, with Wine's
// time stamps, escapes and a binary value over two lines.
const QByteArray SystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\LucasArts Entertainment Company\\JediKnight\\v1.0] 1602012345
#time=1d6a0b1c2d3e4f5
"Install Path"="C:\\Games\\Jedi Knight\\"
"Executable"="jk.exe"
"Quote"="say \"hi\"\ttab\x00e9\101"
"Level"=dword:0000000a
"Blob"=hex:01,02,\
  ff
"Home"=str(2):"%ProgramFiles%\\JK"
@="default"

[Software\\Other\\Deep\\Key] 1602012345
"x"="y"
)";

class WinePrefixTest : public ::testing::Test {
protected:
    // Declared first because the initializers of the next two members call tree.path.
    jk::test::TempTree tree;
    jk::test::ScopedEnv prefix{"WINEPREFIX", tree.path("prefix")};
    jk::test::ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path("registry")};
};

TEST(SystemReg, ParsesWineEscapesTypesAndContinuations)
{
    const jk::RegHive hive = jk::wine::parseSystemReg(SystemReg);
    // Mixed case on purpose: the header spells these components differently, and the lookup has to
    // match them anyway.
    const jk::RegKey *key = hive.findKey({"software", "LUCASARTS ENTERTAINMENT COMPANY", "JediKnight", "v1.0"});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->value("Install Path")->text, "C:\\Games\\Jedi Knight\\");
    // In the file, \x00e9 is a four-digit hex escape for é (UTF-8 c3 a9) and \101 is octal for 65,
    // the letter A. The expected literal is split because C++ would otherwise read the A as one
    // more hex digit of \xa9.
    EXPECT_EQ(key->value("Quote")->text, QString::fromUtf8("say \"hi\"\ttab\xc3\xa9"
                                                           "A"));
    EXPECT_EQ(key->value("Level")->type, RegDataType::Integer);
    // The digits after dword: are hexadecimal, so 0000000a is 10.
    EXPECT_EQ(key->value("Level")->number, 10u);
    // The ff stands on the line after the trailing backslash and still belongs to this value,
    // giving three bytes.
    EXPECT_EQ(key->value("Blob")->bytes, QByteArray("\x01\x02\xff", 3));
    // Expandable strings read as strings, unexpanded.
    EXPECT_EQ(key->value("Home")->type, RegDataType::String);
    EXPECT_EQ(key->value("Home")->text, "%ProgramFiles%\\JK");
    // The @ line is the key's default value, kept under the empty name.
    EXPECT_EQ(key->value("")->text, "default");
    // The text has no header for Software\Other; it exists only as a parent of Deep\Key.
    EXPECT_TRUE(hive.hasKey({"Software", "Other"}));
}

// A bad line costs only itself: parsing goes on, and "good" is kept although two malformed values
// precede it.
TEST(SystemReg, PassesOverWhatItDoesNotUnderstand)
{
    const jk::RegHive hive = jk::wine::parseSystemReg(
        "\"orphan\"=\"before any key\"\n"
        "[Software\\\\A] 1\n"
        "\"bad\"=dword:zz\n"
        "\"open\"=\"never closed\n"
        "\"good\"=\"kept\"\n"
        "garbage line\n"
        "[Software\\\\Unclosed\n"
        "\"lost\"=\"no key\"\n");
    EXPECT_FALSE(hive.hasKey({"Software", "Unclosed"}));
    const jk::RegKey *key = hive.findKey({"Software", "A"});
    ASSERT_NE(key, nullptr);
    // The unclosed header must also end the current key. If A stayed open, "lost" would be stored
    // in it and the count would be 2.
    ASSERT_EQ(key->values().size(), 1);
    EXPECT_EQ(key->values()[0].name, "good");
}

TEST(SystemReg, KeyPathsReadInPlaceOrUnescapedAgree)
{
    // Plain ones are indexed in the text as they are, the rest unescaped
    // first; both must end as the same paths.
    const struct {
        QByteArray line;
        QString path; // empty: no key
    } cases[] = {
        {R"([Software\\Plain\\Key] 1)", "Software\\Plain\\Key"},
        {R"([\\Software\\Edges\\] 1)", "Software\\Edges"},
        {R"([Software\\Caf\x00e9] 1)", QString::fromUtf8("Software\\Caf\xc3\xa9")},
        {"[Software\\\\Caf\xc3\xa9]", QString::fromUtf8("Software\\Caf\xc3\xa9")},
        {R"([Software\\Br\]acket] 1)", "Software\\Br]acket"},
        {R"([Software\\\\Empty] 1)", ""},
        {R"([Software\\Unclosed 1)", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The value line follows every header, so a rejected header also shows that its value
        // creates no key.
        const jk::RegHive hive = jk::wine::parseSystemReg("WINE REGISTRY Version 2\n" + c.line + "\n\"v\"=\"x\"\n");
        if (c.path.isEmpty()) {
            EXPECT_TRUE(hive.keys().isEmpty());
            continue;
        }
        ASSERT_EQ(hive.keys().size(), 1);
        EXPECT_EQ(hive.keys()[0].path(), c.path);
        // Upper-casing turns é into É as well, so the lookup has to ignore case beyond ASCII.
        const jk::RegKey *key = hive.findKey(*jk::splitKeyPath(c.path.toUpper()));
        // Compares addresses: findKey must return the entry held in keys(), not merely an equal
        // one.
        ASSERT_EQ(key, &hive.keys()[0]);
        EXPECT_EQ(key->value("V")->text, "x");
    }
}

TEST_F(WinePrefixTest, MachineKeysFallBackToThePrefixReadOnly)
{
    tree.write("prefix/system.reg", SystemReg);
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKey(GameKey, false));
    EXPECT_EQ(reg.readString("Install Path"), "C:\\Games\\Jedi Knight\\");
    EXPECT_EQ(reg.readString("Executable"), "jk.exe");
    EXPECT_TRUE(reg.keyExists("Software\\Other\\Deep"));
    // The user's own hive is never the place for a machine key.
    EXPECT_FALSE(Registry(RootKey::CurrentUser).keyExists(GameKey));
    // Nothing of the prefix is copied into our own hive file.
    EXPECT_FALSE(QFile::exists(tree.path("registry/HKEY_LOCAL_MACHINE.reg")));
    // Taken before the write, so the comparison covers every byte of the file and not just the
    // changed value.
    const QByteArray before = tree.read("prefix/system.reg");
    reg.writeString("Executable", "JK.EXE");
    EXPECT_EQ(tree.read("prefix/system.reg"), before);
}

TEST_F(WinePrefixTest, OurOwnKeyWinsOverThePrefix)
{
    tree.write("prefix/system.reg", SystemReg);
    {
        // The inner scope destroys this Registry before the next one is made, so the value read
        // below must come from what was stored.
        Registry reg(RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(GameKey, true)); // opens the prefix's key without storing one
        reg.writeString("Install Path", "/native/jk/");
    }
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(GameKey));
    EXPECT_EQ(reg.readString("Install Path"), "/native/jk/");
    // The two sources are not merged. The prefix's key does have Executable, but once our own key
    // exists it hides that key entirely.
    EXPECT_FALSE(reg.valueExists("Executable"));
}

// The only header in this file lies under Wow6432Node, while GameKey is asked for without it, so
// the lookup has to try that branch too.
TEST_F(WinePrefixTest, ThirtyTwoBitEntriesOfASixtyFourBitPrefixAreFound)
{
    tree.write("prefix/system.reg",
               "WINE REGISTRY Version 2\n#arch=win64\n\n"
               "[Software\\\\Wow6432Node\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 5\n"
               "\"Install Path\"=\"D:\\\\JK\"\n");
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(GameKey));
    EXPECT_EQ(reg.readString("Install Path"), "D:\\JK");
}

TEST_F(WinePrefixTest, TheGameKeyIsFoundInAPrefixOfRealSize)
{
    // Tens of thousands of keys, the game's near the end, written the way
    // Wine writes them; with the values of a key decoded only when asked for.
    QByteArray text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n";
    // The numbers run from 0 to 29999, and the single arg call fills both %1 markers, so key
    // {29999} holds ole29999.dll.
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral(
                    "[Software\\\\Classes\\\\CLSID\\\\{%1}\\\\InprocServer32] 1602012345\n"
                    "#time=1d6a0b1c2d3e4f5\n@=\"ole%1.dll\"\n\"ThreadingModel\"=\"Both\"\n\n")
                    .arg(i)
                    .toUtf8();
    // Starts at the first key header, leaving out the preamble that text already has.
    text += SystemReg.sliced(SystemReg.indexOf("[Software"));
    tree.write("prefix/system.reg", text);
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.openKeyReadOnly(GameKey));
    EXPECT_EQ(reg.readString("Install Path"), "C:\\Games\\Jedi Knight\\");
    EXPECT_EQ(reg.readInteger("Level"), 10);
    ASSERT_TRUE(reg.openKeyReadOnly("Software\\Classes\\CLSID\\{29999}\\InprocServer32"));
    EXPECT_EQ(reg.readString(""), "ole29999.dll");
    // No header names this key itself; it is found as the parent of its InprocServer32 key.
    EXPECT_TRUE(reg.keyExists("Software\\Classes\\CLSID\\{12345}"));
    // One past the last number the loop wrote.
    EXPECT_FALSE(reg.keyExists("Software\\Classes\\CLSID\\{30000}"));
}

TEST_F(WinePrefixTest, ASystemRegThatIsNotARegularFileIsAnErrorNotAHang)
{
    tree.mkdir("prefix");
    const QString path = tree.path("prefix/system.reg");
    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does,
    // so the file type has to be checked before reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    Registry reg(RootKey::LocalMachine);
    // Caught by hand instead of with EXPECT_THROW because the message is compared too.
    try {
        reg.keyExists(GameKey);
        ADD_FAILURE() << "no error raised";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read registry file %1: not a regular file").arg(path));
    }
    // A key of our own is found without asking the prefix.
    tree.write("registry/HKEY_LOCAL_MACHINE.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\"
                                                      + GameKey.toUtf8() + "]\n\"Install Path\"=\"/jk/\"\n");
    // The same Registry is used again, so it must notice a hive file written after it was made.
    // The FIFO is still in place, and any read of the prefix would raise the error again.
    ASSERT_TRUE(reg.openKeyReadOnly(GameKey));
    EXPECT_EQ(reg.readString("Install Path"), "/jk/");
}

// Neither the prefix nor our own registry folder has been created here. An absent system.reg means
// no keys, unlike one that exists but cannot be read.
TEST_F(WinePrefixTest, MissingPrefixIsNoError)
{
    Registry reg(RootKey::LocalMachine);
    EXPECT_FALSE(reg.openKey(GameKey, false));
    EXPECT_FALSE(reg.keyExists("Software"));
}

TEST_F(WinePrefixTest, DriveLinksMapWindowsPathsToNativeFolders)
{
    tree.mkdir("prefix/drive_c/Games/Jedi Knight");
    tree.mkdir("prefix/dosdevices");
    // The relative target is resolved from dosdevices, so it leads to prefix/drive_c.
    ASSERT_TRUE(QFile::link("../drive_c", tree.path("prefix/dosdevices/c:")));
    ASSERT_TRUE(QFile::link("/", tree.path("prefix/dosdevices/z:")));
    const QString game = tree.path("prefix/drive_c/Games/Jedi Knight");
    const QString prefix = tree.path("prefix");
    // A trailing separator is kept when given and not added when absent, except that a bare "C:"
    // becomes the drive's root with a slash. Existing folders take their spelling from disk, so
    // jedi knight becomes Jedi Knight, while a missing one keeps the spelling it was given. Input
    // without a drive letter and colon gives an empty result.
    const struct {
        QString windows;
        QString native;
    } cases[] = {
        {"C:\\Games\\Jedi Knight\\", game + "/"},
        {"c:\\GAMES\\jedi knight", game}, // names ignore case
        {"C:/Games/Jedi Knight/", game + "/"},
        {"C:\\Games\\Missing\\", tree.path("prefix/drive_c/Games/Missing/")},
        {"C:", tree.path("prefix/drive_c/")},
        {"Z:\\tmp\\", "/tmp/"},
        {"D:\\JK\\", ""}, // drive not linked
        {"/already/native", ""},
        {"C", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jk::wine::nativePath(c.windows, prefix), c.native) << c.windows.toStdString();
    // A prefix folder that does not exist gives an empty path, just like a drive without a link.
    EXPECT_EQ(jk::wine::nativePath("C:\\Games\\", tree.path("no-prefix")), "");
}

TEST(WinePaths, PrefixComesFromTheEnvironmentOrHome)
{
    {
        const jk::test::ScopedEnv prefix("WINEPREFIX", QStringLiteral("/some/prefix"));
        EXPECT_EQ(jk::wine::prefixPath(), "/some/prefix");
    }
    // Only the ending is checked below, because the home folder in front of it depends on who runs
    // the test.
    const jk::test::ScopedEnv noPrefix("WINEPREFIX", std::nullopt);
    EXPECT_TRUE(jk::wine::prefixPath().endsWith("/.wine"));
}

} // namespace

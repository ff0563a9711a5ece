/*
 * Drives the registry class through its public calls and checks both what it returns and the text
 * it leaves in the hive file. The fixture points it at a temporary folder; tests write through one
 * object and read through another, or put text into the file themselves and look at what the next
 * call makes of it. That works because the file is the shared state: a write is stored before the
 * call returns, and later calls see what the file holds by then. Refusals come in two kinds, a
 * false result from opening a key and an error whose text errorOf() hands back. The last tests
 * cover the choice of folder and two processes writing at once.
 */
#include "registry_fixture.h"

#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <climits>

namespace {

using jk::RegDataType;
using jk::Registry;
using jk::RootKey;
using jk::test::errorOf;
using jk::test::RegistryTest;
using jk::test::ScopedEnv;

// Relative to the root key and without a leading backslash, the form in which currentPath() gives
// it back.
const QString kTavrin = QStringLiteral("SOFTWARE\\Orbisk\\Tavrin");

TEST_F(RegistryTest, ValuesSurviveAFreshReadOfTheFile)
{
    {
        // The writer ends with this block and a new object does the reading, so the values have to
        // come from the file.
        Registry writer;
        ASSERT_TRUE(writer.openKey(kTavrin, true));
        writer.writeString("Plain", "C:\\Games\\Jedi\\");
        // The length is given because the text holds a null as its 34th byte, where a plain C
        // string would end. Quote, backslash, line ends and null each need care in a format made
        // of quoted lines.
        writer.writeString("Tricky", QString::fromUtf8("quote \" backslash \\ line\nbreak\r\xc3\xa4\x00 end", 35));
        writer.writeString("Empty", "");
        writer.writeInteger("Zero", 0);
        writer.writeInteger("Minus", -1);
        writer.writeInteger("Max", INT_MAX);
        writer.writeInteger("Min", INT_MIN);
        const QByteArray five("\x01\x00\x00\x01\xff", 5);
        writer.writeBinaryData("CommandLine", five.constData(), 5);
        // A null pointer is fine with a size of zero and stores an empty binary value, which is
        // not the same as no value.
        writer.writeBinaryData("Nothing", nullptr, 0);
        // Byte i holds i modulo 256, so each possible byte value occurs, and the last 44 repeat
        // the values 0 to 43.
        QByteArray long_(300, '\0');
        for (int i = 0; i < long_.size(); ++i)
            long_[i] = char(i);
        writer.writeBinaryData("Long", long_.constData(), int(long_.size()));
    }

    Registry reader;
    ASSERT_TRUE(reader.openKey(kTavrin, false));
    EXPECT_EQ(reader.readString("Plain"), "C:\\Games\\Jedi\\");
    EXPECT_EQ(reader.readString("Tricky"),
              QString::fromUtf8("quote \" backslash \\ line\nbreak\r\xc3\xa4\x00 end", 35));
    EXPECT_EQ(reader.readString("Empty"), "");
    // An empty text alone proves little, because readString() also gives "" for a missing value.
    // The type shows that the value was stored.
    EXPECT_EQ(reader.dataType("Empty"), RegDataType::String);
    EXPECT_EQ(reader.readInteger("Zero"), 0);
    EXPECT_EQ(reader.readInteger("Minus"), -1);
    EXPECT_EQ(reader.readInteger("Max"), INT_MAX);
    EXPECT_EQ(reader.readInteger("Min"), INT_MIN);

    char buffer[5] = {};
    EXPECT_EQ(reader.readBinaryData("CommandLine", buffer, 5), 5);
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("\x01\x00\x00\x01\xff", 5));
    // The type again tells an empty value from a missing one, as reading either copies 0 bytes.
    EXPECT_EQ(reader.dataType("Nothing"), RegDataType::Binary);
    EXPECT_EQ(reader.readBinaryData("Nothing", buffer, 5), 0);
    // Filled with 'x' so that bytes the read did not reach stand out.
    QByteArray longBack(300, 'x');
    EXPECT_EQ(reader.readBinaryData("Long", longBack.data(), 300), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(uchar(longBack[i]), uchar(i)) << i;

    EXPECT_EQ(reader.dataType("Plain"), RegDataType::String);
    EXPECT_EQ(reader.dataType("Zero"), RegDataType::Integer);
    EXPECT_EQ(reader.dataType("CommandLine"), RegDataType::Binary);
    // The path has 14 characters, so the size is 15 * 2 = 30 bytes: the size in UTF-16, not that
    // of the UTF-8 text in the file.
    EXPECT_EQ(reader.dataSize("Plain"), (14 + 1) * 2) << "UTF-16 with the terminating null";
    EXPECT_EQ(reader.dataSize("Zero"), 4);
    EXPECT_EQ(reader.dataSize("CommandLine"), 5);
    EXPECT_EQ(reader.dataSize("Long"), 300);
}

TEST_F(RegistryTest, FileIsRegExportText)
{
    Registry registry;
    // Four levels are created, but the expected text below has one header line: parents are
    // implied and not written.
    ASSERT_TRUE(registry.openKey("Software\\Nimbrel\\Velmora\\1.0", true));
    registry.writeString("Jedi_path", "C:\\Jedi\\");
    // The empty name stands for the key's default value, which the file writes as @ instead of a
    // quoted name.
    registry.writeString("", "default \"quoted\"");
    registry.writeInteger("cd_change", 10);
    const char bytes[] = {1, 0, 0, 1, 0};
    registry.writeBinaryData("CommandLine", bytes, 5);
    registry.writeBinaryData("None", nullptr, 0);
    registry.writeString("Jedi_path", "D:\\"); // replaced in place, not appended

    // Values stand in the order in which they were first written, so Jedi_path stays on top with
    // its later text. Backslashes and quotes are escaped, 10 becomes 0000000a, and an empty binary
    // value is a bare hex: tag.
    EXPECT_EQ(hiveText(),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Nimbrel\\Velmora\\1.0]\n"
              "\"Jedi_path\"=\"D:\\\\\"\n"
              "@=\"default \\\"quoted\\\"\"\n"
              "\"cd_change\"=dword:0000000a\n"
              "\"CommandLine\"=hex:01,00,00,01,00\n"
              "\"None\"=hex:\n"
              "\n");
}

TEST_F(RegistryTest, MissingKeyOpensOnlyWhenCreated)
{
    Registry registry;
    // There is no hive file yet, which counts as an empty hive and not as an error.
    EXPECT_FALSE(registry.keyExists(kTavrin));
    EXPECT_FALSE(registry.openKey(kTavrin, false));
    EXPECT_FALSE(registry.openKeyReadOnly(kTavrin));
    EXPECT_EQ(registry.currentPath(), "");
    EXPECT_FALSE(QDir(folder()).exists()) << "reading must not create the folder";

    // Creating a key stores it at once, before any value is written.
    ASSERT_TRUE(registry.openKey("\\" + kTavrin, true));
    // The leading backslash given to openKey() is dropped, so one key has one path whichever way
    // it was opened.
    EXPECT_EQ(registry.currentPath(), kTavrin);
    EXPECT_TRUE(hiveText().contains("[HKEY_CURRENT_USER\\SOFTWARE\\Orbisk\\Tavrin]\n"));

    Registry other;
    EXPECT_TRUE(other.keyExists(kTavrin));
    EXPECT_TRUE(other.keyExists("SOFTWARE\\Orbisk")) << "parents of a stored key exist";
    // A parent without a header line of its own opens like any other key, without asking for it to
    // be created.
    EXPECT_TRUE(other.openKey("SOFTWARE", false));
    EXPECT_FALSE(other.keyExists("SOFTWARE\\Orb"));
    // Two backslashes in a row make an empty name. In a question about a key this means no such
    // key, while the same path inside a hive file is damage.
    EXPECT_FALSE(other.keyExists("SOFTWARE\\\\Orbisk"));
    EXPECT_FALSE(other.openKey("SOFTWARE\\Nimbrel", false));
    EXPECT_EQ(other.currentPath(), "SOFTWARE") << "a failed open keeps the key open before";
}

TEST_F(RegistryTest, MissingValue)
{
    Registry registry;
    ASSERT_TRUE(registry.openKey(kTavrin, true));
    EXPECT_FALSE(registry.valueExists("CommandLine"));
    EXPECT_EQ(registry.dataType("CommandLine"), RegDataType::Unknown);
    // -1 marks a missing value, since 0 is the size of an empty one.
    EXPECT_EQ(registry.dataSize("CommandLine"), -1);
    EXPECT_EQ(registry.readString("CommandLine"), "");
    char buffer[3] = {'a', 'b', 'c'};
    EXPECT_EQ(registry.readBinaryData("CommandLine", buffer, 3), 0);
    // Reading a missing value must leave the caller's buffer alone, so a default put there
    // beforehand survives.
    EXPECT_EQ(QByteArray(buffer, 3), "abc");
    // An integer has no result that could mean "missing", so this raises an error where
    // readString() gives an empty text.
    EXPECT_EQ(errorOf([&] { registry.readInteger("CommandLine"); }), "Invalid data type for 'CommandLine'");
}

TEST_F(RegistryTest, ReadingAnotherTypeIsRefused)
{
    Registry registry;
    ASSERT_TRUE(registry.openKey(kTavrin, true));
    registry.writeString("Text", "12");
    registry.writeInteger("Number", 12);
    const char six[6] = {};
    registry.writeBinaryData("Six", six, 6);
    char buffer[8] = {};

    struct Case {
        const char *what;
        std::function<void()> read;
        QString message;
    };
    // Each pair of types is refused, never converted, even where the text "12" would make a
    // number. The last case passes 5 as the room for 6 bytes: it is an error too, not a shortened
    // copy.
    const Case cases[] = {
        {"text as integer", [&] { registry.readInteger("Text"); }, "Invalid data type for 'Text'"},
        {"integer as text", [&] { registry.readString("Number"); }, "Invalid data type for 'Number'"},
        {"binary as text", [&] { registry.readString("Six"); }, "Invalid data type for 'Six'"},
        {"text as binary", [&] { (void)registry.readBinaryData("Text", buffer, 8); }, "Invalid data type for 'Text'"},
        {"integer as binary", [&] { (void)registry.readBinaryData("Number", buffer, 8); },
         "Invalid data type for 'Number'"},
        {"binary too long", [&] { (void)registry.readBinaryData("Six", buffer, 5); }, "Invalid data type for 'Six'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.read), c.message) << c.what;
    EXPECT_EQ(registry.readBinaryData("Six", buffer, 6), 6) << "a buffer of exactly the size is enough";
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    Registry registry;
    ASSERT_TRUE(registry.openKey("Software\\Orbisk\\Tavrin", true));
    registry.writeInteger("CommandLine", 1);
    // The name begins with a capital A umlaut and is read back below with the small one, so
    // matching must fold case beyond ASCII.
    registry.writeString(QString::fromUtf8("\xc3\x84rger"), "umlaut");

    Registry other;
    ASSERT_TRUE(other.openKey("SOFTWARE\\orbisk\\TAVRIN", false));
    EXPECT_EQ(other.readInteger("commandline"), 1);
    EXPECT_EQ(other.readString(QString::fromUtf8("\xc3\xa4RGER")), "umlaut");
    // Finds the value under its first spelling and changes it there; a second entry named
    // COMMANDLINE would make the name ambiguous.
    other.writeInteger("COMMANDLINE", 2);
    ASSERT_TRUE(other.openKey("software\\ORBISK\\Other", true));

    const QByteArray text = hiveText();
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\Orbisk\\Tavrin]\n\"CommandLine\"=dword:00000002\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\Orbisk\\Other]\n")) << text.toStdString();
    // Opening a key in another spelling must not bring that spelling into the file.
    EXPECT_FALSE(text.contains("TAVRIN")) << text.toStdString();
}

TEST_F(RegistryTest, WritesAreRefusedWithoutAWritableKey)
{
    Registry registry;
    EXPECT_EQ(errorOf([&] { registry.writeString("Jedi_path", "x"); }), "Failed to set data for 'Jedi_path'");

    ASSERT_TRUE(registry.openKey(kTavrin, true));
    // Opening read-only replaces the writable opening of the same key, so the right to write
    // belongs to the latest opening and not to the key.
    ASSERT_TRUE(registry.openKeyReadOnly(kTavrin));
    EXPECT_EQ(errorOf([&] { registry.writeInteger("start", 1); }), "Failed to set data for 'start'");
    const char byte = 1;
    EXPECT_EQ(errorOf([&] { registry.writeBinaryData("CommandLine", &byte, 1); }),
              "Failed to set data for 'CommandLine'");
    EXPECT_FALSE(registry.valueExists("start"));

    registry.closeKey();
    EXPECT_EQ(errorOf([&] { registry.writeInteger("start", 1); }), "Failed to set data for 'start'");
    // The false here means "do not create", not "read-only": an existing key opened this way can
    // be written.
    ASSERT_TRUE(registry.openKey(kTavrin, false));
    registry.writeInteger("start", 1);
    EXPECT_EQ(registry.readInteger("start"), 1) << "opening again for writing lifts the read-only state";
}

TEST_F(RegistryTest, StorageFailureRaisesFailedToSetData)
{
    Registry registry;
    ASSERT_TRUE(registry.openKey(kTavrin, true));
    registry.writeString("Kept", "yes");
    // Taken after the last write that succeeds, so the comparison below shows that the failed
    // calls changed nothing.
    const QByteArray before = hiveText();

    // A folder where the lock file belongs cannot be locked, not even by root.
    ASSERT_TRUE(QFile::remove(tree.path("registry/HKEY_CURRENT_USER.lock")));
    tree.mkdir("registry/HKEY_CURRENT_USER.lock");
    // The two calls report the same failure differently: a write raises an error that names the
    // value, while opening with creation returns false.
    EXPECT_EQ(errorOf([&] { registry.writeString("New", "no"); }), "Failed to set data for 'New'");
    EXPECT_FALSE(registry.openKey("SOFTWARE\\Elsewhere", true)) << "a key that cannot be stored does not open";
    EXPECT_EQ(hiveText(), before);
    EXPECT_EQ(registry.currentPath(), kTavrin);
    // Reading still works while the lock cannot be taken, so a reader does not depend on it.
    EXPECT_EQ(registry.readString("Kept"), "yes");
}

TEST_F(RegistryTest, FolderThatCannotBeCreatedRefusesTheKey)
{
    tree.write("blocker", "a file where a folder should be");
    // The path leads through a plain file, so creating the folder fails for any user. This local
    // env hides the fixture's member of the same name.
    const ScopedEnv env("JK_ADDONS_REGISTRY", tree.path("blocker/registry"));
    Registry registry;
    EXPECT_FALSE(registry.openKey(kTavrin, true));
    // A folder that cannot exist reads like an empty hive: no key and no error.
    EXPECT_FALSE(registry.keyExists(kTavrin));
}

TEST_F(RegistryTest, HivesAreSeparateFiles)
{
    Registry registry(RootKey::LocalMachine);
    EXPECT_EQ(registry.rootKey(), RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey("SOFTWARE\\Game", true));
    registry.writeString("Install Path", "/games/jk/");

    registry.setRootKey(RootKey::CurrentUser);
    EXPECT_EQ(registry.currentPath(), "") << "changing the hive closes the key";
    EXPECT_FALSE(registry.keyExists("SOFTWARE\\Game"));
    // Asking the other hive for a key must not create its file.
    EXPECT_FALSE(QFile::exists(hivePath()));
    EXPECT_TRUE(hiveText("HKEY_LOCAL_MACHINE").contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n"));
}

TEST_F(RegistryTest, EveryCallSeesTheFileAsItIsNow)
{
    Registry first;
    Registry second;
    ASSERT_TRUE(first.openKey(kTavrin, true));
    // Opened before the value exists. An open key is a place in the file and no copy of its
    // contents, so the later writes of the other object show up here.
    ASSERT_TRUE(second.openKey(kTavrin, false));
    first.writeString("Value", "one");
    EXPECT_EQ(second.readString("Value"), "one");
    second.writeString("Value", "two");
    EXPECT_EQ(first.readString("Value"), "two");

    // Another program rewrites the file by hand.
    writeHive(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Orbisk\\Tavrin]\r\n\"Value\"=\"three\"\r\n");
    EXPECT_EQ(first.readString("Value"), "three");
}

TEST_F(RegistryTest, ForeignValueTypesAreWrittenBackUnchanged)
{
    // The type hex(2) has no reading call of its own, so its type number and bytes have to be
    // carried along as they are.
    writeHive(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Env]\n"
        "\"Path\"=hex(2):25,00,50,00,\\\n"
        "  00,00\n");
    Registry registry;
    ASSERT_TRUE(registry.openKey("Env", false));
    EXPECT_EQ(registry.dataType("Path"), RegDataType::Unknown);
    // Counts the bytes over both lines: 25,00,50,00 and 00,00 make 6.
    EXPECT_EQ(registry.dataSize("Path"), 6);
    EXPECT_EQ(errorOf([&] { registry.readString("Path"); }), "Invalid data type for 'Path'");
    registry.writeInteger("Other", 3);
    // Writing Other changed the key, so its values are laid out anew: the continued line becomes
    // one line, with the same type number and the same bytes.
    EXPECT_TRUE(hiveText().contains("\"Path\"=hex(2):25,00,50,00,00,00\n")) << hiveText().toStdString();
}

TEST_F(RegistryTest, DamagedFileNamesFileAndLineAndIsNeverReplaced)
{
    const QByteArray good = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\X]\n";
    struct Case {
        QByteArray text;
        int line;
        QString what;
    };
    // A hive is a state and not a script, so forms that an import file may hold, such as a value
    // deletion, count as damage here. A root name that merely begins like the right one,
    // HKEY_CURRENT_USERS, lies outside as well.
    const Case cases[] = {
        {good + "\"Name\"=\"unterminated\n", 4, "unterminated quote"},
        {good + "\"Name=\"x\"\n", 4, "'=' is missing"},
        {good + "\"Bin\"=hex:01,zz\n", 4, "bad hex data"},
        {good + "\"Bin\"=hex:01,,02\n", 4, "bad hex data"},
        {good + "\"Bin\"=hex:01,\\", 4, "the hex data ends with the file"},
        {good + "\"Num\"=dword:123456789\n", 4, "bad dword data"},
        {good + "\"Num\"=qword:1\n", 4, "unknown value type"},
        {good + "\"Text\"=\"a\" trailing\n", 4, "text after the closing quote"},
        {good + "\"Text\"=\"a\\q\"\n", 4, "unknown escape \\q"},
        {good + "garbage\n", 4, "unrecognised line"},
        {good + "\"Gone\"=-\n", 4, "a value deletion has no place in a stored hive"},
        {good + "[HKEY_LOCAL_MACHINE\\Software]\n", 4, "the key lies outside HKEY_CURRENT_USER"},
        {good + "[HKEY_CURRENT_USER\\Software\\\\X]\n", 4, "empty key name"},
        {good + "[HKEY_CURRENT_USER\\\\Software]\n", 4, "empty key name"},
        {good + "[HKEY_CURRENT_USER\\Software\\]\n", 4, "empty key name"},
        {good + "[HKEY_CURRENT_USER\\]\n", 4, "empty key name"},
        // Long paths, the two backslashes among the first sixteen bytes, across
        // the sixteenth and the seventeenth, and after them.
        {good + "[HKEY_CURRENT_USER\\Soft\\\\ware\\Orbisk\\Bench]\n", 4, "empty key name"},
        {good + "[HKEY_CURRENT_USER\\Software\\Orbisk\\\\Bench\\Group100\\Key1]\n", 4, "empty key name"},
        {good + "[HKEY_CURRENT_USER\\Software\\Orbisk\\Bench\\\\X]\n", 4, "empty key name"},
        {good + "[HKEY_CURRENT_USERS\\Software]\n", 4, "the key lies outside HKEY_CURRENT_USER"},
        {good + "[HKEY_CURRENT_USER\\Software\n", 4, "the key's closing bracket is missing"},
        {good + "\"Text\"=\"\xc3\x28\"\n", 4, "the text is not valid UTF-8"},
        {"\"Name\"=\"x\"\n", 1, "the header line is missing"},
        {"Windows Registry Editor Version 5.00\n\"Name\"=\"x\"\n", 2, "value outside a key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The key is opened while the file is still good, and the damage comes afterwards. This
        // way the reads and writes of a key already open meet it too, not just the opening.
        writeHive(good);
        Registry registry;
        ASSERT_TRUE(registry.openKey("Software\\X", false));
        writeHive(c.text);

        const QString expected =
            QStringLiteral("Damaged registry file %1, line %2: %3").arg(hivePath()).arg(c.line).arg(c.what);
        // The damage need not concern "Name": one bad line makes the whole file unreadable. Had
        // the parser skipped the line, the next write would have dropped it from the file.
        EXPECT_EQ(errorOf([&] { registry.readString("Name"); }), expected);
        EXPECT_EQ(errorOf([&] { registry.writeString("Name", "repaired"); }), expected);
        EXPECT_EQ(errorOf([&] { (void)registry.openKey("Software\\New", true); }), expected);
        EXPECT_EQ(hiveText(), c.text) << "a damaged file stays as it was";
    }
}

TEST_F(RegistryTest, LongKeyPathsWithBackslashesApartAreRead)
{
    // Backslashes on both sides of the path's seventeenth byte, never side by side.
    writeHive(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Orbisk\\B\\C\\D]\n"
        "\"Name\"=\"kept\"\n");
    Registry registry;
    // Counted after the root, the path has backslashes at bytes 9, 16, 18 and 20, with B as byte
    // 17 between two of them. A check for neighbouring backslashes that works in blocks of sixteen
    // must not join 16 and 18 into a pair; the damaged-file test has the real pair at 16 and 17.
    ASSERT_TRUE(registry.openKey("Software\\Orbisk\\B\\C\\D", false));
    EXPECT_EQ(registry.readString("Name"), "kept");
}

TEST_F(RegistryTest, ReadsTheSystemsOwnExportForms)
{
    // UTF-16 with a byte-order mark, CRLF line ends, comments and the old header.
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "; exported\r\n"
        "[HKEY_CURRENT_USER\\Software\\Wide]\r\n"
        "@=\"d\u00e9faut\"\r\n"
        "\"N\" = dword:FFFFFFFF\r\n");
    // These two bytes mark little-endian UTF-16. The text is appended in the machine's own byte
    // order, so mark and text agree on a little-endian machine.
    QByteArray utf16("\xff\xfe");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    writeHive(utf16);
    Registry registry;
    ASSERT_TRUE(registry.openKey("Software\\Wide", false));
    // The literal is split because f is a hex digit: written in one piece, the escape would run on
    // into "faut".
    EXPECT_EQ(registry.readString(""), QString::fromUtf8("d\xc3\xa9"
                                                         "faut"));
    // Blanks around the equals sign and capital hex digits are accepted, and FFFFFFFF reads as -1
    // because the 32 bits are taken as signed.
    EXPECT_EQ(registry.readInteger("N"), -1);

    // The same object now meets a UTF-8 byte-order mark and the older header line.
    writeHive("\xef\xbb\xbfREGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Old]\n\"A\"=\"b\"\n");
    ASSERT_TRUE(registry.openKey("Software\\Old", false));
    EXPECT_EQ(registry.readString("A"), "b");

    writeHive("");
    // The rule that the header line must come first does not hold for a file with nothing in it.
    EXPECT_FALSE(registry.keyExists("Software\\Old")) << "an empty file is an empty hive";
}

TEST(RegistryFolder, FollowsTheEnvironment)
{
    struct Case {
        QByteArray own, xdg, home;
        QString folder;
    };
    // The program's own variable wins and is used as it stands. Next comes XDG_CONFIG_HOME with
    // jk-addons/registry added, but only as an absolute path: relative/cfg is passed over, as the
    // empty value is, and the folder under HOME/.config is used.
    const Case cases[] = {
        {"/srv/reg", "/cfg", "/home/u", "/srv/reg"},
        {"", "/cfg", "/home/u", "/cfg/jk-addons/registry"},
        {"", "relative/cfg", "/home/u", "/home/u/.config/jk-addons/registry"},
        {"", "", "/home/u", "/home/u/.config/jk-addons/registry"},
    };
    for (const Case &c : cases) {
        const ScopedEnv own("JK_ADDONS_REGISTRY", c.own);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(jk::registryFolder(), c.folder) << c.own.toStdString() << " " << c.xdg.toStdString();
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kCount = 100;
    QProcess a;
    QProcess b;
    // Both processes are started before either is waited for, so their writes can overlap. The
    // arguments give the prefix of the value names and the number of values.
    a.start(REGISTRY_WRITER, {"a", QString::number(kCount)});
    b.start(REGISTRY_WRITER, {"b", QString::number(kCount)});
    ASSERT_TRUE(a.waitForFinished(300000));
    ASSERT_TRUE(b.waitForFinished(300000));
    // The exit code means something only after a normal end, so a crash is checked for separately.
    EXPECT_EQ(a.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    Registry registry;
    ASSERT_TRUE(registry.openKey("Software\\Race", false));
    // Both processes fill the same key, a0 to a99 and b0 to b99. If one wrote back a file it had
    // read before the other's latest write, that value would be gone, so all 200 must be there
    // with their numbers.
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(registry.valueExists("a" + QString::number(i))) << "a" << i;
        ASSERT_TRUE(registry.valueExists("b" + QString::number(i))) << "b" << i;
        EXPECT_EQ(registry.readInteger("a" + QString::number(i)), i);
        EXPECT_EQ(registry.readInteger("b" + QString::number(i)), i);
    }
    // The pattern matches names that go on after ".reg.", which neither the hive nor its lock file
    // does.
    EXPECT_EQ(QDir(folder()).entryList({"*.reg.*"}, QDir::Files), QStringList{}) << "no temporary file is left";
}

} // namespace

// Hives of real size: the key index, the write-back of untouched keys as
// read, the parse once per change of the file, and hive files that are not
// regular files.

#include "registry_fixture.h"

#include "platform/reg_file.h"
#include "platform/reg_store.h"
#include "platform/registry.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jk::RegHive;
using jk::Registry;
using jk::test::errorOf;
using jk::test::RegistryTest;

// Parsing and formatting both take this root, and the hive holds its keys relative to it: the
// lookups below start at "Software", not at the root's name.
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

QStringList split(const QString &path)
{
    // The result is dereferenced unchecked, so a caller must pass a path that splits, without
    // empty names between backslashes.
    return *jk::splitKeyPath(path);
}

// Keys in groups of ten, so every group is implied by its keys only.
QByteArray groupedHive(int keys)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    // Key i goes into group i / 10 and holds its own number as eight hex digits, so a lookup can
    // be checked against the index alone. Key 4999 becomes Software\Group499\Key4999 with
    // "N"=dword:00001387.
    for (int i = 0; i < keys; ++i)
        text += QStringLiteral("[HKEY_CURRENT_USER\\Software\\Group%1\\Key%2]\n\"N\"=dword:%3\n\n")
                    .arg(i / 10)
                    .arg(i)
                    .arg(i, 8, 16, QChar(u'0'))
                    .toUtf8();
    return text;
}

TEST(RegHiveIndex, EveryKeyAndImpliedAncestorIsFoundAmongThousands)
{
    constexpr int kKeys = 5000;
    const RegHive hive = jk::parseRegText(groupedHive(kKeys), kRoot, "big.reg");
    // Counts the keys with a header line of their own. Software and the 500 groups are implied by
    // them and must not add to the number.
    ASSERT_EQ(hive.keys().size(), kKeys);
    for (int i = 0; i < kKeys; ++i) {
        // The path differs in case from the text at each level, and so does the value name below,
        // so a match shows that the index folds case for keys and values alike.
        const jk::RegKey *key = hive.findKey(split(QStringLiteral("SOFTWARE\\group%1\\KEY%2").arg(i / 10).arg(i)));
        ASSERT_TRUE(key) << i;
        ASSERT_EQ(key->value("n")->number, quint32(i));
        ASSERT_TRUE(hive.hasKey(split(QStringLiteral("software\\GROUP%1").arg(i / 10)))) << i;
    }
    // The two flags part the two lookups: exists is what hasKey() must say, which counts implied
    // ancestors, and written is whether findKey() gives a key, which it does not for an ancestor
    // without a header line.
    struct Case {
        const char *path;
        bool exists;
        bool written;
    };
    // Key 4999 is the last one, so Group499 is the last group and Group500 the first that is
    // missing. The partial names check that whole path components are compared, not leading
    // characters.
    const Case cases[] = {
        {"Software", true, false},
        {"Software\\Group499", true, false},
        {"Software\\Group500", false, false},
        {"Software\\Group1\\Key19", true, true},
        {"Software\\Group1\\Key20", false, false}, // in Group2
        {"Software\\Group1\\Key1", false, false},  // a prefix of Key10..Key19
        {"Software\\Grou", false, false},
        {"Software\\Group1\\Key10\\Deeper", false, false},
        {"Other", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(hive.hasKey(split(c.path)), c.exists);
        EXPECT_EQ(hive.findKey(split(c.path)) != nullptr, c.written);
    }
}

// Existing levels of a path keep the spelling they were first given, and the caller's spelling
// counts just for the levels that are new. Without this, one key could end up in the file under
// several spellings.
TEST(RegHiveIndex, NewKeysTakeTheSpellingOfTheDeepestKnownAncestor)
{
    RegHive hive;
    // Stores one key and thereby implies Software, Software\Orbisk and Software\Orbisk\Tavrin,
    // whose spellings the calls below must find again.
    hive.ensureKey(split("Software\\Orbisk\\Tavrin\\Deep"));
    hive.ensureKey(split("SOFTWARE\\Other"));
    bool created = false;
    // An implied key written later keeps the spelling it had.
    EXPECT_EQ(hive.ensureKey(split("software\\orbisk"), &created).path(), "Software\\Orbisk");
    // The key was known before, but merely implied. Being created means getting an entry of its
    // own, so the flag is true here and false for Software\Other, which was stored already.
    EXPECT_TRUE(created);
    // Tavrin is still an implied key at this point, yet its spelling is taken over. Only the last
    // name, New, comes from the caller.
    EXPECT_EQ(hive.ensureKey(split("SOFTWARE\\ORBISK\\TAVRIN\\New"), &created).path(), "Software\\Orbisk\\Tavrin\\New");
    EXPECT_TRUE(created);
    EXPECT_EQ(hive.ensureKey(split("software\\other"), &created).path(), "Software\\Other");
    EXPECT_FALSE(created);
    EXPECT_EQ(hive.ensureKey(split("Fresh\\Key")).path(), "Fresh\\Key");
    EXPECT_TRUE(hive.hasKey(split("FRESH")));
}

TEST(RegText, UntouchedKeysAreWrittenBackAsReadAndChangedKeysAnew)
{
    // Each key tests another form: CRLF ends with a comment, a key followed directly by the next
    // header, the root in lower case, and hex data continued on a second line. The text stops
    // without a line end.
    const QByteArray text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Kept]\r\n"
        "; a note someone left\r\n"
        "\"A\"=\"1\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Changed]\n"
        "\"B\"=\"2\"\n"
        "[HKEY_CURRENT_USER\\Twice]\n"
        "\"C\"=\"3\"\n"
        "[hkey_current_user\\Last]\n"
        "\"D\"=hex:01,\\\n"
        "  02";
    // The added line end closes the open hex line of Last. The second header for Twice differs in
    // case and must lead to the key already there, where "C" goes from "3" to "4".
    RegHive hive = jk::parseRegText(text + "\n[HKEY_CURRENT_USER\\twice]\n\"C\"=\"4\"\n", kRoot, "t.reg");
    jk::RegValue number;
    number.name = "N";
    number.type = jk::RegDataType::Integer;
    number.number = 7;
    hive.findKey({"Changed"})->setValue(number);

    const QByteArray written = jk::formatRegText(hive, kRoot);
    // The header is written anew and ends in LF, while the lines below it keep their CRLF and the
    // comment. Losing the comment would mean that the key was rebuilt from its values.
    EXPECT_TRUE(written.contains("[HKEY_CURRENT_USER\\Kept]\n; a note someone left\r\n\"A\"=\"1\"\r\n"))
        << written.toStdString();
    // A changed key is built from its values: the old one first, then the new one, with 7 as eight
    // hex digits.
    EXPECT_TRUE(written.contains("[HKEY_CURRENT_USER\\Changed]\n\"B\"=\"2\"\n\"N\"=dword:00000007\n"))
        << written.toStdString();
    // Both Twice sections come out as one key with the first spelling of the name and the later
    // value.
    EXPECT_TRUE(written.contains("[HKEY_CURRENT_USER\\Twice]\n\"C\"=\"4\"\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("[HKEY_CURRENT_USER\\Last]\n\"D\"=hex:01,\\\n  02\n")) << written.toStdString();
    const RegHive again = jk::parseRegText(written, kRoot, "again.reg");
    // Equality has to look past the layout: Kept's header now ends in LF instead of CRLF, and the
    // two Twice sections are one, yet both hives hold the same keys and values.
    EXPECT_EQ(again, hive);
    EXPECT_EQ(again.findKey({"Last"})->value("d")->bytes, QByteArray("\x01\x02", 2));
}

// Keys that stand in the file as the writer would write them go out as the
// file's bytes, in runs; every other form is written as before: the header
// line anew, the lines as read, or all anew for a changed key.
TEST(RegText, WrittenTextIsTheReadTextWhereItStandsAsWrittenAndAnewElsewhere)
{
    const QByteArray text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER]\n\"R\"=\"root\"\n\n"
        "[HKEY_CURRENT_USER\\Run\\One]\n\"A\"=\"1\"\n\n"
        "[HKEY_CURRENT_USER\\Run\\Two]\n; kept\n\"B\"=dword:00000002\n\n"
        "[HKEY_CURRENT_USER\\Changed]\n\"C\"=\"3\"\n\n"
        "[HKEY_CURRENT_USER\\Crlf]\r\n\"D\"=\"4\"\r\n\r\n"
        "[hkey_current_user\\Lower]\n\"E\"=\"5\"\n\n"
        "[HKEY_CURRENT_USER\\Tight]\n\"F\"=\"6\"\n"
        "[HKEY_CURRENT_USER\\Empty]\n"
        "[HKEY_CURRENT_USER\\RUN\\Three]\n\"G\"=\"7\"\n\n"
        "[HKEY_CURRENT_USER\\Spaced]  \n\"H\"=\"8\"\n\n"
        "[HKEY_CURRENT_USER\\Last]\n\"I\"=\"9\"";
    RegHive hive = jk::parseRegText(text, kRoot, "t.reg");
    jk::RegValue changed;
    changed.name = "C";
    changed.type = jk::RegDataType::String;
    changed.text = "33";
    hive.findKey({"Changed"})->setValue(changed);

    // Crlf gets an LF header over CRLF lines, Lower the root's proper spelling, RUN\Three the
    // earlier spelling Run, and Spaced loses the blanks after its bracket. Tight stays without a
    // blank line after it, and Last gains the line end it lacked and a blank line. The whole text
    // is compared, so a byte lost where copied and rebuilt keys meet shows up.
    EXPECT_EQ(jk::formatRegText(hive, kRoot).toStdString(),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER]\n\"R\"=\"root\"\n\n"
              "[HKEY_CURRENT_USER\\Run\\One]\n\"A\"=\"1\"\n\n"
              "[HKEY_CURRENT_USER\\Run\\Two]\n; kept\n\"B\"=dword:00000002\n\n"
              "[HKEY_CURRENT_USER\\Changed]\n\"C\"=\"33\"\n\n"
              "[HKEY_CURRENT_USER\\Crlf]\n\"D\"=\"4\"\r\n\r\n"
              "[HKEY_CURRENT_USER\\Lower]\n\"E\"=\"5\"\n\n"
              "[HKEY_CURRENT_USER\\Tight]\n\"F\"=\"6\"\n"
              "[HKEY_CURRENT_USER\\Empty]\n\n\n"
              "[HKEY_CURRENT_USER\\Run\\Three]\n\"G\"=\"7\"\n\n"
              "[HKEY_CURRENT_USER\\Spaced]\n\"H\"=\"8\"\n\n"
              "[HKEY_CURRENT_USER\\Last]\n\"I\"=\"9\"\n\n");
}

TEST_F(RegistryTest, AHiveIsParsedOncePerChangeOfItsFile)
{
    writeHive("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"V\"=\"aaa\"\n");
    const jk::RegHiveFile file(folder(), kRoot);
    const auto first = file.load();
    EXPECT_EQ(file.load(), first) << "read again though unchanged";

    // Rewritten in place with the same length, as an editor might; the time
    // stamp moves on as it would between two edits by hand.
    {
        // The last five bytes of the file are aaa"\n, so the new text covers them exactly and the
        // size stays the same. The block closes the file, and so flushes it, before the time stamp
        // is set below; a later flush would move the stamp again.
        QFile hive(hivePath());
        ASSERT_TRUE(hive.open(QIODevice::ReadWrite));
        ASSERT_TRUE(hive.seek(hive.size() - 5));
        ASSERT_EQ(hive.write("bbb\"\n"), 5);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(hivePath()).constData(), &st), 0);
    // The access time stays and the modification time moves on by two seconds. With the size
    // unchanged, two quick writes could otherwise share one time stamp and look like no change.
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(hivePath()).constData(), times, 0), 0);
    const auto second = file.load();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->findKey({"K"})->value("V")->text, "bbb");

    // Our own write leaves the parsed result of what it wrote behind.
    Registry registry;
    ASSERT_TRUE(registry.openKey("K", false));
    registry.writeString("W", "new");
    const auto third = file.load();
    EXPECT_EQ(file.load(), third);
    EXPECT_EQ(third->findKey({"K"})->value("W")->text, "new");
    // The hive held after the write must equal a fresh parse of the bytes on disk, or readers in
    // this process would see something other than what the file says.
    EXPECT_EQ(*third, jk::parseRegText(hiveText(), kRoot, hivePath()));
}

TEST_F(RegistryTest, AHiveFileLargerThanAnyIsAnErrorNotAFullMemory)
{
    // Sparse: read whole, a file of gigabytes would fill the memory first.
    writeHive("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n");
    // One byte above the limit, the smallest size that must be refused. Extending the file with
    // truncate() leaves a hole, so the test needs hardly any disk space.
    const qint64 size = jk::MaxRegistryFileSize + 1;
    ASSERT_EQ(::truncate(QFile::encodeName(hivePath()).constData(), size), 0);
    Registry registry;
    EXPECT_EQ(errorOf([&] { registry.keyExists(kRoot); }),
              QStringLiteral("Cannot read registry file %1: it is larger than any registry file (%2 bytes)")
                  .arg(hivePath())
                  .arg(size));
    EXPECT_EQ(QFileInfo(hivePath()).size(), size); // and never replaced
}

TEST_F(RegistryTest, AHiveFileThatIsNotARegularFileIsAnErrorNotAHang)
{
    const QString expected = QStringLiteral("Cannot read registry file %1: not a regular file").arg(hivePath());
    const QByteArray native = QFile::encodeName(hivePath());
    // Lies outside the registry folder, as the target of the link case. There the hive's own name
    // is a symbolic link, so the check has to look at what the link leads to.
    const QString fifo = tree.path("elsewhere.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    struct Case {
        const char *what;
        // Puts the odd file in the hive's place. An ASSERT inside it returns from this function
        // alone, and the loop goes on.
        std::function<void()> make;
    };
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0644), 0); }},
        {"folder", [&] { tree.mkdir("registry/HKEY_CURRENT_USER.reg"); }},
        {"link to a fifo", [&] { ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), native.constData()), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tree.mkdir("registry");
        c.make();
        Registry registry;
        // Opening a fifo for reading normally blocks until a writer comes, so a plain open would
        // hang here. The kind of file has to be found out without waiting.
        EXPECT_EQ(errorOf([&] { registry.keyExists(kRoot); }), expected);
        // Creating a key must raise the same error rather than return false, since the hive has to
        // be read before a key can be added. Afterwards unlink() removes the fifo or the link and
        // rmdir() the folder; the call that does not fit the case just fails.
        EXPECT_EQ(errorOf([&] { (void)registry.openKey("Software\\New", true); }), expected);
        ::unlink(native.constData());
        ::rmdir(native.constData());
    }
}

} // namespace

namespace {

// A large hive leaves its memory to the next one read; what is still held of
// the first (a key copied out of it) must stay as it was.
TEST(RegHiveIndex, AHiveReadInThePlaceOfAnotherIsWholeAndTheOtherKeptWhatIsHeld)
{
    constexpr int kKeys = 3000;
    std::optional<jk::RegKey> kept;
    {
        const RegHive first = jk::parseRegText(groupedHive(kKeys), kRoot, "first.reg");
        // Copies the key out while its hive is alive. The hive ends with this block, so from here
        // on the copy has to own or share whatever its path and values need.
        kept = *first.findKey(split("Software\\Group7\\Key77"));
    }
    for (int round = 0; round < 3; ++round) {
        QByteArray text = groupedHive(kKeys + round);
        // Another top-level name makes leftovers visible: if anything of the first hive stayed in
        // the index, Software would still be found below.
        text.replace("Software", "Other");
        QByteArray spare = RegHive::takeSpareText(); // one round with the text's room taken away
        if (round == 1)
            spare.clear();
        const RegHive hive = jk::parseRegText(text, kRoot, "next.reg");
        ASSERT_EQ(hive.keys().size(), kKeys + round);
        // Steps of 97 pick 31 keys spread over the whole hive, with changing last digits, so
        // different places within the groups are tried.
        for (int i = 0; i < kKeys + round; i += 97) {
            const jk::RegKey *key = hive.findKey(split(QStringLiteral("other\\group%1\\key%2").arg(i / 10).arg(i)));
            ASSERT_TRUE(key) << i;
            EXPECT_EQ(key->path(), QStringLiteral("Other\\Group%1\\Key%2").arg(i / 10).arg(i));
            EXPECT_EQ(key->value("N")->number, quint32(i));
        }
        EXPECT_FALSE(hive.hasKey(split("Software")));
        EXPECT_EQ(jk::parseRegText(jk::formatRegText(hive, kRoot), kRoot, "again.reg"), hive);
    }
    // Checked after three more hives were read, when memory given up by the first has had its
    // chance to be overwritten.
    EXPECT_EQ(kept->path(), "Software\\Group7\\Key77");
    EXPECT_EQ(kept->value("n")->number, 77u);
}

} // namespace

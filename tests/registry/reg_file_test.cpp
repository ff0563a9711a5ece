/*
 * Checks that a registry hive written as text reads back equal, and that the reader merges keys,
 * joins continued lines and refuses damaged hex data. Hives are built with ensureKey() and
 * setValue() or parsed from literal text, then compared whole or value by value. The file name
 * passed to the parser only serves its error messages here, since the text itself is handed over.
 * The tests share a root name and two small builders but no state, so they can run in any order.
 */
#include "platform/errors.h"
#include "platform/reg_file.h"
#include "support/errors.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using jk::RegDataType;
using jk::RegHive;
using jk::RegValue;

// Writer and reader must be given the same root. It is not part of a key's path:
// [HKEY_CURRENT_USER\A] reads as "A".
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// Leaves the data fields at their defaults. The caller fills only those that go with the type, so
// that comparing whole values works.
RegValue typed(const QString &name, RegDataType type)
{
    RegValue v;
    v.name = name;
    v.type = type;
    return v;
}

RegValue binary(const QString &name, const QByteArray &bytes)
{
    RegValue v = typed(name, RegDataType::Binary);
    v.bytes = bytes;
    return v;
}

TEST(RegText, AwkwardNamesAndDataReadBackEqual)
{
    RegHive hive;
    hive.ensureKey({}); // values on the hive root itself
    // The "]" inside a name must not end the key's header line, nor the ";" start a comment.
    hive.ensureKey({" spaced ", "br]ack[et", "semi;colon"});
    // Names that start with U+FEFF, one of them made of nothing else, would be shortened or
    // emptied if the reader dropped the character.
    hive.ensureKey({QString(QChar(0xFEFF)), QChar(0xFEFF) + QStringLiteral("Zero width")});
    RegValue text = typed(QString::fromUtf8("na\"me\\ with = and \xe2\x82\xac"), RegDataType::String);
    // fromUtf8 would drop a leading U+FEFF as a byte-order mark; here it is text.
    text.text = QChar(0xFEFF) + QStringLiteral("starts with a BOM,\nhas\ttabs\r\n") + QChar(0);
    hive.ensureKey({" spaced ", "br]ack[et", "semi;colon"}).setValue(text);
    // A bare @ stands for the unnamed default value in such files, so this name has to be told
    // apart from it.
    RegValue number = typed("@", RegDataType::Integer); // a value really named "@"
    number.number = 0xdeadbeef;
    hive.ensureKey({}).setValue(number);
    RegValue foreign = typed("multi", RegDataType::Unknown);
    foreign.rawType = 0x7;
    // The length is needed because the data contains zero bytes.
    foreign.bytes = QByteArray("a\0b\0\0\0", 6);
    hive.ensureKey({}).setValue(foreign);
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats.
    QByteArray big(1000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    hive.ensureKey({"Big"}).setValue(binary("", big));

    const QByteArray text1 = jk::formatRegText(hive, kRoot);
    EXPECT_EQ(jk::parseRegText(text1, kRoot, "test.reg"), hive) << text1.toStdString();
    // Written on one line, the 1000 bytes would take about 3000 characters.
    for (const QByteArray &line : text1.split('\n'))
        EXPECT_LE(line.size(), 80) << "long binaries wrap: " << line.toStdString();
}

TEST(RegText, RepeatedKeysMergeAndLaterValuesWin)
{
    const RegHive hive = jk::parseRegText(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:1\n\"y\"=\"keep\"\n"
        "[hkey_current_user\\a\\B]\n"
        "[HKEY_CURRENT_USER\\a]\n\"X\"=hex:02\n",
        kRoot, "test.reg");
    ASSERT_EQ(hive.keys().size(), 2);
    const jk::RegKey &a = hive.keys()[0];
    EXPECT_EQ(a.path(), "A");
    ASSERT_EQ(a.values().size(), 2);
    // The last section spells key and value differently, yet its hex:02 replaces the dword, type
    // included, in the first place of the list.
    EXPECT_EQ(a.values()[0], binary("x", QByteArray(1, '\x02'))) << "the first spelling stays";
    EXPECT_EQ(a.values()[1].text, "keep");
    EXPECT_EQ(hive.keys()[1].path(), "A\\B") << "a deeper key takes its parent's spelling";
}

TEST(RegText, HexListsContinueOverLines)
{
    const RegHive hive = jk::parseRegText(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n"
        "\"b\"=hex:01, 02 ,\\\n"
        "    \\\n"
        "  0A,f\n"
        "\"after\"=\"x\"\n",
        kRoot, "test.reg");
    // Asking for "B" finds "b": lookup ignores case.
    const std::optional<jk::RegValue> b = hive.keys()[0].value("B");
    ASSERT_TRUE(b);
    // The line holding only a backslash adds nothing, and the single digit f reads as 0x0f.
    EXPECT_EQ(b->bytes, QByteArray("\x01\x02\x0a\x0f", 4));
    EXPECT_TRUE(hive.keys()[0].value("after"));
}

// Lists written as the system writes them take a short way; every other
// form must read as before, or be refused as before.
TEST(RegText, HexListsInEveryFormReadTheSame)
{
    struct Case {
        QByteArray list;
        std::optional<QByteArray> bytes; // nullopt: bad hex data
    };
    // An element has one or two digits, with spaces allowed around it. An empty element is
    // refused, also after a last comma, and so are three digits.
    const Case cases[] = {
        {"01,02,ff", QByteArray("\x01\x02\xff", 3)},
        {"0A,Bc", QByteArray("\x0a\xbc", 2)},
        {"1,2", QByteArray("\x01\x02", 2)},
        {"01,2,03", QByteArray("\x01\x02\x03", 3)},
        {"01,02 , 03", QByteArray("\x01\x02\x03", 3)},
        {"01 ,02", QByteArray("\x01\x02", 2)},
        {"  7f  ", QByteArray("\x7f", 1)},
        {"01,", std::nullopt},
        {"01,,02", std::nullopt},
        {"001", std::nullopt},
        {"01,0g", std::nullopt},
        {",01", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        const QByteArray text =
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"b\"=hex:" + c.list + "\n";
        if (!c.bytes) {
            EXPECT_EQ(jk::test::errorOf([&] { jk::parseRegText(text, kRoot, "t.reg"); }),
                      "Damaged registry file t.reg, line 4: bad hex data");
            continue;
        }
        const RegHive hive = jk::parseRegText(text, kRoot, "t.reg");
        const std::optional<RegValue> b = hive.keys()[0].value("b");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->bytes, *c.bytes);
    }
}

TEST(RegText, DamageLineCountsFromTheStartOfAContinuedValue)
{
    try {
        jk::parseRegText(
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n"
            "\"b\"=hex:01,\\\n  02,\\\n  xx\n",
            kRoot, "f.reg");
        FAIL() << "no error raised";
    } catch (const jk::Error &e) {
        EXPECT_EQ(e.message(), "Damaged registry file f.reg, line 3: bad hex data");
    }
}

} // namespace

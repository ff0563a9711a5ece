#include "platform/ascii_case.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/prompt.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The last character decides, by its code: '/' is 0x2F, one above '.' at 0x2E, and gets a period,
// while '-' at 0x2D does not.
TEST(ErrorText, PeriodAppendedOnlyAfterCharactersAboveDot)
{
    struct Case {
        QString message, shown;
    };
    const Case cases[] = {
        {"Cannot open file x", "Cannot open file x."},
        {"Already ends.", "Already ends."},
        {"Ends in a comma,", "Ends in a comma,"},   // ',' is below '.'
        {"Ends in a hyphen-", "Ends in a hyphen-"}, // '-' is below '.'
        {"Ends in a slash/", "Ends in a slash/."},  // '/' is above '.'
        {"Question?", "Question?."},
        {"Blank ", "Blank "},
        {"", ""},
        {QString::fromUtf8("Umlaut \xc3\xa4"), QString::fromUtf8("Umlaut \xc3\xa4.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jk::errorText(c.message), c.shown) << c.message.toStdString();
}

TEST(InOutError, TextsFollowTheSystemCode)
{
    EXPECT_EQ(jk::InOutError(2).message(), "File not found");
    EXPECT_EQ(jk::InOutError(3).message(), "Invalid filename");
    EXPECT_EQ(jk::InOutError(4).message(), "Too many open files");
    EXPECT_EQ(jk::InOutError(5).message(), "File access denied");
    EXPECT_EQ(jk::InOutError(112).message(), "I/O error 112");
    EXPECT_EQ(jk::InOutError(112).code(), 112);
}

TEST(ErrorBox, CarriesTitleIconAndPeriodRule)
{
    // errorBox receives just the message, so the title must be set before the call.
    jk::setApplicationTitle("Tavrin");
    const jk::MessageBox box = jk::errorBox("Cannot move file a.gob");
    EXPECT_EQ(box.caption, "Tavrin");
    EXPECT_EQ(box.icon, jk::BoxIcon::Error);
    EXPECT_EQ(box.text, "Cannot move file a.gob.");
    EXPECT_EQ(box.buttons, QList<jk::BoxButton>{jk::BoxButton::Ok});
}

TEST(CodePages, DecodeWindows1252AndCp850)
{
    // 0x80 and 0x9F are where Windows-1252 departs from Latin-1, so a plain Latin-1 decode would
    // fail here.
    EXPECT_EQ(jk::fromWindows1252("\x80\xe4\x9f"), QString::fromUtf8("\xe2\x82\xac\xc3\xa4\xc5\xb8"));
    // CP850: 0x84 is a-umlaut, 0x8e A-umlaut, 0xe1 sharp s.
    EXPECT_EQ(jk::fromCp850("\x84\x8e\xe1"), QString::fromUtf8("\xc3\xa4\xc3\x84\xc3\x9f"));
    EXPECT_EQ(jk::toWindows1252(QString::fromUtf8("\xc3\xa4")), QByteArray("\xe4"));

    // Every byte is one unit, the unassigned ones included, so names keep their length.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString decoded = jk::fromWindows1252(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(decoded[0x41], u'A');
    EXPECT_EQ(decoded[0x81].unicode(), 0x81);
    EXPECT_EQ(decoded[0x8a].unicode(), 0x160); // S caron
    EXPECT_EQ(jk::windows1252Unit(0x8a), 0x160);
}

TEST(CodePages, AsciiCasingLeavesOtherBytesAlone)
{
    // '{' directly follows 'z' in ASCII and guards the upper end of the range.
    EXPECT_EQ(jk::asciiUpper(QByteArrayView("abz\xe4{")), QByteArray("ABZ\xe4{"));
    EXPECT_EQ(jk::asciiLower(QByteArrayView("PATCHINFO.TXT\xc4")), QByteArray("patchinfo.txt\xc4"));
    EXPECT_EQ(jk::asciiUpper(QString::fromUtf8("m\xc3\xa4x")), QString::fromUtf8("M\xc3\xa4X"));
}

// The eight-at-once lowering must agree with the byte rule for every byte in
// every place of a word and of the tail, and leave bytes beyond ASCII as they
// are; so must the lowering of words known to be ASCII, for ASCII bytes.
TEST(CodePages, AsciiLoweringByWordsMatchesTheByteRule)
{
    for (int length : {8, 13}) {
        for (int place = 0; place < length; ++place) {
            for (int b = 0; b < 256; ++b) {
                QByteArray in(length, 'Q');
                in[place] = char(b);
                QByteArray out(length, '\0');
                const bool beyond = jk::asciiLowerBytes(in.constData(), out.data(), length);
                QByteArray expected(length, 'q');
                expected[place] = b >= 'A' && b <= 'Z' ? char(b + 32) : char(b);
                ASSERT_EQ(out, expected) << "byte " << b << " at " << place << " of " << length;
                ASSERT_EQ(beyond, b >= 0x80) << "byte " << b << " at " << place << " of " << length;
                if (length == 8 && b < 0x80) {
                    quint64 word, lowered;
                    std::memcpy(&word, in.constData(), 8);
                    std::memcpy(&lowered, expected.constData(), 8);
                    ASSERT_EQ(jk::asciiLowerAsciiWord(word), lowered) << "byte " << b << " at " << place;
                }
            }
        }
    }
}

TEST(CodePages, AsciiComparisonFoldsOnlyLetters)
{
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"PatchInfo.TXT", "patchinfo.txt", true},
        {"", "", true},
        {"@[\\]^", "`{|}~", false}, // 0x20 apart, but no letters
        {"\xc4", "\xe4", false},    // A- and a-umlaut are not ASCII
        {"abc", "abcd", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jk::asciiEqualNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_TRUE(jk::asciiStartsWithNoCase("DWORD:0000", "dword:"));
    EXPECT_FALSE(jk::asciiStartsWithNoCase("dwor", "dword:"));
}

} // namespace

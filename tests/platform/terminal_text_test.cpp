// What the command-line programs take and give: arguments as the bytes
// given, and names escaped so that a row stays one line.

#include "platform/file_sys.h"
#include "platform/program_help.h"
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandArguments, KeepTheirBytesAndTellLatin1NamesApart)
{
    const QByteArray given[] = {
        "caf\xe9.gob", "caf\xe8.gob", "caf\xef\xbf\xbd.gob", "\xff", "plain", "", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xae"};
    std::vector<char *> argv{const_cast<char *>("program")};
    for (const QByteArray &arg : given)
        argv.push_back(const_cast<char *>(arg.constData()));
    const QStringList args = jk::commandArguments(int(argv.size()), argv.data());
    ASSERT_EQ(args.size(), qsizetype(std::size(given)));
    for (qsizetype i = 0; i < args.size(); ++i)
        EXPECT_EQ(jk::terminalBytes(args[i]), given[i]) << given[i].toHex().constData();
    // Two Latin-1 names, and the name a lossy decoding makes of either, are three names.
    EXPECT_NE(args[0], args[1]);
    EXPECT_NE(args[0], args[2]);
    EXPECT_EQ(args[6], QString::fromUtf8(given[6]));
}

TEST(EscapeControls, OneLineOfUtf8ThatReadsBack)
{
    const struct {
        QByteArray name; // as on disk
        QString shown;
    } cases[] = {
        {"plain.gob", "plain.gob"},
        {"two\nlines", "two\\nlines"},
        {"tab\there", "tab\\there"},
        {"cr\rhere", "cr\\rhere"},
        {"back\\slash", "back\\\\slash"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
        {"csi\xc2\x9b first\xc2\x80 last\xc2\x9f nbsp\xc2\xa0",
         QString::fromUtf8("csi\\xc2\\x9b first\\xc2\\x80 last\\xc2\\x9f nbsp\xc2\xa0")},
        {"caf\xe9", "caf\\xe9"},
        {"\xc3\xa9t\xc3\xa9", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"\\xe9", "\\\\xe9"}, // a name that looks like an escape stays told apart
    };
    for (const auto &c : cases)
        EXPECT_EQ(jk::escapeControls(jk::files::sys::decode(c.name.constData())), c.shown) << c.name.constData();
}

} // namespace

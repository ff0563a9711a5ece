#include "patchmgr/core/entry_names.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using jk::patch::EntryNames;
using jk::patch::foldedEntryHash;
using jk::patch::sameEntryName;

constexpr qsizetype Stride = 136;
constexpr qsizetype NameSize = 128;

// Index entries as an archive holds them: 8 bytes of position and length,
// then a 128-byte name field. Behind each name's zero lies junk, which must
// never reach the stored name.
QByteArray indexOf(const QList<QByteArray> &names)
{
    QByteArray index;
    for (const QByteArray &name : names) {
        QByteArray entry(Stride, '#');
        entry.replace(8, name.size(), name);
        if (name.size() < NameSize)
            entry[8 + name.size()] = '\0';
        index += entry;
    }
    return index;
}

std::vector<quint32> hashesOf(const EntryNames &names)
{
    std::vector<quint32> hashes(size_t(names.size()));
    names.hashAll(hashes.data());
    return hashes;
}

// Names are copied and hashed in blocks of 16 and 32 bytes: every length
// around those, short names before long ones and after them (the names at
// the end of the text are hashed without reading past it).
TEST(EntryNames, IndexNamesOfEveryLengthAroundTheCopyChunks)
{
    QList<QByteArray> ascending;
    for (const int length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128})
        ascending.append(QByteArray(length, char('a' + length % 26)));
    ascending.append("caf\xe9\\\x80.mat");
    QList<QByteArray> descending(ascending.rbegin(), ascending.rend());
    for (const QList<QByteArray> &names : {ascending, descending}) {
        const QByteArray index = indexOf(names);

        EntryNames stored;
        stored.append(QStringLiteral("earlier.mat"));
        stored.appendIndexNames(index.constData() + 8, names.size(), Stride, NameSize);

        ASSERT_EQ(stored.size(), names.size() + 1);
        EXPECT_EQ(stored.bytesAt(0), "earlier.mat");
        const std::vector<quint32> hashes = hashesOf(stored);
        for (qsizetype i = 0; i < names.size(); ++i) {
            EXPECT_EQ(stored.bytesAt(i + 1), names[i]) << "name " << i;
            EXPECT_EQ(stored.sizeAt(i + 1), names[i].size()) << "name " << i;
            EXPECT_EQ(hashes[size_t(i) + 1], foldedEntryHash(names[i]))
                << "name " << i << ": neither the index's junk nor the next names in its hash";
        }
    }
    EntryNames stored;
    stored.appendIndexNames(indexOf(ascending).constData() + 8, ascending.size(), Stride, NameSize);
    EXPECT_EQ(stored.at(ascending.size() - 1), QString::fromUtf8("caf\xc3\xa9\\\xe2\x82\xac.mat"))
        << "decoded as Windows-1252";
}

TEST(EntryNames, RemovingKeepsTheOthersWhole)
{
    EntryNames names(QStringList{"a.mat", "patchinfo.txt", "cog\\b.cog"});
    names.removeAt(1);
    EXPECT_EQ(names, (QStringList{"a.mat", "cog\\b.cog"}));
    EXPECT_EQ(hashesOf(names), (std::vector<quint32>{foldedEntryHash("a.mat"), foldedEntryHash("cog\\b.cog")}));
    names.removeAt(0);
    EXPECT_EQ(names, QStringList{"cog\\b.cog"});
    names.removeAt(0);
    EXPECT_TRUE(names.isEmpty());
}

TEST(EntryNames, SameNameIgnoresLetterCaseOnly)
{
    struct Case {
        QByteArray a, b;
        bool same;
    };
    const Case cases[] = {
        {"MAT\\DFLT.MAT", "mat\\dflt.mat", true},
        {"caf\xc9.mat", "CAF\xe9.MAT", true},   // É é
        {"\x8a\x8c\x9f", "\x9a\x9c\xff", true}, // Š Œ Ÿ against š œ ÿ
        {"", "", true},
        {"[x]", "{x}", false}, // one bit apart, but not letters
        {"@", "`", false},
        {"a.mat", "b.mat", false},
        {"ab", "abc", false},
        {"\xe9", "e", false},
        {"\xdf", "ss", false}, // ß stays one letter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(sameEntryName(c.a, c.b), c.same);
        EXPECT_EQ(sameEntryName(c.b, c.a), c.same);
        if (c.same) {
            EXPECT_EQ(foldedEntryHash(c.a), foldedEntryHash(c.b));
        }
    }
}

// Eight ASCII bytes fold at once, other words byte by byte through a table:
// each pair of bytes the comparison finds equal hashes equal alone, as the
// last byte of an ASCII word and inside a word holding a high byte.
TEST(EntryNames, HashAgreesWithTheComparisonForEveryByte)
{
    const std::pair<QByteArray, QByteArray> prefixes[] = {
        {"", ""}, {"Mat\\Wal", "mAT\\wAL"}, {"caf\xe9\\A", "CAF\xc9\\a"}, {"0123456789abcde", "0123456789ABCDE"}};
    int equalPairs = 0;
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b) {
            const QByteArray x(1, char(a)), y(1, char(b));
            if (!sameEntryName(x, y))
                continue;
            ++equalPairs;
            for (const auto &[left, right] : prefixes)
                ASSERT_EQ(foldedEntryHash(left + x + "tail"), foldedEntryHash(right + y + "tail"))
                    << left.toStdString() << " " << a << " / " << b;
        }
    EXPECT_GT(equalPairs, 255 + 2 * 26) << "letters of both halves fold";

    // Different names should rarely meet: the index compares names only then.
    std::vector<quint32> hashes;
    for (int i = 0; i < 4096; ++i)
        hashes.push_back(foldedEntryHash("mat\\p" + QByteArray::number(i) + ".mat"));
    std::sort(hashes.begin(), hashes.end());
    EXPECT_GE(std::unique(hashes.begin(), hashes.end()) - hashes.begin(), 4090);
}

} // namespace

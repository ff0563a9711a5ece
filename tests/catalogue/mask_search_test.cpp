/*
 * Runs mask texts and file names through the mask search and compares the outcome with tables of
 * expected values. A text is first split, lower-cased, optionally widened with stars and sorted
 * into a MaskList; names are then tried against that list. The single-mask matcher is also driven
 * on its own, because it neither changes case nor knows about lists. The tests build their own
 * lists, so they can run in any order.
 */
#include "menu/catalogue/mask_search.h"

#include <gtest/gtest.h>

namespace {

// Starts from a fresh list, so no entry leaks from one case into the next. The entries come back
// in stored order, which lets a plain comparison check the sorting too.
QStringList built(const QString &text, bool widen)
{
    jk::MaskList list;
    jk::BuildMaskList(text, list, widen);
    return list.entries();
}

TEST(BuildMaskList, TurnsMaskTextsIntoSortedLowerCaseLists)
{
    struct Case {
        QString text;
        bool widen;
        QStringList masks;
    };
    // A separator ends a mask, and only text after the last one starts another. So "a;" gives one
    // mask, while the blank in "a; " is trimmed to a second, empty one. Widening leaves masks with
    // a dot alone. Without a dot, a mask free of wildcards gets a star on both sides, so ""
    // becomes "**"; one with wildcards gets a star at the end unless it has one there.
    const Case cases[] = {
        {"", false, {"*"}},
        {"", true, {"*"}},
        {"*.ZIP", true, {"*.zip"}},
        {"*.ZIP;*.GOB", false, {"*.gob", "*.zip"}},
        {"*.GOB, *.ZIP", false, {"*.gob", "*.zip"}},
        {" \t*.GOB\n,\x01*.ZIP ", false, {"*.gob", "*.zip"}}, // codes up to 32 are trimmed
        {"a;", false, {"a"}},                                 // the closing ";" adds no empty mask
        {"a; ", false, {"", "a"}},
        {"a; ", true, {"**", "*a*"}},
        {",;", false, {"", ""}},
        {"readme", true, {"*readme*"}},
        {"a?c", true, {"a?c*"}},
        {"A*B", true, {"a*b*"}},
        {"?", true, {"?*"}},
        {"x*", true, {"x*"}},
        {"readme.TXT", true, {"readme.txt"}},
        {"*.*", true, {"*.*"}},
        {"readme", false, {"readme"}},
        {"b;a;B", false, {"a", "b", "b"}}, // repeats in the text stay
        {QString::fromUtf8("\xc3\x84RGER.ZIP"), false, {QString::fromUtf8("\xc3\xa4rger.zip")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(built(c.text, c.widen), c.masks) << '"' << c.text.toStdString() << "\" widen " << c.widen;
}

TEST(BuildMaskList, LeavesTheListSortedAndRefusingLaterDuplicates)
{
    jk::MaskList list;
    // Must be gone from the final comparison, which shows that building replaces earlier content.
    list.add("stale");
    jk::BuildMaskList("*.ZIP;*.GOB", list, true);
    EXPECT_TRUE(list.sorted());
    EXPECT_TRUE(list.ignoreDuplicates());
    list.add("*.zip");
    list.add("*.ZIP"); // equal without regard to case
    list.add("*.arj");
    EXPECT_EQ(list.entries(), QStringList({"*.arj", "*.gob", "*.zip"}));
}

TEST(BuildMaskList, EmptyTextLeavesTheListUnsorted)
{
    jk::MaskList list;
    // Switched on beforehand, so the false below has to come from the build and not from the
    // list's initial state.
    list.setSorted(true);
    jk::BuildMaskList("", list, true);
    EXPECT_FALSE(list.sorted());
    list.add("a");
    EXPECT_EQ(list.entries(), QStringList({"*", "a"}));
}

TEST(MatchMask, WildcardsShortcutsAndBacktracking)
{
    struct Case {
        QString name, mask;
        bool wholeName, fits;
    };
    // With wholeName false, a mask without wildcards may sit anywhere in the name, yet an empty
    // mask fits nothing. Backtracking example: in "my.zipper.zip" the first ".zip" is followed by
    // "per.zip", so "*.zip" fits only if the search goes on to the last one. An emoji takes two
    // UTF-16 units in a QString, and "?" has to consume both.
    const Case cases[] = {
        // shortcuts
        {"", "*", true, true},
        {"anything", "*", false, true},
        {"a.b", "*.*", true, true},
        {".x", "*.*", true, true},
        {"abc", "*.*", true, false},
        {"a.b.c", "*.*", true, true},
        {"thread.zip", "read", false, true},
        {"thread.zip", "read", true, false},
        {"read", "read", true, true},
        {"x", "", false, false},
        {"", "", false, false},
        {"", "", true, true},
        // an explicit star anchors both ends, whole name or not
        {"ba", "a*", false, false},
        {"ab", "*a", false, false},
        // extensions, with a later occurrence needed
        {"pack.zip", "*.zip", true, true},
        {"pack.zip.zip", "*.zip", true, true},
        {"my.zipper.zip", "*.zip", true, true},
        {"pack.zipx", "*.zip", true, false},
        {"pack.zi", "*.zip", true, false},
        {"old.zip.bak", "*.zip", true, false},
        {"axxb", "a*b", true, true},
        {"ab", "a*b", true, true},
        {"abab", "a*b", true, true},
        {"abba", "a*b", true, false},
        {"abcabd", "*abd", true, true},
        {"xaybyc", "*a*b*c", true, true},
        {"xaybyd", "*a*b*c", true, false},
        {"aaab", "*a?b", true, true},
        // question marks
        {"ab", "a?", true, true},
        {"a", "a?", true, false},
        {"abc", "a?", true, false},
        {"x", "?", true, true},
        {"", "?", true, false},
        {"xy", "?", true, false},
        {"x", "*?", true, true},
        {"", "*?", true, false},
        {"x", "?*", true, true},
        {"", "?*", true, false},
        {"ab", "*??", true, true},
        {"a", "*??", true, false},
        {"a*c", "a?c", true, true},
        // one character each, also outside the basic plane
        {QString::fromUtf8("\xc3\xa4"), "?", true, true},
        {QString::fromUtf8("\xf0\x9f\x98\x80"), "?", true, true},
        {QString::fromUtf8("\xf0\x9f\x98\x80x"), "?x", true, true},
        {QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), "?", true, false},
        // matching itself is case-sensitive
        {"PACK.ZIP", "*.zip", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jk::MatchMask(c.name, c.mask, c.wholeName), c.fits)
            << '"' << c.name.toStdString() << "\" against \"" << c.mask.toStdString() << "\" whole " << c.wholeName;
}

TEST(MatchMaskList, LowerCasesTheNameAndHandlesEmptyLists)
{
    jk::MaskList zip;
    // The build lowers the mask and the match lowers the name; since MatchMask is case-sensitive,
    // "PACK.ZIP" would fail if either step were dropped.
    jk::BuildMaskList("*.Zip", zip, true);
    EXPECT_TRUE(jk::MatchMaskList("PACK.ZIP", &zip, true));
    EXPECT_FALSE(jk::MatchMaskList("PACK.GOB", &zip, true));

    // A null list and an empty one behave alike: they fit the empty name and nothing else.
    jk::MaskList empty;
    EXPECT_TRUE(jk::MatchMaskList("", nullptr, true));
    EXPECT_TRUE(jk::MatchMaskList("", &empty, true));
    EXPECT_FALSE(jk::MatchMaskList("a", nullptr, true));
    EXPECT_FALSE(jk::MatchMaskList("a", &empty, true));
}

TEST(MatchMaskList, WidenedMasksFindWordsAndEmptyEntriesFitAll)
{
    jk::MaskList readme;
    jk::BuildMaskList("ReadMe", readme, true);
    EXPECT_TRUE(jk::MatchMaskList("OLD_README.TXT", &readme, true));
    EXPECT_FALSE(jk::MatchMaskList("read.txt", &readme, true));

    jk::MaskList exact;
    // The dot keeps widening from adding stars, so here the wholeName argument alone decides
    // whether "old_readme.txt" fits.
    jk::BuildMaskList("readme.txt", exact, true);
    EXPECT_TRUE(jk::MatchMaskList("README.TXT", &exact, true));
    EXPECT_FALSE(jk::MatchMaskList("old_readme.txt", &exact, true));
    EXPECT_TRUE(jk::MatchMaskList("old_readme.txt", &exact, false));

    jk::MaskList withBlank;
    // Gives "**" and "*a*"; the first fits "zzz" although it has no "a".
    jk::BuildMaskList("a; ", withBlank, true);
    EXPECT_TRUE(jk::MatchMaskList("zzz", &withBlank, true));

    jk::MaskList several;
    // One fitting mask is enough, whatever its place in the list.
    jk::BuildMaskList("*.gob,*.ZIP", several, true);
    EXPECT_TRUE(jk::MatchMaskList("x.gob", &several, true));
    EXPECT_TRUE(jk::MatchMaskList("x.zip", &several, true));
    EXPECT_FALSE(jk::MatchMaskList("x.arj", &several, true));
}

} // namespace

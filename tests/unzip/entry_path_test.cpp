// How the engine reads a stored name: where it lands, or why it is refused,
// and which names a file pattern takes.

#include "entry_path.h"

#include <gtest/gtest.h>

namespace {

using unzdll::matchesPattern;
using unzdll::splitEntryPath;

TEST(EntryPath, NamesBecomeStepsBelowTheBaseOrAreRefused)
{
    struct Case {
        const char *name;
        std::vector<std::string> parts; // empty when refused
    };
    // Both slashes separate steps, and empty and "." steps drop out, so ./a//b/./c.txt gives a, b,
    // c.txt. A ".." step is refused even where it would stay inside the base, as in a/.., while
    // dots within a longer name such as ..x are ordinary. Names that leave no step at all, such as
    // "./", are refused too.
    const Case cases[] = {
        {"readme.txt", {"readme.txt"}},
        {"maps/level.jkl", {"maps", "level.jkl"}},
        {"MAPS\\SUB\\level.jkl", {"MAPS", "SUB", "level.jkl"}},
        {"./a//b/./c.txt", {"a", "b", "c.txt"}},
        {"folder/", {"folder"}},
        {"..x/y..", {"..x", "y.."}},
        {"../up.txt", {}},
        {"a/../../x", {}},
        {"..\\x", {}},
        {"a\\..\\..\\x", {}},
        {"a/..", {}},
        {"/etc/passwd", {}},
        {"\\windows\\x", {}},
        {"C:evil.txt", {}},
        {"c:\\evil.txt", {}},
        {"", {}},
        {"./", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = splitEntryPath(c.name);
        EXPECT_EQ(path.parts, c.parts);
        // Ties the two results together: a reason is given exactly when no steps come back.
        EXPECT_EQ(path.refusal != nullptr, c.parts.empty());
    }
}

TEST(EntryPath, FileSpecificationsMatchWholeNamesOrTheLastStep)
{
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    };
    // Case is ignored, and *.* takes even a name without a dot. A ? needs exactly one character,
    // so lev?l.jkl does not take levl.jkl. The pattern must reach the end of the name: *a*b fails
    // on xxaxxbxxc because of the final c.
    const Case cases[] = {
        {"*.*", "noextension", true},     {"*.*", "deep/in/folders/x", true}, {"*.TXT", "maps/readme.txt", true},
        {"*.txt", "readme.text", false},  {"maps/*", "maps/level.jkl", true}, {"maps/*", "other/level.jkl", false},
        {"lev?l.jkl", "LEVEL.JKL", true}, {"lev?l.jkl", "levl.jkl", false},   {"*a*b*", "xxaxxbxx", true},
        {"*a*b", "xxaxxbxxc", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match);
    }
}

} // namespace

// The helper that kills a real second process half-way, which the tests of
// killed copies, moves and switches stand on.

#include "platform/errors.h"
#include "support/killed_child.h"
#include "support/temp_tree.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using jk::test::TempTree;

TEST(KillHalfWay, AChildWhoseWorkRaisesEndsThereAndLeavesThisProcessAlone)
{
    // Unwound in the child, the raise would run this test's clean-up there
    // (removing the folder below) and then the rest of the test program.
    TempTree tree;
    tree.write("kept.txt", "mine");
    const jk::test::KilledChild child = jk::test::killHalfWay(
        [](const std::function<void()> &) { throw jk::Error(QStringLiteral("failed before half-way")); });
    EXPECT_FALSE(child.reachedHalfWay);
    EXPECT_FALSE(child.killed);
    EXPECT_TRUE(tree.exists("kept.txt"));
}

} // namespace

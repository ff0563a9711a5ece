#pragma once
// The message a call raises, for tests that assert on the words a user sees.

#include "platform/errors.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace jk::test {

// The message of the jk::Error the call raises; fails the test when it
// returns without one.
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const jk::Error &e) {
        return e.message();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

} // namespace jk::test

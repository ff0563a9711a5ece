#pragma once
// The per-user folders (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME) of a
// test run in a temporary folder of its own, for as long as the object
// lives: Qt's file dialog history, the registry's default place and the
// trash then never reach the user's home, and no run sees what another left
// there. Programs the tests start inherit them. Made in main, before any
// test runs.

#include "support/temp_tree.h"

namespace jk::test {

class PrivateUserFolders {
public:
    PrivateUserFolders();

private:
    TempTree tree_; // removes names that are not UTF-8 too, such as a trashed patch's
};

} // namespace jk::test

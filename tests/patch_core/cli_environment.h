#pragma once
// What tavrin-cli runs with in a test: the registry, the Wine prefix and the
// trash below the test's tree, so that the machine's own never answer.

#include "support/temp_tree.h"

#include <QProcessEnvironment>

namespace jk::test {

inline QProcessEnvironment cliEnvironment(const TempTree &tree)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JK_ADDONS_REGISTRY", tree.path("registry"));
    env.insert("WINEPREFIX", tree.path("wine"));
    env.insert("XDG_DATA_HOME", tree.path("data"));
    return env;
}

} // namespace jk::test

#pragma once
// Points the registry at a fresh temporary folder for each test, so nothing
// touches the user's own registry.

#include "platform/errors.h"
#include "support/errors.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for texts.

namespace jk::test {

class RegistryTest : public ::testing::Test {
protected:
    QString folder() const { return tree.path("registry"); }
    QString hivePath(const char *root = "HKEY_CURRENT_USER") const { return folder() + '/' + root + ".reg"; }
    QByteArray hiveText(const char *root = "HKEY_CURRENT_USER") const
    {
        return tree.read(QStringLiteral("registry/%1.reg").arg(root));
    }
    void writeHive(const QByteArray &text, const char *root = "HKEY_CURRENT_USER")
    {
        tree.write(QStringLiteral("registry/%1.reg").arg(root), text);
    }

    TempTree tree;
    ScopedEnv env{"JK_ADDONS_REGISTRY", tree.path("registry")};
    // No Wine prefix for machine keys to fall back on.
    ScopedEnv prefix{"WINEPREFIX", tree.path("no-wine-prefix")};
};

using jk::test::errorOf;

} // namespace jk::test

#pragma once
// A stand-in for Wine: a shell script that writes its working folder and its
// arguments, one a line, to a record file. It replaces the file whole, so a
// test that sees the record sees all of it.

#include "support/temp_tree.h"

#include <QFile>
#include <QStringList>
#include <QTest>

namespace jk::test {

class StubWine {
public:
    explicit StubWine(TempTree &tree)
        : record_(tree.path("wine-record.txt")),
          script_(tree.write("bin/stub-wine",
                             "#!/bin/sh\n"
                             "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + record_.toUtf8()
                                 + ".tmp' && mv '" + record_.toUtf8() + ".tmp' '" + record_.toUtf8() + "'\n"))
    {
        QFile::setPermissions(script_, QFile::permissions(script_) | QFile::ExeOwner);
    }

    QString program() const { return script_; }
    // The working folder, then the arguments; empty when it did not run in time.
    QStringList waitForRun() const
    {
        if (!QTest::qWaitFor([&] { return QFile::exists(record_); }, 20000))
            return {};
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString record_;
    QString script_;
};

} // namespace jk::test

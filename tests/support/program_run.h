#pragma once
// One of our command-line programs run to its end, for tests that check what
// it prints and its exit status.

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace jk::test {

struct ProgramRun {
    int exitCode = -1; // -1 when it crashed or did not end
    QString out;
    QString err;
    QByteArray outBytes; // the same, as written
    QByteArray errBytes;
};

// Runs `program` in `folder` (the current one when empty) with `env`. A run
// that does not end within a minute is killed and fails the test.
ProgramRun runProgram(const QString &program, const QStringList &args, const QString &folder = {},
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

// The same with arguments as bytes, passed as they are: a file name that is
// not UTF-8, which a QStringList cannot carry to the program.
ProgramRun runProgramBytes(const QString &program, const QList<QByteArray> &args, const QString &folder = {},
                           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

} // namespace jk::test

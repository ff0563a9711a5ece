/*
 * Runs a child process to its end, blocking the caller, and returns its exit status with both
 * output streams decoded as UTF-8.
 */
#include "program_run.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace jk::test {

ProgramRun runProgram(const QString &program, const QStringList &args, const QString &folder,
                      const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    // A program that could not be started lands here too, because waitForFinished then returns
    // false; errorString in the message tells it from a timeout.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not end: " << process.errorString().toStdString();
        process.kill();
        // Reaps the killed child before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace jk::test

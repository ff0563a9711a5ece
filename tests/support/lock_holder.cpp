/*
 * Forks a child that takes a folder lock and stops itself, so that another program can be run
 * against a lock that is really held. The constructor returns once the child has stopped or ended;
 * resume lets it continue, and finish or the destructor collects it. runWhileHeld joins the two:
 * it starts the program, waits for its first line on standard error, resumes the holder and
 * gathers the rest.
 */
#include "lock_holder.h"

#include "platform/file_lock.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jk::test {

namespace {

constexpr int TimeLimitMs = 60000;

} // namespace

StoppedLockHolder::StoppedLockHolder(const QString &folder, const QString &lockName)
{
    pid_ = ::fork();
    if (pid_ < 0)
        return;
    if (pid_ == 0) {
        int code = 1;
        try {
            const files::FolderLock lock(folder, lockName);
            if (lock.held()) {
                ::raise(SIGSTOP);
                // Reached only after SIGCONT, so exit status 0 means the lock was held and the
                // child was let go.
                code = 0;
            }
        } catch (...) {}
        ::_exit(code);
    }
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too, not only for an ended one.
    stopped_ = ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    // A child that ended instead was collected by that waitpid; its pid may be reused and must not
    // be signalled later.
    reaped_ = !stopped_;
}

StoppedLockHolder::~StoppedLockHolder()
{
    if (pid_ <= 0 || reaped_)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void StoppedLockHolder::resume()
{
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, SIGCONT);
}

bool StoppedLockHolder::finish()
{
    if (pid_ <= 0 || reaped_)
        return false;
    resume();
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    reaped_ = ended;
    return ended && stopped_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

HeldRun runWhileHeld(StoppedLockHolder &holder, const QString &program, const QStringList &args, const QString &folder,
                     const QProcessEnvironment &env)
{
    HeldRun held;
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setReadChannel(QProcess::StandardError);
    process.start(program, args);
    QByteArray said;
    // Output may arrive in pieces, so it is gathered until a newline; the loop also ends when the
    // program closes or the time limit passes.
    while (!said.contains('\n') && process.waitForReadyRead(TimeLimitMs))
        said += process.readAllStandardError();
    held.saidWhileHeld = QString::fromUtf8(said);
    held.runningWhenSaid = process.state() == QProcess::Running;
    holder.resume();
    if (!process.waitForFinished(TimeLimitMs)) {
        ADD_FAILURE() << program.toStdString() << " did not end once the lock was free";
        process.kill();
        process.waitForFinished();
        return held;
    }
    held.run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    held.run.outBytes = process.readAllStandardOutput();
    held.run.errBytes = said + process.readAllStandardError();
    held.run.out = QString::fromUtf8(held.run.outBytes);
    held.run.err = QString::fromUtf8(held.run.errBytes);
    return held;
}

} // namespace jk::test

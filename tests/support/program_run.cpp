/*
 * Runs a program to its end and returns its exit status and both outputs, as bytes and as text.
 * runProgram leaves the work to QProcess; runProgramBytes spawns the program itself so that
 * arguments stay raw bytes, and collects the output with readBoth before it waits for the exit
 * status. Both report a start failure or a timeout as a test failure.
 */
#include "program_run.h"

#include <QFile>
#include <QProcess>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace jk::test {

namespace {

constexpr int TimeLimitMs = 60000;

// The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
qint64 nowMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Both pipes read until the program closes them, so neither fills up.
bool readBoth(int outFd, int errFd, QByteArray &out, QByteArray &err)
{
    const qint64 deadline = nowMs() + TimeLimitMs;
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    QByteArray *into[] = {&out, &err};
    int open = 2;
    while (open > 0) {
        const qint64 left = deadline - nowMs();
        // Each poll gets only the time still left, so a program that keeps printing cannot push
        // the deadline back.
        if (left <= 0 || ::poll(fds.data(), fds.size(), int(left)) < 0)
            return false;
        for (size_t i = 0; i < fds.size(); ++i) {
            // POLLHUP counts as readable because a closed pipe may still hold data; read then
            // drains it and finally returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, n);
            } else {
                // poll ignores negative descriptors, so this retires the finished pipe while the
                // other goes on. The descriptor itself is closed by the caller.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

} // namespace

ProgramRun runProgram(const QString &program, const QStringList &args, const QString &folder,
                      const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    // Also false when the program could not be started, which is why the message carries
    // errorString.
    if (!process.waitForFinished(TimeLimitMs)) {
        ADD_FAILURE() << program.toStdString() << " did not end: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return {};
    }
    ProgramRun run;
    // exitCode means nothing after a crash, so -1 stands for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.outBytes = process.readAllStandardOutput();
    run.errBytes = process.readAllStandardError();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(run.errBytes);
    return run;
}

ProgramRun runProgramBytes(const QString &program, const QList<QByteArray> &args, const QString &folder,
                           const QProcessEnvironment &env)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> environment;
    for (const QString &entry : env.toStringList())
        environment.push_back(QFile::encodeName(entry));
    // argv and envp hold bare pointers into path, args and environment, so these must outlive the
    // spawn and stay unchanged. envp is filled only once environment is complete.
    std::vector<char *> argv{const_cast<char *>(path.constData())};
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Close-on-exec keeps the pipe's original ends out of the program; the copies dup2 makes on
    // its standard output and error stay open. A stray write end would keep readBoth from seeing
    // the end of the output.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes for " << program.toStdString();
        return {};
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const QByteArray where = QFile::encodeName(folder);
    if (!folder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    pid_t pid = -1;
    // posix_spawn returns the error number itself, 0 for success, and does not search PATH. This
    // process then closes its write ends, or the pipes would never report their end.
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    ProgramRun run;
    const bool ended = spawned == 0 && readBoth(out[0], err[0], run.outBytes, run.errBytes);
    ::close(out[0]);
    ::close(err[0]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    if (!ended) {
        ADD_FAILURE() << program.toStdString() << " did not end";
        ::kill(pid, SIGKILL);
    }
    // Collected after a kill too, so no zombie stays. A run that timed out keeps the output read
    // so far, with exit code -1.
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(run.errBytes);
    return run;
}

} // namespace jk::test

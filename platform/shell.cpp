#include "platform/shell.h"

#include "platform/file_sys.h"
#include "platform/files.h"

#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace jk {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

ShellResult failure(const QString &what, const QString &reason)
{
    return {false, QStringLiteral("Cannot start \"%1\": %2").arg(what, reason), reason};
}

QString environmentOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// A path relative to the working folder, made absolute: the program starts
// in that folder, where a relative path would no longer lead.
QString inFolder(const QString &folder, const QString &path)
{
    return files::expandFileName(path.startsWith(u'/') ? path : folder + u'/' + path);
}

// A program found on disk, or the reason it cannot be run.
struct Located {
    // Filled on success and empty on failure; callers test this field to tell the two apart.
    QString path;
    QString reason;
};

// Bare names come from PATH like a shell would take them; anything with a
// folder part is taken relative to the working folder, where the program
// will run. Paths go by their bytes: a game folder whose name is not UTF-8
// is found like any other.
Located locate(const QString &program, const QString &folder)
{
    if (program.isEmpty())
        return {{}, files::sys::reason(ENOENT)};
    if (!program.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            return {{}, files::sys::reason(ENOENT)};
        return {found, {}};
    }
    const QString path = inFolder(folder, program);
    const QByteArray bytes = files::sys::encode(path);
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0)
        return {{}, files::sys::reason(errno)};
    if (!S_ISREG(st.st_mode) || ::access(bytes.constData(), X_OK) != 0)
        return {{}, files::sys::reason(EACCES)};
    return {path, {}};
}

// What the started child reports back when it could not run the program.
struct ChildFailure {
    int step; // the folder, the program or the fork between
    int error;
};
enum { FolderStep, ProgramStep, ForkStep };

// The child's side after fork: only async-signal-safe calls from here on.
[[noreturn]] void runInChild(int report, const char *folder, const char *file, char *const *argv)
{
    // The started program should not inherit our signal setup: a blocked
    // signal or an ignored SIGPIPE would change how it behaves.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    ::setsid();
    ChildFailure failure{FolderStep, 0};
    if (::chdir(folder) != 0) {
        failure.error = errno;
    } else {
        ::execve(file, argv, environ);
        failure = {ProgramStep, errno};
    }
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
}

// Starts the program detached (through an intermediate child that ends at
// once, so nothing is left for us to reap) with the exact bytes of its path,
// its arguments and its working folder. The close-on-exec pipe tells a
// successful exec (end of file) from a failure (the step and its errno).
ShellResult startDetached(const QString &path, const QStringList &arguments, const QString &folder,
                          const QString &shownName)
{
    const QByteArray file = files::sys::encode(path);
    const QByteArray dir = files::sys::encode(folder);
    std::vector<QByteArray> words{file};
    for (const QString &argument : arguments)
        words.push_back(files::sys::encode(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return failure(shownName, files::sys::reason(errno));
    const files::sys::Fd reading(report[0]);
    files::sys::Fd writing(report[1]);
    const pid_t middle = ::fork();
    if (middle < 0)
        return failure(shownName, files::sys::reason(errno));
    if (middle == 0) {
        const pid_t child = ::fork();
        if (child == 0)
            runInChild(report[1], dir.constData(), file.constData(), argv.data());
        if (child < 0) {
            const ChildFailure forkFailed{ForkStep, errno};
            (void)!::write(report[1], &forkFailed, sizeof forkFailed);
        }
        ::_exit(0);
    }
    (void)writing.close();
    int status = 0;
    (void)files::sys::retry([&] { return ::waitpid(middle, &status, 0); });
    ChildFailure reported{};
    const ssize_t got = files::sys::retry([&] { return ::read(reading.get(), &reported, sizeof reported); });
    if (got <= 0)
        return {true, {}, {}};
    if (got != ssize_t(sizeof reported))
        return failure(shownName, QStringLiteral("Unknown error"));
    if (reported.step == FolderStep)
        return failure(shownName, QStringLiteral("%1: %2").arg(folder, files::sys::reason(reported.error)));
    return failure(shownName, files::sys::reason(reported.error));
}

bool isWindowsProgram(const QString &program)
{
    return program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

ShellResult executeThroughWine(const QString &program, QStringList arguments, const QString &folder)
{
    // Windows looks for a relative program in the working folder first.
    const QString exe = inFolder(folder, program);
    // A folder or a FIFO of that name is there: saying it is missing would send the user looking elsewhere.
    if (!files::regularFileExists(exe))
        return failure(program, files::fileExists(exe) || files::directoryExists(exe)
                                    ? QStringLiteral("not a regular file")
                                    : files::sys::reason(ENOENT));
    const QString wine = environmentOr("WINE", QStringLiteral("wine"));
    const Located runner = locate(wine, folder);
    if (runner.path.isEmpty())
        return failure(
            program, QStringLiteral("Wine (\"%1\") is needed to start Windows programs: %2").arg(wine, runner.reason));
    arguments.prepend(exe);
    return startDetached(runner.path, arguments, folder, program);
}

} // namespace

// Expects parameters without a leading program name. `inArgument` is kept apart from `current` so
// that "" yields an empty argument instead of vanishing. An unclosed quote is no error: the rest
// of the text, blanks included, joins the last argument.
QStringList splitWindowsCommandLine(const QString &text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (!quoted && isBlank(c)) {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == u'\\') {
            qsizetype count = 0;
            while (i < size && text[i] == u'\\') {
                ++count;
                ++i;
            }
            if (i < size && text[i] == u'"') {
                // Backslashes are halved only before a quote. Three and a quote give one backslash
                // and a literal quote; two and a quote give one backslash, and the quote is
                // handled in the next round. In C:\dir they stay as they are.
                current += QString(count / 2, u'\\');
                if (count % 2 == 1) {
                    current += u'"';
                    ++i;
                }
                // An even run leaves the quote to open or close a group.
            } else {
                current += QString(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            // Inside quotes a doubled quote stands for one and the group stays open, so "a""b"
            // gives a"b.
            if (quoted && i + 1 < size && text[i + 1] == u'"') {
                current += u'"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

ShellResult SystemShell::execute(const QString &program, const QString &parameters, const QString &workingFolder,
                                 ShowCommand show)
{
    Q_UNUSED(show);
    const QString folder = workingFolder.isEmpty() ? files::currentFolder() : workingFolder;
    if (!files::directoryExists(folder))
        return failure(program, QStringLiteral("%1: %2").arg(folder, files::sys::reason(ENOENT)));
    const QStringList arguments = splitWindowsCommandLine(parameters);
    if (isWindowsProgram(program))
        return executeThroughWine(program, arguments, folder);
    const Located native = locate(program, folder);
    if (native.path.isEmpty())
        return failure(program, native.reason);
    return startDetached(native.path, arguments, folder, program);
}

ShellResult SystemShell::open(const QString &url)
{
    const QString opener = environmentOr("JK_OPENER", QStringLiteral("xdg-open"));
    const QString folder = files::currentFolder();
    const Located runner = locate(opener, folder);
    if (runner.path.isEmpty())
        return failure(opener, runner.reason);
    return startDetached(runner.path, {url}, folder, opener);
}

} // namespace jk

/*
 * Starts native programs, Windows programs through Wine and URLs through an opener, and tells why
 * a start failed. execute splits its parameters by Windows quoting rules and chooses Wine or a
 * direct start by the program's ending, while open hands the URL over as a single argument. The
 * file to run is found by locate and started by startDetached, which does not wait for it to end.
 * No state is kept between calls.
 */
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

namespace jk {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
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

// A program found on disk, or the reason it cannot be run.
struct Located {
    // Filled on success and empty on failure; callers test this field to tell the two apart.
    QString path;
    QString reason;
};

// Bare names come from PATH like a shell would take them; anything with a
// folder part is taken relative to the working folder, where the program
// will run.
Located locate(const QString &program, const QString &folder)
{
    if (program.isEmpty())
        return {{}, systemReason(ENOENT)};
    if (!program.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            return {{}, systemReason(ENOENT)};
        return {found, {}};
    }
    // With the folder /opt/app, bin/tool becomes /opt/app/bin/tool; an absolute program ignores
    // the folder.
    const QFileInfo info(QDir(folder), program);
    if (!info.exists())
        return {{}, systemReason(ENOENT)};
    // Folders usually carry the execute bit as well, so that bit alone would let one through.
    if (!info.isFile() || !info.isExecutable())
        return {{}, systemReason(EACCES)};
    return {info.absoluteFilePath(), {}};
}

// Success means only that the program was started; its exit code is not seen. Failures name
// `shownName`, what the caller asked for, not the resolved path.
ShellResult startDetached(const QString &path, const QStringList &arguments, const QString &folder,
                          const QString &shownName)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    if (process.startDetached())
        return {true, {}, {}};
    const QString reason = process.errorString();
    return failure(shownName, reason.isEmpty() ? QStringLiteral("Unknown error") : reason);
}

bool isWindowsProgram(const QString &program)
{
    return program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

ShellResult executeThroughWine(const QString &program, QStringList arguments, const QString &folder)
{
    // Windows looks for a relative program in the working folder first.
    const QFileInfo exe(QDir(folder), program);
    // The execute bit is not asked for, because Wine is the program being run and the .exe is just
    // its argument.
    if (!exe.isFile())
        return failure(program, systemReason(ENOENT));
    const QString wine = environmentOr("WINE", QStringLiteral("wine"));
    const Located runner = locate(wine, folder);
    if (runner.path.isEmpty())
        return failure(
            program, QStringLiteral("Wine (\"%1\") is needed to start Windows programs: %2").arg(wine, runner.reason));
    // The .exe must come first, ahead of its own arguments, for Wine to take it as the program.
    arguments.prepend(exe.absoluteFilePath());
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
    const QString folder = workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
    // Checked before the program, since relative names are resolved against this folder and a bad
    // one would be reported as a missing program.
    if (!QFileInfo(folder).isDir())
        return failure(program, QStringLiteral("%1: %2").arg(folder, systemReason(ENOENT)));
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
    const QString folder = QDir::currentPath();
    const Located runner = locate(opener, folder);
    if (runner.path.isEmpty())
        return failure(opener, runner.reason);
    // The URL is not split or unquoted. Success says that the opener started, not that it could
    // show the URL.
    return startDetached(runner.path, {url}, folder, opener);
}

} // namespace jk

#pragma once
// Starting programs and opening addresses. Windows programs (".exe") start
// through Wine; their parameters keep the Windows command-line form because
// the game parses it itself, so we split it by the Windows rules here.

#include <QString>
#include <QStringList>

namespace jk {

// Window show commands with their Windows values. A detached process on
// Linux has no say over its window, so they are carried but not acted on.
enum class ShowCommand { Hide = 0, ShowNormal = 1, Show = 5 };

struct ShellResult {
    bool started = false;
    QString error;  // when not started: "Cannot start "PROGRAM": REASON"
    QString reason; // when not started: the reason alone
};

class Shell {
public:
    virtual ~Shell() = default;
    // Starts `program` detached with the Windows-style parameter text and the
    // working folder (empty: the current folder). Programs ending in ".exe"
    // (any case) start through Wine: $WINE (default "wine") with the program
    // path followed by the split parameters.
    virtual ShellResult execute(const QString &program, const QString &parameters, const QString &workingFolder,
                                ShowCommand show) = 0;
    // Opens a URL such as "mailto:someone@example.org" through the desktop
    // ($JK_OPENER, default "xdg-open").
    virtual ShellResult open(const QString &url) = 0;
};

// Real processes, started detached.
class SystemShell : public Shell {
public:
    ShellResult execute(const QString &program, const QString &parameters, const QString &workingFolder,
                        ShowCommand show) override;
    ShellResult open(const QString &url) override;
};

// Splits a Windows command line into arguments: blanks and tabs separate,
// double quotes group, 2n backslashes before a quote give n backslashes and
// the quote acts, 2n+1 give n and a literal quote; other backslashes are
// literal; "" inside a quoted part gives a literal quote.
QStringList splitWindowsCommandLine(const QString &text);

} // namespace jk

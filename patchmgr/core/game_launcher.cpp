/*
 * Builds the game's command line from the options that are on and runs the program in the game
 * folder, turning a failed start into an error with its reason.
 */
#include "patchmgr/core/game_launcher.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace jk::patch {

QString LaunchParameters(const LaunchOptionSet &options)
{
    QString text = QStringLiteral(" -path Tavrin\\active\\");
    for (int i = 0; i < OptionCount; ++i)
        if (options[size_t(i)])
            text += QStringLiteral(" -") + OptionSwitches()[size_t(i)];
    return text;
}

QString GameProgram(const QString &gameDir)
{
    // gameDir must end in a slash, as the name is appended directly.
    return files::resolvePathNoCase(gameDir + QStringLiteral("jk.exe"));
}

void StartGame(Shell &shell, const QString &gameDir, const LaunchOptionSet &options)
{
    const QString program = GameProgram(gameDir);
    const ShellResult result = shell.execute(program, LaunchParameters(options), gameDir, ShowCommand::Show);
    if (result.started)
        return;
    const QString reason = result.reason.isEmpty() ? QStringLiteral("Unknown error") : result.reason;
    throw Error(QStringLiteral("Cannot start %1: %2").arg(program, reason));
}

} // namespace jk::patch

#include "startup.h"

#include "config_form.h"
#include "menu/core/folder_tree.h"
#include "menu/core/settings.h"
#include "platform/errors.h"
#include "platform/prompt.h"

namespace jk::menu {

MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args,
                      const QString &programDir)
{
    setApplicationTitle(QStringLiteral("Velmora"));
    MenuProgram program;
    QString exeDir = programDir;
    if (!args.isEmpty()) {
        // The installed program run on a mounted CD: the CD folder is its own folder.
        try {
            exeDir = changeFolder(args.first());
        } catch (const Error &e) {
            reportError(prompter, e.message());
            program.serve = false;
            return program;
        }
    }

    program.MainForm = std::make_unique<TMainForm>(prompter, engine, exeDir);
    program.MainForm->showMaximized();
    program.MainForm->setConfigDialog(
        new TConfig(program.MainForm->settings, prompter, program.MainForm.get()));
    program.MainForm->setLangExt(QStringLiteral(".GER"));

    if (!SettingsKeyExists()) {
        MessageBox notice;
        notice.text = notConfiguredText();
        notice.buttons = {BoxButton::Ok};
        prompter.ask(notice);
    }
    program.serve = !program.MainForm->terminationRequested();
    return program;
}

} // namespace jk::menu

#include "startup.h"

#include "config_dialog.h"
#include "install_runner.h"
#include "menu/core/folder_tree.h"
#include "menu/core/settings.h"
#include "menu/core/unzip_engine.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "progress_window.h"

namespace jk::menu {

void showZipMessages(TZipMaster &zip, Prompter &prompter)
{
    zip.OnMessage = [&prompter](int code, const QString &text) {
        if (code <= 0)
            return;
        MessageBox box; // no title, as the installer's own messages
        box.text = QStringLiteral("Error Msg from DLL: ") + text;
        box.buttons = {BoxButton::Ok};
        prompter.ask(box);
    };
}

MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args, const QString &programDir,
                      const QString &startFolder)
{
    setApplicationTitle(QStringLiteral("Velmora"));
    MenuProgram program;
    QString exeDir = programDir;
    QString start = startFolder;
    if (!args.isEmpty()) {
        // The installed program run on a mounted CD: the CD folder is its own folder.
        try {
            exeDir = start = resolveFolder(args.first());
        } catch (const Error &e) {
            reportError(prompter, e.message());
            program.serve = false;
            return program;
        }
    }

    program.browser = std::make_unique<BrowserWindow>(prompter, engine, exeDir, start);
    program.browser->showMaximized();
    program.browser->setConfigDialog(new ConfigDialog(program.browser->settings, prompter, program.browser.get()));
    program.progress = new ProgressWindow(program.browser.get());
    program.installer = new InstallRunner(*program.browser, *program.progress, prompter, engine.zipComponent());
    program.browser->setLangExt(QStringLiteral(".GER"));

    if (!SettingsKeyExists()) {
        MessageBox notice;
        notice.text = notConfiguredText();
        notice.buttons = {BoxButton::Ok};
        prompter.ask(notice);
    }
    program.serve = !program.browser->terminationRequested();
    return program;
}

} // namespace jk::menu

/*
 * Builds the menu program step by step and returns its windows with a flag telling whether to go
 * on. A bad folder argument ends it before a window exists; a missing engine is noticed only after
 * everything is built.
 */
#include "startup.h"

#include "config_form.h"
#include "install_runner.h"
#include "menu/core/folder_tree.h"
#include "menu/core/settings.h"
#include "menu/core/unzip_engine.h"
#include "msg_form.h"
#include "platform/errors.h"
#include "platform/prompt.h"

namespace jk::menu {

// The handler keeps a reference to the prompter, which must therefore outlive the handler's use.
void showZipMessages(TZipMaster &zip, Prompter &prompter)
{
    zip.OnMessage = [&prompter](int code, const QString &text) {
        if (code <= 0)
            return;
        MessageBox box;
        box.caption = applicationTitle();
        box.text = QStringLiteral("Error Msg from DLL: ") + text;
        box.buttons = {BoxButton::Ok};
        prompter.ask(box);
    };
}

MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args, const QString &programDir)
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
            // All three window pointers are still null here, so callers must check serve before
            // using them.
            return program;
        }
    }

    program.MainForm = std::make_unique<TMainForm>(prompter, engine, exeDir);
    program.MainForm->showMaximized();
    // The dialog works on the settings inside MainForm and is its child.
    program.MainForm->setConfigDialog(new TConfig(program.MainForm->settings, prompter, program.MainForm.get()));
    program.MsgForm = new TMsgForm(program.MainForm.get());
    program.Installer = new InstallRunner(*program.MainForm, *program.MsgForm, prompter, engine.zipComponent());
    // Replaces the extension that FormCreate took from the loaded settings, so it has to come
    // after the window's creation.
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

/*
 * Brings the menu program up: settles which folder or CD image the folder list opens on, builds
 * the browser window there, attaches the dialogs, the progress window and the installer to it, and
 * lists the folder. An argument names the place outright; without one placeWithoutCd() looks for
 * it. The browser window has to come first, since the objects after it are built from it.
 */
#include "startup.h"

#include "cd_picker.h"
#include "config_dialog.h"
#include "install_runner.h"
#include "menu/cd/cd_tree.h"
#include "menu/core/cd_search.h"
#include "menu/core/settings.h"
#include "menu/core/unzip_engine.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "progress_window.h"

#include <QFileInfo>

namespace jk::menu {

// The handler keeps a reference to the prompter, which must therefore live as long as `zip` can
// still send messages.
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

LockWaitWording lockWaitWording()
{
    // The two-argument arg() fills both places in one pass, so a folder name that itself contains
    // "%1" stays as it is. Without a process number above 0 the text leaves the process out.
    return {[](const files::LockWait &wait) {
                return wait.holder > 0
                           ? QStringLiteral("Warte auf ein anderes Programm (Prozess %1), das %2 benutzt ...")
                                 .arg(QString::number(wait.holder), wait.folder)
                           : QStringLiteral("Warte auf ein anderes Programm, das %1 benutzt ...").arg(wait.folder);
            },
            QStringLiteral("Abbrechen")};
}

namespace {

const QString German = QStringLiteral(".GER");

// Where the folder list starts and where it moves during start-up.
struct StartPlace {
    cd::CdTreePtr tree = cd::diskTree();
    QString exeDir, start;
};

// A CD folder or image the player picks in the file dialog; one that
// cannot be opened is said, and the dialog comes again.
std::optional<cd::CdLocation> browseForCd(Prompter &prompter, CdPicker &picker, const QString &startFolder)
{
    QString from = startFolder;
    while (const std::optional<QString> path = picker.browseForCd(from)) {
        try {
            return cd::openCdLocation(*path);
        } catch (const Error &e) {
            reportError(prompter, e.message());
            // The next dialog starts where the failed pick was: in the folder itself, or for a
            // file in the one that holds it, so /a/b.iso leads back to /a.
            from = QFileInfo(*path).isDir() ? *path : QFileInfo(*path).absolutePath();
        }
    }
    return std::nullopt;
}

// Takes the first place that fits and asks the player only when none of the folders and no single
// found CD settles it. The program's folder and the list's start can differ only in the first
// case, where the program sits on the CD; the other returns use one folder for both.
StartPlace placeWithoutCd(Prompter &prompter, const QString &programDir, const QString &startFolder,
                          const CdSearch &search)
{
    const cd::CdTreePtr disk = cd::diskTree();
    // The program on its own CD, as it was made to run.
    if (isAddOnCd(*disk, programDir, German))
        return {disk, programDir, startFolder};
    if (isAddOnCd(*disk, startFolder, German))
        return {disk, startFolder, startFolder};
    const QStringList found = findAddOnCds(search.mediaRoots, German);
    if (found.size() == 1)
        return {disk, found.first(), found.first()};
    std::optional<cd::CdLocation> picked;
    // With several CDs found the player chooses among them, and cancelling there does not lead on
    // to the file dialog, which opens only when none was found.
    if (search.picker && found.size() > 1) {
        if (const std::optional<QString> chosen = search.picker->chooseCd(found))
            picked = cd::CdLocation{disk, *chosen};
    } else if (search.picker) {
        picked = browseForCd(prompter, *search.picker, startFolder);
    }
    if (picked)
        return {picked->tree, picked->folder, picked->folder};
    // Reached without a picker or after a cancel: the program still starts, with no CD.
    return {disk, startFolder, startFolder};
}

} // namespace

MenuProgram startMenu(Prompter &prompter, UnzipEngineLoader &engine, const QStringList &args, const QString &programDir,
                      const QString &startFolder, const CdSearch &search)
{
    setApplicationTitle(QStringLiteral("Velmora"));
    MenuProgram program;
    StartPlace place;
    if (!args.isEmpty()) {
        // The installed program run on a mounted CD or an image: the CD folder is its own folder.
        try {
            const cd::CdLocation given = cd::openCdLocation(args.first());
            place = {given.tree, given.folder, given.folder};
        } catch (const Error &e) {
            // Ends start-up before a window exists. `browser` is still null then, so a caller has
            // to look at `serve` before it uses the other members.
            reportError(prompter, e.message());
            program.serve = false;
            return program;
        }
    } else {
        place = placeWithoutCd(prompter, programDir, startFolder, search);
    }

    program.browser = std::make_unique<BrowserWindow>(prompter, engine, place.exeDir, place.start, place.tree);
    program.browser->showMaximized();
    auto *config = new ConfigDialog(program.browser->settings, prompter, program.browser.get());
    // The dialog's function keeps the bare pointer, so the zip component must outlive its use
    // there. Without a component no function is set.
    if (TZipMaster *zip = engine.zipComponent())
        config->sweepLeftovers = [zip](const QString &folder) { zip->RemoveLeftovers(folder); };
    program.browser->setConfigDialog(config);
    program.progress = new ProgressWindow(program.browser.get());
    program.installer = new InstallRunner(*program.browser, *program.progress, prompter, engine.zipComponent());
    program.browser->setLangExt(German);
    program.browser->listStartFolder();

    if (!SettingsKeyExists()) {
        MessageBox notice;
        notice.text = notConfiguredText();
        notice.buttons = {BoxButton::Ok};
        prompter.ask(notice);
    }
    // Asked last, so that a request to end made during the steps above, the notice included, still
    // counts.
    program.serve = !program.browser->terminationRequested();
    return program;
}

} // namespace jk::menu

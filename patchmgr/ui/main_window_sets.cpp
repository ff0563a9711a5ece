// The main window's "Sets" menu: the active store's patches saved under a
// name, a saved set applied in one step, a set forgotten.

#include "main_window.h"

#include "patchmgr/core/patch_sets.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/prompt.h"
#include "status_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace jk::tavrin {

namespace {

// "&1 Online": the first nine sets take a digit as their key.
QString setItemText(int index, const QString &name)
{
    // An ampersand in a name is doubled, or the menu would take it for a key mark: "Duel & Siege"
    // at index 0 becomes "&1 Duel && Siege". The name is filled in after the number, so a "%2"
    // within it stays as it is. From index 9 on, the name stands alone.
    const QString shown = files::displayName(name).replace(u'&', QStringLiteral("&&"));
    return index < 9 ? QStringLiteral("&%1 %2").arg(index + 1).arg(shown) : shown;
}

} // namespace

// Both fixed actions are children of the window, not of the menu, so they outlive the clear() in
// fillSetsMenu.
void MainWindow::createSetsMenu()
{
    setsMenu = menuBar()->addMenu(QStringLiteral("&Sets"));
    setsMenu->setObjectName(QStringLiteral("SetsMenu"));
    saveSetAction = new QAction(QStringLiteral("&Save Current Set..."), this);
    saveSetAction->setObjectName(QStringLiteral("SaveCurrentSet1"));
    deleteSetAction = new QAction(QStringLiteral("&Delete Set..."), this);
    deleteSetAction->setObjectName(QStringLiteral("DeleteSet1"));
    connect(saveSetAction, &QAction::triggered, this, &MainWindow::saveCurrentSet);
    connect(deleteSetAction, &QAction::triggered, this, &MainWindow::deleteSet);
    // Sets saved meanwhile by tavrin-cli or another window show too.
    connect(setsMenu, &QMenu::aboutToShow, this, &MainWindow::fillSetsMenu);
    fillSetsMenu();
}

void MainWindow::fillSetsMenu()
{
    // Deletes the set items of the last filling, which the menu owns; the save and delete actions
    // are only taken out and are added again below.
    setsMenu->clear();
    setsMenu->addAction(saveSetAction);
    setsMenu->addSeparator();
    QStringList names;
    QString failure;
    try {
        // Opening the menu does not ask for a game folder, as the commands do through needGame;
        // without one the list stays empty.
        if (haveGame_)
            names = patch::PatchSetNames(library_);
    } catch (const Error &error) {
        // Shown as a greyed line in the menu, so that no box comes up while the menu is opening.
        failure = error.message();
    }
    for (int i = 0; i < names.size(); ++i) {
        QAction *item = setsMenu->addAction(setItemText(i, names[i]));
        item->setObjectName(QStringLiteral("SetItem%1").arg(i + 1));
        // The name is copied into the handler because the list is gone by the time the item is
        // picked. It is the name as stored, without the doubled ampersands.
        connect(item, &QAction::triggered, this, [this, name = names[i]] { applySet(name); });
    }
    if (names.isEmpty())
        setsMenu->addAction(failure.isEmpty() ? QStringLiteral("No saved sets") : failure)->setEnabled(false);
    setsMenu->addSeparator();
    setsMenu->addAction(deleteSetAction);
    deleteSetAction->setEnabled(!names.isEmpty());
}

void MainWindow::saveCurrentSet()
{
    if (!needGame())
        return;
    runReported(prompter_, [this] {
        const std::optional<QString> given =
            prompter_.askText({QStringLiteral("Save Current Set"), QStringLiteral("&Name of the set:"), {}, {}});
        if (!given)
            return;
        const QString name = given->trimmed();
        for (const QString &existing : patch::PatchSetNames(library_)) {
            // Names that differ only in case count as the same set: typing "online" asks about an
            // existing "Online".
            if (existing.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            MessageBox box =
                confirmationBox(QStringLiteral("The set \"%1\" already exists. Replace it?").arg(existing));
            // Enter alone keeps the existing set.
            box.defaultButton = BoxButton::No;
            if (prompter_.ask(box) != BoxButton::Yes)
                return;
        }
        const QStringList saved = patch::SavePatchSet(library_, name);
        statusBar()->showMessage(savedSetText(name, int(saved.size())));
    });
}

void MainWindow::applySet(const QString &name)
{
    if (!needGame())
        return;
    std::optional<patch::SetApplyResult> result;
    // Applying and rescanning are reported separately, so an apply that fails does not skip the
    // rescan. The result then stays empty, and the function ends after the rescan without a
    // success message.
    runReported(prompter_, [&] { result = patch::ApplyPatchSet(library_, name); });
    // Whatever the apply did, the list shows the stores as they are now.
    runReported(prompter_, [this] { refreshAndReport(); });
    if (!result)
        return;
    statusBar()->showMessage(appliedSetText(name, *result));
    const QStringList problems = patch::setApplyProblems(name, *result);
    if (!problems.isEmpty())
        reportWarning(problems.join(u'\n'));
}

void MainWindow::deleteSet()
{
    if (!needGame())
        return;
    runReported(prompter_, [this] {
        // Read again here, as the sets may have changed since the menu was filled.
        const QStringList names = patch::PatchSetNames(library_);
        if (names.isEmpty())
            return;
        const std::optional<QString> chosen =
            prompter_.askText({QStringLiteral("Delete Set"), QStringLiteral("&Set to delete:"), names.first(), names});
        if (!chosen)
            return;
        MessageBox box = confirmationBox(QStringLiteral("Delete the set \"%1\"?").arg(*chosen));
        box.defaultButton = BoxButton::No;
        if (prompter_.ask(box) != BoxButton::Yes)
            return;
        // The set goes by its stored name; displayName is used only for the message.
        patch::DeletePatchSet(library_, *chosen);
        statusBar()->showMessage(QStringLiteral("Deleted \"%1\".").arg(files::displayName(*chosen)));
    });
}

// Gathers the news of all finished switches into one box, or shows none if there is no news.
// launchGame calls this after locking the stores and before starting the game.
void MainWindow::reportFinishedSwitches()
{
    QStringList news;
    for (const patch::FinishedSwitch &done : library_.TakeFinishedSwitches())
        news.append(patch::finishedSwitchText(done));
    if (!news.isEmpty())
        reportInfo(news.join(u'\n'));
}

} // namespace jk::tavrin

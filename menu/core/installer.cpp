/*
 * Turns the rows selected in a listing into a fixed plan of sources, destinations and companion
 * texts, then carries that plan out one row at a time. takeChoice builds the plan from the naming
 * rules in destinationFor and companionText; install works through it, with a journal recorder per
 * row, making the folder before it copies or unpacks. The row's recorder is shared through
 * recorder_, so that makeFolder and the zip component's callbacks record into the row at work and
 * go without a journal when it is null. setLabel and setBar drop repeated progress values, while
 * failure counts and shows a problem that does not raise.
 */
#include "menu/core/installer.h"

#include "menu/catalogue/file_listing.h"
#include "menu/core/browser_text.h"
#include "menu/core/install_recorder.h"
#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/finally.h"
#include "platform/prompt.h"

#include <algorithm>
#include <utility>

namespace jk::menu {

namespace {

// Clears the run's flag however the run ends.
class RunGuard {
public:
    explicit RunGuard(bool &flag) : flag_(flag) { flag_ = true; }
    ~RunGuard() { flag_ = false; }

private:
    bool &flag_;
};

} // namespace

int GetNextItemIndex(const QList<int> &selected, int rowCount, int start)
{
    int next = -1;
    // Picks the smallest index above start whatever the order of the selection: {7, 2, 5} with
    // start 2 settles on 5. Because the comparison is strict, a caller that passes each result
    // back as start visits a duplicate once and ends at -1.
    for (int row : selected)
        if (row > start && row < rowCount && (next < 0 || row < next))
            next = row;
    return next;
}

namespace {

InstallKind kindOf(const QString &fileName)
{
    const QString ext = installExtension(fileName);
    if (ext == u".GOB")
        return InstallKind::Gob;
    if (ext == u".ZIP")
        return InstallKind::Zip;
    // destinationFor knows the same two extensions, so a row of this kind has an empty destination
    // and install skips it.
    return InstallKind::Other;
}

} // namespace

InstallChoice takeChoice(const TFileListing &listing, const QList<int> &selected, int focusedRow,
                         const QString &cdFolder, const QString &gamePath, const cd::CdTreePtr &cd)
{
    InstallChoice choice;
    choice.focusedRow = focusedRow;
    choice.cd = cd;
    choice.cdFolder = cdFolder;
    choice.gamePath = gamePath;
    for (int i = GetNextItemIndex(selected, listing.Count(), -1); i >= 0;
         i = GetNextItemIndex(selected, listing.Count(), i)) {
        InstallRow row;
        row.source = listing.GetFullPath(i);
        row.fileName = listing.GetFileName(i);
        row.kind = kindOf(row.fileName);
        // Without a game folder nothing has a place; the run says so.
        if (!gamePath.isEmpty())
            row.destination = destinationFor(row.fileName, cdFolder, gamePath);
        // The tree is dereferenced here, so cd must not be null once a GOB is selected.
        if (row.kind == InstallKind::Gob)
            row.companion = companionText(*cd, row.fileName, cdFolder);
        choice.rows.append(row);
    }
    return choice;
}

QString installExtension(const QString &fileName)
{
    const int dot = LastCharPos(u'.', fileName);
    // The position counts from 1, with 0 for no dot, so dot - 1 is the index of the dot itself.
    // Longer endings are cut to four characters: "demo.gobx" gives ".GOB".
    return dot == 0 ? QString() : asciiUpper(fileName.mid(dot - 1, 4));
}

QString installBaseName(const QString &fileName)
{
    // The first dot counts here but the last one in installExtension: "a.b.zip" has the base name
    // "a" and the extension ".ZIP".
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QString destinationFor(const QString &fileName, const QString &folder, const QString &gamePath)
{
    const QString ext = installExtension(fileName);
    QString name;
    bool delimiter = false;
    if (ext == u".GOB") {
        name = QStringLiteral("EPISODE");
        delimiter = true;
    } else if (ext == u".ZIP") {
        // The order of the table decides, not the order of words in the path: a folder matching
        // both PATCHES and SINGLE goes to EPISODE. Without a match the name stays empty, and so
        // does the destination.
        for (const ZipCategory &rule : ZipCategories) {
            if (!PathContains(folder, QLatin1String(rule.word)))
                continue;
            name = rule.folder ? QLatin1String(rule.folder) : installBaseName(fileName);
            delimiter = rule.folder && qstrcmp(rule.folder, "EPISODE") == 0;
            break;
        }
    }
    if (name.isEmpty())
        return {};
    const QString game = AddBackslash(gamePath);
    // The game reads its folders through Windows rules: "Episode" serves "EPISODE".
    const QString existing = files::findNameNoCase(game, name);
    if (!existing.isEmpty() && files::directoryExists(game + existing))
        name = existing;
    // Only EPISODE ends in a delimiter: below "/g/" the results look like "/g/EPISODE/" and
    // "/g/UTILS". makeFolder accepts both forms.
    return game + name + (delimiter ? QStringLiteral("/") : QString());
}

QString companionText(const cd::CdTree &tree, const QString &fileName, const QString &cdFolder)
{
    const QString name = cd::findNameNoCase(tree, cdFolder, installBaseName(fileName) + QStringLiteral(".TXT"));
    const QString path = name.isEmpty() ? QString() : cd::joinPath(cdFolder, name);
    return !path.isEmpty() && cd::isFile(tree, path) ? path : QString();
}

int copyPosition(qint64 size, qint64 copied)
{
    if (copied <= 0)
        return 0;
    if (copied > size)
        return 100;
    // Both divisions drop the remainder, so the bar moves in jumps: for size 1000, 300 copied
    // gives 100 / 3 = 33 and 400 gives 100 / 2 = 50. The checks above keep the inner quotient at 1
    // or more, so nothing divides by zero.
    return int(100 / (size / copied));
}

Installer::Installer(Prompter &prompter, ProgressSink &progress, TZipMaster &zip)
    : prompter_(prompter), progress_(progress), zip_(zip)
{
    // The callbacks capture this, so the installer must outlive any call the zip component makes
    // through them.
    zip_.OnProgress = [this](ZipProgressKind kind, const QString &name, qint64 size) { zipProgress(kind, name, size); };
    zip_.OnMessage = [this](int code, const QString &text) { zipMessage(code, text); };
    zip_.OnPlacing = [this](ZipPlaceKind kind, const QString &path, const QString &written) {
        if (!recorder_)
            return;
        if (kind == ZipPlaceKind::Folder)
            recorder_->stageFolder(path);
        else
            recorder_->stageFile(path, written);
    };
    zip_.OnCommit = [this] {
        if (recorder_)
            recorder_->commitStaged();
    };
}

void Installer::message(const QString &text)
{
    // A plain message, as the start-up notice is.
    MessageBox box;
    box.text = text;
    box.buttons = {BoxButton::Ok};
    prompter_.ask(box);
}

void Installer::setLabel(const QString &text)
{
    if (barKnown_ && text == label_)
        return;
    label_ = text;
    progress_.setLabel(text);
}

void Installer::setBar(int minimum, int maximum, int position)
{
    // install clears barKnown_, so a new run's first values reach the window even when they equal
    // the last run's.
    if (barKnown_ && minimum == min_ && maximum == max_ && position == pos_)
        return;
    min_ = minimum;
    max_ = maximum;
    pos_ = position;
    barKnown_ = true;
    progress_.setBar(minimum, maximum, position);
}

void Installer::processEvents(bool force)
{
    if (!pumpEvents)
        return;
    if (!force && eventInterval > 0 && sinceEvents_.isValid() && sinceEvents_.elapsed() < eventInterval)
        return;
    pumpEvents();
    // Restarted after the events are handled, so the time they took does not count towards the
    // interval.
    sinceEvents_.start();
}

void Installer::failure(const QString &text)
{
    ++failures_;
    message(text);
}

bool Installer::makeFolder(const QString &folder)
{
    if (files::directoryExists(folder))
        return false;
    // The trailing delimiter goes, except for "/" itself, so the journal and createDir get the
    // same bare path.
    const QString path = folder.endsWith(u'/') && folder.size() > 1 ? folder.chopped(1) : folder;
    const auto make = [&] {
        try {
            files::createDir(path);
        } catch (const InOutError &e) {
            throw Error(e.message() + QStringLiteral(": ") + folder);
        }
    };
    if (recorder_)
        return recorder_->makeFolder(path, make);
    make();
    return true;
}

void Installer::install(const InstallChoice &choice)
{
    // Events pumped during a run can ask for another install. It returns before failures_ is
    // reset, so the running install keeps its count.
    if (running_)
        return;
    failures_ = 0;
    // Rows chosen without the focus still need a game folder to go to.
    if ((choice.focusedRow >= 0 || !choice.rows.isEmpty()) && choice.gamePath.isEmpty()) {
        failure(QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus."));
        return;
    }
    RunGuard guard(running_);
    barKnown_ = false;
    progress_.showProgress();
    // Said as what it is, not as the first folder below it that cannot be made.
    if (!choice.rows.isEmpty() && !files::directoryExists(choice.gamePath))
        throw Error(QStringLiteral("Das Jedi Knight Verzeichnis %1 existiert nicht.").arg(choice.gamePath));
    // Each recorder keeps a reference to this journal, so it has to outlive the loop.
    const InstallJournal journal(choice.gamePath);
    for (const InstallRow &row : choice.rows) {
        if (row.destination.isEmpty()) {
            failure(QStringLiteral("Kein Zielverzeichnis für %1: Datei übersprungen.").arg(row.fileName));
            continue;
        }
        // Raises when the journal cannot be written, and so must come before makeFolder, while
        // nothing of this row exists yet.
        InstallRecorder recorder(journal, row.source, row.destination);
        recorder_ = &recorder;
        bool created = false;
        // Declared after recorder and created, so it runs before either is destroyed, also when a
        // copy raises.
        const Finally done([&] {
            recorder_ = nullptr;
            // A row that placed nothing (a GOB that could not be opened, an
            // archive that gave nothing) leaves no empty folder, and so no
            // record of an install that placed nothing either.
            if (created)
                files::removeEmptyFolder(row.destination);
            // Comes after the empty folder is removed: finish forgets the install only when none
            // of its folders is left.
            recorder.finish();
        });
        created = makeFolder(row.destination);
        if (row.kind == InstallKind::Gob) {
            copyWithProgress(*choice.cd, row.source, row.destination);
            message(row.source + QStringLiteral(" -> ") + row.destination);
            // Looked for again: the text may have gone while the GOB was copied.
            if (!row.companion.isEmpty() && cd::isFile(*choice.cd, row.companion))
                copyWithProgress(*choice.cd, row.companion, row.destination);
        } else if (row.kind == InstallKind::Zip) {
            extractZip(*choice.cd, row.source, row.destination);
        }
    }
    // Shown even when rows were skipped; failures() tells the difference. An exception bypasses
    // this box and closeProgress.
    message(QStringLiteral("Installierung abgeschlossen!"));
    progress_.closeProgress();
}

void Installer::extractZip(const QString &archive, const QString &folder)
{
    zip_.setZipFileName(archive);
    if (zip_.Count() == 0) {
        failure(QStringLiteral("Fehler: keine Dateien in der ZIP Datei."));
        return;
    }
    if (!recorder_) {
        // Nothing to record: the engine's own thread names the files, faster.
        const auto placing = std::exchange(zip_.OnPlacing, nullptr);
        const auto commit = std::exchange(zip_.OnCommit, nullptr);
        // Puts both callbacks back even if Extract raises; otherwise later installs would unpack
        // without journal records.
        const Finally restore([&] {
            zip_.OnPlacing = placing;
            zip_.OnCommit = commit;
        });
        zip_.Extract(folder);
        return;
    }
    zip_.Extract(folder);
}

void Installer::zipProgress(ZipProgressKind kind, const QString &name, qint64 size)
{
    switch (kind) {
    case ZipProgressKind::NewEntry: {
        setLabel(name);
        // One step per full 32768 bytes: 100000 bytes give k = 3, a bar from 1 to 3 that starts at
        // 1. The cap at INT_MAX keeps the conversion to int in range.
        const qint64 k = size / 32768;
        const int maximum = k > 1 ? int(std::min<qint64>(k, INT_MAX)) : 1;
        // A small entry gets its one step at once; the bar cannot pass its maximum.
        setBar(1, maximum, size < 32768 ? std::min(2, maximum) : 1);
        break;
    }
    case ZipProgressKind::ProgressStep:
        // An entry may report more steps than the bar has room for; the surplus is dropped.
        if (pos_ < max_)
            setBar(min_, max_, pos_ + 1);
        break;
    case ZipProgressKind::EndOfBatch:
        setLabel(QString());
        setBar(1, 10, 1);
        break;
    }
    processEvents();
}

void Installer::zipMessage(int code, const QString &text)
{
    if (code <= 0)
        return;
    QString said = text;
    // An empty search text would make replace insert the shown name between all the characters,
    // hence the check.
    if (!copiedArchive_.isEmpty())
        said.replace(copiedArchive_, shownArchive_);
    failure(QStringLiteral("Error Msg from DLL: ") + said);
}

} // namespace jk::menu

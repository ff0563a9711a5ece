#include "patchmgr/core/set_journal.h"

#include "patchmgr/core/escaped_names.h"
#include "platform/errors.h"
#include "platform/file_reader.h"
#include "platform/files.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace jk::patch {

namespace {

const QByteArray Magic = "Tavrin set switch 1";
// Two moves for each of thousands of patches fit many times over; anything
// larger is not a journal of ours.
constexpr qint64 MaxJournalSize = 64 * 1024 * 1024;

// Set while this thread makes a switch: its own journal is not one a killed run left.
thread_local bool switching = false;

class Switching {
public:
    Switching() : was_(std::exchange(switching, true)) {}
    ~Switching() { switching = was_; }
    Switching(const Switching &) = delete;
    Switching &operator=(const Switching &) = delete;

private:
    bool was_;
};

QString pathIn(const StoreFolders &stores, int store, const QString &name)
{
    return stores[size_t(store)] + name;
}

void writeJournal(const StoreFolders &stores, const SwitchJournal &journal)
{
    if (journal.undo)
        files::writeFileSynced(undoJournalPath(stores), journalText(journal));
    else
        files::overwriteFileSynced(switchJournalPath(stores), journalText(journal));
}

// A journal is written from its start, so one cut short while written is
// the start of a whole one, without its last line.
bool cutShort(const QByteArray &text)
{
    const QByteArray start = Magic + '\n';
    return !text.endsWith("\nend\n") && (text.startsWith(start) || start.startsWith(text));
}

// "the set "NAME"", or the patch a toggle turns on, for the messages.
QString subjectOf(SwitchKind kind, const QString &name)
{
    return kind == SwitchKind::Set ? QStringLiteral("the set \"%1\"").arg(name) : name;
}

void report(const SwitchHook &hook, SwitchPoint::Stage stage, int move, bool undo)
{
    if (hook)
        hook(SwitchPoint{stage, move, undo});
}

// A journal just planned under the lock meets the stores as it planned them;
// one that a killed run left, or an undo, finds each move at any step.
enum class Pass { Planned, Resumed };

// Makes one move, or the rest of one that a kill cut short; the disk says
// which. A source that is gone was moved before, unless the target is
// missing too.
void settleMove(const StoreFolders &stores, const SwitchJournal &journal, int index, Pass pass, const SwitchHook &hook,
                QStringList &vanished)
{
    const SwitchMove &move = journal.moves[size_t(index)];
    const QString source = pathIn(stores, move.from, move.name);
    const QString target = pathIn(stores, move.to, move.name);
    const auto copied = [&] { report(hook, SwitchPoint::Copied, index, journal.undo); };
    const files::FileIdentity from = pass == Pass::Planned ? move.source : files::entryIdentity(source);
    if (move.twin) {
        // While the twin is there, the general move settles the two; a move
        // before this one may have dropped it, and then the name is free.
        const QString twin = files::findNameNoCase(stores[size_t(move.to)], move.name);
        if (pass == Pass::Resumed && !from.exists()) {
            if (twin.isEmpty()) // else it was dropped onto its twin before
                vanished.append(move.name);
        } else if (twin.isEmpty()) {
            files::moveToFreeName(source, from, target, copied);
        } else {
            files::moveFile(source, target);
        }
        report(hook, SwitchPoint::Moved, index, journal.undo);
        return;
    }
    // The plan saw the source there and the name free; the move itself
    // refuses a file that is there all the same.
    if (pass == Pass::Planned) {
        files::moveToFreeName(source, from, target, copied);
    } else if (!from.exists()) {
        if (!files::entryIdentity(target).exists())
            vanished.append(move.name);
    } else if (const files::FileIdentity to = files::entryIdentity(target); to.exists()) {
        // One file seen at two places: removing either name would remove it.
        if (from.sameFileAs(to) && from.links < 2)
            throw Error(QStringLiteral("Cannot move file %1: %2 is the same file").arg(source, target));
        // The copy (or a second link to the file) is in place and the source
        // still there. Only the journal's own source may go, and the general
        // move removes it only when both hold the same bytes.
        if (!from.sameFileAs(move.source))
            throw Error(
                QStringLiteral("Cannot move file %1: %2 already holds a file of that name").arg(source, target));
        files::moveFile(source, target);
    } else {
        files::moveToFreeName(source, from, target, copied);
    }
    report(hook, SwitchPoint::Moved, index, journal.undo);
}

// The moves that put back what `journal` moved before its move `failed`
// stopped, last first: every file found at its target goes back, also one
// whose source is still there (a copy cut short: only the copy goes then).
// A twin that went was dropped onto the same bytes: that file goes back
// in its place; one that failed moved nothing.
SwitchJournal undoOf(const StoreFolders &stores, const SwitchJournal &journal, int failed)
{
    SwitchJournal undo{journal.kind, journal.name, true, {}};
    for (int i = failed; i >= 0; --i) {
        const SwitchMove &move = journal.moves[size_t(i)];
        QString name = move.name;
        if (move.twin) {
            name = i == failed ? QString() : files::findNameNoCase(stores[size_t(move.to)], move.name);
            if (name.isEmpty())
                continue;
        }
        const files::FileIdentity there = files::entryIdentity(pathIn(stores, move.to, name));
        if (there.exists())
            undo.moves.push_back({move.to, move.from, name, there});
    }
    return undo;
}

// The moves are on the disk once both folders are: only then may the
// journal go (the switch's own with an undo's).
void closeJournal(const StoreFolders &stores, const SwitchJournal &journal)
{
    files::syncFolder(stores[0]);
    files::syncFolder(stores[1]);
    if (journal.undo) {
        files::removeFile(undoJournalPath(stores));
        files::syncFolder(stores[0]);
    }
    files::overwriteFileSynced(switchJournalPath(stores), {});
}

// Makes the journal's moves in order and removes it. Answers the error that
// stopped a move, once the moves before it are put back; an undo that fails
// raises and leaves its journal.
std::optional<QString> runMoves(const StoreFolders &stores, const SwitchJournal &journal, Pass pass,
                                const SwitchHook &hook, QStringList &vanished)
{
    for (int i = 0; i < int(journal.moves.size()); ++i) {
        try {
            settleMove(stores, journal, i, pass, hook, vanished);
        } catch (const Error &error) {
            if (journal.undo)
                throw Error(QStringLiteral("%1. Putting back the failed switch to %2 stopped there; it goes on when "
                                           "the stores are next opened (journal %3)")
                                .arg(error.message(), subjectOf(journal.kind, journal.name), undoJournalPath(stores)));
            const SwitchJournal undo = undoOf(stores, journal, i);
            writeJournal(stores, undo);
            report(hook, SwitchPoint::JournalWritten, -1, true);
            runMoves(stores, undo, Pass::Resumed, hook, vanished);
            return error.message();
        }
    }
    closeJournal(stores, journal);
    return std::nullopt;
}

[[noreturn]] void damaged(const QString &path, const QString &why)
{
    throw Error(
        QStringLiteral("Cannot finish the interrupted switch between the stores: the journal %1 is damaged (%2); "
                       "the stores stay as they are until it is deleted")
            .arg(path, why));
}

const char *kindOf(const files::FileIdentity &identity)
{
    return identity.link ? "link" : identity.regular ? "file" : "other";
}

// "move FROM TO DEVICE INODE SIZE LINKS KIND NAME", "twin ..." for a twin:
// the name last, as it may hold blanks.
SwitchMove parseMove(QByteArrayView line, const QString &path)
{
    QList<QByteArrayView> fields;
    qsizetype at = 0;
    while (fields.size() < 8) {
        const qsizetype blank = line.indexOf(' ', at);
        if (blank < 0)
            damaged(path, QStringLiteral("a move is cut short"));
        fields.append(line.sliced(at, blank - at));
        at = blank + 1;
    }
    bool ok[6] = {};
    SwitchMove move;
    move.from = fields[1].toInt(&ok[0]);
    move.to = fields[2].toInt(&ok[1]);
    move.source.device = fields[3].toULongLong(&ok[2]);
    move.source.inode = fields[4].toULongLong(&ok[3]);
    move.source.size = fields[5].toLongLong(&ok[4]);
    move.source.links = fields[6].toULongLong(&ok[5]);
    move.source.link = fields[7] == "link";
    move.source.regular = fields[7] == "file";
    move.name = unescapeName(QString::fromUtf8(line.sliced(at)));
    move.twin = fields[0] == "twin";
    const bool stores = (move.from == 0 && move.to == 1) || (move.from == 1 && move.to == 0);
    // Only patches move. A NUL would end the name on the disk early, at
    // another file; a name without ".gob" could be the journal itself or
    // the active store.
    const bool patch = move.name.endsWith(QStringLiteral(".gob"), Qt::CaseInsensitive) && !move.name.contains(u'/')
                       && !move.name.contains(QChar(0));
    if ((fields[0] != "move" && !move.twin) || !stores || std::find(std::begin(ok), std::end(ok), false) != std::end(ok)
        || !patch)
        damaged(path, QStringLiteral("a move cannot be read"));
    return move;
}

} // namespace

QString switchJournalPath(const StoreFolders &stores)
{
    return stores[0] + QStringLiteral(".switch-journal");
}

QString undoJournalPath(const StoreFolders &stores)
{
    return stores[0] + QStringLiteral(".switch-undo");
}

QByteArray journalText(const SwitchJournal &journal)
{
    QByteArray text = Magic + '\n';
    text += (journal.kind == SwitchKind::Set ? "set " : "toggle ") + escapeName(journal.name).toUtf8() + '\n';
    text += journal.undo ? "undo 1\n" : "undo 0\n";
    for (const SwitchMove &move : journal.moves) {
        const files::FileIdentity &id = move.source;
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 ")
                    .arg(move.twin ? QStringLiteral("twin") : QStringLiteral("move"))
                    .arg(move.from)
                    .arg(move.to)
                    .arg(id.device)
                    .arg(id.inode)
                    .arg(id.size)
                    .arg(id.links)
                    .toUtf8();
        text += kindOf(id);
        text += ' ' + escapeName(move.name).toUtf8() + '\n';
    }
    // Written whole or not at all, but a journal that ends here was read whole.
    text += "end\n";
    return text;
}

SwitchJournal parseJournal(const QByteArray &text, const QString &path)
{
    if (!text.startsWith(Magic + '\n'))
        damaged(path, QStringLiteral("it is not a journal of Tavrin's"));
    QList<QByteArrayView> lines;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            damaged(path, QStringLiteral("its last line is cut short"));
        lines.append(QByteArrayView(text).sliced(at, end - at));
        at = end + 1;
    }
    const bool toggle = lines.size() > 1 && lines[1].startsWith("toggle ");
    if (lines.size() < 4 || !(toggle || lines[1].startsWith("set ")) || (lines[2] != "undo 0" && lines[2] != "undo 1")
        || lines.last() != "end")
        damaged(path, QStringLiteral("its frame cannot be read"));
    SwitchJournal journal;
    journal.kind = toggle ? SwitchKind::Toggle : SwitchKind::Set;
    journal.name = unescapeName(QString::fromUtf8(lines[1].sliced(lines[1].indexOf(' ') + 1)));
    journal.undo = lines[2] == "undo 1";
    for (qsizetype i = 3; i + 1 < lines.size(); ++i)
        journal.moves.push_back(parseMove(lines[i], path));
    return journal;
}

SwitchMove plannedMove(const StoreFolders &stores, int from, const QString &name)
{
    const int to = 1 - from;
    return {from, to, name, files::entryIdentity(pathIn(stores, from, name)),
            !files::findNameNoCase(stores[size_t(to)], name).isEmpty()};
}

QStringList runSwitch(const StoreFolders &stores, const SwitchJournal &journal, const SwitchHook &hook)
{
    QStringList vanished;
    if (journal.moves.empty())
        return vanished;
    const Switching guard;
    const auto notMade = [&](const QString &failure) {
        const QString what = journal.kind == SwitchKind::Set
                                 ? QStringLiteral("The set \"%1\" was not applied").arg(journal.name)
                                 : QStringLiteral("%1 was not turned on").arg(journal.name);
        return Error(QStringLiteral("%1. %2; the stores hold the patches they held before").arg(failure, what));
    };
    // No move is made before the journal is whole on the disk, and what a
    // failed write leaves of it is the start of one, which the next hold of
    // the lock removes.
    try {
        writeJournal(stores, journal);
    } catch (const Error &error) {
        throw notMade(error.message());
    }
    report(hook, SwitchPoint::JournalWritten, -1, journal.undo);
    if (const std::optional<QString> failure = runMoves(stores, journal, Pass::Planned, hook, vanished))
        throw notMade(*failure);
    return vanished;
}

std::optional<FinishedSwitch> finishSwitch(const StoreFolders &stores, const SwitchHook &hook)
{
    if (switching)
        return std::nullopt;
    // An undo under way comes first: the switch it puts back is settled by it.
    QString path = undoJournalPath(stores);
    files::FileIdentity found = files::entryIdentity(path);
    if (!found.exists()) {
        path = switchJournalPath(stores);
        found = files::entryIdentity(path);
        if (!found.exists() || (found.regular && found.size == 0))
            return std::nullopt;
    }
    // Ours are written in place, never through a link: a link, a FIFO or a
    // folder in their place is no journal to follow, and would be left there.
    if (!found.regular)
        damaged(path, QStringLiteral("it is not a regular file"));
    const Switching guard;
    const files::FileHead head = files::readFileHead(path, MaxJournalSize);
    if (head.leftOut() > 0)
        damaged(path, QStringLiteral("it is larger than any journal"));
    if (path == switchJournalPath(stores) && cutShort(head.bytes)) {
        files::overwriteFileSynced(path, {});
        return std::nullopt;
    }
    const SwitchJournal journal = parseJournal(head.bytes, path);
    FinishedSwitch done;
    done.kind = journal.kind;
    done.name = journal.name;
    done.wasUndo = journal.undo;
    // The patch's own twin, dropped on the way, is no other patch switched off.
    if (journal.kind == SwitchKind::Toggle && !journal.undo)
        for (const SwitchMove &move : journal.moves)
            if (move.to == 0 && move.name.compare(journal.name, Qt::CaseInsensitive) != 0)
                done.switchedOff.append(move.name);
    if (const std::optional<QString> failure = runMoves(stores, journal, Pass::Resumed, hook, done.vanished))
        done.failure = *failure;
    return done;
}

QString finishedSwitchText(const FinishedSwitch &done)
{
    QString text;
    if (done.kind == SwitchKind::Toggle) {
        if (done.wasUndo)
            text = QStringLiteral("Finished putting back a failed switch: %1 stays off.").arg(done.name);
        else if (done.failure.isEmpty() && done.switchedOff.isEmpty())
            text = QStringLiteral("Finished an interrupted switch: %1 is on.").arg(done.name);
        else if (done.failure.isEmpty())
            text = QStringLiteral("Finished an interrupted switch: %1 is on, %2, which %3 with it, %4 off.")
                       .arg(done.name, done.switchedOff.join(QStringLiteral(", ")),
                            done.switchedOff.size() == 1 ? QStringLiteral("clashes") : QStringLiteral("clash"),
                            done.switchedOff.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        else
            text = QStringLiteral(
                       "Could not finish an interrupted switch: %1 stays off, and the stores are put back "
                       "as they were: %2.")
                       .arg(done.name, done.failure);
    } else if (done.wasUndo) {
        text = QStringLiteral("Finished putting back a failed switch to the set \"%1\".").arg(done.name);
    } else if (done.failure.isEmpty()) {
        text = QStringLiteral("Finished an interrupted switch to the set \"%1\".").arg(done.name);
    } else {
        text = QStringLiteral(
                   "Could not finish an interrupted switch to the set \"%1\", and put the stores back as "
                   "they were: %2.")
                   .arg(done.name, done.failure);
    }
    if (!done.vanished.isEmpty())
        text += QStringLiteral(" In neither store: %1.").arg(done.vanished.join(QStringLiteral(", ")));
    return text;
}

} // namespace jk::patch
